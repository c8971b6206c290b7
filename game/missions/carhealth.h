#pragma once
// Ramming, on the vehicle the player rams with. Every damaging touch of a fleeing vehicle ("car", "car1",
// "car2" tags: "Car1" … "Car3") knocks a quarter off one health value the three share; the touch that
// empties it stops the first vehicle hit since its last stop: it halts on its path, burns (levels 3 and
// 6) and leaves the minimap. The second stop wins level 3, the third level 6.
#include <vector>

#include "engine/runtime/behaviour.h"

namespace game {

class carhealth final : public engine::Behaviour {
public:
    // Scene references.
    engine::GameObject carhealt;             // the health display of the vehicle under attack
    engine::GameObject fire1, fire2, fire3;  // level 3: the fires of vehicles 1, 2, 3
    std::vector<engine::GameObject> fires;   // level 6: the fires of vehicles 1, 2, 3

    bool check = false, check1 = false, check2 = false;  // vehicle 1, 2, 3 stopped
    bool count = false, count1 = false, count2 = false;  // vehicle 1, 2, 3 hit since its last stop
    float i = 1.0f;                                      // the shared health, 1 full, 0 exhausted
    int j = 0;                                           // vehicles stopped so far

    void start() override;
    void onCollisionEnter(const engine::Collision& collision) override;

    void wait();           // stops the vehicle whose health ran out
    void levelcomplete();  // wins the level

    static void describe(engine::Describe<carhealth>& d);
};

}  // namespace game
