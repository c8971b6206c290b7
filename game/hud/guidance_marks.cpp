/*
 * Places two guides each frame, one over the current delivery point and one over the officer's
 * next target. Both work out their target from what the scene shows, move the mark there, then
 * switch its renderer and minimap marker together. The object itself stays active, so hiding a
 * mark does not deactivate its behaviours.
 */
#include "game/hud/guidance_marks.h"

#include "engine/kits/minimap/minimap_marker.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime/world.h"
#include "game/missions/arrow_handler.h"
#include "game/state/game_manager.h"

namespace game {

namespace {

bool shown(engine::GameObject o) {
    return !o.empty() && o.alive() && o.activeInHierarchy();
}

void show(engine::GameObject o, bool on) {
    if (o.empty() || !o.alive()) return;
    if (auto* r = o.tryGet<engine::MeshRenderer>()) r->enabled = on;
    if (auto* m = o.tryGet<engine::MinimapMarker>()) m->visible = on;
}

}  // namespace

// An unmet condition leaves the destination empty, which shown() reports as false, so the beacon
// is hidden and keeps its last position.
void DestinationBeacon::update() {
    const GameManager& gm = GameManager::Instance();
    const std::string_view name = ArrowHandler::destinationOf(gm.i_CurrentLevel, gm.i);
    const engine::GameObject destination =
        gm.i_GameMode == 1 && shown(arrow) && !name.empty() ? find(name) : engine::GameObject();
    const bool on = shown(destination);
    if (on) {
        const glm::vec3 at = destination.transform().position();
        // Only x and z follow the destination; the height is fixed at 0, however high the target
        // object sits.
        beacon.transform().setPosition({at.x, 0.f, at.z});
    }
    show(beacon, on);
}

void DestinationBeacon::describe(engine::Describe<DestinationBeacon>& d) {
    d.ref("beacon", &DestinationBeacon::beacon)
        .ref("arrow", &DestinationBeacon::arrow)
        .finds({"dpr1", "drp2", "drp3", "drp4", "drp5", "drp6", "drp7", "drp8", "colider9", "drp10",
                "Collider13", "Collider14", "Collider15", "Collider16", "Collider17"});
}

// Picks the first shown driver not yet reached. While goBack is up, or when no such driver is
// left, it falls back to the first shown car. With the officer hidden there is no target and the
// mark disappears.
void OnFootMarks::update() {
    engine::GameObject target;
    reached_.resize(drivers.size(), false);
    if (shown(officer)) {
        // The level says to go back once an inspection is over: the driver nearest the officer then is done.
        const bool back = shown(goBack);
        // Acts only on the frame goBack appears. Tested on later frames, the officer walking away
        // could come nearest to another driver and mark that one as reached too.
        if (back && !wasBack_) {
            const glm::vec3 at = officer.transform().position();
            size_t nearest = drivers.size();
            // An index equal to drivers.size() means none found yet, and is tested first so that
            // drivers[nearest] is never read out of range. On equal distances the earlier driver
            // stays.
            for (size_t k = 0; k < drivers.size(); ++k)
                if (shown(drivers[k]) && (nearest == drivers.size() ||
                                          glm::distance(drivers[k].transform().position(), at) <
                                              glm::distance(drivers[nearest].transform().position(), at)))
                    nearest = k;
            if (nearest < drivers.size()) reached_[nearest] = true;
        }
        wasBack_ = back;
        if (!back)
            for (size_t k = 0; k < drivers.size() && target.empty(); ++k)
                if (shown(drivers[k]) && !reached_[k]) target = drivers[k];
        if (target.empty())
            for (engine::GameObject c : cars)
                if (shown(c)) {
                    target = c;
                    break;
                }
    }
    // Without a target the mark is not moved, just hidden below.
    if (!target.empty())
        mark.transform().setPosition(target.transform().position() + glm::vec3(0.f, height, 0.f));
    show(mark, !target.empty());
}

void OnFootMarks::describe(engine::Describe<OnFootMarks>& d) {
    d.ref("mark", &OnFootMarks::mark)
        .ref("officer", &OnFootMarks::officer)
        .ref("goBack", &OnFootMarks::goBack)
        .ref("drivers", &OnFootMarks::drivers)
        .ref("cars", &OnFootMarks::cars)
        .field("height", &OnFootMarks::height);
}

}  // namespace game
