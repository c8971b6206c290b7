#pragma once
// The rate-us prompt, on the object "RateUs" of the gameplay scene: every third completed level of a run
// it takes the place of the level-complete dialog and asks the player to rate the game, until the
// player has once followed it to the store page ("RateUsDone" = 1). The count lives for the run (across
// scene loads) and is not stored.
#include "engine/runtime/behaviour.h"

namespace game {

class RateUs final : public engine::Behaviour {
public:
    // The prompt of the loaded gameplay scene, or null.
    static RateUs* instance();
    // Completions counted since the prompt was last shown or dismissed, in this run.
    static int& RateUsCount();

    // Scene references.
    engine::GameObject RateUsPopup;  // the prompt with its rate and not-now buttons
    engine::GameObject LevelWin;     // the level-complete dialog, shrunk to nothing while the prompt is up

    void start() override;

    // One completed level: counts it and shows the prompt on every third.
    void CheckForRateUs();
    void GoToStoreLink();
    void NotNow();

    static void describe(engine::Describe<RateUs>& d);

private:
    int count() const { return RateUsCount(); }
};

}  // namespace game
