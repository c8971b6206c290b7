/*
 * Each tick makes every object in one list active or inactive to match the object at the same
 * index in the other.
 */
#include "engine/kits/ui/shown_with.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

void ShownWith::tick(float, float) {
    // With 3 objects and 2 partners, the third object is left as it is.
    const size_t n = std::min(objects.size(), with.size());
    for (size_t i = 0; i < n; ++i)
        if (objects[i].alive() && with[i].alive()) {
            // Taken through the hierarchy, so a partner under an inactive parent counts as hidden.
            const bool shown = with[i].activeInHierarchy();
            if (objects[i].activeSelf() != shown) objects[i].setActive(shown);
        }
}

void ShownWith::describe(Describe<ShownWith>& d) {
    d.ref("objects", &ShownWith::objects).ref("with", &ShownWith::with).check([](const ShownWith& s) {
        ValueProblems out;
        if (s.objects.size() != s.with.size())
            out.emplace_back("with",
                             fmt::format("has {} entries for {} objects; give each object the one it is "
                                         "shown with",
                                         s.with.size(), s.objects.size()));
        return out;
    });
}

}  // namespace engine
