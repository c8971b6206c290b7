// A model file of content/meshes, read as the mesh library reads it.
#include <cmath>
#include <cstdint>

#include "engine/render/mesh_library.h"
#include "fuzz_support.h"

// Parses the input bytes as the text of a model. Refusing them is a normal outcome as long as a
// message comes with it; a model that is accepted must have a center and radius free of NaN and
// infinity.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Mesh mesh;
    std::string error;
    if (!engine::MeshLibrary::parseModel(std::string_view(reinterpret_cast<const char*>(data), size), mesh,
                                         error)) {
        if (error.empty()) fuzz::fault("a refusal without a message");
        return 0;
    }
    if (!std::isfinite(mesh.radius) || !std::isfinite(mesh.center.x) || !std::isfinite(mesh.center.y) ||
        !std::isfinite(mesh.center.z))
        fuzz::fault("a model read with bounds that are not finite");
    return 0;
}
