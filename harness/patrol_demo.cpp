/*
 * Tells a play-through of the game as a list of steps, where scenario commands drive the world and
 * a sentence reports what came of them. The sentences are mostly built by functions that read the
 * live world, its stored settings, the delivered analytics events and the GameManager, so they
 * report what happened rather than what was planned. The small helpers turn those readings into
 * words, with "none", "nothing" or "hidden" standing for a missing object or value. Steps build on
 * the state the earlier ones left, so their order and their run times belong together.
 */
#include "harness/patrol_demo.h"

#include <fmt/format.h>

#include <functional>
#include <stdexcept>

#include "engine/kits/analytics/analytics.h"
#include "engine/kits/ui/text_mesh.h"
#include "engine/platform/prefs.h"
#include "engine/render/animation.h"
#include "engine/runtime/world.h"
#include "game/frontend/levelselection.h"
#include "game/level/level_facts.h"
#include "game/services/mob_ads_network.h"
#include "game/state/app_constants.h"
#include "game/state/game_manager.h"

namespace patrol {

namespace {

using game::GameManager;

// Lists the level numbers whose lock setting is exactly 1, such as "2, 3, 4". onlyIfUnlocked is
// stricter and turns away a level whose lock holds anything but 0.
std::string lockedLevels(engine::World& w) {
    std::string locked;
    for (int n = 1; n <= game::kLevelFlags; ++n)
        if (w.prefs().getInt(game::levelLockKey(n)) == 1)
            locked += (locked.empty() ? "" : ", ") + std::to_string(n);
    return locked.empty() ? "none" : locked;
}

// What the clock text shows (the display counts from the level's first frame).
std::string clock(engine::World& w) {
    engine::GameObject text = w.objects().findAny("TimerText");
    return text ? text.get<engine::TextMesh>().text : "nothing";
}

// The object must exist: the result of the search is used without a test, unlike in clock or
// shown.
float localX(engine::World& w, const char* name) {
    return w.objects().findAny(name).transform().localPosition().x;
}

// Tries the cameras by number and stops at the first active one, so the lowest number wins if
// several are on.
std::string activeCutSceneCamera(engine::World& w) {
    for (int n = 1; n <= 7; ++n) {
        engine::GameObject camera = w.objects().findAny(fmt::format("CameraLevel{}", n));
        if (camera && camera.activeSelf()) return camera.name();
    }
    return "none";
}

// The parameter of the last event that carries `key`, or "nothing".
std::string reported(engine::World& w, const std::string& key) {
    // Walks from the newest event back, because events without this key may have been sent since.
    // If the key was sent twice, the later value is the one told.
    const auto& sent = engine::analytics(w).delivered();
    for (auto e = sent.rbegin(); e != sent.rend(); ++e)
        if (auto p = e->parameters.find(key); p != e->parameters.end())
            return fmt::format("\"{}\"", p->second);
    return "nothing";
}

std::string shownLevels(engine::World& w) {
    std::string shown;
    for (int n = 1; n <= 10; ++n) {
        engine::GameObject root = w.objects().findAny(fmt::format("Level{}", n));
        if (root && root.activeSelf()) shown += (shown.empty() ? "" : ", ") + root.name();
    }
    return shown.empty() ? "none" : shown;
}

std::string lastEvent(engine::World& w) {
    const auto& sent = engine::analytics(w).delivered();
    if (sent.empty()) return "nothing";
    // This event needs at least one parameter, since the first entry of its map is read directly.
    const auto& e = sent.back();
    return fmt::format("\"{}\" with {} = \"{}\"", e.name, e.parameters.begin()->first,
                       e.parameters.begin()->second);
}

// The demo plays only what a player could: a level whose lock is still on cannot be started from the
// selection scene, so the story stops there rather than tell a run no player could have had.
std::function<void(engine::World&)> onlyIfUnlocked(int level) {
    // The level is captured by value because the returned function runs after this one has
    // returned. Level 1 passes without a look at the settings; for the others the exception
    // carries the reason the story stops.
    return [level](engine::World& w) {
        if (level > 1 && w.prefs().getInt(game::levelLockKey(level)) != 0)
            throw std::runtime_error(
                fmt::format("level {} is still locked: no player could start it", level));
    };
}

// An object that cannot be found counts as hidden. The question is put to the hierarchy and not to
// the object's own switch, which shownLevels and activeCutSceneCamera read instead.
bool shown(engine::World& w, const char* name) {
    engine::GameObject o = w.objects().findAny(name);
    return o && o.activeInHierarchy();
}

std::string onOff(bool b) {
    return b ? "shown" : "hidden";
}

}  // namespace

// One round: the first visit with its tutorial, a pause, a win and on to the next level, a replay and
// the way back to the menu; then, another day, level 2 won through its cut-scene and the level it
// unlocks lost on time. Every level played is one the player has unlocked by then.
std::vector<DemoStep> gameDemoScript() {
    // A step holds an optional check, the scenario commands, and then either a fixed text or a
    // function that makes the text from the world. A new step has to leave the scene and the
    // dialogs as the next step's presses expect them.
    return {
        {{},
         {"prefs clear", "start 0", "frames 1"},
         {},
         [](engine::World& w) {
             // The doubled braces in {{scene}} come out of fmt::format as {scene}, a mark still to
             // be filled in afterwards. The fixed texts further down do not pass through
             // fmt::format here, so they write {scene} with single braces.
             return fmt::format(
                 "A fresh installation opens the main menu \"{{scene}}\". On this first run the level locks "
                 "are "
                 "written: locked levels {}. The privacy notice is {} with the world frozen (time scale "
                 "{:g}), "
                 "and the consent question is {}.",
                 lockedLevels(w), onOff(shown(w, "PolicyPanel")), w.clock().timeScale(),
                 onOff(shown(w, "ConsentPanel")));
         }},
        {{},
         {"press ConsentAcceptBtn", "press PolicyAcceptBtn", "run 1.1"},
         {},
         [](engine::World& w) {
             // The world stands still until the notice is accepted, so the 1.1 seconds come after
             // both presses; they give the buttons time to fly in before the position of Play is
             // read.
             return fmt::format(
                 "The player allows personalised ads (ConsentSet = {}) and accepts the notice: the world "
                 "runs "
                 "again, the menu buttons fly in (Play at x = {:g}) and the banner is up ({}).",
                 w.prefs().getInt("ConsentSet"), w.objects().findAny("BtnPlay").transform().position().x,
                 w.objects().findAny("MobAdsNetwork").get<game::MobAdsNetwork>().statusOfBanner ==
                         game::BannerStatus::Show
                     ? "shown"
                     : "hidden");
         }},
        {{},
         {"press RightArrow", "run 0.3", "press LeftArrow", "run 0.3", "press Vehicle1", "frames 2"},
         {},
         [](engine::World& w) {
             // The choice is read from the GameManager and the card from the selection scene's own
             // component, so the sentence shows both sides of the change of scene.
             return fmt::format(
                 "In the carousel the player looks at the second vehicle, comes back to the first and picks "
                 "it "
                 "(bus_Number {}): the selection scene \"{{scene}}\" opens on level card {}.",
                 GameManager::Instance().bus_Number,
                 w.objects().findAny("LevelSelection").get<game::levelselection>().level);
         }},
        {{},
         {"press CarNextBtn", "press CarUnlockBtn"},
         {},
         [](engine::World& w) {
             return fmt::format(
                 "The player steps to the second patrol car, which is locked, and unlocks it (CAR2_asd = "
                 "{}): "
                 "carsno is {} and the select button is {}.",
                 w.prefs().getInt("CAR2_asd"), GameManager::Instance().carsno,
                 onOff(shown(w, "CarSelectBtn")));
         }},
        {{},
         {"press LevelNextBtn"},
         {},
         [](engine::World& w) {
             // Level 2 is unlocked only by the win further down, so this step has to stay ahead of
             // it for the sentence to hold.
             return fmt::format(
                 "In the level list, level 2 is still locked: its card shows the lock and the play "
                 "button is {}.",
                 onOff(shown(w, "PlayBtn")));
         }},
        {{},
         {"press LevelBackBtn", "press PlayBtn", "run 2.05"},
         {},
         [](engine::World& w) {
             // The request comes two seconds after the press, and the extra 0.05 carries the run
             // just past that moment. The event is looked up by its key, so it need not be the
             // last one sent.
             return fmt::format(
                 "So the player pages back to level 1 (play {}) and presses play: the loading screen shows "
                 "\"{}\" "
                 "and two seconds later an interstitial is asked for, reported as {}.",
                 onOff(shown(w, "PlayBtn")), shown(w, "LoadingAdText") ? "Loading Ad..." : "Loading...",
                 reported(w, "Interstitial"));
         }},
        {{},
         {"ads close", "run 2.05"},
         {},
         [](engine::World& w) {
             const GameManager& g = GameManager::Instance();
             // Minutes and seconds are cut to whole numbers and the seconds padded to two digits:
             // 2 and 5.9 read as 2:05. A Steering setting of 0 means the wheel, and any other
             // value is told as buttons.
             return fmt::format(
                 "The gameplay scene \"{{scene}}\" starts level {} ({} shown, {}:{:02} on the clock, "
                 "reported as "
                 "{}) with the patrol car painted red; steering: {}. As this is the first visit, the "
                 "controls "
                 "tutorial covers the game (panel {}, car {}) and the clock waits behind it.",
                 g.i_CurrentLevel, shownLevels(w), static_cast<int>(g.f_Munites),
                 static_cast<int>(g.f_Seconds), lastEvent(w),
                 w.prefs().getInt("Steering") == 0 ? "the on-screen wheel" : "buttons",
                 onOff(shown(w, "TutorialPanel")), onOff(shown(w, "Model_Sedan")));
         }},
        {{},
         {"run 4.1", "press SkipButton", "frames 1"},
         {},
         [](engine::World& w) {
             // The skip button appears after four seconds, so the run of 4.1 must come before the
             // press. One more frame then lets the level begin before the clock is read.
             return fmt::format(
                 "After four seconds the skip button appears; the player skips the tutorial and the "
                 "level begins: the clock reads {}.",
                 clock(w));
         }},
        {{},
         {"run 5", "press PauseBtn", "run 1"},
         {},
         [](engine::World& w) {
             // The second of running after the press is for the panel to slide in. The time scale
             // and the clock are read after it, when the freeze has taken hold.
             return fmt::format(
                 "Five seconds into the drive the player pauses: the pause panel slides in and the "
                 "world freezes (time scale {:g}) with {} on the clock.",
                 w.clock().timeScale(), clock(w));
         }},
        {{},
         {"run 3", "press ResumeBtn", "run 2"},
         {},
         [](engine::World& w) {
             // Three seconds pass while still paused and two after ResumeBtn. Set beside the clock
             // of the step before, this reading shows whether the pause held the time back.
             return fmt::format(
                 "Resumed after three seconds, the game runs on at time scale {:g}: {} on the clock.",
                 w.clock().timeScale(), clock(w));
         }},
        {{},
         // The car's trigger with the checkpoint, as the physics step will raise it once the car drives.
         {"trigger-enter Model_Sedan Collider1", "frames 1"},
         {},
         [](engine::World& w) {
             return fmt::format(
                 "The player drives into the level's checkpoint: the car stops, the level is won "
                 "and the cut-scene plays \"{}\" seen through {}.",
                 w.objects().findAny("Agent With Soldier").get<engine::Animation>().playing(),
                 activeCutSceneCamera(w));
         }},
        {{},
         {"run 4.6"},
         {},
         [](engine::World& w) {
             // The list of locked levels is read again so that it can be set beside the one from
             // the first step: level 2 should be gone from it. The later steps that start level 2
             // check the same setting.
             return fmt::format(
                 "Four seconds later the level-complete dialog has slid in (x = {:g}), the completion "
                 "is reported as {} and level 2 is unlocked: locked levels {}.",
                 localX(w, "LevelCompleteDialog"), reported(w, "LevelCompleted"), lockedLevels(w));
         }},
        {{},
         {"press LevelCompleteNextBtn", "run 1"},
         {},
         [](engine::World&) {
             // The world goes unnamed because the level comes from the GameManager, and {{scene}}
             // is left to be filled in afterwards.
             return fmt::format(
                 "Next: the dialog slides away and the selection scene \"{{scene}}\" opens on level {}.",
                 GameManager::Instance().i_CurrentLevel);
         }},
        {onlyIfUnlocked(2),
         {"load 2", "frames 2", "run 3", "press PauseBtn", "run 1", "press PauseReplayBtn", "frames 2"},
         {},
         [](engine::World& w) {
             // The clock is read two frames after the replay press, so it shows the reloaded
             // level's start and not the three seconds already driven.
             return fmt::format(
                 "The player starts level {} from there, pauses after three seconds and replays it: "
                 "the gameplay scene loads again with the clock back at {}; the replay is reported as "
                 "{}.",
                 GameManager::Instance().i_CurrentLevel, clock(w), reported(w, "LevelRestarted"));
         }},
        {{},
         {"press PauseBtn", "run 1", "press PauseMenuBtn", "frames 1"},
         {},
         [](engine::World& w) {
             // This sentence breaks off on purpose and the next step finishes it. A single frame
             // after the press catches the loading screen while it is still up.
             return fmt::format(
                 "Then back to the menu: the loading screen shows \"{}\" while an interstitial is "
                 "fetched, ...",
                 shown(w, "LoadingAdText") ? "Loading Ad..." : "Loading...");
         }},
        {{}, {"run 4"}, "... and four seconds after the press the main menu \"{scene}\" is back."},
        {onlyIfUnlocked(2),
         {"restart", "state i_CurrentLevel 2", "start 2", "frames 1", "run 20", "state gamewin yes",
          "call GamePlay ShowAnimation", "frames 1"},
         {},
         [](engine::World& w) {
             // The win is set directly here, by the gamewin field and a call of ShowAnimation,
             // where level 1 was won through the car's trigger. The clock is read one frame after
             // that.
             return fmt::format(
                 "Another day, level 2 is won at {} on the clock: the end-of-level cut-scene plays \"{}\" "
                 "seen "
                 "through {}, and the clock stops where it is.",
                 clock(w),
                 w.objects().findAny("Ice cream Cycle With Baby").get<engine::Animation>().playing(),
                 activeCutSceneCamera(w));
         }},
        {{},
         {"run 4.5"},
         {},
         [](engine::World& w) {
             // The next step goes ahead only if the lock of level 3 is at 0, so the unlock must
             // have happened by the end of this run.
             return fmt::format(
                 "Four seconds later the level-complete dialog has slid in (x = {:g}); the completion is "
                 "reported as {} and level 3 is unlocked: locked levels {}.",
                 localX(w, "LevelCompleteDialog"), reported(w, "LevelCompleted"), lockedLevels(w));
         }},
        {onlyIfUnlocked(3),
         {"restart", "state i_CurrentLevel 3", "start 2", "frames 1", "run 120"},
         {},
         [](engine::World& w) {
             // Of the 140 seconds the level allows, 120 have been run, which leaves about 20 and
             // should be late enough for the offer of more time.
             engine::GameObject offer = w.objects().findAny("WatchVideoBtn");
             return fmt::format(
                 "Level 3 runs against two minutes and twenty seconds: at {} the offer of more time "
                 "is {}.",
                 clock(w), offer.activeSelf() ? "on screen" : "not shown");
         }},
        {{},
         {"run 19.6"},
         {},
         [](engine::World& w) {
             const GameManager& g = GameManager::Instance();
             // The clock's text and its running flag are told separately, since a display that has
             // reached its end does not prove that the counting stopped. The locked levels are
             // listed to show that a loss unlocks nothing.
             return fmt::format(
                 "At {} the time is over: the clock {}, the time-over dialog has slid in (x = {:g}), the "
                 "loss is reported as TimeOver = {}, and level 4 stays locked: locked levels {}.",
                 clock(w), g.b_IsTimeEnable ? "still runs" : "has stopped", localX(w, "TimeOverDialog"),
                 reported(w, "TimeOver"), lockedLevels(w));
         }},
        {{},
         {"run 2"},
         "The demo ends after {frames} frames of this run ({realtime} s of simulated time); the whole demo "
         "took {walltime} s of real time."},
    };
}

}  // namespace patrol
