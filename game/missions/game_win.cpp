/*
 * Turns a checkpoint entered by the player's vehicle into a win or a shooting stage. The trigger
 * handler stops the car, then picks the branch by checkpoint name and current level together. A
 * win freezes the car, sets gamewin and asks the level driver for its animation; a stage seats the
 * officer and the gun on the sedan and trades the driving view for the shooting one. Progress is
 * shared through GameManager, and instance() can only yield this object once start has published
 * it.
 */
#include "game/missions/game_win.h"

#include <fmt/format.h>

#include "engine/kits/minimap/minimap_marker.h"
#include "engine/kits/rig/rig.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/runtime/service.h"
#include "engine/runtime/world.h"
#include "game/level/game_controller.h"
#include "game/state/game_manager.h"

namespace game {

using engine::GameObject;

namespace {
// The gun seat in the car's space, shared by the officer and the gun.
constexpr glm::vec3 kGunSeat{-0.517f, 0.841f, -1.1f};
constexpr glm::vec3 kGunRotation{-0.21f, 0.f, 0.078f};
}  // namespace

GameWin* GameWin::instance() {
    return engine::Instance<GameWin>::get();
}

GameController& GameWin::gamePlay() const {
    return find("GamePlay").get<GameController>();
}

void GameWin::start() {
    engine::Instance<GameWin>::publish(*this);
    // The marker of level 8's first stop is hidden here and shown a second later by the routine;
    // `at` throws if the scene lists fewer than five markers.
    stop.at(4).setActive(false);
    startRoutine(ShowStopMarker(), "ShowStopMarker");
}

engine::Routine GameWin::ShowStopMarker() {
    co_await engine::seconds(1.f);
    stop.at(4).setActive(true);
}

// The log line and the dialog flag come before the tag test, so entering any trigger resets the
// flag, while only a mission checkpoint counts a lap and stops the car. Lap rises before name and
// level are matched, so a checkpoint of another level counts as well.
void GameWin::onTriggerEnter(engine::Collider& other) {
    GameManager& gm = GameManager::Instance();
    GameObject checkpoint = other.gameObject();

    // 1.
    log("BEFORE CONDITIOn" + checkpoint.name());
    // 2.
    gm.b_IsDialogOpened = false;
    // 3.
    if (!checkpoint.compareTag("MissionCollider")) return;
    // 4.
    Lap += 1;
    // 5.
    gameObject().get<engine::VehicleController>().engineSound = false;
    // 6.
    gamePlay().CurrentPlayer.get<engine::VehicleController>().enabled = false;

    // 7. The checkpoint's own level only; any other leaves the car stopped and nothing more.
    const std::string name = checkpoint.name();
    const int level = gm.i_CurrentLevel;
    if (name == "Collider1" && level == 1)
        winA();
    else if (name == "Collider2" && level == 2)
        shootingStage(0, Pose::Level2);
    else if (name == "Collider3" && level == 3)
        shootingStage(1, Pose::Level3);
    else if (name == "Collider4" && level == 4)
        shootingStage(2, Pose::Level4);
    else if (name == "Collider5" && level == 5)
        shootingStage(3, Pose::Level5);
    else if (name == "Collider6" && level == 6)
        winB();
    else if (name == "Collider7" && level == 7)
        winA();
    else if (name == "Collider8" && level == 8)
        shootingStage(4, Pose::Level8, "9");
    else if (name == "Collider81" && level == 8)
        shootingStage(5, Pose::Level8, "10");
    else if (name == "Collider82" && level == 8)
        winC();
}

// Levels 1 and 7: held back while the officer is down or the pause dialog is open.
void GameWin::winA() {
    GameManager& gm = GameManager::Instance();
    find("Model_Sedan").get<engine::Rigidbody>().isKinematic = true;
    // Set before the checks below, so a level whose animation is held back is still marked won,
    // and the enemy gunners stop firing on it.
    gm.gamewin = true;
    Completed();
    if (gm.gameover || gm.crash || gm.pause) return;
    gamePlay().ShowAnimation();
}

// Level 6: only a failed level holds it back.
void GameWin::winB() {
    GameManager& gm = GameManager::Instance();
    find("Model_Truck").get<engine::Rigidbody>().isKinematic = true;
    gm.gamewin = true;
    Completed();
    if (!gm.gameover) gamePlay().ShowAnimation();
}

// Level 8's last stop: the marker tells the level driver's dialog routine that the level is done.
void GameWin::winC() {
    GameManager& gm = GameManager::Instance();
    gm.a = 3;
    find("Model_Truck").get<engine::Rigidbody>().isKinematic = true;
    gm.gamewin = true;
    Completed();
    if (!gm.gameover) gamePlay().ShowAnimation();
}

// Sets up the stage whose stop marker and checkpoint stand at index k. The pose chooses the angles
// and the exceptions of levels 5 and 8; `marker` is read only for level 8.
void GameWin::shootingStage(size_t k, Pose pose, std::string_view marker) {
    GameManager& gm = GameManager::Instance();
    GameController& driver = gamePlay();
    GameObject sedan = find("Model_Sedan");

    // 1.
    driver.AdditionalCamera.setActive(true);
    sedan.get<engine::Rigidbody>().isKinematic = true;

    // 2.
    auto& vehicle = sedan.get<engine::VehicleController>();
    // The sounds are muted through their limits on the sedan itself, in addition to the
    // engineSound flag cleared on the object that carries this component.
    vehicle.maxBrakeVolume = 0;
    vehicle.maxCrashVolume = 0;
    vehicle.maxEngineVolume = 0;
    vehicle.minEngineVolume = 0;
    vehicle.maxEnginePitch = 0;
    vehicle.minEnginePitch = 0;

    // Level 8: the stop leaves the minimap and counts; the second stop keeps the controls as they are and
    // brings up the fire button at a quarter of its size instead.
    if (pose == Pose::Level8) {
        // Only the marker component is destroyed; the object that carries it stays, and an object
        // without one is passed over.
        if (auto* m = find(marker).tryGet<engine::MinimapMarker>()) destroy(*m);
        // Raised before the test in step 3: counting from 0, the first stop sees 1 and the second
        // 2. EnemiesLeft reads the same value to choose between 3 and 6 kills.
        gm.y += 1;
    }

    // 3.
    stop.at(k).setActive(false);
    // With its object off, the checkpoint cannot trigger the same stage again.
    coll.at(k).setActive(false);
    healthbar.setActive(true);
    if (pose != Pose::Level8 || gm.y != 2)
        root.setActive(true);
    else
        find("AttackButton").transform().setLocalScale({0.25f, 0.25f, 0.25f});

    // 4.
    gm.second = 2.0f;

    // 5.
    find("DrvMainCamera").get<engine::Camera>().enabled = false;

    // 6.
    GameObject officer = find("AdvancedPlayerMobile");
    GameObject gun = find("PickupMachinegun");
    // Only level 5 moves the car, and only its position; the rotation stays as it was on arrival.
    if (pose == Pose::Level5) sedan.transform().setPosition(ReferencePlayer.transform().position());
    // Parenting comes before the seat is set: the offsets in step 7 are in the car's space and
    // would otherwise be measured against the old parent.
    officer.transform().setParent(sedan);
    gun.transform().setParent(sedan);

    // 7.
    officer.transform().setLocalPosition(kGunSeat);
    switch (pose) {
        case Pose::Level2:
            officer.transform().setLocalEulerAngles({0, 0, 0});
            // The car itself is squared to its own parent here; the officer is already its child
            // and turns with it.
            sedan.transform().setLocalEulerAngles({0, 0, 0});
            break;
        case Pose::Level3: {
            // The car's rotation quaternion components, read as degrees.
            const glm::quat q = sedan.transform().localRotation();
            // The components of a unit quaternion lie between -1 and 1, so they tilt the officer
            // by a degree at most. A car turned 90 degrees about the vertical has q.y near 0.71,
            // which gives the angles 0, 90 and 0.71: the officer faces across the car.
            officer.transform().setLocalEulerAngles({q.x, 90.f, q.y});
            gm.third += 1.0f;
            log(fmt::format("{}", gm.third));
            break;
        }
        case Pose::Level4:
        case Pose::Level5:
        case Pose::Level8:
            officer.transform().setLocalEulerAngles(kGunRotation);
            break;
    }
    gun.transform().setLocalPosition(kGunSeat);
    gun.transform().setLocalEulerAngles(kGunRotation);

    // 8.
    officer.get<engine::Crosshair>().enabled = true;

    // 9.
    driver.DrvCanvas.get<engine::Canvas>().enabled = false;
    if (pose == Pose::Level5) driver.DrvCamera.setActive(false);
}

void GameWin::Completed() {
    GameController& driver = gamePlay();
    // The button is scaled to nothing and its object stays active, whereas the dialog is
    // deactivated; of the dashboard only the canvas component is switched off.
    driver.PauseButton.transform().setLocalScale({0, 0, 0});
    driver.PauseDialog.setActive(false);
    driver.DrvCanvas.get<engine::Canvas>().enabled = false;
}

// The names in finds are those looked up by name above, including the level-8 markers "9" and
// "10"; a renamed scene object has to change in both places.
void GameWin::describe(engine::Describe<GameWin>& d) {
    d.ref("stop", &GameWin::stop, 6)
        .ref("coll", &GameWin::coll, 6)
        .ref("root", &GameWin::root)
        .ref("healthbar", &GameWin::healthbar)
        .ref("ReferencePlayer", &GameWin::ReferencePlayer)
        .field("Lap", &GameWin::Lap)
        .op("Completed", &GameWin::Completed)
        .finds({"Model_Sedan", "Model_Truck", "AdvancedPlayerMobile", "PickupMachinegun", "DrvMainCamera",
                "AttackButton", "GamePlay", "9", "10"});
}

}  // namespace game
