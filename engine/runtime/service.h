#pragma once
// Published instances: the "static instance" through which behaviours reach one another.
//
// Two kinds, one storage. Either way the instance lives in the run's storage (World::runLocal), so a
// new run — a scenario's `restart` — starts with none, and a destroyed instance reads as none.
//
//   Instance<T>  a behaviour of one scene that others must reach (the level driver). It publishes
//                itself (usually in start()) and is reached until its scene goes; the next scene's copy
//                publishes itself in turn. Nothing is kept across scene loads.
//
//                    void GameController::start() { engine::Instance<GameController>::publish(*this); ... }
//                    GameController* GameController::instance() { return
//                    engine::Instance<GameController>::get(); }
//
//   Service<T>   a service that outlives scenes (audio, ads): one per run. The first copy to wake keeps
//                its root object across scene loads and is published; a later copy, brought by another
//                scene, destroys its object and is disabled at once, so it gets no start or every-frame
//                callback before it goes. Call claim() first thing in awake() and stop when it says no:
//
//                    void SoundsManager::awake() {
//                        if (!engine::Service<SoundsManager>::claim(*this)) return;
//                        ...
//                    }
//
//                Callbacks every live behaviour gets (sceneLoaded) also reach a copy on its way out;
//                such a callback asks is(*this) before it acts.
//
// All of this is for the main thread.
#include "engine/runtime/behaviour.h"
#include "engine/runtime/world.h"

namespace engine {

template <class T>
class Instance {
public:
    // The published instance of this run, or null: none was published, the published one has been
    // destroyed (with its scene), or no world is running.
    static T* get() {
        World* w = World::currentOrNull();
        if (!w) return nullptr;
        Handle<T>& h = w->runLocal<Slot>().handle;
        return h.alive() ? &h.get() : nullptr;
    }
    // Makes `self` the published instance, in place of any earlier one.
    static void publish(T& self) { World::current().runLocal<Slot>().handle = self; }
    // Whether `self` is the published instance.
    static bool is(const T& self) { return get() == &self; }

private:
    struct Slot {
        Handle<T> handle;
    };
};

template <class T>
class Service {
public:
    static T* instance() { return Instance<T>::get(); }
    static bool is(const T& self) { return Instance<T>::is(self); }

    // True when `self` is the run's service: the first copy is published and its root object marked to
    // survive scene loads (a copy asking again is told yes). False for a later copy: its object is
    // queued for destruction (it goes at the end of the frame) and the copy is disabled meanwhile.
    static bool claim(T& self) {
        World& w = World::current();
        if (T* live = instance(); live && live != &self) {
            self.enabled = false;
            w.objects().destroy(self.gameObject());
            return false;
        }
        w.objects().markPersistent(self.gameObject());
        Instance<T>::publish(self);
        return true;
    }
};

}  // namespace engine
