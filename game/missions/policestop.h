#pragma once
// The mounted gun of the flatbed truck "Model_Trucks_Flatbed": a rifleman rides on its bed, and two
// on-screen buttons switch between driving (the truck rolls, driving controls and camera on, gun hidden)
// and shooting (the truck stands still, driving controls shrunk away, driving camera off, the rifleman's
// crosshair, gun and interface on).
#include "engine/runtime/behaviour.h"

namespace game {

// Sits on the truck and acts wherever the scene places it. Both switches can be pressed again and leave
// the same state.
class policestop final : public engine::Behaviour {
public:
    engine::GameObject player, picker;  // unused
    engine::GameObject police;          // the truck's driver, shown while driving
    engine::GameObject carbtn;          // shown while driving; leads to shooting (carcontrol)
    engine::GameObject gunbtn;          // shown while shooting; leads back to driving (gancontrol)
    engine::GameObject ui;              // the rifleman's interface, shown only while shooting
    engine::GameObject colider;         // unused
    bool check = false;                 // shooting
    engine::GameObject gm;              // unused

    // Clears check and seats the rifleman 0.01 s later.
    void start() override;
    void wait();        // the rifleman on the truck's bed, in driving mode
    void carcontrol();  // to shooting
    void gancontrol();  // to driving

    static void describe(engine::Describe<policestop>& d);
};

}  // namespace game
