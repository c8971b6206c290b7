/*
 * Lets the player swap the car for the cart and back. While not riding, update works out whether
 * to offer the ride; during the ride it turns input into presses and releases of the cart's
 * buttons. GetOn and GetOff move the camera's target between car and cart, and the same target is
 * how drivenCar finds the player's car.
 */
#include "game/missions/cart_ride.h"

#include <cmath>

#include "engine/core/object_store.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/platform/input.h"
#include "engine/runtime/world.h"
#include "game/missions/capsule_man_controller1.h"

namespace game {

namespace {

// The car the driving camera follows, while the player drives it.
engine::GameObject drivenCar(engine::GameObject camera) {
    // Gives an empty object when the camera has no target or the target is not the player's
    // enabled car, so callers need only one test.
    auto* follow = camera.tryGet<engine::FollowCamera>();
    if (!follow || follow->target.empty()) return {};
    auto* car = follow->target.tryGet<engine::VehicleController>();
    return car && car->enabled && car->playersCar() ? follow->target : engine::GameObject{};
}

float groundDistance(glm::vec3 a, glm::vec3 b) {
    // Height is left out: offsets of 3 in x and 4 in z give 5 whatever the slope.
    return std::hypot(a.x - b.x, a.z - b.z);
}

}  // namespace

void CartRide::update() {
    if (!riding) {
        // Beside the cart, stopped: the ride is offered.
        engine::GameObject car = drivenCar(camera);
        const bool beside = car && std::abs(car.get<engine::VehicleController>().speed) < 3.f &&
                            groundDistance(car.transform().position(), cart.transform().position()) < reach;
        if (getOn.activeSelf() != beside) getOn.setActive(beside);
        return;
    }
    const engine::Input& in = world().input();
    auto& cartButtons = driver.get<CapsuleManController1>();
    const bool move = in.action(engine::Action::Throttle) > 0.5f;
    const bool left = in.action(engine::Action::Steer) < -0.5f;
    const bool right = in.action(engine::Action::Steer) > 0.5f;
    // The handlers are called only when a state changes, so a held key makes one press and, later,
    // one release.
    if (move != move_) move ? cartButtons.movedown() : cartButtons.moveup();
    if (left != left_) left ? cartButtons.leftdown() : cartButtons.leftup();
    if (right != right_) right ? cartButtons.rightdown() : cartButtons.rightup();
    move_ = move;
    left_ = left;
    right_ = right;
}

void CartRide::GetOn() {
    if (riding) return;
    // Read before the target changes below; afterwards drivenCar would look at the cart and the
    // car to return to would be lost.
    car_ = drivenCar(camera);
    if (!car_) return;
    auto& follow = camera.get<engine::FollowCamera>();
    follow.target = cart;
    follow.snap();
    riding = true;
    getOn.setActive(false);
    controls.setActive(true);
}

void CartRide::GetOff() {
    if (!riding) return;
    auto& cartButtons = driver.get<CapsuleManController1>();
    // update stops passing input on once riding is false, so a button still held has to be let go
    // here or it would stay down on the cart.
    if (move_) cartButtons.moveup();
    if (left_) cartButtons.leftup();
    if (right_) cartButtons.rightup();
    move_ = left_ = right_ = false;
    riding = false;
    controls.setActive(false);
    auto& follow = camera.get<engine::FollowCamera>();
    follow.target = car_;
    follow.snap();
}

void CartRide::describe(engine::Describe<CartRide>& d) {
    d.ref<engine::FollowCamera>("camera", &CartRide::camera)
        .ref("cart", &CartRide::cart)
        .ref<CapsuleManController1>("driver", &CartRide::driver)
        .ref("getOn", &CartRide::getOn)
        .ref("controls", &CartRide::controls)
        .field("reach", &CartRide::reach)
        .field("riding", &CartRide::riding)
        .op("GetOn", &CartRide::GetOn)
        .op("GetOff", &CartRide::GetOff);
}

}  // namespace game
