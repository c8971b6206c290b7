#pragma once
// A plain level list: one button per level, the lock markers of the levels still locked, and the
// device's back key to the scene before. Starting a level records it in the shared state and loads the
// scene that follows this one in the build table.
#include <vector>

#include "engine/runtime/behaviour.h"

namespace game {

class SelectionScene final : public engine::Behaviour {
public:
    // Scene references.
    std::vector<engine::GameObject> locked;  // lock markers of levels 2 … 8 (7)
    engine::GameObject loading;              // the loading screen; the list does not use it

    void start() override;
    // While the back key (escape) is held: the scene before this one.
    void update() override;

    // Nothing for a locked level.
    void LoadNextlevel(int level);
    void arrowmethod();

    static void describe(engine::Describe<SelectionScene>& d);
};

}  // namespace game
