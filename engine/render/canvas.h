#pragma once
// Canvas: the root of an on-screen interface. Disabled, nothing under it is drawn; its objects stay
// active, and Button::press does not look at the canvas.
#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class Canvas : public Component {
public:
    int sortingOrder = 0;  // canvases with higher order draw on top

    static void describe(Describe<Canvas>& d) { d.field("sortingOrder", &Canvas::sortingOrder); }
};

}  // namespace engine
