#pragma once
// Light: lights the scene from its object. Disabled, it gives no light.
//
// A Directional light shines along its object's forward everywhere; the scene's first live directional
// light with `shadows` casts the shadow map. A Point light shines from its object's position out to
// `range` metres, fading to nothing there (lamps, the flashing light: its intensity is what the player
// sees pulse).
#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

enum class LightType { Directional, Point };

}  // namespace engine

template <>
struct engine::EnumNames<engine::LightType> {
    static constexpr std::string_view names[] = {"Directional", "Point"};
};

namespace engine {

class Light : public Component {
public:
    float intensity = 1.f;
    Color color{1.f};
    LightType lightType = LightType::Directional;  // ("type" in a scene file names the component)
    float range = 10.f;
    bool shadows = true;

    static void describe(Describe<Light>& d) {
        d.field("intensity", &Light::intensity)
            .field("color", &Light::color)
            .field("lightType", &Light::lightType)
            .field("range", &Light::range)
            .field("shadows", &Light::shadows);
    }
};

}  // namespace engine
