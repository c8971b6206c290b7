/*
 * Turns a command line into one run of a subcommand and an exit status. runApp() declares the
 * global options and the subcommands, the program's own among them, then parses, sets up the log
 * sinks and dispatches on whichever subcommand was parsed. The option variables are filled by the
 * parse through references, so they are declared ahead of it and read after it. The dispatch sits
 * in a lambda whose result passes through a last check of the log file, which can turn a success
 * into a failure.
 */
#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "engine/platform/data_dir.h"
#include "engine/platform/prefs.h"
#include "harness/check.h"
#include "harness/demo.h"
#include "harness/monkey.h"
#include "harness/scenario/runner.h"

#ifndef PATROL_SOURCE_DIR
#define PATROL_SOURCE_DIR "."
#endif

namespace patrol {

// The relative "content" is tested against the working directory, and an error from the test
// counts as not found because it goes to `ec` instead of throwing. The fallback is not tested, so
// a folder that does not exist can be returned.
std::string resolveContentDir(const std::string& given) {
    if (!given.empty()) return given;
    std::error_code ec;
    if (std::filesystem::is_directory("content", ec)) return "content";
    return std::string(PATROL_SOURCE_DIR) + "/content";
}

namespace {

// Pairs a subcommand with its usage line, so that a parse error can show the line of the command
// it occurred in. The pointer is not owned; the App belongs to the parser.
struct Usage {
    const CLI::App* command;
    std::string line;
};

}  // namespace

// The lambda returns an empty string to accept and a message to refuse, as CLI11 validators do.
// The text is tested for digits first because strtoll would skip leading spaces and stop at
// trailing letters: "12x" is refused, not read as 12.
CLI::Validator wholeNumberIn(long long lo, long long hi) {
    return CLI::Validator(
        [lo, hi](std::string& s) -> std::string {
            const bool digits = !s.empty() &&
                                s.find_first_not_of("0123456789", s[0] == '-' ? 1 : 0) == std::string::npos &&
                                s != "-";
            errno = 0;
            char* end = nullptr;
            const long long v = digits ? std::strtoll(s.c_str(), &end, 10) : 0;
            // strtoll clamps a number too big for long long and sets ERANGE; without that test the
            // clamped value could pass when `hi` is the largest long long.
            if (!digits || errno == ERANGE || v < lo || v > hi)
                return fmt::format("must be a whole number from {} to {}, not {}", lo, hi, s);
            return {};
        },
        fmt::format("{}..{}", lo, hi));
}

CLI::Validator finiteNumberIn(double lo, double hi) {
    return CLI::Validator(
        [lo, hi](std::string& s) -> std::string {
            char* end = nullptr;
            const double v = s.empty() ? NAN : std::strtod(s.c_str(), &end);
            // Text left at `end` refuses "1.5m", and isfinite() refuses "nan", which would slip
            // past both range comparisons since they are false for it. An empty text is refused
            // before `end` is read, as strtod() has not set it then.
            if (s.empty() || *end || !std::isfinite(v) || v < lo || v > hi)
                return fmt::format("must be a number from {} to {}, not {}", lo, hi, s);
            return {};
        },
        fmt::format("{}..{}", lo, hi));
}

int runApp(int argc, char** argv, const AppSetup& setup) {
    const std::string& prog = setup.program;
    CLI::App cli{"Patrol: a police-mission game, played headless until it has a window.", prog};
    cli.require_subcommand(1);
    // Subcommands take this setting from their parent when they are added, so it has to come
    // before the add_subcommand() calls.
    cli.fallthrough();

    // The global options belong to the program, so they are accepted before the subcommand; fallthrough()
    // hands those written after it back here, so either place works.
    std::string dataDir, contentDir;
    bool logToStderr = false;
    cli.add_option("--content", contentDir, "content folder (default: ./content)");
    cli.add_option(
        "--data-dir", dataDir,
        "data directory: prefs.db (patrol prefs), settings.json and analytics.jsonl (patrol demo and play); "
        "default $XDG_DATA_HOME/patrol");
    cli.add_flag("--log", logToStderr, "write the development log to standard error");
    std::string logFile;
    cli.add_option("--log-file", logFile, "append the development log to this file");

    std::vector<std::string> files;
    std::string prefsPath;
    bool trace = false;
    CLI::App* scenario = cli.add_subcommand("scenario", "play scenario files and check what happens");
    scenario->add_option("FILE", files, "scenario files, each played in a fresh run")->required();
    scenario->add_option("--prefs", prefsPath, "a settings file to use instead of empty in-memory settings");
    scenario->add_flag("--trace", trace,
                       "print every development-log line and analytics event as it happens");

    CLI::App* check =
        cli.add_subcommand("check", "hold every scene of the content against the code's contracts");

    CLI::App* demo = cli.add_subcommand("demo", "play a built-in session headless and tell what happens");

    MonkeyOptions monkeyOptions;
    CLI::App* monkey =
        cli.add_subcommand("monkey", "play a seeded random stream of a player's inputs and check the game");
    const CLI::Validator wholeNumber(
        [](std::string& s) {
            return s.find_first_not_of("0123456789") == std::string::npos && !s.empty()
                       ? std::string()
                       : "must be a whole number, 0 or more, not " + s;
        },
        "N>=0");
    monkey->add_option("--seed", monkeyOptions.seed, "the stream's seed (default 1)")->check(wholeNumber);
    monkey->add_option("--events", monkeyOptions.events, "how many events to play (default 1000)")
        ->check(wholeNumber);
    monkey->add_option("--scene", monkeyOptions.scene, "the build index to launch on (default 0)")
        ->check(wholeNumber);
    monkey
        ->add_option("--from", monkeyOptions.from,
                     "play the events before K silently and unchecked, then print and check each one")
        ->check(wholeNumber);

    bool clearPrefs = false;
    CLI::App* prefs = cli.add_subcommand("prefs", "list the stored settings of the data directory");
    prefs->add_flag("--clear", clearPrefs, "delete every stored setting first");

    // Runs in step with setup.commands: entry i here belongs to command i there, which the usage
    // loop below relies on. declare() is called before the parse so that its options are known to
    // it; the function it returns runs after.
    std::vector<std::pair<CLI::App*, std::function<int(const CommandContext&)>>> extra;
    for (const AppCommand& c : setup.commands) {
        CLI::App* sub = cli.add_subcommand(c.name, c.description);
        extra.emplace_back(sub, c.declare(*sub));
    }

    const std::string globals = "[--content DIR] [--data-dir DIR] [--log] [--log-file FILE]";
    std::vector<Usage> usages = {
        {scenario, fmt::format("usage: {} scenario FILE... [--prefs PATH] [--trace] {}", prog, globals)},
        {check, fmt::format("usage: {} check {}", prog, globals)},
        {demo, fmt::format("usage: {} demo {}", prog, globals)},
        {prefs, fmt::format("usage: {} prefs [--clear] {}", prog, globals)},
        {monkey,
         fmt::format("usage: {} monkey [--seed S] [--events N] [--scene N] [--from K] {}", prog, globals)},
    };
    std::string commandNames = "scenario|check|demo|prefs|monkey";
    for (size_t i = 0; i < extra.size(); ++i) {
        usages.push_back(
            {extra[i].first, fmt::format("usage: {} {} {}", prog, setup.commands[i].usage, globals)});
        commandNames += "|" + setup.commands[i].name;
    }
    const std::string mainUsage =
        fmt::format("usage: {} {} {} ... (--help for more)", prog, globals, commandNames);

    // The help exceptions derive from ParseError in CLI11, so they are caught first; the other way
    // round a request for help would end as wrong arguments with status 2.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::string usage = mainUsage;
        bool inCommand = false;
        // A failure inside a subcommand shows that command's usage; one before any subcommand was
        // reached keeps the main line.
        for (auto& u : usages)
            if (u.command->parsed()) {
                usage = u.line;
                inCommand = true;
            }
        std::string what = e.what();
        // A misspelt subcommand reads better than "a subcommand is required".
        if (!inCommand && !cli.remaining().empty())
            what = fmt::format("unknown command \"{}\"", cli.remaining().front());
        std::cerr << prog << ": " << what << "\n" << usage << "\n";
        return 2;  // wrong arguments, whatever the parser's own code for them
    }

