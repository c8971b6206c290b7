#pragma once
// Meshes by name: the primitive shapes, built in code, and model files of the content made of them.
//
// Primitives are unit shapes centred on the origin, +y up, so an object's scale is its size in metres:
//   box       1 × 1 × 1                     plane     1 × 1 in x and z, facing +y (no thickness)
//   cylinder  diameter 1, height 1 (y)      sphere    diameter 1
//   capsule   diameter 1, height 2 (y)      cone      base diameter 1 at y = -0.5, tip at y = +0.5
//   wedge     a ramp: 1 × 1 × 1, full height at z = -0.5 sloping down to nothing at z = +0.5
//
// A model file ("meshes/police_car.json" under the content directory) is
//   { "parts": [ { "shape": "box", "position": [x, y, z], "rotation": [x, y, z], "scale": [x, y, z],
//                  "material": 0 }, ... ] }
// every key but "shape" optional (rotation in Euler degrees as transforms take them; material is the
// renderer's slot the part is painted with, default 0; or "color": [r, g, b, a], a colour of the
// model's own that no slot changes — tyres, windows, lamps). A model is read once; a bad file or an unknown
// name writes one error line naming the file and the place and is drawn as a box, never a crash.
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DevLog;

enum class Primitive : uint8_t { Box, Plane, Cylinder, Sphere, Capsule, Cone, Wedge };
constexpr int kPrimitiveCount = 7;
// "box" … "wedge", or nothing.
const Primitive* primitiveNamed(std::string_view name);

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
};

// Triangles of one primitive (counter-clockwise seen from outside).
struct Geometry {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    float radius = 0.f;  // of the bounding sphere around the origin
};
// Round shapes come in levels of detail: 0 the finest, for what is near and large on screen, and
// fewer segments for what is small there (a software rasteriser pays for every triangle it sets up,
// however few pixels it covers). Flat shapes are the same at every level.
constexpr int kDetailLevels = 3;
const Geometry& primitiveGeometry(Primitive p, int detail = 0);
// The level for a shape whose bounding sphere is this many pixels in radius on screen.
int detailForPixels(float radiusPixels);

struct MeshPart {
    Primitive shape = Primitive::Box;
    glm::mat4 local{1.f};   // part space → model space
    int material = 0;       // the renderer's slot
    bool ownColor = false;  // painted with `color`, whatever the slots hold
    glm::vec4 color{1.f};
};

struct Mesh {
    std::string name;
    std::vector<MeshPart> parts;
    glm::vec3 center{0.f};  // bounding sphere in model space
    float radius = 0.f;
};

class MeshLibrary {
public:
    // Model files are looked up under `contentDir`; errors go to `log` (may be null: silent).
    MeshLibrary(std::string contentDir, DevLog* log);
    ~MeshLibrary();

    // Never null: an unknown or broken mesh is the box (after one error line).
    const Mesh* get(std::string_view name);
    // Reads a model from text; false with `error` filled ("parts/2/shape: unknown shape \"cube\"").
    static bool parseModel(std::string_view text, Mesh& out, std::string& error);

private:
    std::string contentDir_;
    DevLog* log_;
    std::map<std::string, std::unique_ptr<Mesh>, std::less<>> meshes_;
};

}  // namespace engine
