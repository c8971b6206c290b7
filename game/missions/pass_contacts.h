#pragma once
// The rules of the player's car ride on "Model_Sedan": the checkpoints (GameWin), the failure contacts
// (gameover) and traffic (gameoverTrigger). A level may hand the player another car (the patrol SUV, the
// bus, the van); a PassContacts on that car's body collider passes what the body meets on to those three
// behaviours of "Model_Sedan", while that car is the one the player drives (the driving camera follows it,
// VehicleController::playersCar). So the driven car's bodywork entering a checkpoint or a road zone, or
// hitting a boat, a forbidden object or traffic, reaches the same rule steps as the sedan's own would.
//
// Only the body: a car's other colliders (the patrol SUV's wide trigger that finds the traffic to stop)
// carry no PassContacts, so a checkpoint counts once, when the car itself is in it. The sedan's other
// behaviours (its own vehicle controller's crash sound) hear nothing; each rule's callback runs inside
// the world's error boundary, as the physics step's own dispatch does.
#include "engine/core/describe.h"
#include "engine/runtime/behaviour.h"

namespace game {

class PassContacts final : public engine::Behaviour {
public:
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    void onCollisionEnter(const engine::Collision& collision) override;
    void onCollisionExit(const engine::Collision& collision) override;

    static void describe(engine::Describe<PassContacts>& d);

private:
    template <class F>
    void pass(const char* callback, F&& f);
};

}  // namespace game
