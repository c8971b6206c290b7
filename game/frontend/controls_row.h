#pragma once
// One row of the controls page: a control of the controls layer ("accelerate", "steer left", ...), its
// keys and its game-controller input. ChooseKey / ChoosePad wait for the next key / controller button or
// stick (Esc gives up); what comes is the new binding, stored at once (engine/platform/controls.h).
// Every frame the row's labels show the bindings, or what it waits for.
#include <string>

#include "engine/runtime/behaviour.h"

namespace game {

class ControlsRow final : public engine::Behaviour {
public:
    std::string control;  // a control's name
    // Scene references: objects with a TextMesh.
    engine::GameObject keyLabel;
    engine::GameObject padLabel;

    void update() override;

    void ChooseKey();
    void ChoosePad();

    static void describe(engine::Describe<ControlsRow>& d);
};

}  // namespace game
