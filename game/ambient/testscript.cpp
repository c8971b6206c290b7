/*
 * Looks up its object's animator and clears one flag; the registered `animation` operation does
 * nothing.
 */
#include "game/ambient/testscript.h"

#include "engine/render/animation.h"
#include "engine/runtime/world.h"

namespace game {

void Testscript::start() {
    anim = get<engine::Animator>();
    anim->setBool("Runing", false);
}

void Testscript::animation() {}

}  // namespace game