    // Where the development log goes besides the in-memory record: standard error, a file, or both.
    engine::StreamSink stderrSink(stderr);
    std::unique_ptr<engine::StreamSink> fileSink;
    // Opened before any command runs, so a log path that cannot be opened stops the program with
    // status 2 and no work done.
    if (!logFile.empty() && !(fileSink = engine::StreamSink::openFile(logFile))) {
        std::cerr << prog << ": cannot append to the log file " << logFile << "\n";
        return 2;
    }
    // One sink fans a line out to both destinations, so the log and the scenario options need to
    // carry just a single pointer, `echo`. It captures stderrSink and fileSink by reference and
    // therefore must not outlive them.
    engine::CallbackSink echoSink([&](const engine::LogLine& line) {
        if (logToStderr) stderrSink.write(line);
        if (fileSink) fileSink->write(line);
    });
    engine::LogSink* echo = logToStderr || fileSink ? &echoSink : nullptr;
    engine::DevLog log;
    if (echo) log.addSink(echo);

    // What the stored settings must tell the player (a file moved aside, settings kept in memory, a write
    // the disk refused) reaches standard error even without --log, which would say it already.
    engine::PrefsNotice prefsNotice = [&](const std::string& line) {
        if (!logToStderr) std::cerr << prog << ": " << line << "\n";
    };

