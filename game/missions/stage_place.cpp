/*
 * Gives each listed object the pose of its partner in the second list when the component is
 * enabled, then sets the path movers in that object's whole tree running or standing.
 */
#include "game/missions/stage_place.h"

#include <algorithm>

#include "engine/core/object_store.h"
#include "engine/kits/path/waypoint_mover.h"

namespace game {

namespace {

void driveOrStand(engine::GameObject o, bool drive) {
    if (auto* mover = o.tryGet<engine::WaypointMover>()) mover->paused = !drive;
    for (engine::GameObject c : o.children()) driveOrStand(c, drive);
}

}  // namespace

void StagePlace::onEnable() {
    // With 3 objects and 2 places, the third object is left alone.
    const size_t n = std::min(objects.size(), places.size());
    for (size_t k = 0; k < n; ++k) {
        // An empty handle on either side skips the pair, so its movers keep their state too.
        if (objects[k].empty() || places[k].empty()) continue;
        objects[k].transform().setPosition(places[k].transform().position());
        objects[k].transform().setRotation(places[k].transform().rotation());
        driveOrStand(objects[k], drive);
    }
}

void StagePlace::describe(engine::Describe<StagePlace>& d) {
    d.ref("objects", &StagePlace::objects, 1)
        .ref("places", &StagePlace::places, 1)
        .field("drive", &StagePlace::drive);
}

}  // namespace game
