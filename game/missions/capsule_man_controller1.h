#pragma once
// The ice-cream cart of the cut-scene set, driven from on-screen buttons: hold "move" to roll the cart
// "ice cram cycle" forward, hold "left" or "right" to turn this behaviour's own object while the cart's
// wheels spin. The turn is a fixed 0.8 degrees per frame, so its rate follows the frame rate.
#include "engine/runtime/behaviour.h"

namespace game {

class CapsuleManController1 final : public engine::Behaviour {
public:
    float speed = 200;    // wheel spin, degrees per second
    float speed1 = 0.1f;  // the cart's forward speed, units per second
    bool move1 = false, left1 = false, right1 = false;
    bool stop1 = false;  // set by the stop button; nothing reads it

    void update() override;

    void movedown();
    void moveup();
    void leftdown();
    void leftup();
    void rightdown();
    void rightup();
    void stop();

    static void describe(engine::Describe<CapsuleManController1>& d);

private:
    void turn(float degrees);
    void spinWheels();
};

// An empty behaviour of the same set, with no operations.
class CapsuleManController final : public engine::Behaviour {
public:
    static void describe(engine::Describe<CapsuleManController>&) {}
};

}  // namespace game
