#pragma once
// Canvas: the root of an on-screen interface. Disabled, nothing under it is drawn or touched; its objects
// stay active, and Button::press does not look at the canvas.
//
// A ScreenSpace canvas lays its elements out in canvas units: the screen always shows at least the
// reference area of 16 × 9 units centred on the canvas (more on a wider or taller screen), with +y up.
// The canvas object's world position shifts the whole canvas (a dialog at x = 20 waits off screen and
// slides in when tweened to 0). A WorldSpace canvas stands in the 3D world at its object, `worldScale`
// metres per canvas unit, facing the camera (hint tags over the road).
#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

enum class CanvasMode { ScreenSpace, WorldSpace };

constexpr float kCanvasReferenceWidth = 16.f;
constexpr float kCanvasReferenceHeight = 9.f;

}  // namespace engine

template <>
struct engine::EnumNames<engine::CanvasMode> {
    static constexpr std::string_view names[] = {"ScreenSpace", "WorldSpace"};
};

namespace engine {

class Canvas : public Component {
public:
    int sortingOrder = 0;  // canvases with higher order draw on top (ties: creation order)
    CanvasMode renderMode = CanvasMode::ScreenSpace;
    float worldScale = 0.5f;

    static void describe(Describe<Canvas>& d) {
        d.field("sortingOrder", &Canvas::sortingOrder)
            .field("renderMode", &Canvas::renderMode)
            .field("worldScale", &Canvas::worldScale);
    }
};

}  // namespace engine
