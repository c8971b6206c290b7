#pragma once
// A second way through a level's checkpoint: when the object this sits on enters the checkpoint of the
// current level (levels 3 to 8), the level ends with its end-of-level animation (level 8: the
// level-complete dialog) and its root is hidden. It sets no outcome flag and consults none.
#include "engine/runtime/behaviour.h"

namespace game {

class characterCollider final : public engine::Behaviour {
public:
    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::Describe<characterCollider>& d);
};

}  // namespace game
