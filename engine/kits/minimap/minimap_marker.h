#pragma once
// Stand-in for the minimap kit: marks its object on the minimap. The game removes a marker by destroying
// the component; `visible` tells whether the minimap draws it while it is there.
#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class MinimapMarker final : public Component {
public:
    bool visible = true;

    static void describe(Describe<MinimapMarker>& d) { d.field("visible", &MinimapMarker::visible); }
};

}  // namespace engine
