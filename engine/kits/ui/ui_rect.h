#pragma once
// UiRect: the rectangle an on-screen element takes, in canvas units (see canvas.h), and where it holds
// on to its parent's rectangle when the screen's shape changes.
//
// The element's centre is its anchor point in the parent's rectangle (the canvas's visible area for
// the canvas's own children) plus its local position; its size is width × height times the scales of
// the element and its parents. Stretch fills the parent's rectangle, shrunk by width and height (the
// margins on each side), so a full-screen backdrop stays full screen from 4:3 to 21:9, and what it holds
// anchors to its edges as if it were the screen. Corner and side
// anchors keep an element at its distance from those edges: the pause button stays in the top-right
// corner of any screen.
//
// Hit area: the rectangle grown by hitPadding on every side (fingers are wider than a pointer). A drawn
// Sprite or Image stops touches from reaching what lies under it unless blocksTouches is off.
//
// An element without a UiRect is anchored at its parent's centre with a size chosen by what it is:
// controls 3 × 0.9, sprites and images 1 × 1 (times their scale, and at least wide enough for a label
// of their own that fits on the screen in one line), text labels the size of their text.
#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

enum class UiAnchor { Center, Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight, Stretch };

}  // namespace engine

template <>
struct engine::EnumNames<engine::UiAnchor> {
    static constexpr std::string_view names[] = {"Center",      "Top",     "Bottom",   "Left",
                                                 "Right",       "TopLeft", "TopRight", "BottomLeft",
                                                 "BottomRight", "Stretch"};
};

namespace engine {

class UiRect : public Component {
public:
    UiAnchor anchor = UiAnchor::Center;
    float width = 1.f;
    float height = 1.f;
    float hitPadding = 0.1f;
    bool blocksTouches = true;

    static void describe(Describe<UiRect>& d) {
        d.field("anchor", &UiRect::anchor)
            .field("width", &UiRect::width)
            .field("height", &UiRect::height)
            .field("hitPadding", &UiRect::hitPadding)
            .field("blocksTouches", &UiRect::blocksTouches);
    }
};

}  // namespace engine
