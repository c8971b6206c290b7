#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/platform/dev_log.h"

namespace engine {
class ObjectStore;
}

namespace patrol {

// The places of the levels, part of `patrol check`. In a scene with level roots "Level1" … "Level8",
// per level: every trigger the level's mission cannot be won without (its checkpoints by name: "Collider1"
// … "Collider8", "Collider81", "Collider82", and level 8's parking zones "drp8", "colider9", "drp10"), and
// every other mission checkpoint (tag "MissionCollider") or parking zone (a parkingbar) under the root:
//   - is under the level's root; the parking zones, which are also the guidance arrow's destinations and
//     are looked up while the clock runs (after a win has hidden the root too), outside every level root;
//   - has its centre outside every solid box of the level and of the scene around it (a non-trigger box
//     collider that no Rigidbody moves; other levels' roots left out, since only one level is shown);
//   - has a solid under it within 6 m straight down: ground a car can drive on to it.
// The same for every object under the root that fails the level on contact (a zone tagged "road", an
// object tagged "tolven", a "terrorists Boat…"), so that a careless driver meets it; and when the level
// has checkpoints or such objects, the car its DriveStart hands the player reaches their rules: it is
// "Model_Sedan" (which carries GameWin and gameover) or a solid collider of its body has a PassContacts.
// The same for the level's "BotRoute" and its navigation points "Nav1", "Nav2", … in driving order, which
// drivers steer along from the start to the checkpoints. One line per break:
//   "<file>: Level3: trigger \"Level3/Collider3\" at (20, 1, 120) is inside \"Building\" (...); ..."
std::vector<std::string> checkLevelPlaces(const engine::ObjectStore& world, const std::string& file);
std::vector<std::string> checkLevelPlaces(const std::string& contentDir, const engine::Registry& registry,
                                          engine::DevLog& log);

// `patrol check`: prints every break of the content contract and of the levels' places, or "content OK: N
// scenes". Returns the exit status (0 when the content holds).
int runCheck(const std::string& contentDir, const engine::Registry& registry, engine::DevLog& log,
             std::FILE* out);

}  // namespace patrol
