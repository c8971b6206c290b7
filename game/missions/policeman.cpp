/*
 * Runs the on-foot driver inspections as a chain of timed callbacks over four slots, with the
 * current level choosing which objects each step shows or hides. Contact with a driver marks his
 * slot and schedules wait, which finds the slot again from the flags, since invoke is given no
 * slot, and then arrests or releases. A release queues the slot and shows the car's entry trigger;
 * entercarbut then schedules wait2, which hides the oldest queued vehicle. The counter i numbers
 * the inspections begun and decides both the verdict and several win checks, so it must rise once
 * per slot.
 */
#include "game/missions/policeman.h"

#include "engine/audio/audio_source.h"
#include "engine/kits/minimap/minimap_marker.h"
#include "engine/kits/ui/button.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/random.h"
#include "engine/render/canvas.h"
#include "engine/runtime/world.h"
#include "game/level/game_controller.h"
#include "game/state/game_manager.h"

namespace game {

using engine::GameObject;

namespace {
// Indexed by slot: the vehicles that lose their box collider on a release in levels 2, 5, 7 and 8.
// Level 1 names its trucks directly, as "truck1" and "truck2".
constexpr std::string_view kVehicles[] = {"Car11", "Car22", "Car33", "Car44"};
// Minimap markers in the same slot order, so slot 3 pairs "Car44" with "c-4". The spelling must
// match the name list in describe.
constexpr std::string_view kMarkers[] = {"ca-1", "ca-2", "ca-3", "c-4"};

// Keeps the index into player within 0 to 2: a carsno of 2 gives 2, while 7 or -1 gives 0.
int chosenCar() {
    const int car = GameManager::Instance().carsno;
    return car == 1 || car == 2 ? car : 0;
}
}  // namespace

int policeman::slotOfTag(std::string_view tag) {
    if (tag == "driver") return 0;
    if (tag == "driver1") return 1;
    if (tag == "driver2") return 2;
    if (tag == "driver3") return 3;
    return -1;
}

// Returns a reference, so callers both read and set the flag through it. The slot is not
// range-checked: it must be 0 to 3, which slotOfTag (once -1 is ruled out) and loops bounded by
// slotsOf guarantee.
bool& policeman::inspecting(int slot) {
    bool* flags[] = {&check, &check1, &check2, &check3};
    return *flags[slot];
}

// 1 once the slot's inspection is settled, by arrest or release; onTriggerEnter then ignores that
// driver for the rest of the level.
int& policeman::done(int slot) {
    int* flags[] = {&b, &c, &d, &e};
    return *flags[slot];
}

// Set at first contact and not cleared until the next start, unlike inspecting, so entercarbut can
// still tell in level 8 who was met after the verdicts are in.
int& policeman::reached(int slot) {
    int* flags[] = {&bb, &cc, &dd, &ee};
    return *flags[slot];
}

// Also the upper limit of i. The 0 for other levels makes loops over the slots empty and turns
// checks such as i <= slotsOf(level) false once i is 1 or more.
int policeman::slotsOf(int level) {
    switch (level) {
        case 1:
            return 2;
        case 2:
            return 3;
        case 4:
            return 1;
        case 5:
            return 4;
        case 7:
            return 3;
        case 8:
            return 4;
        default:
            return 0;
    }
}

// If two inspections overlap, the lower slot is settled first; the second wait then finds the
// other one, because the first verdict has cleared its flag. Level 4 is the exception, as its flag
// stays set.
int policeman::underInspection(int level) {
    for (int slot = 0; slot < slotsOf(level); ++slot)
        if (inspecting(slot)) return slot;
    return -1;
}

void policeman::start() {
    check = check1 = check2 = check3 = false;
    i = 0;
    b = c = d = e = 0;
    bb = cc = dd = ee = 0;
    released.clear();
    // Levels not listed keep the old value of random, which does no harm because wait reads it in
    // levels 2, 5 and 7 alone. The lower bound of 1 in levels 5 and 7 means their first inspection
    // always ends in a release; in level 2 a draw of 0 arrests at once.
    switch (GameManager::Instance().i_CurrentLevel) {
        case 2:
            random = world().random().range(0, 3);
            break;
        case 5:
            random = world().random().range(1, 4);
            break;
        case 7:
            random = world().random().range(1, 3);
            break;
        default:
            break;
    }
}

void policeman::onTriggerEnter(engine::Collider& other) {
    GameManager& gm = GameManager::Instance();
    GameObject reachedObject = other.gameObject();

    const int slot = slotOfTag(reachedObject.tag());
    if (slot >= 0) {
        // A driver's collider can be entered again during or after his inspection. Without this
        // check i would count him twice and a second wait would be scheduled.
        if (inspecting(slot) || done(slot) != 0) return;
        // 1.
        reached(slot) = 1;
        inspecting(slot) = true;
        polic.setActive(false);
        // 2. A slot its level does not have is not counted and shows nothing.
        const int level = gm.i_CurrentLevel;
        if (slot < slotsOf(level)) {
            switch (level) {
                case 1:
                    (slot == 0 ? warning : warning1).setActive(true);
                    break;
                case 2:
                    (slot == 0 ? warning2 : slot == 1 ? warning3 : warning4).setActive(true);
                    (slot == 0 ? driver2 : slot == 1 ? driver3 : driver4).setActive(false);
                    break;
                case 4:
                    warning5.setActive(true);
                    break;
                case 5:
                    level51.at(slot).setActive(true);
                    level5.at(slot).setActive(false);
                    break;
                case 7:
                    level71.at(slot).setActive(true);
                    level7.at(slot).setActive(false);
                    break;
                case 8:
                    level81.at(slot).setActive(true);
                    break;
                default:
                    break;
            }
            // Numbers the inspections in the order the drivers are met, whatever their slots.
            // Meeting slot 3 first and slot 0 second gives i = 1, then 2.
            ++i;
        }
        // 3.
        joyest.setActive(false);
        // Hiding the joystick keeps the player from walking on until the verdict; the release
        // paths of wait show it again.
        invoke("wait", 4);
        return;
    }

    if (reachedObject.compareTag("entercar")) {
        gm.i = 6;
        // Must come before the lookup of "entercar" below, which describe lists as found only once
        // shown.
        entercar.setActive(true);
        if (gm.carsno == 1 || gm.carsno == 2)
            find("entercar").get<engine::Button>().target = find("walk animation -2");
    }
}

void policeman::wait() {
    GameManager& gm = GameManager::Instance();
    const int level = gm.i_CurrentLevel;
    // Read before a case clears any flag, since the flags are the sole record of which driver this
    // verdict is for.
    const int slot = underInspection(level);
    switch (level) {
        case 1:
            if (i != 1 && i != 2) return;
            // 1.
            polic.setActive(true);
            // gm.i belongs to the game manager and is separate from this class's own i, which
            // counts inspections.
            gm.i = 3;
            // 2.
            if (slot == 0) {
                movetocar.setActive(true);
                warning.setActive(false);
                removeMarker("truckk");
                check = false;
                // Marks the driver as settled so that a new contact is ignored, while the queue
                // entry tells wait2 which truck to hide.
                b = 1;
                released.push_back(0);
            } else if (slot == 1) {
                movetocar.setActive(true);
                warning1.setActive(false);
                removeMarker("truckk1");
                check1 = false;
                c = 1;
                released.push_back(1);
            }
            // 3.
            showEntryTrigger(true);
            invoke("move", 3.5f);
            joyest.setActive(true);
            return;
        case 4:
            if (i != 1) return;
            // check is left true in this level. That blocks a second inspection of slot 0 and
            // holds i at 1, the value entercarbut requires to finish the level.
            warning5.setActive(false);
            polic.setActive(true);
            gm.i = 3;
            movetocar.setActive(true);
            invoke("move", 3.5f);
            joyest.setActive(true);
            showEntryTrigger(true);
            return;
        case 2:
        case 5:
        case 7:
            // With no slot under inspection there is nothing to judge, for example when
            // entercarbut has already settled the driver before this timer fired.
            if (i < 1 || i > slotsOf(level) || slot < 0) return;
            // With random = 2, the inspections at i = 1 and i = 2 release their drivers and the
            // one at i = 3 arrests, even if that third driver stands in slot 0.
            if (i == random + 1)
                arrestDriver(level, slot);
            else
                releaseDriver(level, slot);
            return;
        case 8:
            if (i < 1 || i > 4 || slot < 0) return;
            releaseDriver(level, slot);
            return;
        default:
            return;
    }
}

// Unlike a release, this queues no vehicle and brings back neither the officer, the joystick nor
// the entry trigger, so the arrest display stays until the level ends 4 s later.
void policeman::arrestDriver(int level, int slot) {
    // 1.
    switch (level) {
        case 2:
            (slot == 0 ? warning2 : slot == 1 ? warning3 : warning4).setActive(false);
            (slot == 0 ? arrest : slot == 1 ? arrest1 : arrest2).setActive(true);
            break;
        case 5:
            level51.at(slot).setActive(false);
            level52.at(slot).setActive(true);
            break;
        case 7:
            level71.at(slot).setActive(false);
            level72.at(slot).setActive(true);
            break;
        default:
            break;
    }
    // 2.
    done(slot) = 1;
    inspecting(slot) = false;
    // 3.
    invoke("levelcomplete", 4);
}

void policeman::releaseDriver(int level, int slot) {
    GameManager& gm = GameManager::Instance();
    // 1.
    polic.setActive(true);
    // 2.
    if (level == 8) {
        gm.i = 3;
        movetocar.setActive(true);
    } else {
        gm.i = 4;
        innocent.setActive(true);
    }
    // 3.
    switch (level) {
        case 2:
            (slot == 0 ? driver2 : slot == 1 ? driver3 : driver4).setActive(true);
            (slot == 0 ? warning2 : slot == 1 ? warning3 : warning4).setActive(false);
            break;
        case 5:
            level5.at(slot).setActive(true);
            level51.at(slot).setActive(false);
            break;
        case 7:
            level7.at(slot).setActive(true);
            level71.at(slot).setActive(false);
            break;
        case 8:
            level81.at(slot).setActive(false);
            break;
        default:
            break;
    }
    // 4.
    destroyBoxCollider(kVehicles[slot]);
    removeMarker(kMarkers[slot]);
    // 5.
    inspecting(slot) = false;
    done(slot) = 1;
    released.push_back(slot);
    // 6.
    showEntryTrigger(true);
    // 7.
    joyest.setActive(true);
    // Starts a chain of two timers: in levels 2, 5 and 7 the release message shows from 0 to 3 s
    // and the back-to-the-car message from 3 to 6 s. In level 8 the latter shows for the full 6 s.
    invoke("aya", 3);
}

void policeman::aya() {
    innocent.setActive(false);
    GameManager::Instance().i = 3;
    movetocar.setActive(true);
    invoke("aya1", 3);
}

void policeman::aya1() {
    movetocar.setActive(false);
}

void policeman::move() {
    movetocar.setActive(false);
}

// Steps 1 to 3 run in any level and at any count; what follows depends on the level and on i.
// Level 4 takes its own short exit, without a vehicle to remove later.
void policeman::entercarbut() {
    GameManager& gm = GameManager::Instance();
    const int level = gm.i_CurrentLevel;

    // 1.
    player.at(chosenCar()).setActive(true);
    // 2.
    GameObject car = find("Model_Cars_SUV");
    car.get<engine::AudioSource>().stop();
    auto& vehicle = car.get<engine::VehicleController>();
    // The engine sound is held between volume 0.062 and 0.15 and between pitch 0.4 and 1.4 from
    // here on.
    vehicle.maxEngineVolume = 0.15f;
    vehicle.maxEnginePitch = 1.4f;
    vehicle.minEnginePitch = 0.4f;
    vehicle.minEngineVolume = 0.062f;
    // 3.
    entercar.setActive(false);

    // 4.
    if (level == 4 && i == 1) {
        polic.setActive(false);
        joyest.setActive(false);
        drvcamer.setActive(true);
        driver5.setActive(false);
        light.at(0).setActive(false);
        boxcolider.setActive(false);
        invoke("levelcomplete", 2);
        return;
    }

    // 5.
    if (level != 1 && level != 2 && level != 5 && level != 7 && level != 8) return;
    polic.setActive(false);
    joyest.setActive(false);
    drvcamer.setActive(true);
    find("GamePlay").get<GameController>().DrvCanvas.get<engine::Canvas>().enabled = true;
    light.at(0).setActive(false);

    // 6.
    if (level == 1) {
        // Both drivers have been met, and one settled inspection is enough to win. After two
        // verdicts b and c are both 1, so the first branch is taken.
        if (i == 2) {
            if (b == 1) {
                driv.setActive(false);
                destroyBoxCollider("truck1");
                levelcomplete();
            } else if (c == 1) {
                driver1.setActive(false);
                destroyBoxCollider("truck2");
                levelcomplete();
            }
        } else if (i == 1) {
            // wait clears these flags, so this applies when the button is pressed before the
            // verdict. The release is recorded here instead, and the later wait, finding no slot,
            // does not queue it again.
            if (check) {
                driv.setActive(false);
                b = 1;
                check = false;
                destroyBoxCollider("truck1");
                released.push_back(0);
            } else if (check1) {
                driver1.setActive(false);
                c = 1;
                check1 = false;
                destroyBoxCollider("truck2");
                released.push_back(1);
            }
        }
    } else if (level == 8 && i == 4) {
        // i reaches 4 after four different drivers, so every slot has been reached and slot 0 is
        // taken. The break keeps levelcomplete to a single call.
        for (int slot = 0; slot < 4; ++slot) {
            if (reached(slot) == 0) continue;
            level8.at(slot).setActive(false);
            done(slot) = 1;
            inspecting(slot) = false;
            levelcomplete();
            break;
        }
    } else if (i >= 1 && i <= slotsOf(level)) {
        // As in level 1, a slot is still under inspection only if the button came before the
        // verdict. After a normal release this finds -1 and the press merely returns the player to
        // driving.
        if (const int slot = underInspection(level); slot >= 0) {
            switch (level) {
                case 2:
                    (slot == 0 ? driver2 : slot == 1 ? driver3 : driver4).setActive(false);
                    break;
                case 5:
                    level5.at(slot).setActive(false);
                    break;
                case 7:
                    level7.at(slot).setActive(false);
                    break;
                case 8:
                    level8.at(slot).setActive(false);
                    break;
                default:
                    break;
            }
            destroyBoxCollider(kVehicles[slot]);
            done(slot) = 1;
            inspecting(slot) = false;
            released.push_back(slot);
            if (level != 8 && i == slotsOf(level)) levelcomplete();
        }
    }

    // 7.
    showEntryTrigger(false);
    // Hands the car back to the physics simulation, as a kinematic body does not respond to
    // forces.
    car.get<engine::Rigidbody>().isKinematic = false;
    // Each press schedules one wait2, and each wait2 takes at most one vehicle off the queue.
    invoke("wait2", level == 8 ? 5.f : 10.f);
}

void policeman::wait2() {
    const int level = GameManager::Instance().i_CurrentLevel;
    if (level != 1 && level != 2 && level != 5 && level != 7 && level != 8) return;
    // A press with no release behind it finds the queue empty and ends here; front on an empty
    // deque would be undefined.
    if (i < 1 || i > slotsOf(level) || released.empty()) return;
    // First in, first out: if slot 2 was released before slot 0 in level 5, the first call hides
    // cars[2] and the next cars[0].
    const int slot = released.front();
    released.pop_front();
    switch (level) {
        case 1:
            (slot == 0 ? truck : truck1).setActive(false);
            break;
        case 2:
            (slot == 0 ? car1 : slot == 1 ? car2 : car3).setActive(false);
            break;
        case 5:
            cars.at(slot).setActive(false);
            break;
        case 7:
            cars1.at(slot).setActive(false);
            break;
        case 8:
            cars2.at(slot).setActive(false);
            break;
        default:
            break;
    }
}

void policeman::levelcomplete() {
    GameManager& gm = GameManager::Instance();
    // Set before the game-over test, so it holds even when the level was already lost; the dialog
    // is then withheld and the pause button left alone.
    gm.gamewin = true;
    if (gm.gameover) return;
    find("PauseBtn").get<engine::Button>().enabled = false;
    find("GamePlay").get<GameController>().ShowLevelCompleteDialog();
}

// The trigger is picked by carsno on each call, so the value must be the same when showing and
// hiding, or the shown trigger would stay. Values outside 0 to 2 change nothing.
void policeman::showEntryTrigger(bool shown) {
    switch (GameManager::Instance().carsno) {
        case 0:
            boxcolider.setActive(shown);
            break;
        case 1:
            boxcolider1.setActive(shown);
            break;
        case 2:
            boxcoilder2.setActive(shown);
            break;
        default:
            break;
    }
}

// A vehicle already taken off the road (wait2), or whose collider an earlier step destroyed, needs nothing
// more.
void policeman::destroyBoxCollider(std::string_view vehicle) {
    GameObject v = find(vehicle);
    if (v.empty()) return;
    if (auto* box = v.tryGet<engine::BoxCollider>()) destroy(*box);
}

// Removes the marker component and leaves the object that carried it in the scene.
void policeman::removeMarker(std::string_view marker) {
    if (auto* m = find(marker).tryGet<engine::MinimapMarker>()) destroy(*m);
}

// The names given to op are the strings passed to invoke, so a renamed callback needs both
// changed. The sizes of the per-slot lists agree with slotsOf: 4 for level 5, 3 for level 7, 4 for
// level 8.
void policeman::describe(engine::Describe<policeman>& d) {
    d.ref("driv", &policeman::driv)
        .ref("polic", &policeman::polic)
        .ref("drvcamer", &policeman::drvcamer)
        .ref("warning", &policeman::warning)
        .ref("joyest", &policeman::joyest)
        .ref<engine::Button>("entercar", &policeman::entercar)
        .ref("boxcolider", &policeman::boxcolider)
        .ref("truck", &policeman::truck)
        .ref("driver1", &policeman::driver1)
        .ref("warning1", &policeman::warning1)
        .ref("truck1", &policeman::truck1)
        .ref("camer", &policeman::camer)
        .ref("warning2", &policeman::warning2)
        .ref("warning3", &policeman::warning3)
        .ref("warning4", &policeman::warning4)
        .ref("arrest", &policeman::arrest)
        .ref("arrest1", &policeman::arrest1)
        .ref("arrest2", &policeman::arrest2)
        .ref("driver2", &policeman::driver2)
        .ref("driver3", &policeman::driver3)
        .ref("driver4", &policeman::driver4)
        .ref("car1", &policeman::car1)
        .ref("car2", &policeman::car2)
        .ref("car3", &policeman::car3)
        .ref("innocent", &policeman::innocent)
        .ref("movetocar", &policeman::movetocar)
        .ref("warning5", &policeman::warning5)
        .ref("driver5", &policeman::driver5)
        .ref("boxcolider1", &policeman::boxcolider1)
        .ref("boxcoilder2", &policeman::boxcoilder2)
        .field("check", &policeman::check)
        .field("check1", &policeman::check1)
        .field("check2", &policeman::check2)
        .field("check3", &policeman::check3)
        .field("i", &policeman::i)
        .field("b", &policeman::b)
        .field("c", &policeman::c)
        .field("d", &policeman::d)
        .field("e", &policeman::e)
        .field("bb", &policeman::bb)
        .field("cc", &policeman::cc)
        .field("dd", &policeman::dd)
        .field("ee", &policeman::ee)
        .field("random", &policeman::random)
        .ref("light", &policeman::light, 1)
        .ref("level5", &policeman::level5, 4)
        .ref("level51", &policeman::level51, 4)
        .ref("level52", &policeman::level52, 4)
        .ref("level7", &policeman::level7, 3)
        .ref("level71", &policeman::level71, 3)
        .ref("level8", &policeman::level8, 4)
        .ref("level81", &policeman::level81, 4)
        .ref("level72", &policeman::level72, 3)
        .ref("cars", &policeman::cars, 4)
        .ref("cars1", &policeman::cars1, 3)
        .ref("cars2", &policeman::cars2, 4)
        .ref("player", &policeman::player, 3)
        .op("wait", &policeman::wait)
        .op("aya", &policeman::aya)
        .op("aya1", &policeman::aya1)
        .op("move", &policeman::move)
        .op("entercarbut", &policeman::entercarbut)
        .op("wait2", &policeman::wait2)
        .op("levelcomplete", &policeman::levelcomplete)
        .finds({"Model_Cars_SUV", "GamePlay", "PauseBtn", "walk animation -2", "truck1", "truck2", "Car11",
                "Car22", "Car33", "Car44", "truckk", "truckk1", "ca-1", "ca-2", "ca-3", "c-4"})
        .findsOnceShown({"entercar"});
}

}  // namespace game
