#pragma once
// Screen: what the player sees of a world — its cameras' views with the interface over them — handed
// to a render backend once per frame, and the way back in: taps at screen points reach the control
// under them (see interface_layout.h).
//
// A Screen observes the store from when it is made (see RenderWorld) and must go before the store.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/kits/ui/interface_layout.h"
#include "engine/render/backend.h"
#include "engine/render/render_world.h"

namespace engine {

class Screen {
public:
    Screen(ObjectStore& store, std::string contentDir, RenderBackend& backend);

    // Builds the frame from the components as they are now and draws it, with `overlay` over
    // everything (the host's own faces: an ad in front, a note). The overlay is drawn even when the
    // scene shows no interface, and takes no part in layout() or tap().
    void present(std::span<const UiDraw> overlay = {});
    // A loading screen: the sky colour and `text`, no world (shown while a scene loads).
    void presentLoading(std::string_view text = "Loading…");

    // The interface as laid out for the backend's size right now (not the last frame's: a tap reaches
    // what is there when it lands).
    InterfaceLayout layout();
    // A tap or click at a point in pixels of the drawable (top-left origin): the control there acts.
    Component* tap(glm::vec2 point);

    // What covers the top and bottom of the interface from now on (see ScreenInsets): the host's banner.
    void setInsets(ScreenInsets insets) { insets_ = insets; }
    ScreenInsets insets() const { return insets_; }

    RenderBackend& backend() { return backend_; }
    const RenderFrame& lastFrame() const { return frame_; }

private:
    TextMeasure measure();

    RenderWorld world_;
    RenderBackend& backend_;
    RenderFrame frame_;
    std::string loadingText_;
    ScreenInsets insets_;
};

}  // namespace engine
