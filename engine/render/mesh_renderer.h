#pragma once
// MeshRenderer: draws its object's mesh with one colour per material slot. Disabled, it draws nothing.
// Behaviours recolour a slot in place (`renderer.materials[8] = Color(1, 0, 0, 1)`); the slot must exist,
// so a scene that recolours slot 8 gives the renderer at least nine materials.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class MeshRenderer : public Component {
public:
    std::vector<Color> materials{Color(1.f)};

    // The first material's colour (white when the renderer has no material).
    Color color() const { return materials.empty() ? Color(1.f) : materials.front(); }

    static void describe(Describe<MeshRenderer>& d) { d.field("materials", &MeshRenderer::materials); }
};

}  // namespace engine
