#pragma once
// `patrol bot`: a player that wins the missions by itself, through what a player has and nothing else.
//
// Each chosen level is played in a run of its own, on the installation of a returning player who has
// unlocked every level and seen the tutorial: the app is launched on the selection scene, the bot pages
// to the level's card with the next button, presses play, closes the interstitial the loading shows,
// and plays the level until its level-complete dialog slides in (won) or a failure dialog does, or the
// clock is long gone (lost).
//
// What it may do is what a player may: hold the controls layer's actions (throttle, brake, steer,
// handbrake, fire, aim, move) through engine/kits/drive, tap the on-screen buttons a player sees (through
// the host's screen layout, so a hidden or covered button cannot be tapped), answer the ads. What it may
// read is what a player sees: where things are, which buttons are on screen, the clock. It never calls a
// behaviour or writes a field.
//
// The route. A level's root may carry "BotRoute" with children "Nav1", "Nav2", … in driving order from
// the level's start; the bot drives through them to the level's goal. Without it, it drives straight at
// the goal (the mission checkpoint, the stop or the parking zone named in the level's plan).
//
// Output: one line per level, "level N: won|lost, margin M:SS, game G s, F frames, real R s" (and why a
// lost level was lost), then the ratio of game time to real time over the whole run.
//
// Losing on purpose (`lose`): each way a level can be lost (bot_plan.h, waysToLose: "road", "boat",
// "forbidden", "traffic", "clock", "officer", and "offer", which wins after the rewarded video) is played
// in a run of its own, through real contacts only, and counts as done as asked when the level ends on
// that way's own dialog. "all" plays every way each chosen level has, the clock first. One line per run,
// "level N WAY: as asked (DIALOG), …" or "level N WAY: NOT as asked (…), …".
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "harness/replay.h"
#include "harness/scenario/session.h"

namespace patrol {

struct BotOptions {
    std::vector<int> levels;  // in the order to play them
    uint32_t seed = 1;
    double frameStep = 1.0 / 60.0;  // real seconds a frame
    double slack = 20.0;            // game seconds past the clock's limit before a level counts as lost
    std::string lose;               // empty: win each level; a way to lose it, or "all" of its ways
};

struct BotLevelResult {
    int level = 0;
    bool won = false;
    int marginSeconds = 0;   // the clock at the win (seconds left)
    double gameSeconds = 0;  // scaled game time from the launch to the end of the level
    long long frames = 0;
    double realSeconds = 0;
    std::string why;       // how it was lost
    std::string way;       // the way it was asked to be lost ("" when asked to win)
    std::string dialog;    // the dialog the level ended on ("" when none came up)
    bool asAsked = false;  // lost that way (or, for "offer", won after the video)
};

// Plays the levels through the host (whose session is fresh: no run yet). Results in order.
std::vector<BotLevelResult> playLevels(PlayHost& host, const BotOptions& options, std::FILE* out);

// The installation the bot plays on: a returning player with every level unlocked.
std::vector<engine::PrefEntry> botInstallation();

// The processor time this process has used so far, in seconds.
double processorSeconds();

// Prints the lines of a finished run; returns 0 when every level was won, else 1.
int reportBot(const std::vector<BotLevelResult>& results, double realSeconds, std::FILE* out);

// The table of margins a run is held to: the rows "| N | M:SS | …" of a Markdown file (the README's
// table of the bot's margins), level N won with M:SS left; a row "| N | lost | …" names a level the bot
// is not expected to win. Null with `error` when the file cannot be read or has no such rows.
std::optional<std::map<int, std::optional<int>>> readMarginTable(const std::string& path, std::string& error);
// Holds a run to the table: every level it lists as won must be won with no less than its margin minus
// `tolerance` seconds. Prints what fails; returns 0 when all hold, else 1.
int checkMargins(const std::vector<BotLevelResult>& results, const std::map<int, std::optional<int>>& table,
                 int tolerance, std::FILE* out);

// `patrol bot` headless. `record`: a recording to write (empty: none).
int runBot(const engine::Registry& registry, const ScenarioOptions& options,
           const std::vector<KitInstaller>& kits, const BotOptions& bot, const std::string& record,
           const std::string& marginsFile, std::FILE* out);

// What `patrol bot` exits with: with a margin table, whether the run holds to it; else whether every level
// was won.
int botStatus(const std::vector<BotLevelResult>& results, double realSeconds, const std::string& marginsFile,
              std::FILE* out);

}  // namespace patrol
