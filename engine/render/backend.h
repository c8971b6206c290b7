#pragma once
// RenderBackend: what draws a RenderFrame. The engine builds the frame (RenderWorld and the interface
// layout) and a backend turns it into pixels or, headless, into a record of what would be drawn.
//
//   HeadlessRenderBackend (below)      scenarios, the demo, tests: no window, no GL
//   GlRenderBackend (render/gl)        OpenGL 3.3 core / OpenGL ES 3.0 in an SDL window
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/render_frame.h"
#include "engine/render/text_layout.h"

namespace engine {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Pixels of the surface frames are drawn into.
    virtual glm::ivec2 drawableSize() const = 0;
    virtual void draw(const RenderFrame& frame) = 0;
    // Width in pixels of one line of text in the given font and pixel size (interface layout).
    virtual float textWidth(std::string_view text, std::string_view font, float pixels);
};

// Records the last frame: which cameras drew in which order, which renderers each camera drew after
// culling, and the interface's shapes and texts. Object names are taken when the frame is drawn.
class HeadlessRenderBackend final : public RenderBackend {
public:
    struct CameraRecord {
        std::string name;
        Viewport viewport;
        std::vector<std::string> meshes;  // object names, in frame order
        bool interface = false;
    };
    struct UiRecord {
        std::string name;
        UiDraw::Kind kind;
        glm::vec2 min, max;
        std::string text;
        UiShape shape = UiShape::Rect;
        PlacedText placed;  // texts: where the letters went
    };
    struct FrameRecord {
        uint64_t number = 0;
        std::vector<CameraRecord> cameras;
        std::vector<UiRecord> interface;  // empty when no interface was shown
        bool loading = false;
    };

    explicit HeadlessRenderBackend(glm::ivec2 size = {1280, 720}) : size_(size) {}
    glm::ivec2 drawableSize() const override { return size_; }
    void resize(glm::ivec2 size) { size_ = size; }
    void draw(const RenderFrame& frame) override;

    const FrameRecord& last() const { return last_; }
    // Whether the last frame drew the object, in any camera or in the interface.
    bool drew(std::string_view objectName) const;

private:
    glm::ivec2 size_;
    FrameRecord last_;
};

}  // namespace engine
