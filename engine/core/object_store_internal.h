#pragma once
// StoreInternal: the object store's side that only the engine reaches (object_store.h states what game
// code and kits call). The modules read and write objects' data in place (ObjectData, object_internal.h),
// keep cached world matrices true, and tell the store what they changed behind its back. Every call
// forwards inline to the store: the modules' per-frame loops cost what they did when these were the
// store's own members.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <utility>

#include "engine/core/object_internal.h"
#include "engine/core/object_store.h"

namespace engine {

class StoreInternal {
public:
    // The data of the object with this id, or null when the id is empty or stale.
    static ObjectData* data(ObjectStore& store, SlotId id) { return store.data(id); }
    static const ObjectData* data(const ObjectStore& store, SlotId id) { return store.data(id); }

    // What GameObject and Transform write through (throw MissingObject on a stale handle).
    static void rename(ObjectStore& store, GameObject object, std::string name) {
        store.rename(object, std::move(name));
    }
    static void retag(ObjectStore& store, GameObject object, std::string tag) {
        store.retag(object, std::move(tag));
    }
    static void setActive(ObjectStore& store, GameObject object, bool active) {
        store.setActive(object, active);
    }
    // The local pose stays as it was.
    static void setParent(ObjectStore& store, GameObject object, GameObject parent) {
        store.setParent(object, parent);
    }

    // Grows with every setParent that changed a parent: a module that groups objects by their parents
    // (the physics' compound bodies) regroups only when it moved.
    static uint64_t hierarchyVersion(const ObjectStore& store) { return store.hierarchyVersion_; }

    // The object's local pose changed: its world matrix and those of its children are out of date.
    static void poseChanged(ObjectStore& store, ObjectData& d) {
        if (d.worldValid) store.invalidatePose(d);
    }
    // The world matrix, from the cache while neither the object nor a parent moved.
    static const glm::mat4& worldMatrix(const ObjectStore& store, const ObjectData& d) {
        return store.worldMatrix(d);
    }

    // A component's enabled flag was written.
    static void enabledChanged(ObjectStore& store, Component& c) { store.enabledChanged(c); }
};

}  // namespace engine
