#pragma once
// Where a level fights. The enemy convoy that every shooting level fights is one set of objects (its
// vehicles and soldiers are found by name), and so is the camera that watches a shooting stage; each
// level puts them at its own fighting ground. A StagePlace under a level root does it whenever that
// root is shown (the level set-up shows the chosen level's root): each object of `objects` takes the world
// position and rotation of the entry of `places` at the same index, and every path mover on them or under
// them runs (`drive`) or stands (a convoy parked across the road, whose vehicles the fight picks by aim).
#include <vector>

#include "engine/core/describe.h"
#include "engine/runtime/behaviour.h"

namespace game {

class StagePlace final : public engine::Behaviour {
public:
    std::vector<engine::GameObject> objects;
    std::vector<engine::GameObject> places;
    bool drive = true;

    void onEnable() override;

    static void describe(engine::Describe<StagePlace>& d);
};

}  // namespace game
