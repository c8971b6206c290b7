#pragma once
// Camera: a view into the scene. Only enabled cameras on active objects draw; among them, higher depth
// draws later (on top), ties in creation order.
//
// A camera draws into `rect` (x, y, width, height as fractions of the screen, from the bottom left),
// first clearing it as `clearFlags` says: Skybox (the sky colour of the scene's RenderSettings and
// depth), SolidColor (`backgroundColor` and depth), Depth (depth only: draws over what earlier cameras
// drew) or Nothing. It draws the objects whose layer is in `cullingMask` (bit n for layer n; -1 every
// layer) and that lie between the near and far planes.
//
// A camera with a `screenRect` draws into the on-screen rectangle of that interface element instead of
// `rect` (a minimap in its frame on any screen), and not at all while the element is not drawn.
//
// The interface: screen-space canvases are drawn by the interface camera, the live camera of highest
// depth whose culling mask holds the UI layer (5) but not the default layer (0). A scene with no such
// camera at all, live or not, has its canvases drawn over every camera.
#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

enum class ClearFlags { Skybox, SolidColor, Depth, Nothing };

constexpr int kDefaultLayer = 0;
constexpr int kUiLayer = 5;

}  // namespace engine

template <>
struct engine::EnumNames<engine::ClearFlags> {
    static constexpr std::string_view names[] = {"Skybox", "SolidColor", "Depth", "Nothing"};
};

namespace engine {

class Camera : public Component {
public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    float depth = 0.f;
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.f};
    int cullingMask = -1;
    Color rect{0.f, 0.f, 1.f, 1.f};  // viewport: x, y, width, height in 0 … 1
    bool orthographic = false;
    float orthographicSize = 5.f;  // half the view's height in world units
    GameObject screenRect;         // an interface element whose rectangle is the viewport; empty: `rect`

    bool drawsLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1; }
    bool isInterfaceCamera() const { return drawsLayer(kUiLayer) && !drawsLayer(kDefaultLayer); }

    static void describe(Describe<Camera>& d) {
        d.field("fieldOfView", &Camera::fieldOfView)
            .field("nearClipPlane", &Camera::nearClipPlane)
            .field("farClipPlane", &Camera::farClipPlane)
            .field("depth", &Camera::depth)
            .field("clearFlags", &Camera::clearFlags)
            .field("backgroundColor", &Camera::backgroundColor)
            .field("cullingMask", &Camera::cullingMask)
            .field("rect", &Camera::rect)
            .field("orthographic", &Camera::orthographic)
            .field("orthographicSize", &Camera::orthographicSize)
            .ref("screenRect", &Camera::screenRect);
    }
};

}  // namespace engine
