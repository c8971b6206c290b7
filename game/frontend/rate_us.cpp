/*
 * Counts completed levels and, on the third, swaps the level-complete dialog for the rating
 * prompt. The count sits in state local to the run, while the stored "RateUsDone" decides whether
 * a completion is counted at all. `CheckForRateUs` hides the dialog by scaling it to zero, and
 * `GoToStoreLink` and `NotNow` both scale it back and close the prompt.
 */
#include "game/frontend/rate_us.h"

#include <string>

#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"
#include "game/frontend/store_pages.h"

namespace game {

namespace {
struct Statics {
    engine::Handle<RateUs> instance;
    int RateUsCount = 0;
};
}  // namespace

RateUs* RateUs::instance() {
    auto* w = engine::World::currentOrNull();
    if (!w) return nullptr;
    auto& h = w->runLocal<Statics>().instance;
    return h.alive() ? &h.get() : nullptr;
}

int& RateUs::RateUsCount() {
    return engine::World::current().runLocal<Statics>().RateUsCount;
}

void RateUs::describe(engine::Describe<RateUs>& d) {
    d.ref("RateUsPopup", &RateUs::RateUsPopup)
        .ref("LevelWin", &RateUs::LevelWin)
        .prop("RateUsCount", &RateUs::count)
        .op("CheckForRateUs", &RateUs::CheckForRateUs)
        .op("GoToStoreLink", &RateUs::GoToStoreLink)
        .op("NotNow", &RateUs::NotNow);
}

void RateUs::start() {
    world().runLocal<Statics>().instance = *this;
}

void RateUs::CheckForRateUs() {
    // 1.
    world().runLocal<Statics>().instance = *this;

    // 2. Rated already.
    if (world().prefs().getInt("RateUsDone") != 0) return;

    // 3.
    log("Rate Us Called");

    // 4.
    int& counted = RateUsCount();
    // `counted` refers to the run's own counter, so this step and the reset below both last. From
    // 0, two completions give 1 and 2 and return; the third gives 3, shows the prompt and starts
    // again at 0.
    counted += 1;
    if (counted < 3) return;

    // 5.
    LevelWin.transform().setLocalScale({0.f, 0.f, 0.f});
    RateUsPopup.setActive(true);
    counted = 0;
}

void RateUs::GoToStoreLink() {
    LevelWin.transform().setLocalScale({1.f, 1.f, 1.f});
    openPage(world(), "GoToStoreLink", storeAppPage(world().settings()));
    world().prefs().setInt("RateUsDone", 1);
    RateUsPopup.setActive(false);
}

void RateUs::NotNow() {
    LevelWin.transform().setLocalScale({1.f, 1.f, 1.f});
    RateUsCount() = 0;
    log("Rate Us Count On " + std::to_string(RateUsCount()));
    world().prefs().setInt("RateUsDone", 0);
    RateUsPopup.setActive(false);
}

}  // namespace game
