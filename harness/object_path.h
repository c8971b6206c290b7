#pragma once
// An object's path as scenario lines name it: the names from the root down, joined by "/".
//
// A recording writes the path of each control a tap reached (harness/replay.h). Content may name objects with
// anything in them, so a recorded path escapes what would read otherwise: in each name `\` becomes `\\`,
// `/` becomes `\/`, a line break `\n`, any other control character `\xHH`, and a leading `@` (the
// scenario language's reference) `\@`. A path with none of these reads as the scenario language's own
// A/B/C path, so recordings written before the escapes read the same.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace patrol {

inline std::string objectPath(engine::GameObject o) {
    std::vector<std::string> parts;
    for (engine::GameObject a = o; a; a = a.parent()) parts.push_back(a.name());
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
    return path;
}

// The path of `o` with each name escaped as above.
std::string recordedPath(engine::GameObject o);
// The names of a recorded path, unescaped; nullopt for a path that is not one (a stray `\`, an empty
// name).
std::optional<std::vector<std::string>> recordedNames(std::string_view path);

}  // namespace patrol
