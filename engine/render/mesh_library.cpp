/*
 * Builds the primitive shapes as triangle lists and assembles named meshes from them. Flat shapes
 * are put together from polygons, while round ones come from a profile turned around the y axis;
 * both end up in one table by detail level and shape, filled on first use. A mesh holds only
 * placed references to those shapes, so a model file adds no triangles of its own.
 * MeshLibrary::get() resolves a name to a primitive or a parsed file, computes its bounds and
 * caches the result, falling back to a box when either route fails.
 */
#include "engine/render/mesh_library.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <sstream>

#include "engine/core/object.h"
#include "engine/platform/dev_log.h"
#include "engine/platform/input_file.h"
#include "engine/platform/json_reader.h"

namespace engine {

namespace {

// The two tables run in step: kNames[i] is the name of kAll[i]. kAll must also follow the order of
// the enum, because primitiveGeometry() fills its table by position here and reads it by enum
// value.
constexpr std::string_view kNames[kPrimitiveCount] = {"box",     "plane", "cylinder", "sphere",
                                                      "capsule", "cone",  "wedge"};
constexpr Primitive kAll[kPrimitiveCount] = {Primitive::Box,    Primitive::Plane,   Primitive::Cylinder,
                                             Primitive::Sphere, Primitive::Capsule, Primitive::Cone,
                                             Primitive::Wedge};

// Flat-shaded polygon: its own vertices with the face normal.
void face(Geometry& g, std::initializer_list<glm::vec3> corners) {
    std::vector<glm::vec3> c(corners);
    // The first three corners set the normal, so they must not lie on one line and must run
    // counter-clockwise seen from outside; the reverse order turns both the normal and the winding
    // inwards.
    glm::vec3 n = glm::normalize(glm::cross(c[1] - c[0], c[2] - c[0]));
    auto base = static_cast<uint32_t>(g.vertices.size());
    for (auto& p : c) g.vertices.push_back({p, n});
    // A fan from the first corner: four corners give triangles 0 1 2 and 0 2 3. This covers the
    // polygon correctly only if it is convex and flat.
    for (uint32_t i = 1; i + 1 < c.size(); ++i)
        g.indices.insert(g.indices.end(), {base, base + i, base + i + 1});
}

// Six faces with four corners each make 24 vertices and 36 indices. Corners are not shared,
// because each face needs its own normal.
Geometry box() {
    Geometry g;
    const float h = 0.5f;
    face(g, {{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}});      // +z
    face(g, {{h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}});  // -z
    face(g, {{h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}});      // +x
    face(g, {{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}});  // -x
    face(g, {{-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}});      // +y
    face(g, {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}});  // -y
    return g;
}

// One quad, wound to be seen from above; it has no underside.
Geometry plane() {
    Geometry g;
    face(g, {{-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}});
    return g;
}

Geometry wedge() {
    Geometry g;
    const float h = 0.5f;
    face(g, {{h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}});  // back, full height
    face(g, {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}});  // bottom
    // The ramp's edges run along (0, -1, 1) and x, which gives a normal leaning equally towards +y
    // and +z, about (0, 0.71, 0.71).
    face(g, {{-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, -h}});    // slope
    face(g, {{h, -h, -h}, {h, h, -h}, {h, -h, h}});                 // sides
    face(g, {{-h, -h, -h}, {-h, -h, h}, {-h, h, -h}});
    return g;
}

