#pragma once
// Bobs the guidance arrow of levels 1 to 3 ("arrow1" … "arrow3") back and forth along its local z axis,
// one second each way; in other levels the arrows stay where the scene put them.
#include "engine/runtime/behaviour.h"

namespace game {

class move final : public engine::Behaviour {
public:
    // Asks for the same ping-pong every frame; a request equal to the running tween leaves it running, so
    // the arrow moves in one continuous motion.
    void update() override;

    static void describe(engine::Describe<move>& d) { d.finds({"arrow1", "arrow2", "arrow3"}); }
};

}  // namespace game
