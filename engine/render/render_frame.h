#pragma once
// RenderFrame: everything one frame shows, as plain data, built from the components just before it is
// drawn and handed to a render backend. Pointers in it point into components and the mesh library and
// are valid only until the frame has been drawn; nothing keeps a frame.
//
// Screen coordinates are pixels of the drawable: interface rectangles with (0, 0) at the top left and
// y down; camera viewports with (0, 0) at the bottom left, as GL takes them.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/value.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

struct Mesh;
class ObjectStore;

struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
};

struct CameraView {
    SlotId camera;  // the Camera component
    SlotId object;
    float depth = 0;
    glm::mat4 view{1.f}, projection{1.f};
    glm::vec3 position{0.f}, forward{0.f, 0.f, 1.f};
    Viewport viewport;
    ClearFlags clear = ClearFlags::Skybox;
    Color background{0.f};
    int cullingMask = -1;
    float nearPlane = 0.3f, farPlane = 1000.f;
    bool drawsInterface = false;  // the interface is drawn after this camera's world
    SlotId screenRect;            // the interface element whose rectangle the viewport follows
    bool orthographic = false;
    float orthographicSize = 5.f, fieldOfView = 60.f;

    // A new viewport: the projection follows its shape.
    void setViewport(Viewport v);

    bool drawsLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1; }
};

struct MeshDraw {
    SlotId renderer;
    SlotId object;
    const Mesh* mesh = nullptr;
    glm::mat4 model{1.f};
    const Color* colors = nullptr;  // the renderer's material slots
    size_t colorCount = 0;
    TextureKind texture = TextureKind::None;
    float textureScale = 1.f, textureTint = 0.75f;
    bool castShadows = true;
    int layer = 0;
    glm::vec3 center{0.f};  // bounding sphere in world space
    float radius = 0.f;

    Color slotColor(int slot) const {
        if (colorCount == 0) return Color(1.f);
        return colors[static_cast<size_t>(slot) < colorCount ? static_cast<size_t>(slot) : colorCount - 1];
    }
};

struct LightDraw {
    SlotId light;
    LightType type = LightType::Directional;
    glm::vec3 position{0.f};
    glm::vec3 direction{0.f, -1.f, 0.f};  // where the light shines to
    Color color{1.f};
    float intensity = 1.f;
    float range = 10.f;
    bool shadows = false;
};

struct Environment {
    Color sky{0.53f, 0.72f, 0.90f, 1.f};
    Color horizon{0.85f, 0.88f, 0.90f, 1.f};
    Color ambient{0.42f, 0.45f, 0.50f, 1.f};
    Color fogColor{0.78f, 0.84f, 0.90f, 1.f};
    float fogStart = 80.f, fogEnd = 450.f;
    bool fog = true;
};

// Shapes the interface draws in code: plain and rounded rectangles, circles and a few icons.
enum class UiShape : uint8_t {
    Rect,
    Rounded,
    Circle,
    Pause,
    Play,
    Back,
    Replay,
    Home,
    Gear,
    Lock,
    Star,
    Cross,
    Check,
    Sound,
    Music,
    Wheel,
    Arrow,
    Left,
    Right
};

enum class TextAlign : uint8_t { Center, Left, Right };

struct UiDraw {
    enum class Kind : uint8_t { Shape, Text };
    Kind kind = Kind::Shape;
    SlotId element;  // the Sprite, Image or TextMesh
    SlotId object;
    glm::vec2 min{0.f}, max{0.f};  // pixels, top-left origin
    Color color{1.f};
    UiShape shape = UiShape::Rect;
    float fill = 1.f;    // images: the part shown, from the left
    float radius = 0.f;  // rounded corners, pixels
    std::string_view text;
    std::string_view font;
    float fontPixels = 0.f;
    TextAlign align = TextAlign::Center;
};

struct RenderFrame {
    int width = 0, height = 0;
    Environment environment;
    std::vector<CameraView> cameras;  // in draw order
    std::vector<MeshDraw> meshes;
    std::vector<LightDraw> lights;
    std::vector<UiDraw> interface;  // in draw order
    // Whether a live interface camera draws the interface (then after its own world, flagged in its
    // view), or the interface is drawn over every camera.
    bool interfaceOverlay = true;
    bool interfaceShown = true;  // false when the scene's interface camera is not live
    bool loading = false;        // a loading screen: the interface only ("Loading…"), no world
    uint64_t number = 0;
    // The store the frame was built from, where its object ids resolve (null for a frame made by hand).
    const ObjectStore* objects = nullptr;
};

// Whether a mesh is drawn by a camera: its layer is in the camera's mask and its bounding sphere is
// inside the view (between the near and far planes and within the sides).
bool meshVisible(const CameraView& view, const MeshDraw& mesh);

}  // namespace engine
