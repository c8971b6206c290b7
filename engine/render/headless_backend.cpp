/*
 * Records what a frame would show instead of drawing it. For each camera, draw() culls the meshes
 * with meshVisible() and notes the names of those left; interface elements are noted once per
 * frame, apart from the cameras. Each draw() replaces the previous record, and drew() searches
 * only that latest one.
 */
#include <algorithm>

#include "engine/core/object_store.h"
#include "engine/core/object_store_internal.h"
#include "engine/render/backend.h"
#include "engine/render/text_layout.h"

namespace engine {

bool meshVisible(const CameraView& view, const MeshDraw& mesh) {
    if (!view.drawsLayer(mesh.layer)) return false;
    const glm::mat4 m = view.projection * view.view;
    // The six planes of the view volume (rows of the matrix combined), each tested against the sphere.
    glm::vec4 rows[4] = {
        glm::vec4(m[0][0], m[1][0], m[2][0], m[3][0]), glm::vec4(m[0][1], m[1][1], m[2][1], m[3][1]),
        glm::vec4(m[0][2], m[1][2], m[2][2], m[3][2]), glm::vec4(m[0][3], m[1][3], m[2][3], m[3][3])};
    const glm::vec4 c(mesh.center, 1.f);
    for (int i = 0; i < 3; ++i)
        for (float sign : {1.f, -1.f}) {
            // In clip space a point is inside when -w <= x <= w, and likewise for y and z, so the
            // fourth row plus or minus one of the others gives a plane whose positive side is
            // inside.
            glm::vec4 plane = rows[3] + sign * rows[i];
            float len = glm::length(glm::vec3(plane));
            // A plane without a direction cannot be measured against and would divide by zero, so
            // it rejects nothing.
            if (len <= 0.f) continue;
            // With radius 2, a centre 1 unit outside the plane is kept and one 3 units outside is
            // dropped. The test errs towards visible: a sphere near a corner can pass all the
            // planes and still lie outside.
            if (glm::dot(plane, c) / len < -mesh.radius) return false;
        }
    return true;
}

float RenderBackend::textWidth(std::string_view text, std::string_view font, float pixels) {
    return dejaVuWidth(text, font, pixels);
}

void HeadlessRenderBackend::draw(const RenderFrame& frame) {
    last_ = FrameRecord{};
    last_.number = frame.number;
    last_.loading = frame.loading;
    const ObjectStore* store = frame.objects;
    auto nameOf = [&](SlotId object) -> std::string {
        // Without a store or object data the name is empty, and the item is still recorded.
        const ObjectData* d = store ? StoreInternal::data(*store, object) : nullptr;
        return d ? d->name : std::string();
    };
    for (const CameraView& view : frame.cameras) {
        CameraRecord r;
        r.name = nameOf(view.object);
        r.viewport = view.viewport;
        r.interface = view.drawsInterface;
        for (const MeshDraw& m : frame.meshes)
            if (meshVisible(view, m)) r.meshes.push_back(nameOf(m.object));
        last_.cameras.push_back(std::move(r));
    }
    if (frame.interfaceShown)
        for (const UiDraw& u : frame.interface) {
            // The text is copied into a string, so the record does not depend on the frame's own
            // text.
            UiRecord r{nameOf(u.object), u.kind, u.min, u.max, std::string(u.text), u.shape, {}};
            if (u.kind == UiDraw::Kind::Text) r.placed = placeText(u, *this);
            last_.interface.push_back(std::move(r));
        }
}

bool HeadlessRenderBackend::drew(std::string_view objectName) const {
    for (auto& c : last_.cameras)
        if (std::find(c.meshes.begin(), c.meshes.end(), objectName) != c.meshes.end()) return true;
    for (auto& u : last_.interface)
        if (u.name == objectName) return true;
    return false;
}

}  // namespace engine
