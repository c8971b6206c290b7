#pragma once
// HiddenUnder: its element and everything under it are neither drawn nor touched while one of `dialogs`
// is on screen, so nothing of the driving controls, the clock or a hint shows beside or through a
// dialog. A dialog is on screen while it is active in the hierarchy, its canvas (if it has one) is
// enabled, and it has slid in: its object within the reference area (a dialog waits 20 units aside and
// slides in). Looked at whenever the interface is laid out, so the HUD is back in the frame a dialog goes.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class HiddenUnder : public Component {
public:
    std::vector<GameObject> dialogs;

    // One of the dialogs is on screen now.
    bool covered() const;

    static void describe(Describe<HiddenUnder>& d) { d.ref("dialogs", &HiddenUnder::dialogs); }
};

}  // namespace engine
