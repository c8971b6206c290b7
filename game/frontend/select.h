#pragma once
// The patrol-car chooser of the selection scene, on the object "CarSelection": three cars stepped
// through with next and back; cars 2 and 3 start locked and are unlocked for good by the unlock button
// on their card, car 3 only once car 2 is. The car on show is written at once into the shared state
// (`carsno`: 0, 1 or 2). While a locked car is on show, the lock and the unlock button replace the
// select button, which goes on to the gameplay scene.
#include "engine/runtime/behaviour.h"

namespace game {

class select final : public engine::Behaviour {
public:
    // Scene references.
    engine::GameObject car, car1, car2;  // the displays of cars 1, 2 and 3
    engine::GameObject lock_main;        // the lock image of a locked car
    engine::GameObject adbutt;           // the unlock button
    engine::GameObject select1;          // the select button, offered for an unlocked car only
    engine::GameObject next1, back1;     // next and previous buttons

    int i = 0;  // the car on show: 0, 1 or 2
    int a = 0;  // forward steps taken from car 1

    void start() override;

    void PERMENANT_VAR();
    void next();
    void back();
    // A second step-back handler: it leaves `carsno` on the car it steps away from, so no button uses it.
    void backxxx();
    void adbutton();
    void lock_show();
    void unlock_show();
    void after_ad();
    void play_ad();
    void error_msg();
    void backlevel();
    void nextlevel();

    static void describe(engine::Describe<select>& d);

private:
    static constexpr const char* CAR2_UNLOCKED = "CAR2_asd";
    static constexpr const char* CAR3_UNLOCKED = "CAR3_123";
    static constexpr const char* ONCE = "ONCE";

    // For display any value but 0 counts as unlocked.
    bool shownUnlocked(const char* key) const;
    void loadScene(int buildIndex);
};

}  // namespace game
