/*
 * Copies another text into this object's own each frame, padding one-digit seconds on the way. The
 * source is only read, so code that parses it still sees its plain format.
 */
#include "game/hud/clock_face.h"

#include <cctype>

#include "engine/core/object_store.h"
#include "engine/kits/ui/text_mesh.h"
#include "engine/render/mesh_renderer.h"

namespace game {

std::string ClockFace::face(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::string(text);
    const std::string_view seconds = text.substr(colon + 1);
    // Only a single digit after the first colon is padded: "12:7" splits into "12:" and "7" and
    // gives "12:07", while "12:34" passes unchanged.
    if (seconds.size() != 1 || !std::isdigit(static_cast<unsigned char>(seconds[0])))
        return std::string(text);
    return std::string(text.substr(0, colon + 1)) + "0" + std::string(seconds);
}

void ClockFace::update() {
    if (clock.empty() || !clock.alive()) return;
    const auto* source = clock.tryGet<engine::TextMesh>();
    auto* own = gameObject().tryGet<engine::TextMesh>();
    if (!source || !own) return;
    own->text = face(source->text);
    const auto* shown = clock.tryGet<engine::MeshRenderer>();
    // A source without a renderer counts as visible.
    if (auto* r = gameObject().tryGet<engine::MeshRenderer>()) r->enabled = !shown || shown->enabled;
}

void ClockFace::describe(engine::Describe<ClockFace>& d) {
    d.ref("clock", &ClockFace::clock);
}

}  // namespace game
