/*
 * Carries an object's hits into the mission: shared counters, health bars, cameras, markers and
 * the end dialogs. afterHit routes a hit by object name and, once health or `p` has run out,
 * starts the losing or the kill sequence. wait ends the kill sequence, checks for a win and calls
 * dieLater if health is gone; Die clears the enemy's group away. The steps meet in the
 * GameManager, whose counters and flags are common to the handlers, and in `check`, which wait
 * sets and without which Die does nothing.
 */
#include "game/missions/damage_handler.h"

#include <fmt/format.h>

#include "engine/audio/audio_source.h"
#include "engine/kits/minimap/minimap_marker.h"
#include "engine/kits/ui/button.h"
#include "engine/runtime/world.h"
#include "engine/time/tween.h"
#include "game/level/game_controller.h"
#include "game/missions/gun_feedback.h"
#include "game/missions/healthcontroller.h"
#include "game/state/game_manager.h"

namespace game {

using engine::GameObject;

void DamageHandler::afterHit(float /*amount*/) {
    GameManager& gm = GameManager::Instance();
    const std::string& name = gameObject().name();

    // The player sees and hears his shot land (before the hit is counted below).
    if (name != "AdvancedPlayerMobile") HitMarker::landed(*this);

    // 1. Routing, while the handler still holds health.
    if (health >= 0) {
        // army1 has no count of its own here: its hits go to jeep1's healthcontroller. A handler
        // at exactly 0 health still routes, one below 0 does not.
        if (name == "jeep1" || name == "army1") {
            find("jeep1").get<healthcontroller>().reciveddamage();
        } else if (name == "jeep2" || name == "army2") {
            find("jeep2").get<healthcontroller>().reciveddamage();
        } else if (name == "jeep3") {
            find("jeep3").get<healthcontroller>().reciveddamage();
        } else if (name == "terrorists Boat1.4") {
            gm.four -= 0.05f;
            engine::tween::scaleLocalX(find("background4"), gm.four, 0.f).ease(engine::Ease::OutQuad);
        } else if (name == "AdvancedPlayerMobile") {
            // Level 4 costs twice as much per hit: losing 0.2 takes about 5 hits there and about
            // 10 elsewhere.
            p -= gm.i_CurrentLevel == 4 ? 0.04f : 0.02f;
            engine::tween::scaleLocalX(find("background2"), p, 0.f).ease(engine::Ease::OutQuad);
        }
    }

    // 2.
    if (gm.gameover) return;

    // 3. An ordinary hit.
    if (health > 0 && p > 0) return;

    // 4.
    log(fmt::format("{}", p));

    // 5. The officer is dead. Hits that still reach him once he is down open nothing more.
    if (p <= 0) {
        // Read before the flag is raised; read afterwards, it would be true every time and the
        // dialog would never open.
        const bool alreadyDown = gm.crash;
        gm.crash = true;
        if (alreadyDown || gm.gamewin || gm.pause || gm.gameover) return;
        find("PauseBtn").get<engine::Button>().enabled = false;
        find("GamePlay").get<GameController>().ShowLevelOverDialog();
        return;
    }

    // 6. An enemy or an object is dead.
    if (gm.first >= 1 && gm.second > 0 && gm.third > 0 && gm.four > 0) return;
    // Reached with `p` above 0, this handler's health gone and a shared counter low enough:
    // `first` counts as soon as it is under 1, the others only at 0 or less.
    switch (gm.i_CurrentLevel) {
        case 1:
        case 5:
        case 7:
            log("Issue Appeared here");
            gm.ok = 2;
            break;
        case 2:
        case 6: {
            // wait turns this camera off again and sets ok back to 1.
            camer1.setActive(true);
            gm.ok = 2;
            const engine::Transform helicopter = find("Model_Helicopters_Transport").transform();
            const glm::vec3 at = helicopter.localPosition();
            helicopter.setLocalPosition({at.x, 324.6966f, at.z});
            break;
        }
        default:
            break;
    }
}

void DamageHandler::wait() {
    GameManager& gm = GameManager::Instance();
    const int level = gm.i_CurrentLevel;

    // 1. The kill sequence ends.
    switch (level) {
        case 1:
        case 5:
        case 7:
            camer.setActive(false);
            gm.ok = 1;
            // Opens the way for Die, which returns at once while this is false.
            check = true;
            break;
        case 2:
        case 6:
            camer1.setActive(false);
            gm.ok = 1;
            check = true;
            break;
        case 4:
        case 8:
            if (gm.first <= 0) {
                // Back to 1, so another wait skips this block until `first` has run down again.
                gm.first = 1;
                find("4level").get<engine::AudioSource>().stop();
                camer2.setActive(false);
                gm.ok = 1;
                find("115").get<engine::MinimapMarker>().Hide();
            }
            check = true;
            break;
        default:
            break;
    }

    // 2. The level is won at its mission step.
    const bool held = gm.gameover || gm.crash || gm.pause;
    // The step needed depends on the level: 2 in levels 1, 2 and 8, 3 in levels 5 and 6, 4 in
    // level 7. The win is recorded even when a loss, crash or pause holds the dialog back, and a
    // recorded win keeps afterHit from opening the level-over dialog.
    if (gm.i == 2 && (level == 1 || level == 2 || level == 8)) {
        const std::string line = fmt::format("IX   {}", gm.i);
        log(line);
        gm.gamewin = true;
        if (!held) {
            log(line);
            log("2");
            find("GamePlay").get<GameController>().ShowLevelCompleteDialog();
        }
    } else if (gm.i == 3 && (level == 5 || level == 6)) {
        gm.gamewin = true;
        if (!held) {
            log("3");
            find("GamePlay").get<GameController>().ShowLevelCompleteDialog();
        }
    } else if (gm.i == 4 && level == 7) {
        gm.gamewin = true;
        if (!held) find("GamePlay").get<GameController>().ShowLevelCompleteDialog();
    }

    // 3.
    if (health <= 0) dieLater();
}

void DamageHandler::Die() {
    GameManager& gm = GameManager::Instance();

    // 1.
    if (!check || !enabled || !gameObject().activeInHierarchy()) return;

    // 2.
    playDeathEffects();

    // 3. The enemy's group goes, by level.
    if (respawn()) return;
    // Not reached when respawn returns true, which leaves the group, its marker and instaKill as
    // they are.
    auto hideMarker = [&](std::string_view marker) { find(marker).get<engine::MinimapMarker>().Hide(); };
    switch (gm.i_CurrentLevel) {
        case 1:
            // The group goes only once `first` has run down; raising it to 1 afterwards keeps a
            // later Die from repeating the clean-up.
            if (gm.first <= 0) {
                hideMarker("11");
                boat.setActive(false);
                gm.first = 1;
            }
            break;
        case 2:
            if (gm.first <= 0) {
                hideMarker("21");
                plan.setActive(false);
                gm.first = 1;
            }
            break;
        case 4:
            camer2.setActive(false);
            break;
        case 5:
            if (gm.first <= 0) {
                gm.first = 1;
                hideMarker("51");
                boat.setActive(false);
            }
            break;
        case 6:
            if (gm.first <= 0) {
                log("1");
                gm.first = 1;
                hideMarker("61");
                plan.setActive(false);
            }
            break;
        case 7:
            if (gm.first <= 0) {
                gm.first = 1;
                hideMarker("71");
                boat.setActive(false);
            } else if (gm.four <= 0) {  // the boat of the level is sunk
                // Reached only while `first` is above 0: if both have run out, this call clears
                // the other group and the boat is left for another Die.
                hideMarker("74");
                boat3.setActive(false);
                gm.four = 1.0f;
            }
            break;
        case 8:
            cleanUp();
            gameObject().setActive(false);
            break;
        default:
            break;
    }

    // 4.
    instaKill = false;
}

void DamageHandler::describe(engine::Describe<DamageHandler>& d) {
    describeKit(d);
    // A handler uses only the references its level touches: camer and boat in 1, 5 and 7, camer1
    // and plan in 2 and 6, camer2 in 4 and 8, boat3 in 7.
    d.field("p", &DamageHandler::p)
        .field("check", &DamageHandler::check)
        .optionalRef("camer", &DamageHandler::camer)
        .optionalRef("camer1", &DamageHandler::camer1)
        .optionalRef("camer2", &DamageHandler::camer2)
        .optionalRef("camer3", &DamageHandler::camer3)
        .optionalRef("boat", &DamageHandler::boat)
        .optionalRef("boat1", &DamageHandler::boat1)
        .optionalRef("boat2", &DamageHandler::boat2)
        .optionalRef("boat3", &DamageHandler::boat3)
        .optionalRef("plan", &DamageHandler::plan)
        .optionalRef("plan1", &DamageHandler::plan1)
        .optionalRef("plan2", &DamageHandler::plan2)
        .op("wait", &DamageHandler::wait)
        .finds({"jeep1", "jeep2", "jeep3", "background4", "background2", "PauseBtn", "GamePlay",
                "Model_Helicopters_Transport", "4level", "115", "11", "21", "51", "61", "71", "74"});
}

}  // namespace game
