/*
 * Carries out the calls game code makes on object and transform handles against the records of the
 * current object store. A handle holds just an id, so calls look the record up afresh and throw
 * MissingObject when it is gone; alive() answers false instead. Reads come straight from the
 * record, while changes to name, tag, activity and parent go through the store. Local pose is what
 * is stored: world values are worked out through the parents, and world setters convert back to
 * local before writing through moving().
 */
#include "engine/core/object.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/core/object_internal.h"
#include "engine/core/object_store.h"
#include "engine/core/object_store_internal.h"

namespace engine {

namespace {
ObjectStore& w() {
    return ObjectStore::current();
}
}  // namespace

ObjectData& ObjectInternal::data(GameObject object) {
    // With no current store the lookup fails like a stale id, so a non-empty handle reports a
    // destroyed object. An empty one reports the store's note for its id when there is one, which
    // tells what the handle was meant to be.
    ObjectStore* store = ObjectStore::currentOrNull();
    ObjectData* d = store ? StoreInternal::data(*store, object.id()) : nullptr;
    if (d) return *d;
    if (!object.empty()) throw MissingObject("object was destroyed");
    std::string_view note = store ? store->missNote(object.id()) : std::string_view();
    throw MissingObject(note.empty() ? std::string("empty object handle") : std::string(note));
}

namespace {
ObjectData& dataOf(GameObject o) {
    return ObjectInternal::data(o);
}
}  // namespace

bool GameObject::alive() const {
    ObjectStore* store = ObjectStore::currentOrNull();
    return store && StoreInternal::data(*store, id_) != nullptr;
}

const std::vector<std::unique_ptr<Component>>& GameObject::componentList() const {
    return dataOf(*this).components;
}

const std::string& GameObject::name() const {
    return dataOf(*this).name;
}
void GameObject::setName(std::string name) const {
    // Called for its throw alone: a stale or empty handle faults here, before the store is asked
    // to change anything.
    dataOf(*this);
    StoreInternal::rename(w(), *this, std::move(name));
}
const std::string& GameObject::tag() const {
    return dataOf(*this).tag;
}
bool GameObject::compareTag(std::string_view tag) const {
    // A missing object throws here; it does not count as a tag mismatch.
    return dataOf(*this).tag == tag;
}
void GameObject::setTag(std::string tag) const {
    dataOf(*this);
    StoreInternal::retag(w(), *this, std::move(tag));
}
int GameObject::layer() const {
    return dataOf(*this).layer;
}
void GameObject::setLayer(int layer) const {
    dataOf(*this).layer = layer;
}
bool GameObject::activeSelf() const {
    return dataOf(*this).activeSelf;
}
bool GameObject::activeInHierarchy() const {
    return dataOf(*this).activeInHierarchy;
}
void GameObject::setActive(bool active) const {
    dataOf(*this);
    StoreInternal::setActive(w(), *this, active);
}
Transform GameObject::transform() const {
    // Faults now and not at the transform's first use.
    dataOf(*this);
    return Transform(*this);
}
GameObject GameObject::parent() const {
    return dataOf(*this).parent;
}
const std::vector<GameObject>& GameObject::children() const {
    return dataOf(*this).children;
}
// Looks at direct children only, in child order; the first match wins, and no match gives an empty
// handle.
GameObject GameObject::child(std::string_view name) const {
    for (GameObject c : dataOf(*this).children)
        if (c.name() == name) return c;
    return {};
}
// The list is a copy, but the pointers are borrowed: the object still owns the components.
std::vector<Component*> GameObject::components() const {
    std::vector<Component*> out;
    for (auto& c : dataOf(*this).components) out.push_back(c.get());
    return out;
}

// ---- rotations ----------------------------------------------------------------------------------

glm::quat quatFromEuler(glm::vec3 deg) {
    glm::vec3 r = glm::radians(deg);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // Applied right to left: z first, then x, then y. eulerFromQuat undoes exactly this order, so
    // the two must change together.
    return glm::normalize(qy * qx * qz);
}

glm::vec3 eulerFromQuat(glm::quat q) {
    q = glm::normalize(q);
    // Inverse of R = Ry * Rx * Rz: the matrix entry m[2][1] (row 1, column 2) is -sin(x).
    glm::mat3 m = glm::mat3_cast(q);
    float sx = -m[2][1];
    // Rounding can push the sine just past 1, where asin gives NaN.
    sx = std::clamp(sx, -1.f, 1.f);
    float x = std::asin(sx), y, z;
    // Within about 0.26 degrees of x = ±90 the entries used here shrink towards zero and no longer
    // separate y from z.
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // gimbal lock: fold z into y
        // At x = 90 only y - z can be recovered, so (90, 30, 10) comes back as (90, 20, 0), the
        // same rotation.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        // Brings angles into 0 up to 360: -30 becomes 330, and -0.0001 becomes 359.9999, which
        // then snaps to 0 so that rounding noise does not read as a full turn.
        d[i] = std::fmod(d[i], 360.f);
        if (d[i] < 0) d[i] += 360.f;
        if (d[i] >= 359.9995f) d[i] = 0;
    }
    return d;
}

