#include "app/patrol_demo.h"

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/kits/analytics/analytics.h"
#include "engine/platform/prefs.h"
#include "game/state/game_manager.h"

namespace patrol {

namespace {

using game::GameManager;

std::string lockedLevels(engine::World& w) {
    std::string locked;
    for (int n = 1; n <= 10; ++n)
        if (w.prefs().getInt(fmt::format("LEVEL_{}_LOCKED", n)) == 1) locked += (locked.empty() ? "" : ", ") + std::to_string(n);
    return locked.empty() ? "none" : locked;
}

std::string clock(const GameManager& g) {
    return fmt::format("{}:{:02}", static_cast<int>(g.f_Munites), static_cast<int>(g.f_Seconds));
}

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

std::string levelStart(engine::World& w) {
    const GameManager& g = GameManager::Instance();
    std::string s = fmt::format(
        "The gameplay scene \"{{scene}}\" starts level {}: the level shown is {}, the clock is set to {} and "
        "running, and the start is reported as {}.",
        g.i_CurrentLevel, shownLevels(w), clock(g), lastEvent(w));
    return s;
}

}  // namespace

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
        {{}, {"run 2"}, "The demo ends after {frames} frames of this run, {realtime} s of real time."},
    };
}

}  // namespace patrol
