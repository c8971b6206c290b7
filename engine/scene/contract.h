#pragma once
// The content contract that `patrol check` holds the scenes against.
//
// Each scene of the build table is loaded into a fresh world of its own and checked right after its
// objects are created, before any awake() or frame: the scene as authored, not as game code left it.
// For every behaviour on every object (inactive objects and disabled behaviours included):
//   - each reference field is filled (an optional one may be left empty); an array reference has at least its
//   minimum count of entries and
//     every entry filled; an entry of a reference that requires a component points at an object that
//     has one;
//   - each name the behaviour's type looks up is the name of an object present and active in the
//     hierarchy.
// For every component whose type has a value rule (describe's check): each value it cannot work with,
// by field (a collider with a zero or negative size, a dynamic body without mass).
// Objects that earlier scenes would have left behind (persistent services) are not there.
#include <string>
#include <vector>

namespace engine {

class DevLog;
class Registry;
class ObjectStore;

struct ContractBreak {
    enum class Kind { SceneLoad, Reference, LookedUpName, Value };
    Kind kind = Kind::SceneLoad;
    std::string file;       // the scene file
    std::string object;     // hierarchy path "Parent/Child" of the behaviour's object
    std::string behaviour;  // type name (of the component, for a Value)
    std::string what;       // the field or the looked-up name
    std::string message;    // what is wrong and what to change
    // One line:
    //   "<file>: <object>: <Behaviour>.<field>: <message>"     (also a component's Value)
    //   "<file>: <object>: <Behaviour> finds \"<name>\": <message>"
    //   "<file>: <message>"                        (the scene does not load)
    std::string text() const;
};

// Checks every scene of contentDir/build.json; a build table or scene that fails to load is a break.
// Lines the worlds write while loading (field setters that fault) go to `log`.
std::vector<ContractBreak> checkContent(const std::string& contentDir, const Registry& registry, DevLog& log);

// Checks the behaviours that exist in `world` now; `file` labels the breaks. `world` must be the current
// store.
std::vector<ContractBreak> checkWorld(const ObjectStore& world, const std::string& file);

}  // namespace engine
