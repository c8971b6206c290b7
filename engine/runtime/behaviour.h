#pragma once
// Behaviour: a game class attached to an object, called by the engine (the callbacks are those of
// BehaviourBase; when they come is the runtime's frame contract in engine/runtime/world.h).
//
// Lifecycle order (fixed):
//   creation  awake()  once, when the object is first active in the hierarchy: for a loaded scene after
//                      every object of the scene exists, in scene order (depth first, components in file
//                      order); for an object activated later, during setActive(true); for a component
//                      added at run time, at the start of the next frame.
//   start     start()  once, at the beginning of the first frame in which the behaviour is awake, enabled
//                      and active in the hierarchy; before any physics event or every-frame callback of
//                      that frame.
//   frame     see World: starts, physics steps with their events, update(), delayed calls and routines,
//             tweens and ticking components, end of frame.
//   Objects and components created during a pass join the next pass; destroys and scene loads are
//   queued to the end of the frame.
//
// Errors: a callback that uses a missing object throws MissingObject; the engine catches it, writes one
// fault line "<object>: <Behaviour>.<callback>: <what>" and goes on with the next callback. The steps the
// callback completed before the fault stay done. A name looked up with find() that is not there faults
// when the empty handle is used, naming the name: `no active object named "CameraLevel3"`.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour_base.h"
#include "engine/core/describe.h"
#include "engine/time/routine.h"

namespace engine {

class World;

class Behaviour : public BehaviourBase {
protected:
    World& world() const;

    // The first active object with exactly that name (scene order), or an empty handle that faults with
    // the name when used. Every name a behaviour looks up belongs in its describe's finds list.
    GameObject find(std::string_view name) const;
    // The first active object with that tag (or an empty handle, as find); all active ones.
    GameObject findWithTag(std::string_view tag) const;
    std::vector<GameObject> findAllWithTag(std::string_view tag) const;

    // Calls operation `op` of this behaviour after `seconds` of scaled time. Never cancelled; dropped
    // if the behaviour is destroyed first.
    void invoke(std::string_view op, float seconds);
    // Runs the routine's first step now; see routine.h. `name` appears in error lines.
    void startRoutine(Routine routine, std::string_view name = "routine");

    void destroy(GameObject object);
    void destroy(Component& component);
    // Keeps this behaviour's root object alive across scene loads.
    void dontDestroyOnLoad(GameObject object);

    float deltaTime() const;
    void log(std::string text) const;
};

}  // namespace engine
