/*
 * Adds the scenario commands that steer the simulated ad network, give the player's answers to ads
 * and check which calls were made. One shared state holds the network settings and the recorded
 * calls, and the commands and the hook for new worlds all work on it. The hook gives each new
 * world's network the settings and an observer that appends its calls to the record. Setting
 * commands change the state and then the running world, answers go straight to the network, and
 * the expect and print commands only read the state.
 */
#include "harness/scenario/ads_commands.h"

#include <fmt/format.h>

#include <cstdio>
#include <memory>

#include "engine/kits/ads/mobile_ads.h"
#include "harness/scenario/matching.h"

namespace patrol {

namespace {

// What a scenario file says about ads: the network's behaviour for every run of the file, and the SDK
// calls of every run since the last `ads clear` (like the log record, it outlives `restart`).
struct AdsKitState {
    engine::ads::SimulationSettings sim;  // fill after 0.2 s, shows do not fail
    std::vector<std::string> calls;
};

std::string quotedLine(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

bool adLineMatches(std::string_view pattern, std::string_view line) {
    return globMatches(pattern, line);
}

void installAdsCommands(Session& session) {
    // Each lambda below that needs the state holds its own shared pointer to it, so it outlives
    // this function and stays the same across worlds.
    auto state = std::make_shared<AdsKitState>();
    // A plain pointer, used whenever the observer reports a call: the session must outlive the
    // networks that keep the observer.
    Session* s = &session;

    session.onNewWorld([state, s](engine::World& w) {
        auto& net = engine::ads::network(w);
        net.configure(state->sim);
        net.setCallObserver([state, s](const std::string& line) {
            state->calls.push_back(line);
            if (s->options().trace) std::fprintf(s->out(), "  ad %s\n", line.c_str());
        });
    });

    // With no world running, only the shared state has changed; the hook above hands the settings
    // to the next world.
    auto applySettings = [state](Session& ses) {
        if (auto* w = ses.worldOrNull()) engine::ads::network(*w).configure(state->sim);
    };

    session.define(
        "ads",
        "ads fill on|off | latency S | fail-show on|off | watch | skip | close | click banner|interstitial | "
        "clear",
        [state, applySettings](Session& ses, Command& c) {
            // The result is the word's position in this list, and the case numbers and tests below
            // depend on it: a new word belongs at the end, or they all have to move.
            size_t what = c.choice("the ads command", {"fill", "latency", "fail-show", "watch", "skip",
                                                       "close", "click", "clear"});
            switch (what) {
                case 0:
                    state->sim.fill = c.boolean("on or off");
                    break;
                case 1: {
                    double seconds = c.number("S");
                    if (seconds < 0 || seconds > 1e6)
                        c.usageError("S must be a number of seconds, 0 or more");
                    state->sim.latency = seconds;
                    break;
                }
                case 2:
                    state->sim.failShow = c.boolean("on or off");
                    break;
                // The answers store nothing; they are carried out below, once their words have
                // been read.
                case 3:
                case 4:
                case 5:
                case 6:
                    break;
                case 7:
                    state->calls.clear();
                    break;
            }
            // Click takes one more word than the other answers, so it reads that word before
            // done() and returns on its own.
            if (what == 6) {
                size_t kind = c.choice("what the player taps", {"banner", "interstitial"});
                c.done();
                auto& net = engine::ads::network(ses.app());
                bool ok = kind == 0 ? net.clickBanner() : net.clickInterstitial();
                // A tap with no such ad on screen fails the command, so that a scenario does not
                // go on as if the ad had been clicked.
                if (!ok) throw CommandError(kind == 0 ? "no banner is shown" : "no interstitial is showing");
                return;
            }
            c.done();
            // Only the first three commands change the settings. Clear matches neither branch and
            // so never asks for a running app.
            if (what <= 2) {
                applySettings(ses);
            } else if (what >= 3 && what <= 5) {
                auto& net = engine::ads::network(ses.app());
                if (what == 3 && !net.watchRewarded()) throw CommandError("no rewarded ad is showing");
                if (what == 4 && !net.skipRewarded()) throw CommandError("no rewarded ad is showing");
                if (what == 5 && !net.closeInterstitial()) throw CommandError("no interstitial is showing");
            }
        });

    session.define("expect ad", "expect ad \"LINE\"", [state](Session& ses, Command& c) {
        std::string want = c.word("LINE");
        c.done();
        bool found = false;
        std::string seen;
        for (auto& line : state->calls) {
            // The loop goes on after a match because it also gathers every call for the failure
            // message.
            found = found || adLineMatches(want, line);
            seen += (seen.empty() ? "" : "; ") + line;
        }
        ses.expect(found, "ad " + quotedLine(want), seen.empty() ? "no SDK call" : seen);
    });

    session.define("expect count ad", "expect count ad \"TEXT\" N", [state](Session& ses, Command& c) {
        std::string want = c.word("TEXT");
        NumberMatch n = c.numberMatch("N");
        c.done();
        int have = 0;
        // Each matching line adds 1, so repeated calls count separately.
        for (auto& line : state->calls) have += adLineMatches(want, line);
        ses.expect(n.holds(have), fmt::format("{} SDK calls {}", n.text(), quotedLine(want)),
                   fmt::format("{}", have));
    });

    // Reads the shared state alone, so it also works before the first run and shows the settings
    // the next one will get.
    session.define("print ads", "print ads", [state](Session& ses, Command& c) {
        c.done();
        ses.say(fmt::format("ads: fill {}, latency {} s, fail-show {}", state->sim.fill ? "on" : "off",
                            state->sim.latency, state->sim.failShow ? "on" : "off"));
        if (state->calls.empty()) ses.say("(no SDK call)");
        for (auto& line : state->calls) ses.say(line);
    });
}

}  // namespace patrol
