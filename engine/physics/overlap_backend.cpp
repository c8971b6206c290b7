/*
 * Moves bodies and reports which shapes overlap, without ever pushing them apart. place() turns
 * each shape into world space: spheres and capsules become a core segment with a radius, boxes and
 * meshes a min/max box along the world axes. step() moves the dynamic bodies, tests the shapes of
 * body pairs and lets pairs_ tell which overlaps are new; the queries walk the same placed shapes.
 * `placed` runs parallel to `shapes`, so place() must follow every change of pose or shapes.
 */
#include "engine/physics/overlap_backend.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace engine {

namespace {

using Placed = OverlapBackend::Placed;

// Projects p onto the segment and clamps to its ends: for a = (0,0,0), b = (2,0,0) and p = (3,1,0)
// the parameter 1.5 becomes 1, which gives b. A segment of no length, as a sphere has, returns a
// and avoids the division by zero.
glm::vec3 closestOnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    glm::vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    if (len2 < 1e-12f) return a;
    return a + ab * std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f);
}

// A point inside the shape comes back unchanged, so callers read a distance of zero as "inside".
// For a round shape that early return also keeps len = 0 out of the division.
glm::vec3 closestPoint(const Placed& s, glm::vec3 p) {
    if (!s.round) return glm::clamp(p, s.min, s.max);
    glm::vec3 c = closestOnSegment(p, s.p0, s.p1);
    glm::vec3 d = p - c;
    float len = glm::length(d);
    return len <= s.radius ? p : c + d * (s.radius / len);
}

bool overlaps(const Placed& a, const Placed& b) {
    if (a.round && b.round) {
        // Sphere against sphere exactly; a capsule by the point of its core nearest the other's center.
        glm::vec3 ca = closestOnSegment((b.p0 + b.p1) * 0.5f, a.p0, a.p1);
        // Two capsules are narrowed down by projecting back and forth between the cores, starting
        // from the middle of b. Between two spheres each projection returns the center at once.
        glm::vec3 cb = closestOnSegment(ca, b.p0, b.p1);
        ca = closestOnSegment(cb, a.p0, a.p1);
        glm::vec3 d = ca - cb;
        float r = a.radius + b.radius;
        // Squared distances avoid the root, and <= makes shapes that just touch count as
        // overlapping, as the other two cases do.
        return glm::dot(d, d) <= r * r;
    }
    if (a.round || b.round) {
        const Placed& s = a.round ? a : b;
        const Placed& box = a.round ? b : a;
        // The capsule's core point nearest the box, then the box point nearest that.
        glm::vec3 c = closestOnSegment(box.min + (box.max - box.min) * 0.5f, s.p0, s.p1);
        glm::vec3 d = glm::clamp(c, box.min, box.max) - c;
        return glm::dot(d, d) <= s.radius * s.radius;
    }
    return glm::all(glm::lessThanEqual(a.min, b.max)) && glm::all(glm::lessThanEqual(b.min, a.max));
}

// Entry parameter and normal of the slab test: the segment's first t in [0, 1] inside the box.
std::optional<std::pair<float, glm::vec3>> segmentBox(glm::vec3 from, glm::vec3 d, glm::vec3 min,
                                                      glm::vec3 max) {
    // Starting t0 at 0 means a segment that begins inside the box returns 0 with a zero normal;
    // raycast() recognises that normal and puts -direction in its place.
    float t0 = 0.f, t1 = 1.f;
    glm::vec3 normal{0.f};
    for (int i = 0; i < 3; ++i) {
        // A segment parallel to this pair of faces never crosses them: it misses if it starts
        // outside them, otherwise the axis sets no limit. Dividing by d[i] here could give
        // infinity or NaN.
        if (std::abs(d[i]) < 1e-12f) {
            if (from[i] < min[i] || from[i] > max[i]) return std::nullopt;
            continue;
        }
        float a = (min[i] - from[i]) / d[i], c = (max[i] - from[i]) / d[i];
        if (a > c) std::swap(a, c);
        // The face entered last is the one that is hit, so each later entry replaces the normal.
        // From x = -3 with d = (4,0,0) into a box from -1 to 1, entry is at 0.5, exit at 1 and the
        // normal is -x.
        if (a > t0) {
            t0 = a;
            normal = glm::vec3(0.f);
            normal[i] = d[i] > 0.f ? -1.f : 1.f;
        }
        t1 = std::min(t1, c);
        if (t0 > t1) return std::nullopt;
    }
    return std::pair(t0, normal);
}

