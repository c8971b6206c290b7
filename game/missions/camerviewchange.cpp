/*
 * Switches the driving camera's height and a pair of objects as the car passes two gates. Entry
 * and exit mirror each other: `check` says which side the car is on, and each crossing turns off
 * the gate just used and turns on the other. The flag and the colliders have to change together,
 * or the next gate would be ignored or not met at all.
 */
#include "game/missions/camerviewchange.h"

#include "engine/kits/vehicle/vehicle.h"
#include "engine/physics/collider.h"
#include "engine/runtime/world.h"
#include "game/state/game_manager.h"

namespace game {

namespace {
bool hasZone(int level) {
    return level == 1 || level == 5 || level == 8;
}
}  // namespace

void camerviewchange::start() {
    // start does not touch the gates' colliders, so an exit gate left enabled by the scene is met
    // but ignored while this is false.
    check = false;
    check1 = false;
}

void camerviewchange::onTriggerEnter(engine::Collider& other) {
    const int level = GameManager::Instance().i_CurrentLevel;
    engine::GameObject gate = other.gameObject();

    // 1. Into the zone.
    if (gate.compareTag("camer") && !check && hasZone(level)) {
        find("DrvMainCamera").get<engine::FollowCamera>().height = 2.7f;
        find("camerviewchange").get<engine::BoxCollider>().enabled = false;
        c1.setActive(false);
        c2.setActive(true);
        find("camerviewchange1").get<engine::BoxCollider>().enabled = true;
        check = true;
        log("aya");
    }
    // 2. Out of it.
    if (gate.compareTag("exit") && check && hasZone(level)) {
        find("camerviewchange1").get<engine::BoxCollider>().enabled = false;
        find("DrvMainCamera").get<engine::FollowCamera>().height = 3;
        c2.setActive(false);
        c1.setActive(true);
        find("camerviewchange").get<engine::BoxCollider>().enabled = true;
        check = false;
        log("aya");
    }
}

void camerviewchange::describe(engine::Describe<camerviewchange>& d) {
    d.ref("c1", &camerviewchange::c1)
        .ref("c2", &camerviewchange::c2)
        .field("check", &camerviewchange::check)
        .field("check1", &camerviewchange::check1)
        .finds({"DrvMainCamera", "camerviewchange", "camerviewchange1"});
}

}  // namespace game
