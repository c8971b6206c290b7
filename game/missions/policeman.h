#pragma once
// The on-foot half of the checkpoint levels (1, 2, 4, 5, 7, 8), on the officer "walk animation -2": his
// trigger reaching a driver starts a 4 s inspection, whose verdict arrests the driver (which wins the
// level) or releases him and sends the officer back to his car; the car's entry trigger offers the
// enter-car button, which hands control back to driving, and a few seconds later the released vehicle
// leaves the road.
#include <deque>
#include <string_view>
#include <vector>

#include "engine/runtime/behaviour.h"

namespace game {

// Slots 0 … 3 are told apart by the driver collider's tag, "driver" … "driver3". Which driver is guilty is
// drawn at start and counted in inspections, not tied to a vehicle: in levels 2, 5 and 7 the inspection
// numbered `random` + 1 ends in the arrest. Levels 1, 4 and 8 have no guilty driver and are won by getting
// back into the car after the last inspection.
class policeman final : public engine::Behaviour {
public:
    engine::GameObject driv;        // level 1: driver of the first truck
    engine::GameObject polic;       // hidden during an inspection and while driving
    engine::GameObject drvcamer;    // the driving camera, shown when the officer gets back in
    engine::GameObject warning;     // level 1, slot 0: inspection display
    engine::GameObject joyest;      // the on-foot joystick
    engine::GameObject entercar;    // the enter-car button
    engine::GameObject boxcolider;  // entry trigger beside patrol car 0
    engine::GameObject truck;       // level 1: first truck
    engine::GameObject driver1;     // level 1: driver of the second truck
    engine::GameObject warning1;    // level 1, slot 1: inspection display
    engine::GameObject truck1;      // level 1: second truck
    engine::GameObject camer;       // unused
    engine::GameObject warning2, warning3, warning4;           // level 2: inspection displays
    engine::GameObject arrest, arrest1, arrest2;               // level 2: arrest displays
    engine::GameObject driver2, driver3, driver4;              // level 2: driver figures
    engine::GameObject car1, car2, car3;                       // level 2: vehicles
    engine::GameObject innocent;                               // release message (levels 2, 5, 7)
    engine::GameObject movetocar;                              // back-to-the-car message
    engine::GameObject warning5;                               // level 4: the bus driver's inspection display
    engine::GameObject driver5;                                // level 4: the bus driver
    engine::GameObject boxcolider1;                            // entry trigger beside patrol car 1
    engine::GameObject boxcoilder2;                            // entry trigger beside patrol car 2
    std::vector<engine::GameObject> light;                     // [0]: the stop light
    std::vector<engine::GameObject> level5, level51, level52;  // level 5 by slot: figures, inspection, arrest
    std::vector<engine::GameObject> level7, level71;           // level 7 by slot: figures, inspection
    std::vector<engine::GameObject> level8, level81;           // level 8 by slot: figures, inspection
    std::vector<engine::GameObject> level72;                   // level 7 by slot: arrest displays
    std::vector<engine::GameObject> cars, cars1, cars2;        // levels 5, 7, 8 by slot: vehicles
    std::vector<engine::GameObject> player;                    // by patrol car: shown while it is driven

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;

    void wait();         // 4 s after an inspection starts: the verdict
    void aya();          // 3 s after a release: the release message gives way to the back-to-the-car one
    void aya1();         // 3 s after aya: the back-to-the-car message goes
    void move();         // 3.5 s after a verdict of level 1 or 4: the back-to-the-car message goes
    void entercarbut();  // the enter-car button: back to driving; completes levels 1, 4 and 8
    void wait2();        // 10 s (level 8: 5 s) after entering: the vehicle released longest ago leaves
    void levelcomplete();

    // The slot of a driver tag, or -1.
    static int slotOfTag(std::string_view tag);

    static void describe(engine::Describe<policeman>& d);

private:
    bool& inspecting(int slot);
    int& done(int slot);
    int& reached(int slot);
    static int slotsOf(int level);
    // The first slot of the level under inspection, or -1.
    int underInspection(int level);

    void arrestDriver(int level, int slot);
    void releaseDriver(int level, int slot);
    void showEntryTrigger(bool shown);
    void destroyBoxCollider(std::string_view vehicle);
    void removeMarker(std::string_view marker);

    bool check = false, check1 = false, check2 = false, check3 = false;
    int i = 0;
    int b = 0, c = 0, d = 0, e = 0;
    int bb = 0, cc = 0, dd = 0, ee = 0;
    int random = 0;
    // Released vehicles (by slot) not yet taken off the road, oldest first; each wait2 takes one.
    std::deque<int> released;
};

}  // namespace game
