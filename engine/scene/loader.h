#pragma once
// Scene files (JSON) into definitions, and definitions into a world.
//
// A scene file:
//   { "scene": "Gameplay", "objects": [ OBJECT, ... ] }
// An OBJECT (every key optional except "name", which a prefab instance may leave to its prefab):
//   "name": "TimerText"        "id": "timer-text"          (target of "#timer-text" in this file)
//   "tag": "Untagged"          "layer": 0                  "active": true
//   "persistent": false        (the object's root survives scene loads)
//   "position": [x, y, z]      "rotation": [x, y, z] (Euler degrees)     "scale": [x, y, z]
//   "children": [ OBJECT, ... ]
//   "components": [ { "type": "TextMesh", "enabled": true, "text": "0:0", ... }, ... ]
//   "use": "prefabs/dialog.json"   (path relative to the content directory)
//   "repeat": { "count": 8, "step": [0, 0, 20], "rows": 2, "rowStep": [24, 0, 0] }
//
// Repeats: an object in a list (the scene's objects, or an object's children) with "repeat" stands for
// count × rows copies of itself ("rows" defaults to 1), in that list where it is written, row by row.
// Copy (c, r) is the object as written moved by c × step + r × rowStep in its parent's space; nothing
// else differs, so the copies share the name (find-by-name sees the first). Each copy is read afresh:
// a prefab it uses gets its own ids per copy, as for any instance. A repeated object cannot carry an
// "id" (its copies would share it), a prefab's root cannot repeat (the instance decides), and at most
// 10,000 copies come from one repeat. Repeats nest: a repeated object's children may repeat too.
// Component keys other than "type" are the type's fields as its describe names them ("enabled" is every
// component's). A reference field takes "#id" or null; an array reference a list of those.
//
// Prefabs: a prefab file holds exactly one OBJECT at its root (itself possibly a "use" of another
// prefab). An instance's own keys override the prefab root's; an instance component whose type the
// root already has merges its fields into the root's first component of that type, other components
// are added after the root's; instance children come after the prefab's. Ids inside a prefab are local
// to each instance of it: the prefab's references resolve among the prefab's ids, the instance's among
// the ids of the file that uses it. A prefab that uses itself, directly or through others, is refused.
//
// Files are strict JSON (no comments, no trailing commas, no key twice in one object).
// Errors never throw: each function reports the first fault as a LoadError and creates nothing.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/scene/scene.h"

namespace engine {

class Registry;
class ObjectStore;

// Reads and validates a scene file. `contentDir` is where "use" paths start.
std::optional<SceneDef> parseSceneFile(const std::string& file, const Registry& registry,
                                       const std::string& contentDir, LoadError& error);
// The same for text already in memory; `file` names it in errors.
std::optional<SceneDef> parseSceneText(const std::string& text, const std::string& file,
                                       const Registry& registry, const std::string& contentDir,
                                       LoadError& error);

// Reads a prefab file on its own: `relative` is a path inside contentDir, as a "use" gives it. The result
// has the prefab's root as its one object, read and checked as a "use" of it in a scene would be (prefabs
// it uses, its ids and references); a fault inside names the prefab's file and the pointer there.
std::optional<SceneDef> parsePrefabFile(const std::string& relative, const Registry& registry,
                                        const std::string& contentDir, LoadError& error);
// parsePrefabFile + instantiate: the prefab's root, a new root of the world, or an empty handle (with
// `error` filled) when the prefab does not load. Calls no awake(), as instantiate.
GameObject instantiatePrefab(ObjectStore& world, const std::string& relative, const std::string& contentDir,
                             LoadError& error);

// Creates the scene's objects in scene order (parents before children, depth first, components in file
// order), sets fields, then references. Calls no awake(): the caller runs world.flushAwake() once the
// whole scene exists. Returns the new roots in file order. The world must be the current one.
std::vector<GameObject> instantiate(ObjectStore& world, const SceneDef& scene);

// parse + instantiate + world.flushAwake(), adding to whatever the world holds (nothing is destroyed).
// Relative "use" paths start at contentDir.
std::optional<LoadError> loadSceneFile(ObjectStore& world, const std::string& file,
                                       const std::string& contentDir);

// content/build.json: { "scenes": ["scenes/main_menu.json", ...] }; a scene's build index is its
// position. Paths are relative to the content directory.
struct BuildTable {
    std::string file;                 // the build.json path as opened
    std::vector<std::string> scenes;  // as written
};
std::optional<BuildTable> readBuildTable(const std::string& contentDir, LoadError& error);

// contentDir joined with a path from a content file ("scenes/x.json").
std::string contentPath(const std::string& contentDir, const std::string& relative);

}  // namespace engine
