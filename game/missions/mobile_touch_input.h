#pragma once
// The rig kit's mobile touch input with the game's change: while the shared `ok` is 2 (an enemy is
// dying, from the damage step until the death step), every touch is handed on with the finger id -1,
// "OK" goes to the development log once per touch, and the pass runs twice in the frame.
#include "engine/kits/rig/touch_input.h"

namespace game {

class MobileTouchInput final : public engine::MobileTouchInput {
public:
    static void describe(engine::Describe<MobileTouchInput>& d) { describeKit(d); }

protected:
    void touchPass(const std::vector<engine::Touch>& touches) override;
};

}  // namespace game