    // The return statements inside leave just this lambda, so the log file is still finished and
    // checked below whichever command ran.
    const int status = [&]() -> int {
        engine::Registry registry;
        if (setup.registerTypes) setup.registerTypes(registry);

        if (scenario->parsed()) {
            if (!prefsPath.empty()) {
                // A file the user names is only ever used as a settings store, never replaced by one.
                std::string refusal;
                // Tried once here, ahead of the scenarios, so a refused file ends the run with
                // status 2 before any scenario is played. The result is used as a yes or no; the
                // path itself goes on to the runner in the options.
                if (!engine::SqlitePrefs::openNamed(prefsPath, log, refusal, prefsNotice)) {
                    std::cerr << prog << ": --prefs " << refusal << "; name a settings file or a new path\n";
                    return 2;
                }
            }
            ScenarioOptions options{resolveContentDir(contentDir), prefsPath, trace, echo};
            options.prefsNotice = prefsNotice;
            Tally t = runScenarioFiles(files, registry, options, setup.kits, stdout);
            return t.failures() == 0 ? 0 : 1;
        }
        if (check->parsed()) return runCheck(resolveContentDir(contentDir), registry, log, stdout);
        if (demo->parsed()) {
            // The demo tells a fresh installation, so its settings stay in memory; what it reports goes to
            // the data directory's analytics file, as the game's would.
            std::string dir = dataDir.empty() ? engine::defaultDataDir() : dataDir;
            std::error_code ec;
            std::filesystem::create_directories(dir, ec);
            ScenarioOptions options{resolveContentDir(contentDir),
                                    "",
                                    false,
                                    echo,
                                    (std::filesystem::path(dir) / "analytics.jsonl").string(),
                                    dir};
            return runDemo(setup.demo ? setup.demo() : demoScript(), registry, options, setup.kits, stdout);
        }
        if (monkey->parsed()) {
            ScenarioOptions options{resolveContentDir(contentDir), "", false, echo};
            return runMonkey(registry, options, setup.kits, monkeyOptions, stdout);
        }
        if (prefs->parsed()) {
            std::string dir = dataDir.empty() ? engine::defaultDataDir() : dataDir;
            auto store = engine::SqlitePrefs::open(engine::prefsPath(dir), log, prefsNotice);
            // The clear comes before entries() is read, so the list printed after --clear is what
            // the store holds then.
            if (clearPrefs) store->deleteAll();
            auto entries = store->entries();
            std::printf("%s: %zu stored setting%s\n", store->path().c_str(), entries.size(),
                        entries.size() == 1 ? "" : "s");
            for (auto& e : entries) {
                if (e.isFloat())
                    std::printf("  %s = %g (float)\n", e.key.c_str(),
                                static_cast<double>(std::get<float>(e.value)));
                else
                    std::printf("  %s = %d (int)\n", e.key.c_str(), std::get<int>(e.value));
            }
            // A clear the disk refused left the settings in the file: no success.
            return store->persistent() && store->unsaved() == 0 ? 0 : 1;
        }
        // The program's own commands are looked at last and get what they need in one context,
        // with the data directory and content folder already resolved.
        for (auto& [sub, run] : extra)
            if (sub->parsed())
                return run(CommandContext{registry, echo,
                                          dataDir.empty() ? engine::defaultDataDir() : dataDir, setup.kits,
                                          resolveContentDir(contentDir), prefsNotice});
        std::cerr << mainUsage << "\n";
        return 2;
    }();
    // The log file the user asked for holds every line, or the run says it does not.
    if (std::string why; fileSink && !fileSink->finish(why)) {
        std::cerr << prog << ": the log file " << logFile << " could not be written in full (" << why
                  << ")\n";
        // A command's own failure status is kept; just a 0 is turned into 1.
        return status == 0 ? 1 : status;
    }
    return status;
}

}  // namespace patrol