// Solves |m + t*d| = r for the nearer root. From z = -5 with d = (0,0,10) towards a sphere of
// radius 1 at the origin: cc = 24, a = 100, b = -50, disc = 100, so t = 0.4. The inside test comes
// first so that a segment of no length can still report a start inside.
std::optional<float> segmentSphere(glm::vec3 from, glm::vec3 d, glm::vec3 c, float r) {
    glm::vec3 m = from - c;
    float cc = glm::dot(m, m) - r * r;
    if (cc <= 0.f) return 0.f;  // starts inside
    float a = glm::dot(d, d);
    if (a < 1e-12f) return std::nullopt;
    float b = glm::dot(m, d);
    float disc = b * b - a * cc;
    if (disc < 0.f) return std::nullopt;
    // The start is outside here, so both roots have the same sign, and a negative nearer root
    // means the whole sphere lies behind.
    float t = (-b - std::sqrt(disc)) / a;
    if (t < 0.f || t > 1.f) return std::nullopt;
    return t;
}

bool passes(const Shape& s, const BodyProps& p, const QueryFilter& f) {
    // Masking with 31 keeps the shift within 0 to 31.
    return (f.includeTriggers || !s.isTrigger) && ((f.layerMask >> (p.layer & 31)) & 1u);
}

}  // namespace

// Ids are the index plus one, so 0 is never a body. The checks are asserts: a build with NDEBUG
// indexes without them.
OverlapBackend::Body& OverlapBackend::body(BodyId id) {
    assert(id > 0 && id <= bodies_.size() && bodies_[id - 1].alive && "unknown body");
    return bodies_[id - 1];
}
const OverlapBackend::Body& OverlapBackend::body(BodyId id) const {
    assert(id > 0 && id <= bodies_.size() && bodies_[id - 1].alive && "unknown body");
    return bodies_[id - 1];
}

void OverlapBackend::place(Body& b) {
    b.placed.clear();
    for (const Shape& s : b.shapes) {
        Placed p;
        const glm::vec3 c = b.pose.position + b.pose.rotation * s.position;
        switch (s.type) {
            case ShapeType::Sphere:
                p.round = true;
                // Equal ends mark a sphere: raycast() and sphereCast() compare p0 with p1 to
                // choose the exact sphere test.
                p.p0 = p.p1 = c;
                p.radius = s.radius;
                break;
            case ShapeType::Box:
                p.min = c - s.halfExtents;
                p.max = c + s.halfExtents;
                break;
            case ShapeType::Capsule: {
                p.round = true;
                glm::vec3 axis = b.pose.rotation * (s.rotation * glm::vec3(0.f, 1.f, 0.f));
                // The height includes both caps, so the core is shorter by two radii: height 2 and
                // radius 0.5 give half = 0.5, a core 1 long. A height below two radii clamps to 0
                // and the capsule is treated as a sphere.
                float half = std::max(0.f, s.height * 0.5f - s.radius);
                p.p0 = c - axis * half;
                p.p1 = c + axis * half;
                p.radius = s.radius;
                break;
            }
            case ShapeType::Mesh: {
                // Starts inside out, so that the first vertex sets both bounds. With no vertices
                // the bounds would stay inverted, hence the fallback to the single point c.
                p.min = glm::vec3(std::numeric_limits<float>::max());
                p.max = -p.min;
                for (glm::vec3 v : s.vertices) {
                    glm::vec3 w = c + b.pose.rotation * (s.rotation * v);
                    p.min = glm::min(p.min, w);
                    p.max = glm::max(p.max, w);
                }
                if (s.vertices.empty()) p.min = p.max = c;
                break;
            }
        }
        b.placed.push_back(p);
    }
}

BodyId OverlapBackend::createBody(const BodyProps& props, const Pose& pose, std::vector<Shape> shapes) {
    Body& b = bodies_.emplace_back();
    b.alive = true;
    b.props = props;
    b.pose = pose;
    b.shapes = std::move(shapes);
    place(b);
    // The new body is the last slot, so the size after insertion is its index plus one.
    return static_cast<BodyId>(bodies_.size());
}

