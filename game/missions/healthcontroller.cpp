/*
 * Takes hits off an enemy vehicle's bar and turns an empty bar into a kill, a change of models
 * and, at the right count, the end of the level's fight. Damage comes in through reciveddamage;
 * the kill count is first in the shared GameManager, so the three vehicles add to one total. What
 * follows a kill is mostly delayed through invoke: wait11 to wait13 hide helicopters, wait1 adds
 * half a second, and wait raises gamewin and asks for the level-complete dialog. Level 8's first
 * fight ends in endFirstLevelEightFight instead, which gives control back to the car.
 */
#include "game/missions/healthcontroller.h"

#include <fmt/format.h>

#include "engine/kits/minimap/minimap_marker.h"
#include "engine/kits/rig/rig.h"
#include "engine/kits/ui/image.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/runtime/world.h"
#include "game/level/game_controller.h"
#include "game/missions/game_win.h"
#include "game/state/game_manager.h"

namespace game {

using engine::GameObject;

// The image's fill is the health itself; no second number is kept here that could drift from what
// the bar shows.
float healthcontroller::gethealth() const {
    return healthbar.get<engine::Image>().fillAmount();
}

// The order matters: the bar drops first, an empty bar then counts as a kill, and the end tests at
// the bottom read the count just raised. A hit that leaves something in the bar returns before all
// that.
void healthcontroller::reciveddamage() {
    GameManager& gm = GameManager::Instance();
    // The level sets the loss per hit. From a full bar, fourteen hits of 0.067 leave 1 - 0.938 =
    // 0.062, and the fifteenth is clamped to 0.
    const int level = gm.i_CurrentLevel;
    auto& bar = healthbar.get<engine::Image>();

    // 1. The bar never goes below 0 (the image clamps it).
    if (bar.fillAmount() > 0)
        bar.setFillAmount(bar.fillAmount() - (level == 5 || level == 6 || level == 8 ? 0.067f : 0.1f));

    // 2. An empty bar wrecks the vehicle. A wreck still hit counts again: that is how the second fight of
    //    level 8, on the same three vehicles, counts on from 3 to 6.
    if (bar.fillAmount() > 0) return;
    // The object's name picks the slot: jeep1 uses index 0 of the model lists, jeep2 index 1,
    // jeep3 index 2, and at() throws if a list is shorter. Under another name nothing is counted,
    // yet the end tests below still run.
    const std::string& name = gameObject().name();
    // A wreck hit again finds its marker gone with the first kill: nothing more to remove.
    auto removeMarker = [&](std::string_view marker) {
        if (auto* m = find(marker).tryGet<engine::MinimapMarker>()) m->Remove();
    };
    if (name == "jeep1") {
        gm.first += 1;
        log(fmt::format("{}", gm.first));
        // Level 2 puts the fire out with the intact model, while level 6 lights it and shows no
        // wrecked model. A level named in none of these branches still gets the count, but no
        // change of models.
        if (level == 2) {
            simpleDeath.at(0).setActive(true);
            fire.setActive(false);
            simple.at(0).setActive(false);
        } else if (level == 3 || level == 4 || level == 5 || level == 8) {
            simpleDeath.at(0).setActive(true);
            simple.at(0).setActive(false);
        } else if (level == 6) {
            removeMarker("62");
            fire.setActive(true);
            simple.at(0).setActive(false);
            // The helicopter goes half a second after the kill, except on the kill that brings
            // first to 3: that one starts the level-6 ending below.
            if (gm.first != 3) invoke("wait11", 0.5f);
        }
    } else if (name == "jeep2") {
        gm.first += 1;
        log(fmt::format("{}", gm.first));
        if (level == 2) {
            fire2.setActive(false);
            simpleDeath.at(1).setActive(true);
            simple.at(1).setActive(false);
        } else if (level == 3 || level == 4 || level == 5 || level == 8) {
            simpleDeath.at(1).setActive(true);
            simple.at(1).setActive(false);
        } else if (level == 6) {
            removeMarker("61");
            fire2.setActive(true);
            simple.at(1).setActive(false);
            if (gm.first != 3) invoke("wait12", 0.5f);
        }
    } else if (name == "jeep3") {
        gm.first += 1;
        log(fmt::format("{}", gm.first));
        // Levels 2 and 3 have no branch here; their fights end at a count of 2.
        if (level == 4 || level == 5 || level == 8) {
            simpleDeath.at(2).setActive(true);
            simple.at(2).setActive(false);
        } else if (level == 6) {
            removeMarker("63");
            fire3.setActive(true);
            simple.at(2).setActive(false);
            if (gm.first != 3) invoke("wait13", 0.5f);
        }
    }

    // 3. The end of the fight, by level.
    if (gm.first == 3 && level == 5) {  // a
        // The end tests compare with ==, so another hit on a wreck, which moves first from 3 to 4,
        // does not start this ending again. wait1 comes after 0.5 s and wait 0.5 s later, 1 s
        // after the kill.
        log("exxxx");
        camer.setActive(true);
        map.setActive(true);
        player.setActive(false);
        ui.setActive(false);
        invoke("wait1", 0.5f);
    }
    // Through wait1 this path reaches wait 2 + 0.5 = 2.5 s after the kill, so camer1 is shown for
    // a while before the dialog.
    if (gm.first == 3 && level == 6) {  // b
        log("exxxx");
        health.setActive(false);
        camer1.setActive(true);
        map.setActive(true);
        player.setActive(false);
        ui.setActive(false);
        invoke("wait1", 2.f);
    }
    if (gm.first == 2 && level == 2) {  // c
        log("exxxx");
        invoke("wait", 2.f);
    }
    if (gm.first == 2 && level == 3) {  // d
        log("exxxx");
        invoke("wait", 2.f);
    }
    // If gm.y is not 1, a count of 3 passes without ending anything, and the test for 6 is the one
    // left.
    if (gm.first == 3 && level == 8 && gm.y == 1) endFirstLevelEightFight();  // e
    if (gm.first == 6 && level == 8) {                                        // f
        log("exxxx");
        invoke("wait", 2.f);
    }
    if (gm.first == 2 && level == 4) {  // g
        log("evvvvv");
        invoke("wait", 2.f);
    }
    if (gm.first == 3 && level == 6) {  // h
        log("evvvvv");
        invoke("wait", 3.f);
    }
}

// The car goes back to the driver, who drives on to the second stop.
void healthcontroller::endFirstLevelEightFight() {
    GameManager& gm = GameManager::Instance();
    // The car to drive comes from CurrentPlayer and the sedan from its name; nothing here checks
    // that the two are the same object.
    GameController& driver = find("GamePlay").get<GameController>();

    // 1.
    health.setActive(false);
    // 2.
    auto& driven = driver.CurrentPlayer.get<engine::VehicleController>();
    driven.enabled = true;
    driven.engineSound = true;
    // 3.
    GameObject sedan = find("Model_Sedan");
    // Kinematic only while the sound limits are set: step 4 has to release the body again, or
    // forces would no longer move the car.
    sedan.get<engine::Rigidbody>().isKinematic = true;
    auto& vehicle = sedan.get<engine::VehicleController>();
    vehicle.maxBrakeVolume = 0.067f;
    vehicle.maxCrashVolume = 0.307f;
    vehicle.maxEngineVolume = 0.211f;
    vehicle.minEngineVolume = 0.05f;
    vehicle.maxEnginePitch = 1.56f;
    vehicle.minEnginePitch = 0.33f;
    // 4.
    gm.second = 1.0f;
    sedan.get<engine::Rigidbody>().isKinematic = false;
    // 5.
    driver.AdditionalCamera.setActive(false);
    // Only the Camera component is switched on; the object's other components stay as they were.
    find("DrvMainCamera").get<engine::Camera>().enabled = true;
    // 6.
    GameObject officer = find("AdvancedPlayerMobile");
    officer.transform().setLocalPosition({4724.f, 802.73f, -447.f});
    officer.transform().setLocalEulerAngles({0.f, -90.f, 0.f});
    // Put aside off the car: left hanging from the sedan, the rig's collider would stay part of the car's
    // body kilometres away, and the car could no longer turn. The next stop seats it again.
    officer.transform().setParent(GameObject{}, false);
    officer.get<engine::Crosshair>().enabled = false;
    // 7.
    root.transform().setLocalScale({0.f, 0.f, 0.f});
    // 8. Back to even: the officer is driving.
    GameWin* checkpoints = GameWin::instance();
    (checkpoints ? *checkpoints : sedan.get<GameWin>()).Lap += 1;
    // 9.
    driver.DrvCanvas.get<engine::Canvas>().enabled = true;
    gm.go_Level81.setActive(true);
    arrow.setActive(true);
}

// Runs some time after the winning kill. gamewin is raised before the test, so it is true even
// when gameover or crash holds the dialog back. Testing here and not at the kill lets a loss
// during the delay count.
void healthcontroller::wait() {
    GameManager& gm = GameManager::Instance();
    // 1.
    gm.gamewin = true;
    // 2.
    if (gm.gameover || gm.crash) return;
    // 3.
    find("GamePlay").get<GameController>().ShowLevelCompleteDialog();
}

void healthcontroller::wait1() {
    invoke("wait", 0.5f);
}
// Index 0 is jeep1's helicopter; wait12 and wait13 do the same for indices 1 and 2.
void healthcontroller::wait11() {
    helicop.at(0).setActive(false);
}
void healthcontroller::wait12() {
    helicop.at(1).setActive(false);
}
void healthcontroller::wait13() {
    helicop.at(2).setActive(false);
}

// The op names are the strings given to invoke above, so renaming a method means changing both.
// finds likewise repeats the names passed to find.
void healthcontroller::describe(engine::Describe<healthcontroller>& d) {
    d.ref<engine::Image>("healthbar", &healthcontroller::healthbar)
        .ref("simple", &healthcontroller::simple, 3)
        .ref("simpleDeath", &healthcontroller::simpleDeath, 3)
        .ref("fire", &healthcontroller::fire)
        .ref("fire2", &healthcontroller::fire2)
        .ref("fire3", &healthcontroller::fire3)
        .ref("helicop", &healthcontroller::helicop, 3)
        .ref("camer", &healthcontroller::camer)
        .ref("camer1", &healthcontroller::camer1)
        .ref("map", &healthcontroller::map)
        .ref("player", &healthcontroller::player)
        .ref("ui", &healthcontroller::ui)
        .ref("health", &healthcontroller::health)
        .ref("root", &healthcontroller::root)
        .ref("arrow", &healthcontroller::arrow)
        .prop("gethealth", &healthcontroller::gethealth)
        .op("reciveddamage", &healthcontroller::reciveddamage)
        .op("wait", &healthcontroller::wait)
        .op("wait1", &healthcontroller::wait1)
        .op("wait11", &healthcontroller::wait11)
        .op("wait12", &healthcontroller::wait12)
        .op("wait13", &healthcontroller::wait13)
        .finds({"61", "62", "63", "GamePlay", "Model_Sedan", "DrvMainCamera", "AdvancedPlayerMobile"});
}

}  // namespace game
