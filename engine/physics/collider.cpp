/*
 * Turns the box, sphere, capsule and mesh colliders of an object into the plain Shape records a
 * physics backend takes, and reports field values that can't make a solid shape. Each collider has
 * two separate paths: problems() gathers messages for whoever wrote the values, walking the
 * parents' scales itself, while makeShape() bakes the scale it is handed into the shape's sizes.
 * makeShape() tests its values again rather than counting on problems() having run. It fills the
 * shape before it knows the answer, so a false result means the contents must not be used.
 */
#include "engine/physics/collider.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/object_store.h"
#include "engine/physics/backend.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

// NaN and infinity fail isfinite, so they are refused along with zero and negative sizes.
bool positiveFinite(float v) {
    return std::isfinite(v) && v > 0.f;
}

// Triangles of the primitive meshes, in the object's space.
void primitive(std::string_view name, std::vector<glm::vec3>& v, std::vector<uint32_t>& idx) {
    auto quad = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
        // The indices count from the vertices already in the list, so base has to be read before
        // the insert. Faces share no corners: the cube ends with 24 vertices and 36 indices.
        auto base = static_cast<uint32_t>(v.size());
        v.insert(v.end(), {a, b, c, d});
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    auto tri = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        auto base = static_cast<uint32_t>(v.size());
        v.insert(v.end(), {a, b, c});
        idx.insert(idx.end(), {base, base + 1, base + 2});
    };
    const float h = 0.5f;
    if (name == "cube") {
        quad({-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h});
        quad({-h, -h, h}, {-h, h, h}, {h, h, h}, {h, -h, h});
        quad({-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-h, -h, h});
        quad({h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h});
        quad({-h, -h, -h}, {-h, -h, h}, {h, -h, h}, {h, -h, -h});
        quad({-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h});
    } else if (name == "plane") {
        // The plane is 10 by 10 before scaling, while the other primitives span 1.
        quad({-5.f, 0.f, -5.f}, {-5.f, 0.f, 5.f}, {5.f, 0.f, 5.f}, {5.f, 0.f, -5.f});
    } else if (name == "quad") {
        quad({-h, -h, 0.f}, {-h, h, 0.f}, {h, h, 0.f}, {h, -h, 0.f});
    } else if (name == "ramp") {
        // Bottom face, the back wall at +z, the slope, and the two side triangles.
        quad({-h, -h, -h}, {-h, -h, h}, {h, -h, h}, {h, -h, -h});
        quad({-h, -h, h}, {-h, h, h}, {h, h, h}, {h, -h, h});
        quad({-h, -h, -h}, {h, -h, -h}, {h, h, h}, {-h, h, h});
        tri({-h, -h, -h}, {-h, h, h}, {-h, -h, h});
        tri({h, -h, -h}, {h, -h, h}, {h, h, h});
    }
}

// A zero axis of the object's scale in the world flattens any shape on it.
void checkScale(const Collider& c, const char* field, ValueProblems& out) {
    // Multiplies local scales axis by axis up to the root, so one zero anywhere in the chain
    // shows: (1, 2, 1) under a parent of (1, 0, 1) gives y = 0.
    glm::vec3 s{1.f};
    for (GameObject o = c.gameObject(); !o.empty(); o = o.parent()) s *= o.transform().localScale();
    if (s.x == 0.f || s.y == 0.f || s.z == 0.f)
        out.emplace_back(field,
                         "the object's scale (or a parent's) has a zero axis, so the shape is flat; "
                         "give every axis of the scale a size");
}

void checkPositive(float v, const char* field, const char* what, ValueProblems& out) {
    if (!positiveFinite(v))
        out.emplace_back(field,
                         fmt::format("{} must be above 0 (it is {}); write a size in metres", what, v));
}

}  // namespace

ValueProblems BoxCollider::problems(const BoxCollider& c) {
    ValueProblems out;
    if (!positiveFinite(c.size.x) || !positiveFinite(c.size.y) || !positiveFinite(c.size.z))
        out.emplace_back("size",
                         fmt::format("every side must be above 0 (it is [{}, {}, {}]); write the box's "
                                     "sides in metres",
                                     c.size.x, c.size.y, c.size.z));
    // The scale isn't a field of the collider, so its problem is filed under the size. It is
    // checked even when the size is already wrong, so both are reported at once.
    checkScale(c, "size", out);
    return out;
}

