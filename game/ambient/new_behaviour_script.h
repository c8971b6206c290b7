#pragma once
// Left in the scene with empty start and per-frame steps; it moves nothing.
#include "engine/runtime/behaviour.h"

namespace game {

class NewBehaviourScript final : public engine::Behaviour {};

}  // namespace game
