#pragma once
// Keeps the animator of its own object and sets its "Runing" flag off once, at start.
#include "engine/core/component.h"
#include "engine/runtime/behaviour.h"

namespace engine {
class Animator;
}

namespace game {

class Testscript final : public engine::Behaviour {
public:
    engine::Handle<engine::Animator> anim;

    void start() override;
    void animation();

    static void describe(engine::Describe<Testscript>& d) { d.op("animation", &Testscript::animation); }
};

}  // namespace game
