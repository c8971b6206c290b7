#pragma once
// Camera: a view into the scene. Only enabled cameras on active objects draw; among them, higher depth
// draws later (on top).
#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class Camera : public Component {
public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    float depth = 0.f;

    static void describe(Describe<Camera>& d) {
        d.field("fieldOfView", &Camera::fieldOfView)
            .field("nearClipPlane", &Camera::nearClipPlane)
            .field("farClipPlane", &Camera::farClipPlane)
            .field("depth", &Camera::depth);
    }
};

}  // namespace engine
