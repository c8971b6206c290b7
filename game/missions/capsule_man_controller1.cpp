/*
 * Turns held buttons into motion. The down and up handlers only set and clear flags; update reads
 * them every frame and rolls the cart, turns this object or spins the wheels. The two speeds are
 * working values that the branches set anew, and because the move branch sets its own just before
 * using it, turning at the same time does not slow the roll.
 */
#include "game/missions/capsule_man_controller1.h"

#include "engine/render/animation.h"
#include "engine/runtime/world.h"

namespace game {

void CapsuleManController1::update() {
    const float dt = deltaTime();

    // 1.
    if (move1) {
        log("left");
        // The wheels do not spin at this value: spinWheels runs only from the turn branches, which
        // set 150 first.
        speed = 10;
        speed1 = 2;
        engine::Transform cart = find("ice cram cycle").transform();
        cart.setPosition(cart.position() + cart.forward() * (speed1 * dt));
    }
    // 2.
    if (right1) {
        log("left1");
        // Has to be set before spinWheels, which reads it; a held move button has just put 10
        // here.
        speed = 150;
        speed1 = 0.8f;
        // A clip already playing goes on rather than starting over every frame.
        auto& animation = find("ice cram cycle").get<engine::Animation>();
        if (!animation.isPlaying("Ice cream Cycle")) animation.play("Ice cream Cycle");
        turn(0.8f);
        spinWheels();
    }
    // 3.
    if (left1) {
        speed1 = 0.8f;
        log("right");
        // With both turn buttons held the two turns cancel, while the wheels are spun twice in the
        // frame.
        turn(-0.8f);
        speed = 150;
        spinWheels();
    }
}

// Per frame, not per second.
void CapsuleManController1::turn(float degrees) {
    // At 60 frames per second, 0.8 per call comes to 48 degrees a second.
    engine::Transform t = transform();
    t.setLocalRotation(t.localRotation() * engine::quatFromEuler({0, degrees, 0}));
}

void CapsuleManController1::spinWheels() {
    // At 150 degrees per second and a frame of 0.02 seconds, this is 3 degrees.
    const float degrees = speed * deltaTime();
    for (const char* wheel : {"Plane033", "Plane034"}) {
        engine::Transform t = find(wheel).transform();
        t.setLocalRotation(t.localRotation() * engine::quatFromEuler({degrees, 0, 0}));
    }
}

void CapsuleManController1::movedown() {
    move1 = true;
}
void CapsuleManController1::moveup() {
    move1 = false;
}

void CapsuleManController1::leftdown() {
    log("left1");
    left1 = true;
}

void CapsuleManController1::leftup() {
    log("left2");
    left1 = false;
}

void CapsuleManController1::rightdown() {
    right1 = true;
    log("right");
}

void CapsuleManController1::rightup() {
    right1 = false;
    log("right1");
}

void CapsuleManController1::stop() {
    stop1 = true;
}

void CapsuleManController1::describe(engine::Describe<CapsuleManController1>& d) {
    d.field("speed", &CapsuleManController1::speed)
        .field("speed1", &CapsuleManController1::speed1)
        .field("move1", &CapsuleManController1::move1)
        .field("left1", &CapsuleManController1::left1)
        .field("right1", &CapsuleManController1::right1)
        .field("stop1", &CapsuleManController1::stop1)
        .op("movedown", &CapsuleManController1::movedown)
        .op("moveup", &CapsuleManController1::moveup)
        .op("leftdown", &CapsuleManController1::leftdown)
        .op("leftup", &CapsuleManController1::leftup)
        .op("rightdown", &CapsuleManController1::rightdown)
        .op("rightup", &CapsuleManController1::rightup)
        .op("stop", &CapsuleManController1::stop)
        .finds({"ice cram cycle", "Plane033", "Plane034"});
}

}  // namespace game