float angleBetween(glm::quat a, glm::quat b) {
    // atan2 of the difference rotation stays accurate for tiny angles, where acos of a dot does not.
    glm::quat d = glm::inverse(glm::normalize(a)) * glm::normalize(b);
    float v = glm::length(glm::vec3(d.x, d.y, d.z));
    // q and -q are the same rotation; abs picks the shorter way round, keeping the result within 0
    // to 180.
    return glm::degrees(2.f * std::atan2(v, std::abs(d.w)));
}

// ---- transform ----------------------------------------------------------------------------------

namespace {
glm::mat4 worldMatrix(GameObject o) {
    return StoreInternal::worldMatrix(w(), dataOf(o));
}
glm::quat worldRotation(GameObject o) {
    const ObjectData& d = dataOf(o);
    return d.parent.empty() ? d.localRotation : worldRotation(d.parent) * d.localRotation;
}
// Multiplies scales axis by axis up to the root, leaving rotations between the levels out of
// account.
glm::vec3 worldScale(GameObject o) {
    const ObjectData& d = dataOf(o);
    return d.parent.empty() ? d.localScale : worldScale(d.parent) * d.localScale;
}
// Every write of a local pose goes through here, so cached world matrices stay true.
ObjectData& moving(GameObject o) {
    ObjectData& d = dataOf(o);
    StoreInternal::poseChanged(w(), d);
    return d;
}
}  // namespace

glm::vec3 Transform::localPosition() const {
    return dataOf(obj_).localPosition;
}
void Transform::setLocalPosition(glm::vec3 p) const {
    moving(obj_).localPosition = p;
}
glm::quat Transform::localRotation() const {
    return dataOf(obj_).localRotation;
}
void Transform::setLocalRotation(glm::quat q) const {
    moving(obj_).localRotation = glm::normalize(q);
}
glm::vec3 Transform::localEulerAngles() const {
    return eulerFromQuat(dataOf(obj_).localRotation);
}
void Transform::setLocalEulerAngles(glm::vec3 d) const {
    moving(obj_).localRotation = quatFromEuler(d);
}
glm::vec3 Transform::localScale() const {
    return dataOf(obj_).localScale;
}
void Transform::setLocalScale(glm::vec3 s) const {
    moving(obj_).localScale = s;
}

glm::mat4 Transform::localToWorld() const {
    return worldMatrix(obj_);
}
uint32_t Transform::poseVersion() const {
    // Reading the version brings the cached matrix up to date, so the next move bumps it again.
    const ObjectData& d = dataOf(obj_);
    StoreInternal::worldMatrix(w(), d);
    return d.poseVersion;
}
glm::vec3 Transform::position() const {
    return glm::vec3(worldMatrix(obj_)[3]);
}
void Transform::setPosition(glm::vec3 p) const {
    ObjectData& d = dataOf(obj_);
    glm::vec3 local =
        d.parent.empty() ? p : glm::vec3(glm::inverse(worldMatrix(d.parent)) * glm::vec4(p, 1.f));
    moving(obj_).localPosition = local;
}
glm::quat Transform::rotation() const {
    return worldRotation(obj_);
}
void Transform::setRotation(glm::quat q) const {
    ObjectData& d = dataOf(obj_);
    // World is parent * local, so the parent's inverse goes on the left.
    glm::quat local = glm::normalize(d.parent.empty() ? q : glm::inverse(worldRotation(d.parent)) * q);
    moving(obj_).localRotation = local;
}
glm::vec3 Transform::eulerAngles() const {
    return eulerFromQuat(rotation());
}
void Transform::setEulerAngles(glm::vec3 deg) const {
    setRotation(quatFromEuler(deg));
}

void Transform::setParent(GameObject parent, bool keepWorldPose) const {
    dataOf(obj_);
    if (!parent.empty()) dataOf(parent);  // a stale parent is a fault, not a root
    // The world pose has to be read before relinking, as it depends on the old parent.
    glm::vec3 pos = position();
    glm::quat rot = rotation();
    glm::vec3 scl = worldScale(obj_);
    StoreInternal::setParent(w(), obj_, parent);
    if (!keepWorldPose) return;
    if (parent.empty()) {
        // A root's local pose is its world pose, so the saved values go in unchanged.
        ObjectData& d = moving(obj_);
        d.localPosition = pos;
        d.localRotation = rot;
        d.localScale = scl;
        return;
    }
    setPosition(pos);
    setRotation(rot);
    glm::vec3 ps = worldScale(parent);
    ObjectData& d = moving(obj_);
    // World scale 6 under a parent of scale 2 gives local 3; an axis where the parent's scale is 0
    // takes the world value, avoiding a division by zero.
    for (int i = 0; i < 3; ++i) d.localScale[i] = ps[i] != 0 ? scl[i] / ps[i] : scl[i];
}

// Local +z is forward, +y up and +x right; only rotation is applied, so scale does not change the
// length.
glm::vec3 Transform::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}
glm::vec3 Transform::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}

}  // namespace engine
