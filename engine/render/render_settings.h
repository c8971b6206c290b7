#pragma once
// RenderSettings: the look of a scene's world — sky, ambient light and distance fog. The first live one
// counts; a scene without one gets the defaults below (a clear day).
#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class RenderSettings : public Component {
public:
    Color skyColor{0.53f, 0.72f, 0.90f, 1.f};
    Color horizonColor{0.85f, 0.88f, 0.90f, 1.f};
    Color ambientColor{0.42f, 0.45f, 0.50f, 1.f};
    Color fogColor{0.78f, 0.84f, 0.90f, 1.f};
    float fogStart = 80.f;  // metres from the camera where fog begins
    float fogEnd = 450.f;   // ... and where it hides everything
    bool fog = true;

    static void describe(Describe<RenderSettings>& d) {
        d.field("skyColor", &RenderSettings::skyColor)
            .field("horizonColor", &RenderSettings::horizonColor)
            .field("ambientColor", &RenderSettings::ambientColor)
            .field("fogColor", &RenderSettings::fogColor)
            .field("fogStart", &RenderSettings::fogStart)
            .field("fogEnd", &RenderSettings::fogEnd)
            .field("fog", &RenderSettings::fog);
    }
};

}  // namespace engine
