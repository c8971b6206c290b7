/*
 * Passes window events to a touch router that persists between calls, then reports the component a
 * press or drag acted on to the caller's callback.
 */
#include "app/window/window_input.h"

#include "engine/platform/controls.h"
#include "engine/platform/input.h"

namespace patrol {

bool WindowInput::handle(engine::World& world, const engine::sdl::WindowEvent& e, const Layout& layout,
                         const Tapped& tapped) {
    using Kind = engine::sdl::WindowEvent::Kind;
    engine::Component* acted = nullptr;
    switch (e.kind) {
        case Kind::Quit:
            return false;
        case Kind::FocusLost:
            router_.clear(world);
            engine::loseFocus(world, tapped);
            break;
        case Kind::PointerDown:
            acted = router_.down(world, layout(), e.finger, e.point);
            break;
        case Kind::PointerMove:
            // Moves with nothing held down stop here, so hovering never asks for the layout.
            if (e.down) acted = router_.move(world, layout(), e.finger, e.point);
            break;
        case Kind::PointerUp:
            router_.up(world, e.finger);
            break;
        case Kind::Resized:
        case Kind::FocusGained:
        case Kind::Key:
            break;
    }
    // Stays null unless the router returned a component; tapped is empty by default, and calling
    // an empty std::function throws.
    if (acted && tapped) tapped(*acted);
    return true;
}

void WindowInput::releaseAll(engine::World& world) {
    router_.clear(world);
    world.input().controls().releaseAll();
}

}  // namespace patrol