// A solid of revolution around y: rings of (radius, y) from bottom to top, flat caps where a ring of
// radius > 0 ends the profile. A smooth profile's bands share their rings (one normal a ring, from its
// neighbours); a sharp one gives each band its own corners with the band's own slope.
Geometry lathe(const std::vector<glm::vec2>& profile, int segments, bool smooth) {
    Geometry g;
    const float step = glm::two_pi<float>() / static_cast<float>(segments);
    auto at = [&](glm::vec2 p, int s) {
        float a = step * static_cast<float>(s);
        return glm::vec3(p.x * std::cos(a), p.y, p.x * std::sin(a));
    };
    // Outward normal at segment s from the profile's tangent there.
    auto normalAt = [&](glm::vec2 tangent, int s) {
        float a = step * static_cast<float>(s);
        glm::vec3 dir(std::cos(a), 0, std::sin(a));
        // The tangent (x, y) turned by a right angle is (y, -x), which points outward when the
        // profile runs from bottom to top. For the cone, the tangent (-0.5, 1) gives about 0.89
        // outward and 0.45 up. Neighbouring profile points must differ, as a zero tangent cannot
        // be normalized.
        glm::vec2 t = glm::normalize(tangent);
        return glm::normalize(dir * t.y + glm::vec3(0, -t.x, 0));
    };
    // One vertex more than there are segments: the last repeats the first at the full turn, so
    // band() can use s + 1 without wrapping around.
    const uint32_t ring = static_cast<uint32_t>(segments) + 1;
    auto band = [&](uint32_t lower, uint32_t upper) {
        // Two triangles per segment, wound to face away from the axis. Both rings must already be
        // laid out with the same number of vertices.
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s)
            g.indices.insert(g.indices.end(),
                             {lower + s, upper + s, upper + s + 1, lower + s, upper + s + 1, lower + s + 1});
    };
    const size_t n = profile.size();
    if (smooth) {
        for (size_t r = 0; r < n; ++r) {
            // The end rings have one neighbour and use the slope of their only band; an inner ring
            // uses the line between its two neighbours, which blends the slopes of the bands it
            // joins.
            const glm::vec2 tangent = r == 0       ? profile[1] - profile[0]
                                      : r + 1 == n ? profile[n - 1] - profile[n - 2]
                                                   : profile[r + 1] - profile[r - 1];
            for (int s = 0; s <= segments; ++s)
                g.vertices.push_back({at(profile[r], s), normalAt(tangent, s)});
        }
        for (uint32_t r = 0; r + 1 < n; ++r) band(r * ring, (r + 1) * ring);
    } else {
        // A ring between two bands is written twice, once with each band's normal, which keeps the
        // edge hard. A cylinder of 20 segments has one band and so 2 × 21 = 42 side vertices.
        for (size_t r = 0; r + 1 < n; ++r) {
            const glm::vec2 p0 = profile[r], p1 = profile[r + 1];
            const auto base = static_cast<uint32_t>(g.vertices.size());
            for (int s = 0; s <= segments; ++s) g.vertices.push_back({at(p0, s), normalAt(p1 - p0, s)});
            for (int s = 0; s <= segments; ++s) g.vertices.push_back({at(p1, s), normalAt(p1 - p0, s)});
            band(base, base + ring);
        }
    }
    auto cap = [&](glm::vec2 p, float ny) {
        // A profile that ends on the axis, such as the cone's tip or a sphere's pole, is already
        // closed.
        if (p.x <= 1e-5f) return;
        auto base = static_cast<uint32_t>(g.vertices.size());
        g.vertices.push_back({{0, p.y, 0}, {0, ny, 0}});
        for (int s = 0; s <= segments; ++s) g.vertices.push_back({at(p, s), {0, ny, 0}});
        for (int s = 0; s < segments; ++s) {
            uint32_t a = base + 1 + static_cast<uint32_t>(s), b = a + 1;
            // Angles grow from +x towards +z, which is clockwise seen from above, so the top cap
            // swaps its two rim corners to face up.
            if (ny > 0)
                g.indices.insert(g.indices.end(), {base, b, a});
            else
                g.indices.insert(g.indices.end(), {base, a, b});
        }
    };
    cap(profile.front(), -1.f);
    cap(profile.back(), 1.f);
    return g;
}

// Segments around and rings per half sphere of the round shapes, by detail.
constexpr int kSegments[kDetailLevels] = {20, 12, 8};
constexpr int kRings[kDetailLevels] = {7, 4, 3};

// A sphere of diameter 1, or with `half` > 0 a capsule: two half spheres `half` above and below the centre.
Geometry sphereLike(float half, int detail) {
    std::vector<glm::vec2> profile;
    const int rings = kRings[detail];
    // The lower half runs from the bottom pole (-90 degrees) up to the equator, moved down by
    // `half`.
    for (int i = 0; i <= rings; ++i) {
        float a = -glm::half_pi<float>() +
                  glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
        profile.push_back({0.5f * std::cos(a), 0.5f * std::sin(a) - half});
    }
    // A sphere skips the upper half's first point, which would repeat the equator and make a band
    // of no height. A capsule keeps it: the two equators lie 2 × half apart, and the band between
    // them is the straight wall. At the finest level that makes 15 profile points for a sphere and
    // 16 for a capsule.
    for (int i = half > 0 ? 0 : 1; i <= rings; ++i) {
        float a = glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
        profile.push_back({0.5f * std::cos(a), 0.5f * std::sin(a) + half});
    }
    // The cosine of a rounded quarter turn is not exactly zero, so both poles are set on the axis
    // by hand.
    profile.front().x = 0;
    profile.back().x = 0;
    return lathe(profile, kSegments[detail], true);
}