void OverlapBackend::destroyBody(BodyId id) {
    Body& b = body(id);
    // The pairs have to go first, since resetting the slot clears the shape list they are found
    // by. The slot itself stays in bodies_; erasing it would shift the ids of all later bodies.
    pairs_.dropShapes(b.shapes);
    b = Body{};
}

void OverlapBackend::setShapes(BodyId id, std::vector<Shape> shapes) {
    Body& b = body(id);
    // A shape that stays under its key but changes keeps its pairs; the next step tells whether they last.
    std::vector<Shape> removed;
    // Shapes are matched by key alone: going from keys 1, 2 to 2, 3 drops the pairs of 1 only.
    for (const Shape& old : b.shapes)
        if (std::none_of(shapes.begin(), shapes.end(), [&](const Shape& s) { return s.key == old.key; }))
            removed.push_back(old);
    pairs_.dropShapes(removed);
    b.shapes = std::move(shapes);
    place(b);
}

void OverlapBackend::setProps(BodyId id, const BodyProps& props) {
    // Placed shapes do not depend on the props, so no place() is needed; a new layer counts in
    // queries at once and in contacts from the next step.
    body(id).props = props;
}

void OverlapBackend::setPose(BodyId id, const Pose& pose) {
    Body& b = body(id);
    b.pose = pose;
    // Placing at once lets a query made before the next step see the new pose.
    place(b);
}

Pose OverlapBackend::pose(BodyId id) const {
    return body(id).pose;
}

// Accepted for any body type, but step() moves dynamic bodies only; on the others the linear
// velocity serves just for the relative velocity of contacts.
void OverlapBackend::setVelocity(BodyId id, glm::vec3 linear, glm::vec3 angular) {
    Body& b = body(id);
    b.velocity = linear;
    b.angularVelocity = angular;
}
void OverlapBackend::addForce(BodyId id, glm::vec3 force, glm::vec3) {
    Body& b = body(id);
    // Forces add up until the next step, which spends and clears them.
    if (b.props.type == BodyType::Dynamic) b.force += force;
}

glm::vec3 OverlapBackend::linearVelocity(BodyId id) const {
    return body(id).velocity;
}
glm::vec3 OverlapBackend::angularVelocity(BodyId id) const {
    return body(id).angularVelocity;
}

void OverlapBackend::setLayerCollision(int a, int b, bool collide) {
    layers_.set(a, b, collide);
}

