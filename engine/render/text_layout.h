#pragma once
// Where a label's letters go inside its element, the same for every backend: the GL backend draws
// the lines placed here, and headless runs (scenarios, the interface checks) see the same boxes.
//
// A line wider than its element's room breaks into lines at spaces when the element is wide (more
// than eight letters high); in a narrow one (a button) it shrinks to fit, down to two thirds of its
// size. A label that still does not fit, or whose lines are taller than the element, is `clipped`.
#include <glm/glm.hpp>
#include <string>
#include <string_view>

#include "engine/render/render_frame.h"

namespace engine {

class RenderBackend;

struct PlacedText {
    std::string lines;  // the text with '\n' where it breaks
    int lineCount = 1;
    int pixels = 0;                // font size drawn
    float width = 0.f;             // of the widest line
    glm::vec2 min{0.f}, max{0.f};  // the letters' box, pixels, top-left origin
    bool clipped = false;
};

// Line height of the DejaVu fonts, in font pixels.
constexpr float kTextLineHeight = 1.165f;

PlacedText placeText(const UiDraw& label, RenderBackend& measure);

// The width of a line in the DejaVu fonts from their advance widths (no window, no font files): what
// headless backends measure with. Matches the rendered width for the fonts' ASCII letters.
float dejaVuWidth(std::string_view text, std::string_view font, float pixels);

}  // namespace engine
