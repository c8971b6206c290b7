#pragma once
// The minimap kit: markers that put their objects on the minimap, and the top-down view the window draws.
//
// A marker is drawn while it is there, enabled, `visible`, and its object active in the hierarchy. The
// game hides and shows a marker (Hide, Show: the marker stays on its object) or removes it for good
// (Remove: the component is destroyed at the end of the frame; `expect has … MinimapMarker no` then).
#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class MinimapMarker final : public Component {
public:
    bool visible = true;

    void Hide() { visible = false; }
    void Show() { visible = true; }
    void Remove();
    // Whether the minimap draws it now.
    bool shown() const;

    static void describe(Describe<MinimapMarker>& d) {
        d.field("visible", &MinimapMarker::visible).prop("shown", &MinimapMarker::shown);
    }
};

// The minimap's view: a square of `range` metres a side, seen from above, centred on `follow` (its
// object when none) and turned with its heading when `rotate` is set. The window draws the markers in it.
class Minimap final : public Component {
public:
    GameObject follow;
    float range = 200.f;
    bool rotate = true;

    // Where a world position falls on the minimap: -1..1 across its square (outside: off the map).
    glm::vec2 project(glm::vec3 world) const;

    static void describe(Describe<Minimap>& d) {
        d.field("follow", &Minimap::follow).field("range", &Minimap::range).field("rotate", &Minimap::rotate);
    }
};

}  // namespace engine
