#pragma once
// The on-screen interface laid out for one screen size: where every element of every live canvas is,
// in which order it is drawn, and which control a touch or click at a screen point reaches.
//
// Draw order: canvases by sorting order (ties: creation order); inside a canvas, elements by their
// sprite's sorting order, then depth first in the hierarchy, with text labels over every picture of
// their canvas. An element is drawn while its object is active in the hierarchy, its canvas (and every
// canvas above it) is enabled, its MeshRenderer, when it has one, is enabled, and its own Sprite, Image or
// TextMesh is enabled. A WorldSpace canvas is drawn where its object stands, seen through the first
// camera of the frame that draws the default layer; it takes no touches.
//
// An element with an enabled TouchOnly that is hidden (touch_control.h), or with an enabled HiddenUnder
// whose dialog is on screen (hidden_under.h), and everything under it, is neither drawn nor touched.
//
// Touches: routeTouch() finds the topmost element under the point that is a live control (Button,
// Toggle, Slider or TouchControl enabled on an element that is drawn or that has a drawn picture under it) or
// a picture that blocks touches, and returns the control (null when a blocking picture or nothing is there).
// Controls hidden, disabled or under a disabled canvas are passed over, as a player could not see or use
// them.
#include <functional>
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/render_frame.h"

namespace engine {

class Canvas;
class ObjectStore;
class RenderBackend;

struct UiElement {
    GameObject object;
    glm::vec2 min{0.f}, max{0.f};  // pixels, top-left origin, y down
    glm::vec2 hitMin{0.f}, hitMax{0.f};
    Component* control = nullptr;  // Button, Toggle, Slider or TouchControl that is enabled; null otherwise
    bool blocks = false;           // a drawn picture that stops touches
    bool drawn = false;            // has at least one draw
    bool touchable = false;        // screen space (world-space canvases take no touches)
    long order = 0;                // place in the draw order of the elements
};

struct InterfaceLayout {
    std::vector<UiElement> elements;  // in draw order
    std::vector<UiDraw> draws;        // in draw order
    float unit = 1.f;                 // pixels per canvas unit (of the screen-space canvases)
    glm::vec2 screen{0.f};            // the screen's size in pixels
};

// Text width in pixels for a font and pixel size (a backend's measure; headless: an estimate).
using TextMeasure = std::function<float(std::string_view text, std::string_view font, float pixels)>;

// Strips along the top and bottom edges, in pixels, that something drawn over the interface covers (a
// banner ad): screen-space canvases lay out in the rest of the screen, as on a phone's safe area.
struct ScreenInsets {
    float top = 0.f, bottom = 0.f;
    bool operator==(const ScreenInsets&) const = default;
};

// Lays out the given canvases (live ones; roots are those without a live canvas above them) for a
// screen of `screen` pixels. `worldView`, when given, places WorldSpace canvases.
InterfaceLayout layoutInterface(const std::vector<Canvas*>& canvases, glm::vec2 screen,
                                const TextMeasure& measure, const CameraView* worldView = nullptr,
                                ScreenInsets insets = {});

// The control a touch at `point` (pixels, top-left origin) reaches, or null.
Component* routeTouch(const InterfaceLayout& layout, glm::vec2 point);
// A tap at `point`: the control there acts as a tap would (a button presses, a toggle flips, a slider
// jumps to the value under the point; a TouchControl acts only while held, see TouchRouter). Returns the
// control that acted, or null.
Component* tapAt(const InterfaceLayout& layout, glm::vec2 point);
// The topmost live button marked `cancel` on screen (what Esc presses), or null.
Component* cancelButton(const InterfaceLayout& layout);
// A drag over a slider found with routeTouch: its value follows the point.
void dragSlider(const InterfaceLayout& layout, Component& slider, glm::vec2 point);

// The live canvases of a store, for callers without a RenderWorld.
std::vector<Canvas*> liveCanvases(const ObjectStore& store);

}  // namespace engine
