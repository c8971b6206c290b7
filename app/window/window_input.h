#pragma once
// What the window's events do to the game (the part of `patrol play` a test drives without a display):
//   - a finger or the mouse goes down on the on-screen control under it (TouchRouter, touch_control.h):
//     buttons, toggles and sliders act as the scenario commands `press`, `toggle` and `slider` make them
//     act, and the pedals, arrows and steering wheel drive their actions while held;
//   - focus lost lets go of every key, button and finger and presses the pause button (loseFocus);
//   - quitting ends the run with the stored settings written out.
// Keys and game controllers do not pass here: they reach the controls layer through the world's input
// devices (SdlInput) at the start of the next frame.
#include <functional>

#include "engine/kits/ui/interface_layout.h"
#include "engine/kits/ui/touch_control.h"
#include "engine/platform/sdl/sdl_window.h"
#include "engine/runtime/world.h"

namespace patrol {

class WindowInput {
public:
    using Layout = std::function<engine::InterfaceLayout()>;
    using Tapped = std::function<void(engine::Component&)>;

    // `layout` gives the interface as it is on screen right now; `tapped` (when set) hears of every
    // button, toggle and slider a finger acted on. False once the player quit.
    bool handle(engine::World& world, const engine::sdl::WindowEvent& e, const Layout& layout,
                const Tapped& tapped = {});
    // After every frame: the fingers on the rig's touch screen move on to the next frame.
    void endFrame(engine::World& world) { router_.endFrame(world); }
    // Something came in front of the game: every finger, key and button it held is let go.
    void releaseAll(engine::World& world);
    // The run changed (a restart): fingers held in the old one are forgotten.
    void newRun() { router_.forget(); }

private:
    engine::TouchRouter router_;
};

}  // namespace patrol
