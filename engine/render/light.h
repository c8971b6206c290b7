#pragma once
// Light: lights the scene from its object (direction: the object's forward). Disabled, it gives no light.
#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class Light : public Component {
public:
    float intensity = 1.f;
    Color color{1.f};

    static void describe(Describe<Light>& d) {
        d.field("intensity", &Light::intensity).field("color", &Light::color);
    }
};

}  // namespace engine
