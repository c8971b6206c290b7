/*
 * Shows a short on-screen note when the player's control passes to something new: a gun, the
 * officer on foot or another car. Each update asks controlled for a key such as "gun" or "car
 * Model_Bus", compares it with the stored stage, and lets noteFor turn the change into words. A
 * countdown then hides the note, and a pause or the end of the level hides it sooner.
 */
#include "game/missions/stage_note.h"

#include "engine/kits/rig/sight.h"
#include "engine/kits/rig/walker.h"
#include "engine/kits/rig/weapon.h"
#include "engine/kits/ui/text_mesh.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/render/camera.h"
#include "engine/runtime/world.h"
#include "game/state/game_manager.h"

namespace game {

using engine::GameObject;

namespace {

// The trailing space is part of the prefix: noteFor cuts exactly these four characters to get the
// vehicle's name back.
constexpr std::string_view kCar = "car ";

std::string shortName(std::string_view vehicle) {
    if (vehicle == "Model_Bus") return "bus";
    if (vehicle == "Model_Cars_SUV") return "SUV";
    if (vehicle == "Model_Cars_Van_Deliver") return "van";
    return "car";
}

}  // namespace

void StageNote::start() {
    run_ = 0.f;
    left_ = 0.f;
    stage.clear();
    text.clear();
    show(false);
}

// The order is a priority: a live gun with a parented crosshair wins over walking, and walking
// over driving. Empty means none of them is active just now.
std::string StageNote::controlled() const {
    engine::World& w = world();
    if (const engine::Weapon* weapon = engine::liveWeapon(w); weapon && !weapon->crosshair.parent().empty())
        return "gun";
    for (const engine::Walker* walker : w.objects().all<engine::Walker>())
        if (walker->enabled && !walker->figure.empty() && walker->figure.activeInHierarchy()) return "foot";
    for (const engine::FollowCamera* follow : w.objects().all<engine::FollowCamera>()) {
        const auto* camera = follow->gameObject().tryGet<engine::Camera>();
        if (follow->enabled && camera && camera->enabled && follow->gameObject().activeInHierarchy() &&
            !follow->target.empty() && follow->target.activeInHierarchy())
            return std::string(kCar) + follow->target.name();
    }
    return {};
}

// From "foot" to "car Model_Bus" gives "Now drive on"; from another car it gives "Now drive the
// bus", or "Now park the bus" in level 8.
std::string StageNote::noteFor(const std::string& from, const std::string& to) const {
    if (to == "gun") return "Now shoot the enemies";
    if (to == "foot") return "Now walk to the driver";
    if (!to.starts_with(kCar)) return {};
    if (!from.starts_with(kCar)) return "Now drive on";
    // Level 8 parks each car the game hands over in its own bay.
    const std::string car = shortName(std::string_view(to).substr(kCar.size()));
    return GameManager::Instance().i_CurrentLevel == 8 ? "Now park the " + car : "Now drive the " + car;
}

void StageNote::show(bool shown) {
    // Touches the object only when its state differs, as update calls this every frame.
    if (!note.empty() && note.activeSelf() != shown) note.setActive(shown);
}

void StageNote::update() {
    const GameManager& gm = GameManager::Instance();
    run_ += deltaTime();

    // 1. What the player has in hand; a stage begins when it is something new.
    const std::string now = controlled();
    // An empty result keeps the old stage, so a brief gap between two cameras does not announce
    // the same car again.
    if (!now.empty() && now != stage) {
        const std::string before = stage;
        stage = now;
        // The first stage, and changes within settle seconds of start, are stored without a note.
        const std::string what = before.empty() || run_ < settle ? std::string() : noteFor(before, now);
        if (!what.empty()) {
            text = what;
            left_ = showTime;
            note.get<engine::TextMesh>().text = what;
        }
    }

    // 2. The note's time, and nothing over a pause or the end of the level.
    if (left_ > 0.f) {
        left_ -= deltaTime();
        if (left_ <= 0.f) text.clear();
    }
    // This hides the note without stopping its countdown, which runs on deltaTime above.
    const bool held = gm.pause || gm.gameover || gm.crash || gm.gamewin;
    show(left_ > 0.f && !held);
}

void StageNote::describe(engine::Describe<StageNote>& d) {
    d.ref<engine::TextMesh>("note", &StageNote::note)
        .field("settle", &StageNote::settle)
        .field("showTime", &StageNote::showTime)
        .field("stage", &StageNote::stage)
        .field("text", &StageNote::text);
}

}  // namespace game
