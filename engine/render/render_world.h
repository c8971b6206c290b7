#pragma once
// RenderWorld: the render layer's view of the store. It hears through the store's observers when
// renderers, cameras, lights, canvases and render settings become live or stop being live (no scan of
// the store per frame), keeps each renderer's world matrix until its object's pose version moves, and
// builds the RenderFrame that a backend draws.
//
// A renderer under a Canvas is an interface element's switch, not a mesh: it is not drawn in 3D.
// Made after components already exist (a window opened on a running world), it takes the live ones as
// they are. It must go before the store does.
#include <memory>
#include <vector>

#include "engine/core/object_store.h"
#include "engine/render/mesh_library.h"
#include "engine/render/render_frame.h"

namespace engine {

class Camera;
class Canvas;
class Light;
class MeshRenderer;
class RenderSettings;

class RenderWorld final : public ComponentObserver {
public:
    RenderWorld(ObjectStore& store, std::string contentDir);
    ~RenderWorld() override;
    RenderWorld(const RenderWorld&) = delete;
    RenderWorld& operator=(const RenderWorld&) = delete;

    // The world part of a frame for a drawable of `width` × `height` pixels: environment, lights,
    // cameras in draw order (depth, then creation order) and every live mesh. The interface is added by
    // the interface layout (engine/kits/ui).
    void build(RenderFrame& frame, int width, int height);

    // Whether the interface is shown: the scene has no interface camera (then `overlay`: it is drawn
    // over every camera), or one of them is live.
    bool interfaceShown(bool* overlay = nullptr) const;
    // Live canvases, in creation order (the interface layout's roots).
    std::vector<Canvas*> canvases() const;
    size_t liveRenderers() const { return renderers_.size(); }
    MeshLibrary& meshes() { return meshes_; }
    ObjectStore& store() { return store_; }

    void enabled(Component& c) override;
    void disabled(Component& c) override;
    void joined(Component& c) override;
    void left(Component& c) override;

private:
    struct RendererEntry {
        SlotId id;
        uint32_t pose = 0;  // poseVersion the matrix was read at (0: never)
        glm::mat4 world{1.f};
        const Mesh* mesh = nullptr;
        std::string meshName;
        bool underCanvas = false;
    };
    static void insert(std::vector<SlotId>& list, SlotId id);
    static void erase(std::vector<SlotId>& list, SlotId id);

    ObjectStore& store_;
    MeshLibrary meshes_;
    std::vector<RendererEntry> renderers_;
    std::vector<uint32_t> rendererIndex_;  // by slot index: position in renderers_ + 1 (0: none)
    std::vector<SlotId> cameras_, lights_, canvases_, settings_;
    std::vector<SlotId> joinedCameras_;  // live or not: whether the scene has an interface camera
    uint64_t frames_ = 0;
};

}  // namespace engine
