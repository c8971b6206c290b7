#pragma once
// Behaviour: a game class attached to an object, called by the engine.
//
// Lifecycle order (fixed):
//   creation  awake()  once, when the object is first active in the hierarchy: for a loaded scene after
//                      every object of the scene exists, in scene order (depth first, components in file
//                      order); for an object activated later, during setActive(true); for a component
//                      added at run time, at the start of the next frame.
//   start     start()  once, at the beginning of the first frame in which the behaviour is awake, enabled
//                      and active in the hierarchy; before any physics event or every-frame callback of
//                      that frame.
//   frame, in this order:
//     1. start() for behaviours that need it, in creation order;
//     2. physics steps (fixed step, scaled time) and their trigger/collision callbacks, per step;
//     3. update() for every started, enabled behaviour active in the hierarchy, in creation order;
//     4. delayed calls and routine steps that are due, in due order, ties in scheduling order;
//     5. tweens, then engine components that tick (animations, sounds);
//     6. end of frame: queued destroys, then a requested scene load.
//   Objects and components created during a pass join the next pass; destroys and scene loads are
//   queued to step 6.
//
// Errors: a callback that uses a missing object throws MissingObject; the engine catches it, writes one
// error line "<object>: <Behaviour>.<callback>: <what>" and goes on with the next callback. The steps the
// callback completed before the fault stay done.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/time/routine.h"

namespace engine {

class Collider;
struct Collision;
class World;
struct SceneInfo;

class Behaviour : public Component {
public:
    virtual void start() {}
    virtual void update() {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    virtual void onCollisionExit(const Collision& /*collision*/) {}
    // After a scene has loaded and its objects were created; sent to every live behaviour.
    virtual void sceneLoaded(const SceneInfo& /*scene*/) {}

protected:
    World& world() const;

    // The first active object with exactly that name (scene order), or an empty handle.
    GameObject find(std::string_view name) const;
    // The first active object with that tag, or an empty handle; all active ones.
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
