/*
 * Turns the store's live components into the flat draw data of one frame. The observer callbacks
 * keep lists of slot ids, and build() resolves each id to its component again, skipping those that
 * no longer resolve. Renderers sit in a dense array with a slot-to-position index, so one can join
 * or leave without a search; the other kinds use short lists searched linearly. A renderer's
 * matrix, canvas flag and mesh stay cached in its entry between frames. interfaceShown() and
 * canvases() answer from the same lists.
 */
#include "engine/render/render_world.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"

namespace engine {

namespace {

// The walk starts at the object itself, so a Canvas on the renderer's own object counts too.
bool underCanvas(GameObject o) {
    for (GameObject p = o; !p.empty() && p.alive(); p = p.parent())
        if (p.tryGet<Canvas>()) return true;
    return false;
}

// The world matrix without scale: position and rotation of a camera or light.
glm::mat4 rigid(const glm::mat4& m) {
    glm::mat4 r(1.f);
    // Each axis is brought to length 1: (0, 0, 2) becomes (0, 0, 1). A camera below a scaled
    // parent would otherwise scale everything it sees.
    for (int i = 0; i < 3; ++i) r[i] = glm::vec4(glm::normalize(glm::vec3(m[i])), 0.f);
    r[3] = m[3];
    return r;
}

// The longest axis, so that a bounding sphere still encloses a mesh stretched unevenly: scales 1,
// 3 and 2 turn a radius of 0.5 into 1.5.
float maxScale(const glm::mat4& m) {
    return std::max(
        {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

}  // namespace

RenderWorld::RenderWorld(ObjectStore& store, std::string contentDir)
    : store_(store), meshes_(std::move(contentDir), &store.log()) {
    store_.observe<MeshRenderer>(*this);
    store_.observe<Camera>(*this);
    store_.observe<Light>(*this);
    store_.observe<Canvas>(*this);
    store_.observe<RenderSettings>(*this);
    // What is already there joined before this view existed.
    for (Camera* c : store_.all<Camera>())
        if (c->awoken()) joined(*c);
    // Existing components take the same path as later ones. Only live ones go through here, while
    // the loop above also records awoken cameras that are switched off.
    auto seed = [&](auto list) {
        for (auto* c : list)
            if (c->live()) enabled(*c);
    };
    seed(store_.all<MeshRenderer>());
    seed(store_.all<Camera>());
    seed(store_.all<Light>());
    seed(store_.all<Canvas>());
    seed(store_.all<RenderSettings>());
}

RenderWorld::~RenderWorld() {
    // The store was handed a reference to this object and would go on calling it after its end.
    store_.unobserve(*this);
}

// Refuses duplicates and keeps the order of arrival, which decides which RenderSettings build()
// uses.
void RenderWorld::insert(std::vector<SlotId>& list, SlotId id) {
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

void RenderWorld::erase(std::vector<SlotId>& list, SlotId id) {
    auto it = std::find(list.begin(), list.end(), id);
    if (it != list.end()) list.erase(it);
}

// Cameras are the one kind tracked while not live: interfaceShown() must tell a scene whose
// interface camera is off from a scene without one.
void RenderWorld::joined(Component& c) {
    if (dynamic_cast<Camera*>(&c)) insert(joinedCameras_, c.id());
}

void RenderWorld::left(Component& c) {
    if (dynamic_cast<Camera*>(&c)) erase(joinedCameras_, c.id());
}

void RenderWorld::enabled(Component& c) {
    if (auto* r = dynamic_cast<MeshRenderer*>(&c)) {
        const uint32_t slot = r->id().index;
        // The index grows to reach the slot: slot 7 on an empty index makes eight entries, the new
        // ones 0 for "none".
        if (rendererIndex_.size() <= slot) rendererIndex_.resize(slot + 1, 0);
        if (rendererIndex_[slot]) return;
        RendererEntry e;
        e.id = r->id();
        // Worked out here because build() skips this check the first time it reads the entry's
        // pose.
        e.underCanvas = underCanvas(r->gameObject());
        renderers_.push_back(std::move(e));
        // Taken after the push, so the size is the position plus one: the first renderer stores 1,
        // and 0 stays free to mean none.
        rendererIndex_[slot] = static_cast<uint32_t>(renderers_.size());
    } else if (dynamic_cast<Camera*>(&c)) {
        insert(cameras_, c.id());
    } else if (dynamic_cast<Light*>(&c)) {
        insert(lights_, c.id());
    } else if (dynamic_cast<Canvas*>(&c)) {
        insert(canvases_, c.id());
    } else if (dynamic_cast<RenderSettings*>(&c)) {
        insert(settings_, c.id());
    }
}

void RenderWorld::disabled(Component& c) {
    if (dynamic_cast<MeshRenderer*>(&c)) {
        const uint32_t slot = c.id().index;
        if (slot >= rendererIndex_.size() || !rendererIndex_[slot]) return;
        const size_t at = rendererIndex_[slot] - 1;
        rendererIndex_[slot] = 0;
        // The last entry fills the gap and its index follows. Removing position 0 of three moves
        // entry 2 to position 0 and stores 1 for its slot. The order of renderers_ therefore
        // changes and must not carry meaning.
        if (at + 1 != renderers_.size()) {
            renderers_[at] = std::move(renderers_.back());
            rendererIndex_[renderers_[at].id.index] = static_cast<uint32_t>(at + 1);
        }
        renderers_.pop_back();
    } else if (dynamic_cast<Camera*>(&c)) {
        erase(cameras_, c.id());
    } else if (dynamic_cast<Light*>(&c)) {
        erase(lights_, c.id());
    } else if (dynamic_cast<Canvas*>(&c)) {
        erase(canvases_, c.id());
    } else if (dynamic_cast<RenderSettings*>(&c)) {
        erase(settings_, c.id());
    }
}

std::vector<Canvas*> RenderWorld::canvases() const {
    std::vector<Canvas*> out;
    for (SlotId id : canvases_)
        if (auto* c = static_cast<Canvas*>(store_.component(id))) out.push_back(c);
    // The list is in the order the canvases went live, so one switched off and on again would
    // otherwise move to the end.
    std::sort(out.begin(), out.end(),
              [](Canvas* a, Canvas* b) { return a->creationOrder() < b->creationOrder(); });
    return out;
}

// Reads the lens fields, so the planes, size and field of view must be set first. A viewport
// without height gets aspect 1 instead of a division by zero. At 1600 by 800 the aspect is 2, and
// an orthographic size of 5 shows 10 units to each side and 5 up and down.
void CameraView::setViewport(Viewport vp) {
    viewport = vp;
    const float aspect = vp.height > 0 ? static_cast<float>(vp.width) / static_cast<float>(vp.height) : 1.f;
    if (orthographic)
        projection = glm::ortho(-orthographicSize * aspect, orthographicSize * aspect, -orthographicSize,
                                orthographicSize, nearPlane, farPlane);
    else
        projection = glm::perspective(glm::radians(fieldOfView), aspect, nearPlane, farPlane);
}

// With an interface camera that is not live, both the result and `overlay` are false; with a live
// one the result is true and `overlay` still false.
bool RenderWorld::interfaceShown(bool* overlay) const {
    bool sceneHasInterfaceCamera = false, live = false;
    for (SlotId id : joinedCameras_)
        if (auto* c = static_cast<Camera*>(store_.component(id)); c && c->isInterfaceCamera()) {
            sceneHasInterfaceCamera = true;
            live = live || c->live();
        }
    if (overlay) *overlay = !sceneHasInterfaceCamera;
    return !sceneHasInterfaceCamera || live;
}

void RenderWorld::build(RenderFrame& frame, int width, int height) {
    frame.width = width;
    frame.height = height;
    // Counts from 1, so a frame numbered 0 has not been through build().
    frame.number = ++frames_;
    frame.objects = &store_;
    frame.cameras.clear();
    frame.meshes.clear();
    frame.lights.clear();
    frame.interface.clear();
    frame.loading = false;

    frame.environment = Environment{};
    for (SlotId id : settings_)
        if (auto* s = static_cast<RenderSettings*>(store_.component(id))) {
            // Filled by position: the order must match the fields of Environment. The first
            // settings component that resolves wins, and without one the defaults set above stay.
            frame.environment = Environment{s->skyColor, s->horizonColor, s->ambientColor, s->fogColor,
                                            s->fogStart, s->fogEnd,       s->fog};
            break;
        }

    for (SlotId id : lights_) {
        auto* l = static_cast<Light*>(store_.component(id));
        if (!l) continue;
        glm::mat4 m = l->transform().localToWorld();
        LightDraw d;
        d.light = id;
        d.type = l->lightType;
        d.position = glm::vec3(m[3]);
        // A light shines along its object's +z axis; normalising takes out the object's scale.
        d.direction = glm::normalize(glm::vec3(m[2]));
        d.color = l->color;
        d.intensity = l->intensity;
        d.range = l->range;
        d.shadows = l->shadows;
        frame.lights.push_back(d);
    }

    // Cameras in draw order; the interface goes with the highest live interface camera.
    std::vector<Camera*> cams;
    for (SlotId id : cameras_)
        if (auto* c = static_cast<Camera*>(store_.component(id))) cams.push_back(c);
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) {
        return a->depth != b->depth ? a->depth < b->depth : a->creationOrder() < b->creationOrder();
    });
    int interfaceCamera = -1;
    // Runs after the sort and keeps the last match, which is the interface camera drawn latest. It
    // stays -1 when there is none, so no view is flagged below.
    for (size_t i = 0; i < cams.size(); ++i)
        if (cams[i]->isInterfaceCamera()) interfaceCamera = static_cast<int>(i);
    frame.interfaceShown = interfaceShown(&frame.interfaceOverlay);

    for (size_t i = 0; i < cams.size(); ++i) {
        Camera* c = cams[i];
        CameraView v;
        v.camera = c->id();
        v.object = c->gameObject().id();
        v.depth = c->depth;
        glm::mat4 pose = rigid(c->transform().localToWorld());
        v.position = glm::vec3(pose[3]);
        v.forward = glm::vec3(pose[2]);
        // Object space looks along +z with +x to the right; GL's eye space looks along -z.
        v.view = glm::scale(glm::mat4(1.f), glm::vec3(1, 1, -1)) * glm::inverse(pose);
        // The corners are clamped, not the size, so a rectangle hanging over the edge loses its
        // outer part: x -0.25 with width 0.5 gives 0 to 0.25, a quarter of the screen.
        auto fx = [](float f) { return std::clamp(f, 0.f, 1.f); };
        float x0 = fx(c->rect.x), y0 = fx(c->rect.y);
        float x1 = fx(c->rect.x + c->rect.z), y1 = fx(c->rect.y + c->rect.w);
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        v.viewport = Viewport{static_cast<int>(x0 * w + 0.5f), static_cast<int>(y0 * h + 0.5f),
                              static_cast<int>((x1 - x0) * w + 0.5f), static_cast<int>((y1 - y0) * h + 0.5f)};
        // The near plane stays above zero and the far plane beyond it, since the projection
        // divides by their distance.
        v.nearPlane = std::max(c->nearClipPlane, 0.01f);
        v.farPlane = std::max(c->farClipPlane, v.nearPlane + 0.01f);
        v.orthographic = c->orthographic;
        v.orthographicSize = c->orthographicSize;
        v.fieldOfView = std::clamp(c->fieldOfView, 1.f, 179.f);
        v.screenRect = c->screenRect.id();
        // Comes after the lens fields because it computes the projection from them.
        v.setViewport(v.viewport);
        v.clear = c->clearFlags;
        v.background = c->backgroundColor;
        v.cullingMask = c->cullingMask;
        v.drawsInterface = static_cast<int>(i) == interfaceCamera;
        frame.cameras.push_back(v);
    }

    frame.meshes.reserve(renderers_.size());
    // By reference, because the matrix, canvas flag and mesh found here are kept in the entry for
    // the next frame.
    for (RendererEntry& e : renderers_) {
        auto* r = static_cast<MeshRenderer*>(store_.component(e.id));
        if (!r) continue;
        Transform t = r->transform();
        const uint32_t pose = t.poseVersion();
        // The matrix is read again only when the pose version has moved, so objects at rest cost
        // one comparison.
        if (pose != e.pose) {
            e.world = t.localToWorld();
            if (e.pose != 0) e.underCanvas = underCanvas(r->gameObject());  // a move may be a new parent
            e.pose = pose;
        }
        // Tested after the pose update, so an object moved out from under a canvas is drawn in the
        // same frame.
        if (e.underCanvas) continue;
        // The library is asked only on first use or when a behaviour has changed the mesh name.
        if (!e.mesh || e.meshName != r->mesh) {
            e.meshName = r->mesh;
            e.mesh = meshes_.get(r->mesh);
        }
        MeshDraw d;
        d.renderer = e.id;
        d.object = r->gameObject().id();
        d.mesh = e.mesh;
        d.model = e.world;
        // Points into the component's own vector: adding or removing materials before the frame is
        // drawn can leave it dangling.
        d.colors = r->materials.data();
        d.colorCount = r->materials.size();
        d.texture = r->texture;
        d.textureScale = r->textureScale;
        d.textureTint = r->textureTint;
        d.castShadows = r->castShadows;
        d.layer = r->gameObject().layer();
        // The w of 1 makes the object's translation apply to the centre.
        d.center = glm::vec3(e.world * glm::vec4(e.mesh->center, 1.f));
        d.radius = e.mesh->radius * maxScale(e.world);
        frame.meshes.push_back(d);
    }
}

}  // namespace engine
