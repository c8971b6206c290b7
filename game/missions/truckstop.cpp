/*
 * Keeps a per-slot record of the vehicles near the patrol car and turns a press of the stop button
 * into at most one halted vehicle. The trigger callbacks fill the slot flags and the shared count;
 * carstop() reads both, uses up one slot and schedules wait(), which swaps the driving view for
 * the officer. The helpers that take a slot expect 0 … 3, so the -1 of slotOfTag() has to be
 * filtered out first. The level and the chosen car come from GameManager.
 */
#include "game/missions/truckstop.h"

#include "engine/audio/audio_source.h"
#include "engine/kits/path/waypoint_mover.h"
#include "engine/kits/ui/button.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/canvas.h"
#include "engine/runtime/world.h"
#include "game/level/game_controller.h"
#include "game/state/game_manager.h"

namespace game {

using engine::GameObject;

// The levels listed for counts 2 to 4 are all listed for count 1 too, so serves(level, 1) doubles
// as the test for a checkpoint level. A new level must keep to that. Count 0 gives false, and
// level 4 is served at 1 but not at 2.
bool truckstop::serves(int level, int count) {
    switch (count) {
        case 1:
            return level == 1 || level == 2 || level == 4 || level == 5 || level == 7 || level == 8;
        case 2:
            return level == 1 || level == 2 || level == 5 || level == 7 || level == 8;
        case 3:
            return level == 2 || level == 5 || level == 7 || level == 8;
        case 4:
            return level == 5 || level == 8;
        default:
            return false;
    }
}

int truckstop::slotOfTag(std::string_view tag) {
    if (tag == "truck") return 0;
    if (tag == "truck1") return 1;
    if (tag == "truck2") return 2;
    if (tag == "truck3") return 3;
    return -1;
}

// The slot indexes an array of four pointers with no check, so callers must rule out -1 first.
// Returning a reference lets them write the field itself.
bool& truckstop::withinReach(int slot) {
    bool* flags[] = {&chech, &check1, &check2, &check6};
    return *flags[slot];
}

bool& truckstop::outOfReach(int slot) {
    bool* flags[] = {&check3, &check4, &check5, &check7};
    return *flags[slot];
}

int& truckstop::stopped(int slot) {
    int* flags[] = {&b, &c, &d, &e};
    return *flags[slot];
}

// An empty name makes carstop() skip the slot. Level 4 gets one for every slot because its bus has
// a branch of its own there.
std::string_view truckstop::vehicleOf(int level, int slot) {
    static constexpr std::string_view cars[] = {"Car11", "Car22", "Car33", "Car44"};
    switch (level) {
        case 1:
            return slot == 0 ? "truck1" : slot == 1 ? "truck2" : "";
        case 2:
        case 7:
            return slot < 3 ? cars[slot] : "";
        case 5:
        case 8:
            return cars[slot];
        default:
            return "";
    }
}

// carstop() asks only for slots that have a vehicle name, so slot 3 never arrives here for level 2
// or 7. The at() calls throw std::out_of_range when a list is shorter than the slot needs.
GameObject truckstop::driverOf(int level, int slot) const {
    switch (level) {
        case 1:
            return slot == 0 ? driver : driver1;
        case 2:
            return slot == 0 ? driver2 : slot == 1 ? driver3 : driver4;
        case 5:
            return leve5.at(slot);
        case 7:
            return leve7.at(slot);
        case 8:
            return leve8.at(slot);
        default:
            return {};
    }
}

// Cars 1 and 2 pick their own entry; any other number, such as 0 or 7, falls back to entry 0.
GameObject truckstop::chosenCar(const std::vector<GameObject>& byCar) const {
    const int car = GameManager::Instance().carsno;
    return byCar.at(car == 1 || car == 2 ? car : 0);
}

void truckstop::start() {
    chech = check1 = check2 = check6 = false;
    // These start as the opposite of the flags above, so an exit without a counted entry is
    // ignored from the first frame.
    check3 = check4 = check5 = check7 = true;
    b = c = d = e = 0;
    i = 0;
}

void truckstop::onTriggerEnter(engine::Collider& other) {
    const int slot = slotOfTag(other.gameObject().tag());
    // A vehicle already counted must not raise i again, for instance through a second collider
    // with the same tag, and one already stopped must not arm the button again.
    if (slot < 0 || withinReach(slot) || stopped(slot) != 0) return;
    GameManager& gm = GameManager::Instance();
    // 1.
    withinReach(slot) = true;
    outOfReach(slot) = false;
    ++i;
    // Shown before the find("carstop") further down, a name that describe() lists under
    // findsOnceShown.
    carstop1.setActive(true);
    // 2.
    if (slot == 0) gm.i = 5;
    // 3.
    if (gm.carsno == 1 || gm.carsno == 2)
        find("carstop").get<engine::Button>().target = find("Model_Cars_SUV");
}

void truckstop::onTriggerExit(engine::Collider& other) {
    const int slot = slotOfTag(other.gameObject().tag());
    // The test is on outOfReach because carstop() has already cleared withinReach for a halted
    // vehicle. Traced for one truck: entry makes i 1, the stop clears withinReach, and the exit
    // still finds outOfReach false and brings i back to 0. Testing withinReach here would leave i
    // at 1.
    if (slot < 0 || outOfReach(slot)) return;
    --i;
    withinReach(slot) = false;
    carstop1.setActive(false);
    outOfReach(slot) = true;
}

void truckstop::carstop() {
    const int level = GameManager::Instance().i_CurrentLevel;

    // 1.
    chosenCar(player).setActive(false);
    // 2.
    GameObject car = find("Model_Cars_SUV");
    car.get<engine::AudioSource>().play();
    auto& vehicle = car.get<engine::VehicleController>();
    vehicle.maxEngineVolume = 0;
    vehicle.maxEnginePitch = 0;
    vehicle.minEnginePitch = 0;
    vehicle.minEngineVolume = 0;
    // 3.
    if (i == 1) player.at(0).setActive(false);
    // 4.
    car.get<engine::Rigidbody>().isKinematic = true;
    find("GamePlay").get<GameController>().DrvCanvas.get<engine::Canvas>().enabled = false;

    // 5. A press with no vehicle within reach is served too in every checkpoint level, or the officer
    //    would sit in a frozen car for good.
    const bool nothingInReach = i <= 0 && serves(level, 1);
    // With i at 0, serves() is false in every level, so nothingInReach is what lets an empty stop
    // through.
    if (!serves(level, i) && !nothingInReach) return;
    light.at(0).setActive(true);
    carstop1.setActive(false);
    // The bus is this level's one vehicle, so the slot flags are not consulted, and it halts even
    // when nothing is within reach. The seated driver is hidden as the one on foot appears.
    if (level == 4) {
        find("bus").get<engine::WaypointMover>().paused = true;
        driver5.setActive(true);
        busman.setActive(false);
    } else {
        bool halted = false;
        // One press halts one vehicle, lowest slot first. In level 5 with slots 1 and 2 within
        // reach, i is 2: this press halts Car22 and shows leve5[1], and slot 2 stays armed for
        // another press.
        for (int slot = 0; slot < 4 && !halted; ++slot) {
            std::string_view name = vehicleOf(level, slot);
            if (!withinReach(slot) || name.empty()) continue;
            find(name).get<engine::WaypointMover>().paused = true;
            driverOf(level, slot).setActive(true);
            withinReach(slot) = false;
            stopped(slot) = 1;
            halted = true;
        }
        // Nobody to inspect: the way back into the car is open at once.
        const int chosen = GameManager::Instance().carsno;
        // The range test keeps at() from throwing; unlike chosenCar(), an unknown car number gets
        // no fallback here.
        if (!halted && chosen >= 0 && chosen <= 2) entrytrigger.at(chosen).setActive(true);
    }
    // 6.
    invoke("wait", 0.1f);
    joyestick.setActive(true);
}

// Run by name through invoke(), which matches the "wait" op in describe(). The officer's figure
// takes over the marker's position but keeps its own rotation.
void truckstop::wait() {
    policeman.setActive(true);
    GameManager::Instance().i = 2;
    find("walk animation -2").transform().setPosition(find("position").transform().position());
    drvcamer.setActive(false);
}

// The number after a list matches the entries the code can index: 1 for light, read at 0 only; 4
// for leve5 and leve8, slots 0 … 3; 3 for leve7, whose level has no vehicle in slot 3; 3 for the
// lists kept by patrol car.
void truckstop::describe(engine::Describe<truckstop>& d) {
    d.ref("drvcamer", &truckstop::drvcamer)
        .ref("camer1", &truckstop::camer1)
        .ref("truc", &truckstop::truc)
        .ref("truck1", &truckstop::truck1)
        .ref<engine::Button>("carstop1", &truckstop::carstop1)
        .ref("policeman", &truckstop::policeman)
        .ref("driver", &truckstop::driver)
        .ref("driver1", &truckstop::driver1)
        .ref("joyestick", &truckstop::joyestick)
        .ref("driver2", &truckstop::driver2)
        .ref("driver3", &truckstop::driver3)
        .ref("driver4", &truckstop::driver4)
        .ref("driver5", &truckstop::driver5)
        .ref("busman", &truckstop::busman)
        .field("i", &truckstop::i)
        .field("b", &truckstop::b)
        .field("c", &truckstop::c)
        .field("d", &truckstop::d)
        .field("e", &truckstop::e)
        .field("chech", &truckstop::chech)
        .field("check1", &truckstop::check1)
        .field("check2", &truckstop::check2)
        .field("check3", &truckstop::check3)
        .field("check4", &truckstop::check4)
        .field("check5", &truckstop::check5)
        .field("check6", &truckstop::check6)
        .field("check7", &truckstop::check7)
        .ref("light", &truckstop::light, 1)
        .ref("leve5", &truckstop::leve5, 4)
        .ref("leve7", &truckstop::leve7, 3)
        .ref("leve8", &truckstop::leve8, 4)
        .ref("player", &truckstop::player, 3)
        .ref("entrytrigger", &truckstop::entrytrigger, 3)
        .op("carstop", &truckstop::carstop)
        .op("wait", &truckstop::wait)
        .finds({"Model_Cars_SUV", "GamePlay", "position", "walk animation -2", "bus", "truck1", "truck2",
                "Car11", "Car22", "Car33", "Car44"})
        .findsOnceShown({"carstop"});
}

}  // namespace game
