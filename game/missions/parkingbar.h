#pragma once
// A parking zone. It counts the vehicle's wheels ("trye" … "trye3") inside it in quarters, shows the
// count on the bar "bar", and one second after any entry checks for all four: a full bar freezes the
// level's vehicle and wins the level. Level 8 chains three zones ("drp8", "colider9", "drp10"): the bus,
// then the SUV, then the delivery van, the game handing the player the next vehicle after each.
#include "engine/runtime/behaviour.h"

namespace game {

class parkingbar final : public engine::Behaviour {
public:
    // Scene references.
    engine::GameObject parking;             // the zone's parking display
    engine::GameObject bus, car, van;       // level 8: the vehicles of the three stages
    engine::GameObject plan, plan1, plan2;  // level 8: the stage objects of stages 1, 2 and 3

    float scl = 0;         // wheels inside, 0.25 each
    bool level8 = false;   // this zone has handed over its level-8 stage
    bool onetime = false;  // the level-8 re-arm has run for this zone

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    void wait1();  // the parking check, 1 s after every entry
    void wait3();  // hides an empty display, 1 s after every exit
    void wait();   // level 8: bus parked, on to the SUV
    void wait2();  // level 8: SUV parked, on to the van

    static void describe(engine::Describe<parkingbar>& d);

private:
    static bool isWheel(const std::string& name);
    void showFill(float x);
};

}  // namespace game
