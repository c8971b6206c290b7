#pragma once
// World: one run of the app. It owns the object store and the modules that move it (clock, delayed calls
// and routines, tweens, physics, scenes, sound, input, the device) and steps them in the frame order
// below. `restart` in a scenario destroys the world and makes a new one; whatever a run must forget
// (class statics, service instances) lives in runLocal().
//
// Exactly one world is current at a time (the newest one alive).
//
// The frame (fixed; every module's own header says what it does inside its step):
//   0. the clock starts the frame (scaled delta = real delta × time scale); the input devices report what
//      changed and input takes its snapshot;
//   1. start() for behaviours that need it, in creation order (creation callbacks still pending first);
//   2. physics: fixed steps of clock().fixedDeltaTime() while the accumulated scaled time allows (none at
//      time scale 0), each followed by the dispatch of its trigger and collision events; at most
//      kMaxPhysicsTime of steps in one frame: after a stall (a long frame) the simulation drops what it
//      cannot catch up on, instead of running hundreds of steps at once. The clock keeps its time;
//      only physics falls behind it;
//   3. update() for every started, enabled behaviour active in the hierarchy, in creation order;
//   4. delayed calls and routine steps that are due, in due order, ties in scheduling order;
//   5. tweens, then engine components that tick (animations, sounds), in creation order, then the audio
//      system hands what is heard to the sound device, the listener standing at the live camera drawn
//      last (highest depth, the newest on ties) that draws the world, not only the interface;
//   6. end of frame: queued destroys, then a requested scene load (and the destroys it causes).
// Objects and components created during a step join the next pass of that step; nothing a later step
// does reaches back into an earlier one within the frame.
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/object_store.h"
#include "engine/runtime/behaviour.h"
#include "engine/time/clock.h"

namespace engine {

class Scheduler;
class TweenSystem;
class SceneManager;
class Prefs;
class Device;
class Random;
class Input;
class Physics;
class AudioListener;
class AudioSystem;
class AudioBackend;
class InputBackend;
class AppSettings;

// What a world needs from whoever runs it. The registry, log and stored settings outlive the world
// (a scenario's `restart` keeps them).
struct WorldServices {
    const Registry& registry;
    DevLog& log;
    Prefs& prefs;
    std::string contentDir;                 // where build.json, scenes/ and prefabs/ are
    const AppSettings* settings = nullptr;  // installation settings; empty ones when null
    // Devices; each null one is the headless kind (see the backend headers). Not owned.
    AudioBackend* audio = nullptr;
    InputBackend* inputDevices = nullptr;
};

class World {
public:
    explicit World(WorldServices services);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& current();  // asserts that a world exists
    static World* currentOrNull();
    // The world whose store added `component`: what an engine component reaches input, the clock and the
    // other modules through. Asserts that there is one (a component of a bare store, in a tool or a test,
    // has none).
    static World& of(const Component& component);

    // --- the frame -----------------------------------------------------------------------------
    void frame();                      // one frame of clock().frameStep() real seconds
    void frame(double unscaledDelta);  // one frame of the given real seconds

    // --- the object store and the modules ------------------------------------------------------
    ObjectStore& objects() { return store_; }
    const ObjectStore& objects() const { return store_; }
    const Registry& registry() const { return services_.registry; }
    const std::string& contentDir() const { return services_.contentDir; }
    DevLog& log() { return services_.log; }
    Prefs& prefs() { return services_.prefs; }
    const AppSettings& settings() const;
    Clock& clock() { return clock_; }
    Scheduler& scheduler() { return *scheduler_; }
    TweenSystem& tweens() { return *tweens_; }
    SceneManager& scenes() { return *scenes_; }
    Device& device() { return *device_; }
    Random& random() { return *random_; }
    Input& input() { return *input_; }
    Physics& physics() { return *physics_; }
    // The most scaled time one frame's physics steps cover (see the frame, step 2).
    static constexpr double kMaxPhysicsTime = 0.25;
    AudioListener& audioListener() { return *listener_; }
    AudioSystem& audio() { return *audio_; }

    // Per-run storage for class statics and service instances (the store's; see ObjectStore::runLocal).
    template <class T>
    T& runLocal() {
        return store_.runLocal<T>();
    }

    // (behaviour kind, name) of every lookup by name that behaviours make, written into `record` while it
    // is set (tools hold them against each kind's declared finds); null stops recording.
    using LookupRecord = std::set<std::pair<std::string, std::string>>;
    void recordLookupsInto(LookupRecord* record) { lookups_ = record; }
    void noteLookup(const TypeInfo& type, std::string_view name) {
        if (lookups_) lookups_->emplace(type.name, std::string(name));
    }

private:
    void runStarts();
    void runPhysics();
    void runUpdates();
    void tickComponents();

    WorldServices services_;
    ObjectStore store_;
    Clock clock_;
    double physicsAccumulator_ = 0;
    LookupRecord* lookups_ = nullptr;

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<TweenSystem> tweens_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<Random> random_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<AudioListener> listener_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<InputBackend> ownInputDevices_;
    InputBackend* inputDevices_ = nullptr;

    World* previous_ = nullptr;
    static World* current_;
};

}  // namespace engine