ValueProblems SphereCollider::problems(const SphereCollider& c) {
    ValueProblems out;
    checkPositive(c.radius, "radius", "the radius", out);
    checkScale(c, "radius", out);
    return out;
}

ValueProblems CapsuleCollider::problems(const CapsuleCollider& c) {
    ValueProblems out;
    checkPositive(c.radius, "radius", "the radius", out);
    checkPositive(c.height, "height", "the height", out);
    if (c.direction < 0 || c.direction > 2)
        out.emplace_back("direction",
                         fmt::format("is {}; write 0 (along x), 1 (along y) or 2 (along z)", c.direction));
    checkScale(c, "radius", out);
    return out;
}

ValueProblems MeshCollider::problems(const MeshCollider& c) {
    ValueProblems out;
    if (!knownMesh(c.mesh))
        out.emplace_back(
            "mesh",
            fmt::format("no primitive mesh is named \"{}\"; write cube, plane, quad or ramp", c.mesh));
    checkScale(c, "mesh", out);
    return out;
}

// The search starts at the collider's own object and the nearest body wins; nullptr means that
// neither it nor a parent has one.
Rigidbody* Collider::attachedRigidbody() const {
    for (GameObject o = gameObject(); !o.empty(); o = o.parent())
        if (auto* rb = o.tryGet<Rigidbody>()) return rb;
    return nullptr;
}

bool BoxCollider::makeShape(Shape& out, glm::vec3 scale) const {
    out.type = ShapeType::Box;
    // The absolute value lets a mirrored scale through: size (2, 1, 1) at scale (-1, 3, 1) gives
    // half extents (1, 1.5, 0.5). It would also hide a negative size, which is why size is tested
    // on its own below.
    out.halfExtents = glm::abs(scale * size) * 0.5f;
    return positiveFinite(size.x) && positiveFinite(size.y) && positiveFinite(size.z) &&
           glm::all(glm::greaterThan(out.halfExtents, glm::vec3(0.f)));
}

bool SphereCollider::makeShape(Shape& out, glm::vec3 scale) const {
    out.type = ShapeType::Sphere;
    // A sphere can't stretch, so the largest axis decides: radius 0.5 at scale (1, 3, 2) becomes
    // 1.5.
    out.radius = radius * std::max({scale.x, scale.y, scale.z});
    return positiveFinite(radius) && positiveFinite(out.radius);
}

bool CapsuleCollider::makeShape(Shape& out, glm::vec3 scale) const {
    // Keeps the scale lookups below within x, y and z for a direction that problems() would
    // report; 5 is taken as 2.
    const int axis = std::clamp(direction, 0, 2);
    out.type = ShapeType::Capsule;
    // The radius follows the larger of the two axes across the capsule.
    out.radius = radius * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    // The height counts the round ends, so it can't be less than two radii. Along x with radius
    // 0.5, height 2 and scale (1, 3, 1), the radius becomes 1.5 and the height 3 rather than 2.
    out.height = std::max(height * scale[axis], 2.f * out.radius);
    // The backend's capsule runs along y: turn it onto the chosen axis.
    if (axis == 0) out.rotation = glm::angleAxis(glm::radians(-90.f), glm::vec3(0.f, 0.f, 1.f));
    // Direction 1 needs no turn and leaves out.rotation as it came in.
    if (axis == 2) out.rotation = glm::angleAxis(glm::radians(90.f), glm::vec3(1.f, 0.f, 0.f));
    return positiveFinite(radius) && positiveFinite(height) && positiveFinite(out.radius);
}

bool MeshCollider::knownMesh(std::string_view name) {
    // These names must match the branches of primitive(), which adds nothing for a name it doesn't
    // have.
    return name == "cube" || name == "plane" || name == "quad" || name == "ramp";
}

bool MeshCollider::makeShape(Shape& out, glm::vec3 scale) const {
    out.type = ShapeType::Mesh;
    // primitive() appends, so triangles left from an earlier use of the shape would otherwise stay
    // in it.
    out.vertices.clear();
    out.indices.clear();
    primitive(mesh, out.vertices, out.indices);
    for (glm::vec3& v : out.vertices) v *= scale;
    // An unknown mesh name shows up here as an empty index list. A zero scale on any axis is
    // refused too, even on y for the plane, which is flat there anyway.
    return !out.indices.empty() && glm::all(glm::greaterThan(glm::abs(scale), glm::vec3(0.f)));
}

}  // namespace engine
