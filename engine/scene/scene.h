#pragma once
// Scene definitions: what a scene file says, validated, before anything exists in a world.
//
// Loading goes parse -> definitions -> instantiate. Every check (syntax, keys, component types, fields,
// value types, finite numbers, ids, references, prefabs) happens while the definitions are built, so a
// file that gets as far as a SceneDef can be instantiated without a single refusal, and a file that does
// not creates nothing.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/value.h"

namespace engine {

struct FieldInfo;
struct TypeInfo;

// Why a scene, prefab or build table was refused. `file` is the path as opened; `pointer` a JSON pointer
// into it (empty for syntax errors and missing files, whose message carries the line and column).
struct LoadError {
    std::string file, pointer, message;
    // "<file> at <pointer>: <message>" (without " at ..." when there is no pointer).
    std::string text() const;
};

struct FieldDef {
    const FieldInfo* info = nullptr;
    Value value;  // plain fields
    // References: object serials (ObjectDef::serial) in order; -1 is an unfilled entry ("null").
    std::vector<int> refs;
    // While the file is read: the first of this field's references in the reader's own list of the ids
    // written (they are resolved once every id of the file is known).
    uint32_t firstRef = 0;
};

struct ComponentDef {
    const TypeInfo* type = nullptr;
    std::vector<FieldDef> fields;  // in file order; later entries for the same field replace earlier ones
};

struct ObjectDef {
    int serial = -1;  // unique within one SceneDef; what references point at
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    bool persistent = false;  // marks the object's root to survive scene loads
    glm::vec3 position{0.f};
    glm::vec3 rotation{0.f};  // Euler degrees, as Transform::setLocalEulerAngles takes them
    glm::vec3 scale{1.f};
    std::vector<ComponentDef> components;
    std::vector<ObjectDef> children;
};

struct SceneDef {
    std::string name;  // the file's "scene"
    std::string file;
    std::vector<ObjectDef> objects;
    int objectCount = 0;  // serials run 0 .. objectCount-1
};

}  // namespace engine
