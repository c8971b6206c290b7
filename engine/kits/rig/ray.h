#pragma once
// Rays for the rig: line casts that pass through the shooter's or walker's own colliders.
#include <glm/glm.hpp>
#include <optional>

#include "engine/core/object.h"
#include "engine/physics/physics.h"

namespace engine::rig {

// The first solid collider (triggers never count) on the segment from `from` to `to` that is not on
// `self` or below it in the hierarchy. Own colliders are passed through, however many there are; what
// lies inside one of them is found to within a tenth of a metre.
std::optional<LinecastHit> castPast(Physics& physics, glm::vec3 from, glm::vec3 to, GameObject self);

// Whether `o` is `root` or lies below it.
bool within(GameObject o, GameObject root);

// How far a sphere of `radius` about `from` can move along `dir` (a unit vector), up to `distance`, before it
// would overlap a solid collider not on `self` or below it: found by halving, to a millimetre. A sphere
// that overlaps something already may move out of it: the whole distance.
float freeDistance(Physics& physics, GameObject self, float radius, glm::vec3 from, glm::vec3 dir,
                   float distance);

// One step of gravity for a figure `height` tall standing on its middle (`self`'s position): it falls at
// up to 9.81 m/s² onto the first solid collider no more than `groundProbe` below its feet and stands
// there; with nothing below, it stays where it is and stops falling. `fallSpeed` (m/s, downwards) and
// `grounded` carry over from step to step.
void fall(Physics& physics, GameObject self, float height, float groundProbe, float dt, float& fallSpeed,
          bool& grounded);

}  // namespace engine::rig
