/*
 * Decides whether a marker is drawn and maps world positions onto the map square, ignoring height;
 * a range of zero or less puts everything at the centre.
 */
#include "engine/kits/minimap/minimap_marker.h"

#include <cmath>

#include "engine/core/object_store.h"

namespace engine {

void MinimapMarker::Remove() {
    store()->destroy(*this);
}

bool MinimapMarker::shown() const {
    return enabled && visible && gameObject().activeInHierarchy();
}

glm::vec2 Minimap::project(glm::vec3 world) const {
    const GameObject centre = follow.empty() ? gameObject() : follow;
    const Transform t = centre.transform();
    glm::vec3 offset = world - t.position();
    glm::vec2 flat{offset.x, offset.z};
    if (rotate) {
        const glm::vec3 f = t.forward();
        const float heading = std::atan2(f.x, f.z);  // 0 facing +z, positive turning right
        const float c = std::cos(heading), s = std::sin(heading);
        // Turns the view's heading to map up: facing +x, a point 10 m ahead goes from (10, 0) to
        // (0, 10), which is 0.1 at range 200.
        flat = {c * flat.x - s * flat.y, s * flat.x + c * flat.y};
    }
    return range > 0.f ? flat / (range * 0.5f) : glm::vec2(0.f);
}

}  // namespace engine