Geometry build(Primitive p, int detail) {
    Geometry g;
    const int segments = kSegments[detail];
    switch (p) {
        case Primitive::Box:
            g = box();
            break;
        case Primitive::Plane:
            g = plane();
            break;
        case Primitive::Cylinder:
            // A single vertical band; lathe() adds both caps, since the profile ends away from the
            // axis. The cone below gets only the lower one.
            g = lathe({{0.5f, -0.5f}, {0.5f, 0.5f}}, segments, false);
            break;
        case Primitive::Sphere:
            g = sphereLike(0.f, detail);
            break;
        case Primitive::Capsule:
            g = sphereLike(0.5f, detail);
            break;
        case Primitive::Cone:
            g = lathe({{0.5f, -0.5f}, {0.f, 0.5f}}, segments, false);
            break;
        case Primitive::Wedge:
            g = wedge();
            break;
    }
    // Measured from the origin, not from the middle of the shape: about 0.87 for the box, 1 for
    // the capsule.
    for (auto& v : g.vertices) g.radius = std::max(g.radius, glm::length(v.position));
    return g;
}

// The sphere is drawn around the axis-aligned box of all transformed vertices, so it encloses
// every part but is not the tightest fit. A single unit box gives centre 0 and radius about 0.87.
// Parts are measured at the finest detail.
void computeBounds(Mesh& m) {
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (auto& part : m.parts)
        for (auto& v : primitiveGeometry(part.shape).vertices) {
            glm::vec3 p = glm::vec3(part.local * glm::vec4(v.position, 1));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    // Without parts the starting extremes would remain, giving a huge meaningless radius.
    if (m.parts.empty()) lo = hi = glm::vec3(0);
    m.center = (lo + hi) * 0.5f;
    m.radius = glm::length(hi - m.center);
}

// A model's part is placed, turned and sized within this many units (metres, degrees) each way: a model
// is a thing of the world, and its bounds must stay finite when they are added up.
constexpr float kModelReach = 1e4f;

bool vec3Of(json::Value j, glm::vec3& out) {
    if (!j.isArray() || j.size() != 3) return false;
    int i = 0;
    for (json::Value v : j) {
        if (!v.isNumber()) return false;
        const double d = v.asNumber();
        // Written as a negated comparison so that NaN fails as well; exactly 10000 either way is
        // accepted. On failure `out` may already hold the earlier components.
        if (!(std::abs(d) <= kModelReach)) return false;
        out[i++] = static_cast<float>(d);
    }
    return true;
}

}  // namespace

// Matches the exact, case-sensitive name. The result points into a constant table and stays valid
// for the whole run.
const Primitive* primitiveNamed(std::string_view name) {
    for (int i = 0; i < kPrimitiveCount; ++i)
        if (kNames[i] == name) return &kAll[i];
    return nullptr;
}

const Geometry& primitiveGeometry(Primitive p, int detail) {
    // The first call builds every shape at every level, 21 geometries, and later calls only look
    // them up, so the returned references stay valid. build() must not call this function, because
    // re-entering a static's initialisation is undefined.
    static const std::array<std::array<Geometry, kPrimitiveCount>, kDetailLevels> all = [] {
        std::array<std::array<Geometry, kPrimitiveCount>, kDetailLevels> a;
        for (int d = 0; d < kDetailLevels; ++d)
            for (int i = 0; i < kPrimitiveCount; ++i) a[d][i] = build(kAll[i], d);
        return a;
    }();
    // Out-of-range detail is clamped: -1 reads level 0 and 7 reads level 2.
    return all[static_cast<size_t>(std::clamp(detail, 0, kDetailLevels - 1))][static_cast<int>(p)];
}

int detailForPixels(float radiusPixels) {
    // The limits belong to the coarser level: a radius of exactly 48 pixels gives level 1, and
    // exactly 14 gives level 2.
    return radiusPixels > 48.f ? 0 : radiusPixels > 14.f ? 1 : 2;
}

MeshLibrary::MeshLibrary(std::string contentDir, DevLog* log)
    : contentDir_(std::move(contentDir)), log_(log) {}
MeshLibrary::~MeshLibrary() = default;