// Velocity is updated before position, so this step's gravity and forces already affect this
// step's movement. All bodies are moved before any pair is tested, so overlaps are judged on final
// poses.
void OverlapBackend::step(float dt, std::vector<ContactReport>& reports) {
    for (Body& b : bodies_) {
        if (!b.alive || b.props.type != BodyType::Dynamic) continue;
        if (b.props.useGravity) b.velocity += gravity_ * dt;
        if (b.force != glm::vec3(0.f)) {
            // A force of 10 on a mass of 2 over 0.02 s adds 0.1 to the velocity.
            b.velocity += b.force * (dt / b.props.mass);
            b.force = glm::vec3(0.f);
        }
        // The clamp keeps strong drag from reversing the motion: drag 80 at 0.02 s would give a
        // factor of -0.6, and gives 0 instead.
        if (b.props.drag > 0.f) b.velocity *= std::max(0.f, 1.f - b.props.drag * dt);
        if (b.props.angularDrag > 0.f && b.angularVelocity != glm::vec3(0.f))
            b.angularVelocity *= std::max(0.f, 1.f - b.props.angularDrag * dt);
        // Comes after gravity, forces and drag, so that none of them can move a frozen axis. The
        // axes are the world's, since both velocities are in world space.
        for (int i = 0; i < 3; ++i) {
            if (b.props.freezePosition[i]) b.velocity[i] = 0.f;
            if (b.props.freezeRotation[i]) b.angularVelocity[i] = 0.f;
        }
        bool moved = false;
        if (b.velocity != glm::vec3(0.f)) {
            b.pose.position += b.velocity * dt;
            moved = true;
        }
        if (float w = glm::length(b.angularVelocity); w > 0.f) {
            // The turn is multiplied from the left because the angular velocity is in world space.
            // Normalizing stops rounding errors from building up over many steps; w > 0 guards the
            // division.
            b.pose.rotation = glm::normalize(glm::angleAxis(w * dt, b.angularVelocity / w) * b.pose.rotation);
            moved = true;
        }
        if (moved) place(b);
    }

    found_.clear();
    for (size_t i = 0; i < bodies_.size(); ++i) {
        const Body& A = bodies_[i];
        if (!A.alive || A.shapes.empty()) continue;
        for (size_t j = 0; j < bodies_.size(); ++j) {
            const Body& B = bodies_[j];
            if (j == i || !B.alive || B.shapes.empty()) continue;
            // Each unordered pair once: led by the moving side, by the first one when both move.
            const bool aMoves = A.props.type != BodyType::Static, bMoves = B.props.type != BodyType::Static;
            // With body 0 static and body 1 dynamic, (0,1) is skipped and (1,0) taken. With both
            // moving only (0,1) is taken, and two static bodies are never tested.
            if (!aMoves || (bMoves && j < i)) continue;
            if (!layersCollide(A.props.layer, B.props.layer)) continue;
            const bool anyDynamic = A.props.type == BodyType::Dynamic || B.props.type == BodyType::Dynamic;
            // Sides go by index, not by which body leads, so a report names the pair the same way
            // whichever of the two moves.
            const Body &first = i < j ? A : B, &second = i < j ? B : A;
            for (size_t s = 0; s < first.shapes.size(); ++s) {
                for (size_t t = 0; t < second.shapes.size(); ++t) {
                    const Shape &sa = first.shapes[s], &sb = second.shapes[t];
                    const bool trigger = sa.isTrigger || sb.isTrigger;
                    // A solid contact needs a dynamic body on one side; a trigger also works
                    // between a kinematic body and a static one.
                    if (!trigger && !anyDynamic) continue;
                    if (!overlaps(first.placed[s], second.placed[t])) continue;
                    pairs_.found(ShapePair::of(sa.key, sb.key, trigger));
                    // One entry for each pairs_.found() call, in the same order: the numbers that
                    // diff() returns below index this list, so neither call may be made without
                    // the other.
                    found_.push_back(
                        Find{uint32_t(std::min(i, j)), uint32_t(std::max(i, j)), uint32_t(s), uint32_t(t)});
                }
            }
        }
    }
    for (uint32_t begun : pairs_.diff(reports)) reports.push_back(beginOf(found_[begun]));
}

// Out of step()'s way, so that the tests of its loop stay as small as they can be.
ContactReport OverlapBackend::beginOf(const Find& f) const {
    const Body &first = bodies_[f.first], &second = bodies_[f.second];
    const Shape &sa = first.shapes[f.s], &sb = second.shapes[f.t];
    const bool trigger = sa.isTrigger || sb.isTrigger;
    ContactReport r{ContactReport::Kind::Begin, trigger, sa.key, sb.key};
    // Trigger reports leave point, normal and velocity as they are by default.
    if (!trigger) {
        const Placed &pa = first.placed[f.s], &pb = second.placed[f.t];
        glm::vec3 ca = pa.round ? (pa.p0 + pa.p1) * 0.5f : (pa.min + pa.max) * 0.5f;
        // Takes the point of the second shape nearest the first one's middle, then the point of
        // the first nearest that, and reports halfway between. Spheres of radius 1 at x = 0 and x
        // = 1.5 give onB = onA = 0.5.
        glm::vec3 onB = closestPoint(pb, ca);
        glm::vec3 onA = closestPoint(pa, onB);
        r.point = (onA + onB) * 0.5f;
        glm::vec3 n = ca - onB;
        // Points from the second shape towards the first, the side the report calls a;
        // PhysicsEvents::queue() negates it for the other side. Up stands in when the first one's
        // middle lies inside the second and there is no direction to normalize.
        r.normal = glm::dot(n, n) > 1e-12f ? glm::normalize(n) : glm::vec3(0.f, 1.f, 0.f);
        r.relativeVelocity = first.velocity - second.velocity;
    }
    return r;
}

