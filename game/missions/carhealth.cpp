/*
 * Wears down one health value, hit by hit, and stops a vehicle when it runs out. onCollisionEnter
 * finds the vehicle by tag, marks it as hit and lowers the health; at zero it counts a stop and
 * schedules wait. wait picks the vehicle, halts it, refills the health and, at the level's last
 * stop, schedules levelcomplete. The count flags carry the hits from one method to the other, and
 * `j` has to be raised before wait runs, since wait reads it as the number of the current stop.
 */
#include "game/missions/carhealth.h"

#include <fmt/format.h>

#include "engine/kits/minimap/minimap_marker.h"
#include "engine/kits/path/waypoint_mover.h"
#include "engine/kits/ui/button.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/world.h"
#include "engine/time/tween.h"
#include "game/level/game_controller.h"
#include "game/state/game_manager.h"

namespace game {

using engine::GameObject;

void carhealth::start() {
    check = check1 = check2 = false;
    count = count1 = count2 = false;
    i = 1.0f;
    j = 0;
}

void carhealth::onCollisionEnter(const engine::Collision& collision) {
    GameManager& gm = GameManager::Instance();
    GameObject touched = collision.gameObject;

    // 1. The vehicle, by the tag of what was touched.
    int vehicle = 0;
    if (touched.compareTag("car"))
        vehicle = 1;
    else if (touched.compareTag("car1"))
        vehicle = 2;
    else if (touched.compareTag("car2"))
        vehicle = 3;
    else
        return;
    // References to the members themselves, so raising `hit` below sets the flag that wait looks
    // for.
    bool& stopped = vehicle == 1 ? check : vehicle == 2 ? check1 : check2;
    bool& hit = vehicle == 1 ? count : vehicle == 2 ? count1 : count2;

    // 2. A vehicle still running takes the hit.
    bool damaged = false;
    if (!stopped) {
        GameObject suv = find("Model_Cars_SUV");
        suv.get<engine::Rigidbody>().isKinematic = true;
        hit = true;
        carhealt.setActive(true);
        if (i >= 0) {
            // The mission step in the game manager, not this class's health of the same name.
            gm.i = 7;
            log(fmt::format("{}", i));
            // Quarters are exact in a float, so four hits run 0.75, 0.5, 0.25, 0 and the test
            // against 0 below works; a step such as 0.1 need not land on 0.
            i -= 0.25f;
            suv.get<engine::Rigidbody>().isKinematic = false;
            engine::tween::scaleLocalX(find("bar"), i, 0.f).ease(engine::Ease::OutQuad);
            damaged = true;
        }
    }

    // 3. Only the hit that emptied the health stops a vehicle: a touch on a stopped one in the moment
    //    before `wait` runs would otherwise count a second stop for the same emptying.
    if (!damaged || i != 0) return;

    // 4.
    j += 1;
    gm.i = 8;
    if (vehicle == 1 || vehicle == 2) log(fmt::format("{}", j));
    find("Model_Cars_SUV").get<engine::Rigidbody>().isKinematic = false;
    // The bar goes back to full here, and wait sets `i` to 1 to match.
    engine::tween::scaleLocalX(find("bar"), 1.0f, 0.f).ease(engine::Ease::OutQuad);
    invoke("wait", 0.f);
}

void carhealth::wait() {
    GameManager& gm = GameManager::Instance();

    // 1.
    if (j < 1 || j > 3) return;

    // 2. The first vehicle, in order, hit since its last stop.
    int vehicle = count ? 1 : count1 ? 2 : count2 ? 3 : 0;
    // After one hit on vehicle 1 and then three on vehicle 2, vehicle 1 is the one stopped; count1
    // stays set, so vehicle 2 is next in line.
    if (vehicle == 0) return;

    // 3.
    static constexpr const char* kCars[] = {"Car1", "Car2", "Car3"};
    static constexpr const char* kMarkers[] = {"3-1", "3-2", "3-3"};
    const size_t k = static_cast<size_t>(vehicle - 1);
    (vehicle == 1 ? count : vehicle == 2 ? count1 : count2) = false;
    (vehicle == 1 ? check : vehicle == 2 ? check1 : check2) = true;
    carhealt.setActive(false);
    find(kCars[k]).get<engine::WaypointMover>().paused = true;  // for good: nothing resumes it
    if (gm.i_CurrentLevel == 3) (vehicle == 1 ? fire1 : vehicle == 2 ? fire2 : fire3).setActive(true);
    // at() throws if the scene lists too few fires for this vehicle.
    if (gm.i_CurrentLevel == 6) fires.at(k).setActive(true);
    destroy(find(kMarkers[k]).get<engine::MinimapMarker>());
    i = 1.0f;
    if (j == 1 && vehicle == 1) log("zzz");
    if (j == 2 && vehicle == 2) log("aaa");

    // 4.
    if ((j == 2 && gm.i_CurrentLevel == 3) || (j == 3 && gm.i_CurrentLevel == 6))
        invoke("levelcomplete", 2.5f);
}

// Runs 2.5 seconds after the last stop, by which time the level may have been lost: the win is
// still recorded, but no dialog opens.
void carhealth::levelcomplete() {
    GameManager& gm = GameManager::Instance();
    // 1.
    gm.gamewin = true;
    // 2.
    if (gm.gameover) return;
    // 3.
    find("PauseBtn").get<engine::Button>().enabled = false;
    // 4.
    find("GamePlay").get<GameController>().ShowLevelCompleteDialog();
}

void carhealth::describe(engine::Describe<carhealth>& d) {
    d.ref("carhealt", &carhealth::carhealt)
        .ref("fire1", &carhealth::fire1)
        .ref("fire2", &carhealth::fire2)
        .ref("fire3", &carhealth::fire3)
        .ref("fires", &carhealth::fires, 3)
        .field("check", &carhealth::check)
        .field("check1", &carhealth::check1)
        .field("check2", &carhealth::check2)
        .field("count", &carhealth::count)
        .field("count1", &carhealth::count1)
        .field("count2", &carhealth::count2)
        .field("i", &carhealth::i)
        .field("j", &carhealth::j)
        .op("wait", &carhealth::wait)
        .op("levelcomplete", &carhealth::levelcomplete)
        .finds(
            {"Model_Cars_SUV", "bar", "PauseBtn", "GamePlay", "Car1", "Car2", "Car3", "3-1", "3-2", "3-3"});
}

}  // namespace game
