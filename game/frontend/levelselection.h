#pragma once
// The paged level list of the selection scene, on the object "LevelSelection": one card per level, the
// lock markers of the levels still locked, next and back buttons, the play button (hidden while the card
// on show is locked) and the way back to the menu. It opens on the card of the level the shared state
// names, so that after a win and "next level" the player lands on the following level. Play shows the
// loading screen, asks for an interstitial half-way and starts the gameplay scene four seconds later.
#include <vector>

#include "engine/runtime/behaviour.h"
#include "engine/time/routine.h"

namespace game {

class levelselection final : public engine::Behaviour {
public:
    // Scene references: the eight cards, card k showing level k.
    engine::GameObject leve1, level2, level3, level4, level5, level6, level7, level8;
    engine::GameObject next, back;                  // the next-card and previous-card buttons
    engine::GameObject play1;                       // the play button
    std::vector<engine::GameObject> locked;         // lock markers of levels 2 … 8 (7)
    engine::GameObject loading;                     // the loading screen
    engine::GameObject LoadingAdText, LoadingText;  // its captions when online / offline

    int i = 0;      // the card on show, 0 (level 1) … 7 (level 8)
    int level = 1;  // the level play starts

    void start() override;

    void buttonClick();
    void backlevl();
    void next1();
    void back1();
    void play();
    void wait();

    static void describe(engine::Describe<levelselection>& d);

private:
    engine::Routine LoadingRoutine();
    engine::GameObject card(int number) const;  // the card of level 1 … 8
};

}  // namespace game
