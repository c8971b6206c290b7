/*
 * Turns a world into one frame for the render backend and sends taps back to its controls. A
 * present builds the frame at the drawable's current size, lays out the canvases, fits cameras to
 * interface elements, appends the overlay and draws. Taps don't reuse that result: they lay out
 * again with the same insets, so they meet the canvases as they stand at that moment. The frame is
 * a member refilled by each present or loading screen.
 */
#include "engine/kits/ui/screen.h"

#include "engine/render/canvas.h"

namespace engine {

namespace {

const CameraView* firstWorldView(const RenderFrame& f) {
    for (const CameraView& v : f.cameras)
        if (v.drawsLayer(kDefaultLayer)) return &v;
    return nullptr;
}

}  // namespace

// The world keeps the content path, while the backend is held by reference and must outlive this
// object.
Screen::Screen(ObjectStore& store, std::string contentDir, RenderBackend& backend)
    : world_(store, std::move(contentDir)), backend_(backend) {}

// The returned function captures this object, so it must not be kept beyond the Screen's life.
TextMeasure Screen::measure() {
    return [this](std::string_view text, std::string_view font, float px) {
        return backend_.textWidth(text, font, px);
    };
}

void Screen::present(std::span<const UiDraw> overlay) {
    const glm::ivec2 size = backend_.drawableSize();
    world_.build(frame_, size.x, size.y);
    InterfaceLayout ui =
        layoutInterface(world_.canvases(), glm::vec2(size), measure(), firstWorldView(frame_), insets_);
    // Cameras that draw into an interface element: its rectangle (pixels, top-left origin) becomes the
    // viewport (bottom-left origin); hidden with the element.
    std::erase_if(frame_.cameras, [&](CameraView& v) {
        // A camera not tied to an element keeps the viewport it has; returning false here means it
        // stays in the frame.
        if (v.screenRect.empty()) return false;
        if (!frame_.interfaceShown) return true;
        for (const UiElement& e : ui.elements)
            if (e.object.id() == v.screenRect && e.max.x > e.min.x && e.max.y > e.min.y) {
                // The y axis flips: on a screen 1080 high, an element from y 100 to 300 gets a
                // viewport starting at 780, 200 high.
                v.setViewport(Viewport{static_cast<int>(e.min.x), size.y - static_cast<int>(e.max.y),
                                       static_cast<int>(e.max.x - e.min.x),
                                       static_cast<int>(e.max.y - e.min.y)});
                return false;
            }
        // The element wasn't laid out or has no area, so its camera goes too.
        return true;
    });
    frame_.interface = std::move(ui.draws);
    if (!overlay.empty()) {
        if (!frame_.interfaceShown) {
            // The scene shows no interface: the overlay alone, over every camera.
            frame_.interface.clear();
            frame_.interfaceShown = frame_.interfaceOverlay = true;
            for (CameraView& v : frame_.cameras) v.drawsInterface = false;
        } else if (!frame_.interfaceOverlay) {
            // The interface is drawn inside a camera's view, which a later camera may paint over.
            frame_.interfaceOverlay = true;
            for (CameraView& v : frame_.cameras) v.drawsInterface = false;
        }
        // Appended last, so the overlay is drawn after the scene's own interface.
        frame_.interface.insert(frame_.interface.end(), overlay.begin(), overlay.end());
    }
    backend_.draw(frame_);
}

void Screen::presentLoading(std::string_view text) {
    const glm::ivec2 size = backend_.drawableSize();
    world_.build(frame_, size.x, size.y);
    frame_.cameras.clear();
    frame_.meshes.clear();
    frame_.interface.clear();
    frame_.loading = true;
    frame_.interfaceShown = true;
    loadingText_ = std::string(text);
    // The smaller ratio keeps the bar, 7 by 1.2 units, in proportion on wide and tall screens
    // alike.
    const float unit = std::min(static_cast<float>(size.x) / kCanvasReferenceWidth,
                                static_cast<float>(size.y) / kCanvasReferenceHeight);
    const glm::vec2 c = glm::vec2(size) * 0.5f;
    UiDraw bar;
    bar.shape = UiShape::Rounded;
    bar.color = Color(0.08f, 0.12f, 0.22f, 0.85f);
    bar.min = c + glm::vec2(-3.5f, -0.6f) * unit;
    bar.max = c + glm::vec2(3.5f, 0.6f) * unit;
    bar.radius = 0.3f * unit;
    frame_.interface.push_back(bar);
    UiDraw label;
    label.kind = UiDraw::Kind::Text;
    label.min = bar.min;
    label.max = bar.max;
    label.text = loadingText_;
    label.font = "DejaVuSans-Bold";
    label.fontPixels = 0.6f * unit;
    frame_.interface.push_back(label);
    backend_.draw(frame_);
}

InterfaceLayout Screen::layout() {
    const glm::ivec2 size = backend_.drawableSize();
    // An empty layout holds no elements, so a tap on a hidden interface reaches nothing and
    // returns null.
    if (!world_.interfaceShown()) return {};
    // World-space canvases take no touches, so the layout needs no camera here.
    return layoutInterface(world_.canvases(), glm::vec2(size), measure(), nullptr, insets_);
}

Component* Screen::tap(glm::vec2 point) {
    return tapAt(layout(), point);
}

}  // namespace engine
