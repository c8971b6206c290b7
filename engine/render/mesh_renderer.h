#pragma once
// MeshRenderer: draws its object's mesh with one colour per material slot. Disabled, it draws nothing.
// Behaviours recolour a slot in place (`renderer.materials[8] = Color(1, 0, 0, 1)`); the slot must exist,
// so a scene that recolours slot 8 gives the renderer at least nine materials.
//
// The mesh is a primitive shape ("box", "plane", "cylinder", "sphere", "capsule", "cone", "wedge"; each a
// unit shape centred on the object, see mesh_library.h) or a model file of the content ("meshes/x.json"),
// a few primitives placed together whose parts name the material slot they are painted with. The
// material of every slot is its colour, optionally patterned with a procedural texture in object space
// (checker, stripes or noise, `textureScale` repeats per unit) that darkens the colour towards
// `textureTint` times the colour.
//
// Under a Canvas the renderer draws no mesh: it is the on-screen element's own visibility switch (the
// element is drawn only while its renderer is enabled).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

enum class TextureKind { None, Checker, Stripes, Noise };

}  // namespace engine

template <>
struct engine::EnumNames<engine::TextureKind> {
    static constexpr std::string_view names[] = {"None", "Checker", "Stripes", "Noise"};
};

namespace engine {

class MeshRenderer : public Component {
public:
    std::vector<Color> materials{Color(1.f)};
    std::string mesh = "box";
    TextureKind texture = TextureKind::None;
    float textureScale = 1.f;
    float textureTint = 0.75f;  // the pattern's dark parts: the colour times this
    bool castShadows = true;

    // The first material's colour (white when the renderer has no material).
    Color color() const { return materials.empty() ? Color(1.f) : materials.front(); }
    // The colour of slot `i`, the last slot's for slots past the end (white when there is none).
    Color slotColor(size_t i) const {
        return materials.empty() ? Color(1.f) : materials[i < materials.size() ? i : materials.size() - 1];
    }

    static void describe(Describe<MeshRenderer>& d) {
        d.field("materials", &MeshRenderer::materials)
            .field("mesh", &MeshRenderer::mesh)
            .field("texture", &MeshRenderer::texture)
            .field("textureScale", &MeshRenderer::textureScale)
            .field("textureTint", &MeshRenderer::textureTint)
            .field("castShadows", &MeshRenderer::castShadows);
    }
};

}  // namespace engine
