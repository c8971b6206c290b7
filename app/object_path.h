#pragma once
// An object's path as scenario lines name it: the names from the root down, joined by "/".
#include <string>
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

}  // namespace patrol
