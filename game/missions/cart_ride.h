#pragma once
// Riding the ice-cream cart. A player whose car stands still beside the cart (within `reach` metres) is
// offered `getOn`; getting on hands the driving camera to `cart`, so the car stands braked (nobody drives
// it), and shows `controls`: the cart's hold buttons and the button to get off. While riding, the controls
// layer's throttle and steer (the hold buttons, the arrow keys, a pad) hold the cart's own buttons on
// `driver` (its CapsuleManController1): throttle forward holds "move", steer left "left", steer right
// "right", each let go as the action is. Getting off lets go of all three and hands the camera back to the
// car it was on.
#include "engine/core/describe.h"
#include "engine/runtime/behaviour.h"

namespace game {

class CartRide final : public engine::Behaviour {
public:
    engine::GameObject camera;    // the driving camera (its FollowCamera)
    engine::GameObject cart;      // what the camera follows while riding
    engine::GameObject driver;    // carries the cart's CapsuleManController1
    engine::GameObject getOn;     // the button offered beside the cart
    engine::GameObject controls;  // shown while riding: the hold buttons and the way off
    float reach = 8.f;

    bool riding = false;

    void update() override;
    void GetOn();
    void GetOff();

    static void describe(engine::Describe<CartRide>& d);

private:
    engine::GameObject car_;  // the car the player got off to ride
    bool move_ = false, left_ = false, right_ = false;
};

}  // namespace game
