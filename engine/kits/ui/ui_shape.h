#pragma once
// The shapes sprites and images are drawn as (names for scene files); see UiShape in render_frame.h.
#include "engine/core/value.h"
#include "engine/render/render_frame.h"

template <>
struct engine::EnumNames<engine::UiShape> {
    static constexpr std::string_view names[] = {
        "Rect", "Rounded", "Circle", "Pause", "Play",  "Back",  "Replay", "Home", "Gear", "Lock",
        "Star", "Cross",   "Check",  "Sound", "Music", "Wheel", "Arrow",  "Left", "Right"};
};

template <>
struct engine::EnumNames<engine::TextAlign> {
    static constexpr std::string_view names[] = {"Center", "Left", "Right"};
};
