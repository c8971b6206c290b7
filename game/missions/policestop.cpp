/*
 * Seats a rifleman on the flatbed and flips the scene between driving and shooting. start defers
 * the seating to wait; after that carcontrol and gancontrol are mirror images, each writing the
 * full set of switches, so a change to one usually needs its opposite in the other. Objects are
 * looked up by name at each switch, so whatever must be found again has to stay active.
 */
#include "game/missions/policestop.h"

#include "engine/kits/rig/rig.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/runtime/world.h"
#include "game/state/game_manager.h"

namespace game {

using engine::GameObject;

namespace {
// Only the child "Mesh" is switched, so the gun object itself stays active and can be found by
// name at the next switch. A missing child throws instead of passing on an empty object.
GameObject gunModel(GameObject gun) {
    GameObject mesh = gun.child("Mesh");
    if (mesh.empty()) throw engine::MissingObject("\"Machinegun(Clone)\" has no child \"Mesh\"");
    return mesh;
}
}  // namespace

void policestop::start() {
    check = false;
    // The lookups in wait need the rifleman, truck and gun to exist, so they run after start has
    // returned.
    invoke("wait", 0.01f);
}

void policestop::wait() {
    GameObject rifleman = find("AdvancedPlayerMobile (1)");
    // 1.
    rifleman.get<engine::Crosshair>().enabled = false;
    ui.setActive(false);
    // 2.
    rifleman.transform().setParent(find("Model_Trucks_Flatbed"));
    rifleman.transform().setLocalPosition({0, 3.05f, 2.2f});
    rifleman.transform().setLocalEulerAngles({0, 0, 0});
    // 3.
    gunModel(find("Machinegun(Clone)")).setActive(false);
}

void policestop::carcontrol() {
    carbtn.setActive(false);
    gunbtn.setActive(true);
    check = true;
    GameManager::Instance().che = 2;
    // A kinematic body ignores forces, so the truck holds still under the gunner.
    find("Model_Trucks_Flatbed").get<engine::Rigidbody>().isKinematic = true;
    // Shrunk to nothing instead of deactivated, so that gancontrol can still find the controls by
    // name and scale them back to 1.
    for (const char* control : {"Gas", "Brake", "Right", "Left"})
        find(control).transform().setLocalScale({0, 0, 0});
    // The driving camera is hidden while the officer is out of the patrol car: then there is none to switch.
    if (GameObject camera = find("DrvMainCamera"); !camera.empty())
        camera.get<engine::Camera>().enabled = false;
    ui.setActive(true);
    gunModel(find("Machinegun(Clone)")).setActive(true);
    find("AdvancedPlayerMobile (1)").get<engine::Crosshair>().enabled = true;
    police.setActive(false);
}

void policestop::gancontrol() {
    carbtn.setActive(true);
    gunbtn.setActive(false);
    check = false;
    GameManager::Instance().che = 1;
    // Returns the truck to the physics simulation, without which the driving controls could not
    // move it.
    find("Model_Trucks_Flatbed").get<engine::Rigidbody>().isKinematic = false;
    for (const char* control : {"Gas", "Brake", "Right", "Left"})
        find(control).transform().setLocalScale({1, 1, 1});
    if (GameObject camera = find("DrvMainCamera"); !camera.empty())
        camera.get<engine::Camera>().enabled = true;
    find("AdvancedPlayerMobile (1)").get<engine::Crosshair>().enabled = false;
    ui.setActive(false);
    gunModel(find("Machinegun(Clone)")).setActive(false);
    police.setActive(true);
}

void policestop::describe(engine::Describe<policestop>& d) {
    d.ref("player", &policestop::player)
        .ref("picker", &policestop::picker)
        .ref("police", &policestop::police)
        .ref("carbtn", &policestop::carbtn)
        .ref("gunbtn", &policestop::gunbtn)
        .ref("ui", &policestop::ui)
        .ref("colider", &policestop::colider)
        .field("check", &policestop::check)
        .ref("gm", &policestop::gm)
        .op("wait", &policestop::wait)
        .op("carcontrol", &policestop::carcontrol)
        .op("gancontrol", &policestop::gancontrol)
        .finds({"AdvancedPlayerMobile (1)", "Model_Trucks_Flatbed", "Machinegun(Clone)", "DrvMainCamera",
                "Gas", "Brake", "Right", "Left"});
}

}  // namespace game
