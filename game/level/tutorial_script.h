#pragma once
// The controls tutorial shown on the very first visit to its scene; later visits show the game at once.
#include "engine/runtime/behaviour.h"

namespace game {

class TutorialScript final : public engine::Behaviour {
public:
    // The tutorial behaviour of the current scene, set when it starts.
    static TutorialScript* instance();

    // Scene references.
    engine::GameObject TutorialPanel;
    engine::GameObject SkipButton;
    engine::GameObject Gameplay, GameplayAllData, Player;  // hidden while the tutorial is shown

    void start() override;
    void TutorialBegins();
    void skipButtonfunction();
    void buttonClick();

    static void describe(engine::Describe<TutorialScript>& d);

private:
    engine::Routine SkipButtonDelay();
};

}  // namespace game