// Stops at the first error, whose message starts with the place of the fault. By then `out` may
// hold the parts read so far without matching bounds, so use it only when the result is true.
bool MeshLibrary::parseModel(std::string_view text, Mesh& out, std::string& error) {
    // Read strictly (a key twice in one object is an error, not the last one winning), then walked.
    json::Document doc;
    json::SyntaxError syntax;
    if (!doc.parse(std::string(text), syntax)) {
        error = json::syntaxMessage(syntax);
        return false;
    }
    const json::Value root = doc.root();
    const json::Value parts = root.isObject() ? root.find("parts") : json::Value();
    if (!parts || !parts.isArray() || parts.size() == 0) {
        error = "/parts: expected a list of parts";
        return false;
    }
    out.parts.clear();
    size_t i = 0;
    for (json::Value p : parts) {
        // For the third part, where("scale") gives "/parts/2/scale" and where("") gives
        // "/parts/2".
        auto where = [&](std::string_view key) {
            return fmt::format("/parts/{}{}{}", i, key.empty() ? "" : "/", key);
        };
        if (!p.isObject()) {
            error = where("") + ": expected an object";
            return false;
        }
        // Unknown keys are refused so that a misspelt optional key is reported instead of silently
        // leaving its default.
        for (json::Value member : p) {
            const std::string_view key = member.key();
            if (key != "shape" && key != "position" && key != "rotation" && key != "scale" &&
                key != "material" && key != "color") {
                error = where(key) + ": unknown key (shape, position, rotation, scale, material, color)";
                return false;
            }
        }
        MeshPart part;
        const json::Value shapeName = p.find("shape");
        const Primitive* shape =
            shapeName && shapeName.isString() ? primitiveNamed(shapeName.asString()) : nullptr;
        if (!shape) {
            error = where("shape") + ": expected one of box, plane, cylinder, sphere, capsule, cone, wedge";
            return false;
        }
        part.shape = *shape;
        glm::vec3 pos(0), rot(0), scale(1);
        // The comma expression stores the message and then returns false. An absent key keeps the
        // default set above.
        if (json::Value v = p.find("position"); v && !vec3Of(v, pos))
            return error = where("position") + ": expected [x, y, z], each within ±10000", false;
        if (json::Value v = p.find("rotation"); v && !vec3Of(v, rot))
            return error = where("rotation") + ": expected [x, y, z], each within ±10000", false;
        if (json::Value v = p.find("scale"); v && !vec3Of(v, scale))
            return error = where("scale") + ": expected [x, y, z], each within ±10000", false;
        if (json::Value m = p.find("material")) {
            // The upper bound makes the cast to int below lossless.
            if (m.type() != json::Type::Int || m.asInteger() < 0 || m.asInteger() > INT_MAX)
                return error = where("material") + ": expected a slot number (0, 1, ...)", false;
            part.material = static_cast<int>(m.asInteger());
        }
        if (json::Value c = p.find("color")) {
            // The length is checked first, which keeps k within the four components. One bad value
            // leaves ok false for the rest of the loop.
            bool ok = c.isArray() && c.size() == 4;
            glm::vec4 color(0.f);
            int k = 0;
            if (ok)
                for (json::Value v : c) {
                    ok = ok && v.isNumber() && v.asNumber() >= 0.0 && v.asNumber() <= 1.0;
                    color[k++] = static_cast<float>(v.asNumber());
                }
            if (!ok) return error = where("color") + ": expected [r, g, b, a] in 0 … 1", false;
            part.ownColor = true;
            part.color = color;
        }
        // Read from right to left: scale, then rotate, then move. With scale 3, no rotation and
        // position 2 along x, a point at 0.5 goes to 1.5 and ends at 3.5.
        part.local = glm::translate(glm::mat4(1.f), pos) * glm::mat4_cast(quatFromEuler(rot)) *
                     glm::scale(glm::mat4(1.f), scale);
        out.parts.push_back(part);
        ++i;
    }
    computeBounds(out);
    return true;
}

const Mesh* MeshLibrary::get(std::string_view name) {
    // Fallback boxes are cached as well, so a bad name logs its error once and a file is not read
    // again, even if it changes on disk.
    if (auto it = meshes_.find(name); it != meshes_.end()) return it->second.get();
    auto mesh = std::make_unique<Mesh>();
    mesh->name = std::string(name);
    // A default MeshPart is a box with the identity transform in material slot 0.
    auto asBox = [&] {
        mesh->parts = {MeshPart{}};
        computeBounds(*mesh);
    };
    if (const Primitive* p = primitiveNamed(name)) {
        mesh->parts = {MeshPart{*p, glm::mat4(1.f), 0}};
        computeBounds(*mesh);
    } else if (name.ends_with(".json")) {
        std::string path = contentDir_ + "/" + std::string(name);
        std::string error, text, why;
        if (!readInputFile(path, kContentFileLimit, text, why)) {
            error = "cannot open the file (" + why + ")";
        } else {
            // Parsed into a separate mesh so that a failure halfway leaves nothing behind in the
            // one to be cached.
            Mesh parsed;
            if (parseModel(text, parsed, error)) {
                mesh->parts = std::move(parsed.parts);
                mesh->center = parsed.center;
                mesh->radius = parsed.radius;
            }
        }
        if (!error.empty()) {
            if (log_) log_->error(fmt::format("mesh {}: {}; drawn as a box", path, error));
            asBox();
        }
    } else {
        if (log_)
            log_->error(fmt::format(
                "unknown mesh \"{}\" (a shape: box, plane, cylinder, sphere, capsule, cone, wedge; "
                "or a model file meshes/NAME.json); drawn as a box",
                name));
        asBox();
    }
    // Taken before the move empties `mesh`. The mesh itself stays where it is on the heap, so the
    // pointer is good for as long as the library lives.
    const Mesh* out = mesh.get();
    meshes_.emplace(std::string(name), std::move(mesh));
    return out;
}

}  // namespace engine
