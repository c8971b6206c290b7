/*
 * Tells the game's demo as a list of steps, each a few scenario commands followed by a sentence
 * about the world they leave behind. The helpers read that world, its stored settings, objects and
 * delivered analytics events, and return words to put in the sentences. Steps build on one
 * another: those that begin with "restart" set the level and start a fresh run, and the later ones
 * without it carry on in the run before.
 */
#include "app/patrol_demo.h"

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/kits/analytics/analytics.h"
#include "engine/kits/ui/text_mesh.h"
#include "engine/render/animation.h"
#include "engine/platform/prefs.h"
#include "game/state/game_manager.h"

namespace patrol {

namespace {

using game::GameManager;

// Joins the numbers of the levels from 1 to 10 whose stored lock is 1, so locks on 3 and 4 give
// "3, 4".
std::string lockedLevels(engine::World& w) {
    std::string locked;
    for (int n = 1; n <= 10; ++n)
        if (w.prefs().getInt(fmt::format("LEVEL_{}_LOCKED", n)) == 1) locked += (locked.empty() ? "" : ", ") + std::to_string(n);
    return locked.empty() ? "none" : locked;
}

// What the clock text shows (the display counts from the level's first frame).
std::string clock(engine::World& w) {
    engine::GameObject text = w.findAny("TimerText");
    return text ? text.get<engine::TextMesh>().text : "nothing";
}

// The object has to exist in the loaded scene: there is no test for a missing one. The dialogs
// slide in along x, which is why this one number tells where they are.
float localX(engine::World& w, const char* name) { return w.findAny(name).transform().localPosition().x; }

// Tries the cameras from 1 to 7 and returns the first that exists and has its own active flag set,
// so the lowest number wins if several are on.
std::string activeCutSceneCamera(engine::World& w) {
    for (int n = 1; n <= 7; ++n) {
        engine::GameObject camera = w.findAny(fmt::format("CameraLevel{}", n));
        if (camera && camera.activeSelf()) return camera.name();
    }
    return "none";
}

// The parameter of the last event that carries `key`, or "nothing".
std::string reported(engine::World& w, const std::string& key) {
    // Walked from the back, so a later event with the same key hides an earlier one.
    const auto& sent = w.analytics().delivered();
    for (auto e = sent.rbegin(); e != sent.rend(); ++e)
        if (auto p = e->parameters.find(key); p != e->parameters.end()) return fmt::format("\"{}\"", p->second);
    return "nothing";
}

// activeSelf() is the level root's own flag; a root that is missing from the scene is passed over
// like an inactive one.
std::string shownLevels(engine::World& w) {
    std::string shown;
    for (int n = 1; n <= 10; ++n) {
        engine::GameObject root = w.findAny(fmt::format("Level{}", n));
        if (root && root.activeSelf()) shown += (shown.empty() ? "" : ", ") + root.name();
    }
    return shown.empty() ? "none" : shown;
}

std::string lastEvent(engine::World& w) {
    const auto& sent = w.analytics().delivered();
    if (sent.empty()) return "nothing";
    const auto& e = sent.back();
    return fmt::format("\"{}\" with {} = \"{}\"", e.name, e.parameters.begin()->first, e.parameters.begin()->second);
}

// The doubled braces come out of fmt::format as {scene}, a placeholder left in the text for the
// demo to fill. The clock is told in two parts, whether it runs and what it shows, since a level
// may start with it standing.
std::string levelStart(engine::World& w) {
    const GameManager& g = GameManager::Instance();
    std::string s = fmt::format(
        "The gameplay scene \"{{scene}}\" starts level {}: the level shown is {}, the clock {} and reads {}, "
        "and the start is reported as {}.",
        g.i_CurrentLevel, shownLevels(w), g.b_IsTimeEnable ? "is running" : "stands", clock(w), lastEvent(w));
    return s;
}

}  // namespace

// The empty braces in a step are its missing act and, where a function follows the commands, its
// missing sentence.
std::vector<DemoStep> gameDemoScript() {
    return {
        {{},
         {"prefs clear", "start 0", "frames 1"},
         {},
         [](engine::World& w) {
             return fmt::format(
                 "A fresh installation opens the main menu \"{{scene}}\". On this first run the level locks are "
                 "written: locked levels {}.",
                 lockedLevels(w));
         }},
        {{},
         {"state bus_Number 1", "state i_CurrentLevel 1", "load 2", "frames 2"},
         {},
         [](engine::World& w) {
             return levelStart(w) + fmt::format(" The player drives the patrol car painted red; steering: {}.",
                                                w.prefs().getInt("Steering") == 0 ? "the on-screen wheel" : "buttons");
         }},
        {{}, {"run 5"}, "Five seconds of driving later the game clock reads {time} s."},
        {{},
         {"restart", "state bus_Number 3", "state i_CurrentLevel 6", "start 2", "frames 1"},
         {},
         [](engine::World& w) {
             const GameManager& g = GameManager::Instance();
             engine::GameObject officer = w.findAny("AdvancedPlayerMobile");
             return levelStart(w) + fmt::format(
                                        " The patrol car stands frozen at its post with the officer at the "
                                        "machine gun on board (riding \"{}\"), on foot in control mode {:g}.",
                                        officer.parent().name(), g.second);
         }},
        // A level won: the mission's last checkpoint marks the win and asks for the end-of-level animation.
        {{},
         {"restart", "state i_CurrentLevel 3", "start 2", "frames 1", "run 20", "state gamewin yes",
          "call GamePlay ShowAnimation", "frames 1"},
         {},
         [](engine::World& w) {
             return fmt::format(
                 "Level 3 is won at {} on the clock: the end-of-level cut-scene plays \"{}\" seen through {}, "
                 "and the clock stops where it is.",
                 clock(w), w.findAny("Agent With Soldier").get<engine::Animation>().playing(),
                 activeCutSceneCamera(w));
         }},
        {{},
         {"run 4.5"},
         {},
         [](engine::World& w) {
             // This step has no restart, so it goes on 4.5 s after the win of the step before,
             // when the cut-scene was playing.
             return fmt::format(
                 "Four seconds later the level-complete dialog has slid in (x = {:g}) and the world runs on at "
                 "time scale {:g}; the completion is reported as {} and level 4 is unlocked: locked levels {}.",
                 localX(w, "LevelCompleteDialog"), w.clock().timeScale(), reported(w, "LevelCompleted"),
                 lockedLevels(w));
         }},
        // A level lost on time.
        {{},
         {"restart", "state i_CurrentLevel 7", "start 2", "frames 1", "run 40"},
         {},
         [](engine::World& w) {
             engine::GameObject offer = w.findAny("WatchVideoBtn");
             return fmt::format("Level 7 runs against a minute: at {} the offer of more time is {}.", clock(w),
                                offer.activeSelf() ? "on screen" : "not shown");
         }},
        {{},
         {"run 19.6"},
         {},
         [](engine::World& w) {
             // The same run again: 40 s and then 19.6 s bring it to 59.6 s after its first frame,
             // close to the minute the previous sentence speaks of.
             const GameManager& g = GameManager::Instance();
             return fmt::format(
                 "At {} the time is over: the clock {}, the time-over dialog has slid in (x = {:g}), the loss is "
                 "reported as TimeOver = {}, and level 8 stays locked: locked levels {}.",
                 clock(w), g.b_IsTimeEnable ? "still runs" : "has stopped", localX(w, "TimeOverDialog"),
                 reported(w, "TimeOver"), lockedLevels(w));
         }},
        {{}, {"run 2"}, "The demo ends after {frames} frames of this run, {realtime} s of real time."},
    };
}

}  // namespace patrol
