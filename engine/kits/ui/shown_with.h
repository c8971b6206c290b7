#pragma once
// ShownWith: each of `objects` is shown while the entry of `with` at the same place is active in the
// hierarchy, and hidden otherwise; checked every frame, from the object this component is on (which
// stays active: a hidden object does not tick). One panel with a line for each level, say, shows the
// line of the level whose root is shown.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/describe.h"

namespace engine {

class ShownWith : public Component {
public:
    std::vector<GameObject> objects;
    std::vector<GameObject> with;

    bool ticks() const override { return true; }
    void tick(float deltaTime, float unscaledDeltaTime) override;

    static void describe(Describe<ShownWith>& d);
};

}  // namespace engine
