/*
 * `i` and `level` move together: card `i` + 1 is on show and `level` is the level to be started,
 * so a step has to change both and swap the two cards concerned. start derives them from the
 * shared level, next1 and back1 step them, and play or wait leads to `level` being written back to
 * GameManager just before the gameplay scene is requested. The stored lock flags are only read
 * here, to decide on the play button and the markers.
 */
#include "game/frontend/levelselection.h"

#include <string>

#include "engine/platform/device.h"
#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"
#include "engine/scene/scene_manager.h"
#include "game/frontend/sounds_manager.h"
#include "game/services/analytics_palvex.h"
#include "game/services/mob_ads_network.h"
#include "game/state/app_constants.h"
#include "game/state/game_manager.h"

namespace game {

using engine::GameObject;

namespace {
// A set flag means locked, so start takes a level's marker away when this returns false.
bool isLocked(const engine::Prefs& prefs, int level) {
    return getFlag(prefs, levelLockKey(level));
}

// The time scale goes back to 1 before the request, so the next scene does not inherit a stopped
// clock.
void loadScene(engine::World& world, int buildIndex) {
    world.clock().setTimeScale(1);
    world.scenes().requestLoad(buildIndex);
}
}  // namespace

void levelselection::describe(engine::Describe<levelselection>& d) {
    d.ref("leve1", &levelselection::leve1)
        .ref("level2", &levelselection::level2)
        .ref("level3", &levelselection::level3)
        .ref("level4", &levelselection::level4)
        .ref("level5", &levelselection::level5)
        .ref("level6", &levelselection::level6)
        .ref("level7", &levelselection::level7)
        .ref("level8", &levelselection::level8)
        .ref("next", &levelselection::next)
        .ref("back", &levelselection::back)
        .ref("play1", &levelselection::play1)
        .ref("locked", &levelselection::locked, 7)
        .ref("loading", &levelselection::loading)
        .ref("LoadingAdText", &levelselection::LoadingAdText)
        .ref("LoadingText", &levelselection::LoadingText)
        .field("i", &levelselection::i)
        .field("level", &levelselection::level)
        .op("buttonClick", &levelselection::buttonClick)
        .op("backlevl", &levelselection::backlevl)
        .op("next1", &levelselection::next1)
        .op("back1", &levelselection::back1)
        .op("play", &levelselection::play)
        .op("wait", &levelselection::wait)
        .finds({"Play", "backlevel"});
}

// Level numbers count from 1 and the array from 0, so card(8) reads cards[7]. The index is not
// checked: callers must keep number within 1 to 8.
GameObject levelselection::card(int number) const {
    const GameObject cards[] = {leve1, level2, level3, level4, level5, level6, level7, level8};
    return cards[number - 1];
}

void levelselection::start() {
    const engine::Prefs& prefs = world().prefs();

    // The opening card, by the level the shared state names.
    const int n = GameManager::Instance().i_CurrentLevel;
    switch (n) {
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
            // Opening on level 5, for example, gives i = 4, hides cards 1 and 4 and shows card 5.
            i = n - 1;
            level = n;
            if (isLocked(prefs, n)) play1.setActive(false);
            leve1.setActive(false);
            card(n - 1).setActive(false);
            card(n).setActive(true);
            back.setActive(true);
            log(std::to_string(i));
            break;
        case 8:
            i = 7;
            level = 8;
            if (isLocked(prefs, 8)) play1.setActive(false);
            leve1.setActive(false);
            level7.setActive(false);
            level8.setActive(true);
            back.setActive(true);
            // Card 8 is the last, so there is no further step; back1 shows this button again.
            next.setActive(false);
            log(std::to_string(i));
            break;
        // Any other value, 1 included, opens on level 1 and leaves the cards as the scene set
        // them.
        default:
            log("aya");
            back.setActive(false);
            i = 0;
            level = 1;
            break;
    }

    // Lock markers: the unlocked levels lose theirs.
    for (int L = 2; L <= 8; ++L)
        if (!isLocked(prefs, L)) locked[L - 2].setActive(false);
}

void levelselection::buttonClick() {
    if (auto* sounds = SoundsManager::instance()) sounds->Play_Sound(SoundsLocation::ButtonSound);
}

void levelselection::backlevl() {
    buttonClick();
    loadScene(world(), 0);
}

void levelselection::next1() {
    // 1.
    buttonClick();

    // 2.
    const int k = i;
    i = k + 1;

    // 3. A forward step only ever hides the play button.
    if (k >= 0 && k <= 6) {
        // From k = 2, which is card 3, i is now 3 and level becomes 4; card 3 is hidden and card 4
        // shown.
        level = k + 2;
        if (isLocked(world().prefs(), level)) play1.setActive(false);
        card(k + 1).setActive(false);
        card(k + 2).setActive(true);
        if (k == 0) {
            back.setActive(true);
            log(std::to_string(i));
        }
        if (k == 6) next.setActive(false);
    }
}

void levelselection::back1() {
    // 1.
    buttonClick();

    // 2.
    if (i == 1) {
        level = 1;
        // Level 1 has no lock marker, so play is shown without a lock test.
        play1.setActive(true);
        back.setActive(false);
        next.setActive(true);
    }

    // 3.
    if (i >= 2 && i <= 7) {
        // i still holds the old index here, which equals the number of the previous level: on card
        // 4, i is 3 and level becomes 3. This must therefore come before i is lowered.
        level = i;
        play1.setActive(!isLocked(world().prefs(), level));
        next.setActive(true);
    }

    // 4.
    i -= 1;
    // With i lowered, card(i + 1) is the card to show and card(i + 2) the one just left: coming
    // from card 4, i is 2, so card 3 appears and card 4 goes. The test keeps both numbers within 1
    // to 8.
    if (i >= 0 && i <= 6) {
        card(i + 1).setActive(true);
        card(i + 2).setActive(false);
    }
}

void levelselection::play() {
    // 1.
    buttonClick();

    // 2.
    find("Play").transform().setLocalScale({0.f, 0.f, 0.f});
    find("backlevel").transform().setLocalScale({0.f, 0.f, 0.f});
    next.setActive(false);
    back.setActive(false);
    loading.setActive(true);

    // 3.
    const bool online = world().device().internetReachability() != engine::Reachability::NotReachable;
    LoadingAdText.setActive(online);
    LoadingText.setActive(!online);

    // 4.
    startRoutine(LoadingRoutine(), "LoadingRoutine");

    // 5.
    AnalyticsPalvex::EventReport(analyticsScenes::LevelsSelection, analyticsGameEvents::LevelsSelected,
                                 "Selected Level = " + std::to_string(level));
}

// play starts this and goes straight on to its report; `level` is read only after both waits.
engine::Routine levelselection::LoadingRoutine() {
    // 1.
    co_await engine::seconds(2.f);

    // 2.
    if (auto* ads = MobAdsNetwork::instance()) {
        // Without an ad manager the request and its report are skipped, but the second wait still
        // runs.
        ads->ShowInterstitial();
        AnalyticsPalvex::EventReportAds(analyticsScenes::LevelsSelection, analyticsAdsEvents::Interstitial,
                                        "Loading");
    }

    // 3.
    co_await engine::seconds(2.f);

    // 4.
    GameManager::Instance().i_CurrentLevel = level;
    loadScene(world(), 2);
}

// Starts the level at once, with the same last step as LoadingRoutine but no loading screen, waits
// or ad request.
void levelselection::wait() {
    GameManager::Instance().i_CurrentLevel = level;
    loadScene(world(), 2);
}

}  // namespace game
