#pragma once
// What the engine keeps for each object behind a GameObject handle. Not part of the contract: only the
// object store and the engine's modules (which reach it through ObjectInternal::data and
// StoreInternal::data, object_store_internal.h) read or write it; game code goes through GameObject
// and Transform.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

struct ObjectData {
    std::string name, tag = "Untagged";
    int layer = 0;
    uint32_t poseVersion = 1;  // see the world matrix below; by the layer, as the physics step reads both
    bool activeSelf = true;
    bool activeInHierarchy = true;  // cached: activeSelf of this object and every parent
    bool persistent = false;        // survives scene loads (set on roots)
    bool destroyQueued = false;
    uint64_t order = 0;  // creation order; scene order for loaded scenes
    GameObject parent;
    std::vector<GameObject> children;
    glm::vec3 localPosition{0.f};
    glm::quat localRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale{1.f};
    std::vector<std::unique_ptr<Component>> components;

    // The world matrix, computed on demand and kept until this object or a parent moves. poseVersion
    // grows whenever the world pose may have changed (this object's local pose or any parent's), so a
    // backend that remembers the version it last read knows whether to read the pose again.
    mutable glm::mat4 world{1.f};
    mutable bool worldValid = false;
};

class ObjectInternal {
public:
    // The data behind `object` in the current store; throws MissingObject when the handle is empty
    // (with the note of a missed find) or its object was destroyed.
    static ObjectData& data(GameObject object);
};

}  // namespace engine
