/*
 * Steps through a display of three cars, records the choice in `GameManager` and unlocks cars
 * through stored flags. `next` and `back` move the index `i`, swap the displays and use
 * `shownUnlocked` to pick between `lock_show` and `unlock_show`. `adbutton` writes the flag of the
 * car at `i` and ends in `after_ad`, which brings the select button back. `start` has to run
 * first, since it sets up the flags and puts `i` in step with the display.
 */
#include "game/frontend/select.h"

#include <string>

#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"
#include "engine/scene/scene_manager.h"
#include "game/state/game_manager.h"

namespace game {

void select::describe(engine::Describe<select>& d) {
    d.ref("car", &select::car)
        .ref("car1", &select::car1)
        .ref("car2", &select::car2)
        .ref("lock_main", &select::lock_main)
        .ref("adbutt", &select::adbutt)
        .ref("select1", &select::select1)
        .ref("next1", &select::next1)
        .ref("back1", &select::back1)
        .field("i", &select::i)
        .field("a", &select::a)
        .op("PERMENANT_VAR", &select::PERMENANT_VAR)
        .op("next", &select::next)
        .op("back", &select::back)
        .op("backxxx", &select::backxxx)
        .op("adbutton", &select::adbutton)
        .op("lock_show", &select::lock_show)
        .op("unlock_show", &select::unlock_show)
        .op("after_ad", &select::after_ad)
        .op("play_ad", &select::play_ad)
        .op("error_msg", &select::error_msg)
        .op("backlevel", &select::backlevel)
        .op("nextlevel", &select::nextlevel);
}

bool select::shownUnlocked(const char* key) const {
    return world().prefs().getInt(key) != 0;
}

void select::start() {
    // 1. The first opening locks cars 2 and 3.
    if (world().prefs().getInt(ONCE) == 0) PERMENANT_VAR();

    // 2. Car 1 is on show as authored; `carsno` keeps its value.
    back1.setActive(false);
    i = 0;
    a = 0;
    lock_main.setActive(false);
    adbutt.setActive(false);
    select1.setActive(true);
}

// Writes ONCE together with the two locks, so `start` skips this on later openings; any value but
// 0 would do for that test. Calling it again locks cars 2 and 3 once more, whatever had been
// unlocked.
void select::PERMENANT_VAR() {
    engine::Prefs& prefs = world().prefs();
    prefs.setInt(ONCE, 100);
    prefs.setInt(CAR2_UNLOCKED, 0);
    prefs.setInt(CAR3_UNLOCKED, 0);
}

void select::next() {
    GameManager& gm = GameManager::Instance();

    // 1.
    const int k = i;
    // `k` keeps the index of the car being left, and the switch goes by it. From car 1, `k` is 0
    // and `i` becomes 1, so case 0 sets `carsno` to 1 and shows `car1`.
    i = k + 1;

    switch (k) {
        case 0:  // 2. car 1 → car 2
            gm.carsno = 1;
            if (shownUnlocked(CAR2_UNLOCKED))
                unlock_show();
            else
                lock_show();
            log(std::to_string(i));
            car.setActive(false);
            car1.setActive(true);
            a += 1;
            back1.setActive(true);
            break;
        case 1:  // 3. car 2 → car 3
            gm.carsno = 2;
            if (shownUnlocked(CAR3_UNLOCKED))
                unlock_show();
            else
                lock_show();
            car1.setActive(false);
            car2.setActive(true);
            // Car 3 is the last, so hiding the button keeps it from stepping `i` past 2.
            next1.setActive(false);
            break;
        default:  // 4. the index has moved on, nothing else
            break;
    }
}

void select::back() {
    GameManager& gm = GameManager::Instance();

    // 1.
    i -= 1;
    log("value ======  " + std::to_string(i));
    log("value ======  " + std::to_string(world().prefs().getInt(CAR2_UNLOCKED)));

    // Unlike `next`, this switches on the index already stepped: from car 3, `i` goes from 2 to 1
    // and case 1 shows car 2.
    switch (i) {
        case 0:  // 2. back to car 1
            gm.carsno = 0;
            // Car 1 has no stored flag, so it is shown as unlocked without a check.
            unlock_show();
            log(std::to_string(i));
            car2.setActive(false);
            car1.setActive(false);
            car.setActive(true);
            next1.setActive(true);
            back1.setActive(false);
            break;
        case 1:  // 3. back to car 2
            gm.carsno = 1;
            if (shownUnlocked(CAR2_UNLOCKED))
                unlock_show();
            else
                lock_show();
            log(std::to_string(i));
            car2.setActive(false);
            car1.setActive(true);
            next1.setActive(true);
            back1.setActive(true);
            break;
        default:  // 4.
            break;
    }
}

void select::backxxx() {
    // 1.
    if (i == 1) {
        back1.setActive(false);
        next1.setActive(true);
    }
    if (i == 2) {
        // Back on car 2: its lock as `back` shows it.
        if (shownUnlocked(CAR2_UNLOCKED))
            unlock_show();
        else
            lock_show();
        next1.setActive(true);
    }

    // 2.
    if (a == 0) return;

    // 3.
    const int old = i;
    // `old` keeps the index of the car being left, because the tests below still need it after `i`
    // has changed.
    i -= 1;
    if (old == 2) {
        car1.setActive(true);
        car2.setActive(false);
    }
    if (old == 1) {
        lock_main.setActive(false);
        select1.setActive(true);
        adbutt.setActive(false);
        car.setActive(true);
        car1.setActive(false);
    }
}

void select::adbutton() {
    engine::Prefs& prefs = world().prefs();
    const char* key = nullptr;

    if (i == 2) {
        // 1. Car 3 only after car 2; here only an exact 1 counts as unlocked.
        if (prefs.getInt(CAR2_UNLOCKED) != 1) return;
        key = CAR3_UNLOCKED;
    } else if (i == 1) {
        // 2.
        key = CAR2_UNLOCKED;
    } else {
        // 3.
        return;
    }

    // 4. No ad is shown: the button unlocks at once.
    if (prefs.getInt(key) == 1) return;
    // The flag is stored as well as the card redrawn, so that `shownUnlocked` finds the car open
    // when it is stepped to again.
    prefs.setInt(key, 1);
    after_ad();
}

void select::lock_show() {
    lock_main.setActive(true);
    adbutt.setActive(true);
    select1.setActive(false);
}

void select::unlock_show() {
    lock_main.setActive(false);
    adbutt.setActive(false);
    select1.setActive(true);
}

void select::after_ad() {
    unlock_show();
}

void select::play_ad() {
    after_ad();
}

void select::error_msg() {}

void select::backlevel() {
    loadScene(0);
}

void select::nextlevel() {
    loadScene(2);
}

// The time scale goes back to 1 ahead of the request, so that a slowed or frozen clock is not
// carried into the next scene.
void select::loadScene(int buildIndex) {
    world().clock().setTimeScale(1);
    world().scenes().requestLoad(buildIndex);
}

}  // namespace game
