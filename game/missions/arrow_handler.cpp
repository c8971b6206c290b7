/*
 * Picks a named scene object as the current goal and aims the arrow at it. Each frame, update
 * checks the game state, asks destinationOf for a name, and turns the arrow by a yaw and a pitch
 * worked out from the two positions. No goal is kept between frames, so a change of level or step
 * is picked up by the next update that gets past the checks.
 */
#include "game/missions/arrow_handler.h"

#include <cmath>
#include <glm/glm.hpp>

#include "engine/runtime/world.h"
#include "game/state/game_manager.h"

namespace game {

// These names are looked up in the scene, so they must match its objects letter for letter, uneven
// spelling included. In levels 8 and 9 the last name also serves every step not tested: step 0 of
// level 8 gives "drp10".
std::string_view ArrowHandler::destinationOf(int level, int step) {
    switch (level) {
        case 1:
            return "dpr1";
        case 2:
            return "drp2";
        case 3:
            return "drp3";
        case 4:
            return "drp4";
        case 5:
            return "drp5";
        case 6:
            return "drp6";
        case 7:
            return "drp7";
        case 8:
            if (step == 1) return "drp8";
            if (step == 2) return "colider9";
            return "drp10";
        case 9:
            if (step == 1) return "Collider13";
            if (step == 2) return "Collider14";
            if (step == 3) return "Collider15";
            return "Collider16";
        case 10:
            return "Collider17";
        default:
            return {};
    }
}

void ArrowHandler::update() {
    GameManager& gm = GameManager::Instance();

    // 1.
    if (gm.i_GameMode != 1 || !arrow.activeSelf()) return;

    // 2.
    log("999");
    if (!gm.b_IsTimeEnable) return;

    // 3.
    log("888");
    const int level = gm.i_CurrentLevel;
    const int step = gm.i;
    switch (level) {
        case 1:
            log("inside the level1");
            break;
        case 5:
        case 7:
            log("First Position");
            break;
        case 8:
        case 9:
            if (step == 1)
                log("First Position");
            else if (step == 2)
                log("000");
            else if (level == 9 && step != 3)
                log("0001");
            break;
        case 10:
            log("bbbb");
            break;
        default:
            break;
    }
    std::string_view destination = destinationOf(level, step);
    if (destination.empty()) return;

    // 4. A look-at with the world up axis: yaw about y, then pitch about x (+z is forward).
    engine::Transform turned = find("Arrow").transform();
    glm::vec3 to = find(destination).transform().position() - turned.position();
    const float length = glm::length(to);
    if (length <= 0.f) return;  // standing on the destination: no direction to point in
    // Rounding can push the ratio just past 1, where asin gives NaN, hence the clamp. A goal 5
    // below and 5 ahead gives 5 / 7.07 = 0.707, a pitch of 45 degrees.
    const float pitch = glm::degrees(std::asin(glm::clamp(-to.y / length, -1.f, 1.f)));
    // atan2 covers the full circle: a goal straight along +x gives 90 degrees.
    const float yaw = glm::degrees(std::atan2(to.x, to.z));
    turned.setEulerAngles({pitch, yaw, 0.f});
}

void ArrowHandler::describe(engine::Describe<ArrowHandler>& d) {
    d.ref("arrow", &ArrowHandler::arrow)
        .finds({"Arrow", "dpr1", "drp2", "drp3", "drp4", "drp5", "drp6", "drp7", "drp8", "colider9", "drp10",
                "Collider13", "Collider14", "Collider15", "Collider16", "Collider17"});
}

}  // namespace game
