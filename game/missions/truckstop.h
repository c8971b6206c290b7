#pragma once
// The driving half of the checkpoint levels (1, 2, 4, 5, 7, 8), on the patrol car "Model_Cars_SUV":
// traffic that comes within reach of the car's trigger arms its slot and shows the stop button; the
// button freezes the car, halts the vehicle on its path, makes its driver step out, and 0.1 s later puts
// the officer on foot beside the car at "position". `policeman` takes over from there.
#include <string_view>
#include <vector>

#include "engine/runtime/behaviour.h"

namespace game {

// Slots 0 … 3 are told apart by the vehicle collider's tag, "truck" … "truck3"; the slot's vehicle is
// "Car11" … "Car44" ("truck1", "truck2" in level 1, "bus" in level 4). The stop count `i` goes up when a
// vehicle comes within reach and down when one that came within reach leaves; which counts a level
// serves is its stop table (serves()). A stop with no vehicle within reach still puts the officer out,
// with the car's entry trigger shown so that he can get back in.
class truckstop final : public engine::Behaviour {
public:
    engine::GameObject drvcamer;                   // the driving camera, hidden when the officer gets out
    engine::GameObject camer1, truc, truck1;       // unused
    engine::GameObject carstop1;                   // the stop button
    engine::GameObject policeman;                  // the officer on foot, shown when he gets out
    engine::GameObject driver, driver1;            // level 1: the truck drivers who step out
    engine::GameObject joyestick;                  // the on-foot joystick
    engine::GameObject driver2, driver3, driver4;  // level 2: the drivers who step out
    engine::GameObject driver5;                    // level 4: the bus driver who steps out
    engine::GameObject busman;                     // level 4: the driver seated in the bus
    std::vector<engine::GameObject> light;         // [0]: the stop light
    std::vector<engine::GameObject> leve5, leve7, leve8;  // levels 5, 7, 8: the drivers who step out, by slot
    std::vector<engine::GameObject> player;        // by patrol car 0 … 2: shown while that car is driven
    std::vector<engine::GameObject> entrytrigger;  // by patrol car 0 … 2: the trigger to get back in

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    void carstop();  // the stop button
    void wait();     // 0.1 s after a stop that halted the car: the officer on foot

    // Whether a level's stop table serves a stop at this count.
    static bool serves(int level, int count);
    // The slot of a vehicle tag, or -1.
    static int slotOfTag(std::string_view tag);

    static void describe(engine::Describe<truckstop>& d);

private:
    // Within reach, not since come within reach (an exit is not counted), stopped: per slot.
    bool& withinReach(int slot);
    bool& outOfReach(int slot);
    int& stopped(int slot);
    // The level's vehicle and driver of a slot; an empty name / handle when the level has none.
    static std::string_view vehicleOf(int level, int slot);
    engine::GameObject driverOf(int level, int slot) const;
    engine::GameObject chosenCar(const std::vector<engine::GameObject>& byCar) const;

    int i = 0;
    int b = 0, c = 0, d = 0, e = 0;
    bool chech = false, check1 = false, check2 = false;
    bool check3 = true, check4 = true, check5 = true;
    bool check6 = false;
    bool check7 = true;
};

}  // namespace game
