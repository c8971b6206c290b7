#include "game/ambient/stop_rotation.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/runtime/world.h"

namespace game {

// 180 degrees per second about the object's own y axis, whatever the frame rate.
void StopRotation::update() {
    engine::Transform t = transform();
    t.setLocalRotation(t.localRotation() *
                       glm::angleAxis(glm::radians(180.f * deltaTime()), glm::vec3(0.f, 1.f, 0.f)));
}

}  // namespace game
