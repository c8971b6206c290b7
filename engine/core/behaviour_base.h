#pragma once
// BehaviourBase: the callbacks the engine's modules deliver to a game class on an object. The runtime
// calls start() and update(), the physics step the trigger and collision callbacks, the scene manager
// sceneLoaded(); the order in which they come is the runtime's contract (engine/runtime/world.h).
// Game classes derive from engine::Behaviour (engine/runtime/behaviour.h), which adds the helpers that
// reach the run's modules.
#include "engine/core/component.h"

namespace engine {

class Collider;
struct Collision;
struct SceneInfo;

class BehaviourBase : public Component {
public:
    virtual void start() {}
    virtual void update() {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    virtual void onCollisionExit(const Collision& /*collision*/) {}
    // After a scene has loaded and its objects were created; sent to every live behaviour.
    virtual void sceneLoaded(const SceneInfo& /*scene*/) {}
};

}  // namespace engine
