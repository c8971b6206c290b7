#pragma once
// Stand-in for the minimap kit's marker: the icon that stands for its object on the minimap. The game
// hides or shows it through `visible`, or removes the component, which takes the icon off the map for good.
#include "engine/core/component.h"
#include "engine/core/describe.h"
#include "engine/core/value.h"

namespace engine {

class MinimapMarker final : public Component {
public:
    bool visible = true;
    Color color{1.f, 1.f, 1.f, 1.f};  // the icon's tint

    static void describe(Describe<MinimapMarker>& d) {
        d.field("visible", &MinimapMarker::visible).field("color", &MinimapMarker::color);
    }
};

}  // namespace engine