// Every shape of a live body that the filter lets through, with where it is placed.
template <class F>
void OverlapBackend::eachShape(const QueryFilter& filter, F&& f) const {
    for (const Body& b : bodies_) {
        if (!b.alive) continue;
        for (size_t i = 0; i < b.shapes.size(); ++i)
            if (passes(b.shapes[i], b.props, filter)) f(b.shapes[i], b.placed[i]);
    }
}

std::optional<RayHit> OverlapBackend::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                              const QueryFilter& filter) const {
    std::optional<RayHit> best;
    // The segment covers the whole range, so a hit's t in [0, 1] times maxDistance is the
    // distance: 0.25 of 20 is 5. This holds only for a direction of unit length.
    const glm::vec3 d = direction * maxDistance;
    eachShape(filter, [&](const Shape& shape, const Placed& p) {
        std::optional<float> t;
        glm::vec3 normal{0.f};
        if (p.round && p.p0 == p.p1) {
            t = segmentSphere(origin, d, p.p0, p.radius);
            if (t) {
                glm::vec3 n = origin + d * *t - p.p0;
                normal = glm::dot(n, n) > 1e-12f ? glm::normalize(n) : -direction;
            }
        } else {
            // A capsule with a core is tested as the box around it, so a ray may hit near its
            // rounded ends where the capsule itself does not reach.
            glm::vec3 min = p.min, max = p.max;
            if (p.round) {
                min = glm::min(p.p0, p.p1) - glm::vec3(p.radius);
                max = glm::max(p.p0, p.p1) + glm::vec3(p.radius);
            }
            if (auto hit = segmentBox(origin, d, min, max)) {
                t = hit->first;
                normal = hit->second == glm::vec3(0.f) ? -direction : hit->second;
            }
        }
        const float dist = t ? *t * maxDistance : 0.f;
        // The strict comparison keeps the first shape found when two are equally far.
        if (t && (!best || dist < best->distance)) best = RayHit{shape.key, origin + d * *t, normal, dist};
    });
    return best;
}

std::optional<RayHit> OverlapBackend::sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                                 float maxDistance, const QueryFilter& filter) const {
    std::optional<RayHit> best;
    const glm::vec3 d = direction * maxDistance;
    eachShape(filter, [&](const Shape& shape, const Placed& p) {
        // Shapes touched at the start are left out, whereas raycast() reports a start inside a
        // shape as a hit at distance 0.
        const glm::vec3 near = closestPoint(p, origin) - origin;
        if (glm::dot(near, near) <= radius * radius) return;  // already touching at the start
        std::optional<float> t;
        if (p.round && p.p0 == p.p1) {
            // Growing the target by the moving radius lets the cast run as a plain segment: a
            // sphere of 0.5 cast at one of radius 1 tests against 1.5. Boxes grow on every side in
            // the same way and keep square corners.
            t = segmentSphere(origin, d, p.p0, p.radius + radius);
        } else {
            glm::vec3 min = p.min, max = p.max;
            if (p.round) {
                min = glm::min(p.p0, p.p1) - glm::vec3(p.radius);
                max = glm::max(p.p0, p.p1) + glm::vec3(p.radius);
            }
            if (auto hit = segmentBox(origin, d, min - glm::vec3(radius), max + glm::vec3(radius)))
                t = hit->first;
        }
        if (!t) return;
        const float dist = *t * maxDistance;
        if (best && dist >= best->distance) return;
        const glm::vec3 centre = origin + d * *t;
        // The centre at impact lies on the grown shape, so the contact point is looked up on the
        // real one, and the normal runs from there back to the centre.
        const glm::vec3 touch = closestPoint(p, centre);
        const glm::vec3 out = centre - touch;
        best = RayHit{shape.key, touch, glm::dot(out, out) > 1e-12f ? glm::normalize(out) : -direction, dist};
    });
    return best;
}

std::vector<ShapeKey> OverlapBackend::overlapSphere(glm::vec3 center, float radius,
                                                    const QueryFilter& filter) const {
    std::vector<ShapeKey> out;
    eachShape(filter, [&](const Shape& shape, const Placed& p) {
        glm::vec3 d = closestPoint(p, center) - center;
        // A center inside the shape gives distance 0 and so counts, as does mere touching. Keys
        // come out in body order, not by distance.
        if (glm::dot(d, d) <= radius * radius) out.push_back(shape.key);
    });
    return out;
}

}  // namespace engine
