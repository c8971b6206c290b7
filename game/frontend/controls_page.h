#pragma once
// The controls page of the settings panel (main menu): the player's bindings of the keyboard and the
// game controller, one row per control (ControlsRow), and a way back to the defaults.
//
// Its button "ControlsBtn" is shown while the settings panel "Settings" is open and the page is not;
// OpenControls shows the page over the panel, CloseControls hides it again (a key or button still
// awaited is given up). ResetControls puts every binding back to the defaults and forgets the stored ones.
#include "engine/runtime/behaviour.h"

namespace game {

class ControlsPage final : public engine::Behaviour {
public:
    // Scene references.
    engine::GameObject page;        // the page, hidden at load
    engine::GameObject openButton;  // "ControlsBtn"

    void update() override;

    void OpenControls();
    void CloseControls();
    void ResetControls();

    static void describe(engine::Describe<ControlsPage>& d);
};

}  // namespace game
