#pragma once
// Whether a player can read a frame's interface: no label lies partly over another label (unless an
// opaque picture drawn between them hides the one below), every label fits its element and the
// screen, and every control shows what it does (a label or an icon of its own or of something it
// holds; a slider's track and knob say it). The interface checks run it over the menus and the levels at
// several screen shapes.
#include <span>
#include <string>
#include <vector>

#include "engine/kits/ui/interface_layout.h"
#include "engine/render/text_layout.h"

namespace engine {

// Whether a shape is an icon (a symbol drawn in its rectangle), not a plain panel or button face.
bool isIcon(UiShape shape);

// The faults of one frame's interface, each a line that names the objects and their texts.
std::vector<std::string> readabilityFaults(const InterfaceLayout& layout, std::span<const UiDraw> draws,
                                           RenderBackend& measure);

}  // namespace engine
