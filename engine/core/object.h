#pragma once
// GameObject: a handle to a named node of the world (name, tag, layer, active flag, transform, components).
//
// A GameObject is a small value (an id); copying it copies the reference, never the object. Every
// member function resolves the id in the current store and throws MissingObject if the handle is empty
// or its object has been destroyed; alive() tells without throwing. References returned by get<T>()
// and friends are valid for the current callback only: never keep them across frames, keep the handle.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"

namespace engine {

class Component;
class ObjectStore;
class Transform;

class GameObject {
public:
    GameObject() = default;
    explicit GameObject(SlotId id) : id_(id) {}

    SlotId id() const { return id_; }
    bool empty() const { return id_.empty(); }
    bool alive() const;
    explicit operator bool() const { return alive(); }
    friend bool operator==(GameObject a, GameObject b) { return a.id_ == b.id_; }

    const std::string& name() const;
    void setName(std::string name) const;
    const std::string& tag() const;
    bool compareTag(std::string_view tag) const;
    void setTag(std::string tag) const;
    int layer() const;
    void setLayer(int layer) const;

    // The object's own flag, and whether it and all its parents are active. Activating an object whose
    // behaviours were never awoken awakes them at once (creation order).
    bool activeSelf() const;
    bool activeInHierarchy() const;
    void setActive(bool active) const;

    Transform transform() const;
    GameObject parent() const;
    const std::vector<GameObject>& children() const;
    // The direct child with that name, or an empty handle.
    GameObject child(std::string_view name) const;

    // The first component that is a T (or derives from it). get throws MissingObject when there is none.
    template <class T>
    T& get() const;
    template <class T>
    T* tryGet() const;
    template <class T>
    std::vector<T*> getAll() const;
    // Components of this object, in file order.
    std::vector<Component*> components() const;

    // Adds a component. Its creation callback runs with the next flush of pending creations (see World).
    template <class T>
    T& add() const;

private:
    // The components the templates above walk (throws MissingObject when stale).
    const std::vector<std::unique_ptr<Component>>& componentList() const;

    SlotId id_;
};

// The transform of one object. Rotations are quaternions; Euler angles are degrees, applied z, then x,
// then y (so that yaw is outermost), and read back in [0, 360).
class Transform {
public:
    explicit Transform(GameObject o) : obj_(o) {}
    GameObject gameObject() const { return obj_; }

    glm::vec3 localPosition() const;
    void setLocalPosition(glm::vec3 p) const;
    glm::quat localRotation() const;
    void setLocalRotation(glm::quat q) const;
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(glm::vec3 degrees) const;
    glm::vec3 localScale() const;
    void setLocalScale(glm::vec3 s) const;

    glm::vec3 position() const;
    void setPosition(glm::vec3 p) const;
    glm::quat rotation() const;
    void setRotation(glm::quat q) const;
    glm::vec3 eulerAngles() const;
    void setEulerAngles(glm::vec3 degrees) const;
    // From the store's cache: computed once until this object or a parent moves.
    glm::mat4 localToWorld() const;
    // Grows whenever the world pose may have changed; a reader that keeps the value it last saw
    // reads the pose again only when it differs.
    uint32_t poseVersion() const;

    // Re-parents the object (an empty parent makes it a root). With keepWorldPose the world position,
    // rotation and scale stay as they were and the local ones are recomputed; otherwise the local
    // values stay and the object moves with its new parent.
    void setParent(GameObject parent, bool keepWorldPose = true) const;
    GameObject parent() const { return obj_.parent(); }

    // Direction helpers (object space +z forward, +y up, +x right).
    glm::vec3 forward() const;
    glm::vec3 up() const;
    glm::vec3 right() const;

private:
    GameObject obj_;
};

glm::quat quatFromEuler(glm::vec3 degrees);
glm::vec3 eulerFromQuat(glm::quat q);  // degrees in [0, 360)
// The angle in degrees between two rotations (0 when they are the same rotation).
float angleBetween(glm::quat a, glm::quat b);

}  // namespace engine
