// The runner and the command line against hostile input: time commands that would never end, integers
// that would wrap, scenario files that are not files, a settings file that is not a store, a demo whose
// scene does not load, content whose build table or settings are broken.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/cli.h"
#include "engine/platform/app_settings.h"
#include "harness/bot.h"
#include "harness/check.h"
#include "harness/demo.h"
#include "harness/replay.h"
#include "harness/scenario/runner.h"
#include "harness/scenario/session.h"
#include "tests/engine/support/fault_vfs.h"
#include "tests/fixture/fixture_behaviours.h"

namespace {

namespace fs = std::filesystem;

// What a session or a command prints, kept in a temporary file.
class Printed {
public:
    Printed() : file_(std::tmpfile()) {}
    ~Printed() { std::fclose(file_); }
    std::FILE* file() const { return file_; }
    std::string text() const {
        // Pushes buffered output to the file before reading from the start. Reading to the end
        // leaves the position there, so later output is appended and text() can be called again
        // between commands.
        std::fflush(file_);
        std::rewind(file_);
        std::string out;
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, file_)) > 0;) out.append(buf, n);
        return out;
    }

private:
    std::FILE* file_;
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The empty braces are the end-of-stream iterator. A file that cannot be opened gives an empty
    // string, not an error.
    return {std::istreambuf_iterator<char>(in), {}};
}

// Gives each test a registry with the fixture types and an empty scratch directory, removed again
// afterwards.
class Hostile : public testing::Test {
protected:
    Hostile() {
        fixture::registerFixture(registry);
        // A run that ended before its destructor may have left files under the same process
        // number, and the tests below depend on what the directory holds.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Hostile() override { fs::remove_all(dir); }

    // A copy of the fixture content to break.
    std::string content() {
        // Without an overwrite option the copy throws when a file already exists, so a second call
        // in one test needs the earlier copy removed first.
        fs::copy(PATROL_FIXTURE_CONTENT, dir / "content", fs::copy_options::recursive);
        return (dir / "content").string();
    }
    void write(const fs::path& p, const std::string& text) {
        // Creates missing parent folders, so a test can write into a data directory that does not
        // exist yet. An existing file is replaced.
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // runApp with these arguments: its status, and what it wrote to standard output and error.
    int app(std::vector<std::string> args, std::string& out, std::string& err) {
        patrol::AppSetup setup;
        setup.program = "patrol_test";
        setup.registerTypes = fixture::registerFixture;
        // Takes the place of the program name, which main would receive as its first argument. It
        // is inserted before any pointers are taken, since inserting moves the strings.
        args.insert(args.begin(), "patrol_test");
        std::vector<char*> argv;
        // The pointers refer to the strings in args, which stays unchanged and alive until runApp
        // returns.
        for (auto& a : args) argv.push_back(a.data());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = patrol::runApp(static_cast<int>(argv.size()), argv.data(), setup);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return status;
    }

    engine::Registry registry;
    // The process number keeps test processes running at the same time out of each other's files.
    fs::path dir = fs::path(testing::TempDir()) / ("patrol-hostile-" + std::to_string(getpid()));
};

TEST_F(Hostile, EndlessTimeAndWrappingIntegersAreErrors) {
    Printed out;
    patrol::Session s(registry, patrol::ScenarioOptions{PATROL_FIXTURE_CONTENT}, out.file());
    const std::pair<const char*, const char*> lines[] = {
        {"start 0", nullptr},
        {"frames 216001", "N must be from 0 to 216000 (an hour at 60 frames per second)"},
        {"frames -1", "N must be from 0 to 216000"},
        {"run 3600.5", "SECONDS must be from 0 to 3600"},
        {"run 1e308", "SECONDS must be a number a float can hold (-3.4e38 … 3.4e38)"},
        {"preff Volume 1e39", "the value must be a number a float can hold"},
        {"fps 1001", "N must be from 1 to 1000"},
        {"fps 0", "N must be from 1 to 1000"},
        {"fps 1000", nullptr},
        {"run 3600", "3600 s at 1000 frames per second is 3600000 frames; one command runs at most 216000"},
        {"fps 60", nullptr},
        {"run 0.5", nullptr},
        {"state level 2147483648",
         "\"2147483648\" is out of range for an integer field (-2147483648 to 2147483647)"},
        {"state level -2147483649", "\"-2147483649\" is out of range for an integer field"},
        {"state level 1e300", "\"1e300\" is out of range for an integer field"},
        {"state level 2147483647", nullptr},
        {"expect state level 2147483647", nullptr},
    };
    int n = 0, errors = 0;
    for (auto [line, error] : lines) {
        s.runLine("limits.scn", ++n, line);
        if (!error) continue;
        ++errors;
        EXPECT_NE(out.text().find(fmt::format("ERROR limits.scn:{}: {}", n, error)), std::string::npos)
            << line << "\n"
            << out.text();
    }
    EXPECT_EQ(s.tally().errors, errors);
    EXPECT_EQ(s.tally().passed, 1);
    EXPECT_EQ(s.app().clock().frameCount(), 30);  // only "run 0.5" ran
}

TEST_F(Hostile, AScenarioFileThatIsADirectoryIsAnError) {
    Printed out;
    const std::string folder = (dir / "not-a-file.scn").string();
    fs::create_directories(folder);
    patrol::Tally t = patrol::runScenarioFiles(
        {folder}, registry, patrol::ScenarioOptions{PATROL_FIXTURE_CONTENT}, {}, out.file());
    EXPECT_EQ(t.errors, 1);
    EXPECT_NE(out.text().find("ERROR " + folder + ": is a directory, not a scenario file\n"),
              std::string::npos)
        << out.text();
    EXPECT_TRUE(out.text().ends_with("0 passed, 1 failed\n")) << out.text();
}

// A FIFO or an endless device given as a scenario, a recording, a margin table or the data directory's
// settings is refused at once with the file named: nothing waits for a writer, nothing fills the memory.
TEST_F(Hostile, InputsThatAreNotRegularFilesAreRefusedAtOnce) {
    fs::create_directories(dir);
    const std::string fifo = (dir / "fifo").string(), endless = (dir / "endless").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", endless);
    for (const std::string& path : {fifo, endless}) {
        SCOPED_TRACE(path);
        const std::string kind = path == fifo ? "(a FIFO)" : "(a device)";
        Printed out;
        patrol::Tally t = patrol::runScenarioFiles(
            {path}, registry, patrol::ScenarioOptions{PATROL_FIXTURE_CONTENT}, {}, out.file());
        EXPECT_EQ(t.errors, 1);
        EXPECT_NE(out.text().find("ERROR " + path + ": cannot open the file (it is not a regular file " +
                                  kind + ")"),
                  std::string::npos)
            << out.text();
        std::string error;
        EXPECT_FALSE(patrol::readReplay(path, error));
        EXPECT_EQ(error, path + ": cannot open the recording (it is not a regular file " + kind + ")");
        EXPECT_FALSE(patrol::readMarginTable(path, error));
        EXPECT_EQ(error, "cannot read the margin table " + path + " (it is not a regular file " + kind + ")");
    }
    // settings.json of the data directory: reported in the log, its values ignored, the game goes on.
    const fs::path data = dir / "data";
    fs::create_directories(data);
    ASSERT_EQ(::mkfifo((data / "settings.json").c_str(), 0600), 0);
    engine::DevLog log;
    engine::MemorySink lines;
    log.addSink(&lines);
    engine::AppSettings::load(PATROL_FIXTURE_CONTENT, data.string(), log);
    bool said = false;
    for (const auto& l : lines.lines())
        said |= l.text.find((data / "settings.json").string() +
                            ": cannot be read (it is not a regular file (a FIFO))") != std::string::npos;
    EXPECT_TRUE(said);
    fs::remove_all(dir);
}

// Numbers on the command line are taken as what they will be stored in: whole numbers in range, and no
// NaN or infinity let through a range check (a NaN frame rate once made the bot loop for ever).
TEST(CommandLineNumbers, OnlyNumbersOfTheRangeAreTaken) {
    const CLI::Validator level = patrol::wholeNumberIn(0, 8), signedNumber = patrol::wholeNumberIn(-5, 5);
    const CLI::Validator fps = patrol::finiteNumberIn(10.0, 240.0);
    struct Case {
        const CLI::Validator* check;
        std::string text;
        bool ok;
    } cases[] = {
        {&level, "3", true},         {&level, "0", true},         {&level, "8", true},
        {&level, "9", false},        {&level, "-1", false},       {&level, "3x", false},
        {&level, "", false},         {&level, "+3", false},       {&level, "99999999999999999999", false},
        {&signedNumber, "-5", true}, {&signedNumber, "-", false}, {&fps, "60", true},
        {&fps, "10", true},          {&fps, "240", true},         {&fps, "nan", false},
        {&fps, "inf", false},        {&fps, "-nan", false},       {&fps, "1e3", false},
        {&fps, "60fps", false},      {&fps, "", false},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ((*c.check)(text).empty(), c.ok) << "\"" << c.text << "\"";
    }
    std::string nan = "nan";
    EXPECT_EQ(fps(nan), "must be a number from 10 to 240, not nan");
}

TEST_F(Hostile, PrefsThatIsNotAStoreIsRefusedAndADamagedStoreIsSaidWithoutLog) {
    const std::string scn = (dir / "ok.scn").string();
    write(scn, "pref LEVEL_2_LOCKED 0\n");
    std::string out, err;

    const fs::path notes = dir / "notes.txt";
    write(notes, "my own notes, not settings\n");
    EXPECT_EQ(
        app({"scenario", scn, "--content", PATROL_FIXTURE_CONTENT, "--prefs", notes.string()}, out, err), 2);
    EXPECT_NE(err.find("--prefs " + notes.string() + " is not a settings store"), std::string::npos) << err;
    EXPECT_EQ(readAll(notes), "my own notes, not settings\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()),
              2);  // nothing moved aside

    // A store that is damaged is one: moved aside, said once on standard error, and used afresh.
    const fs::path store = dir / "store.db";
    EXPECT_EQ(
        app({"scenario", scn, "--content", PATROL_FIXTURE_CONTENT, "--prefs", store.string()}, out, err), 0);
    fs::resize_file(store, 60);
    EXPECT_EQ(
        app({"scenario", scn, "--content", PATROL_FIXTURE_CONTENT, "--prefs", store.string()}, out, err), 0)
        << out << err;
    EXPECT_EQ(err.rfind("patrol_test: settings file " + store.string() + " is unusable: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

    // The data directory's store, as `prefs` opens it: random bytes are kept aside, said on standard error.
    const fs::path data = dir / "data";
    write(data / "prefs.db", std::string(3000, '\x7f'));
    EXPECT_EQ(app({"--data-dir", data.string(), "prefs"}, out, err), 0);
    EXPECT_NE(err.find("moved it to " + (data / "prefs.db.corrupt-").string()), std::string::npos) << err;
    EXPECT_NE(out.find("0 stored settings"), std::string::npos) << out;
    // `prefs --clear` on a disk that refuses the write: it says so, fails, and the settings are still there.
    const fs::path full = dir / "full";
    write(full / "set.scn", "pref LEVEL_2_LOCKED 0\n");
    EXPECT_EQ(app({"scenario", (full / "set.scn").string(), "--content", PATROL_FIXTURE_CONTENT, "--prefs",
                   (full / "prefs.db").string()},
                  out, err),
              0);
    {
        testing_vfs::FaultVfs vfs;
        vfs.diskFull = true;
        EXPECT_EQ(app({"--data-dir", full.string(), "prefs", "--clear"}, out, err), 1) << out << err;
        EXPECT_NE(err.find("could not delete the settings in " + (full / "prefs.db").string()),
                  std::string::npos)
            << err;
    }
    EXPECT_EQ(app({"--data-dir", full.string(), "prefs"}, out, err), 0);
    EXPECT_NE(out.find("LEVEL_2_LOCKED = 0 (int)"), std::string::npos) << out;
    // A data directory that is a file: the run goes on in memory, and says so.
    write(dir / "file-not-dir", "x");
    EXPECT_EQ(app({"--data-dir", (dir / "file-not-dir").string(), "prefs"}, out, err), 1);
    EXPECT_NE(err.find("settings are kept in memory for this run"), std::string::npos) << err;
}

TEST_F(Hostile, TheDemoStopsAtTheFirstSceneThatDoesNotLoad) {
    const std::string broken = content();
    write(fs::path(broken) / "scenes/level.json", R"({ "scene": "Level", "objects": [ { "nme": "x" } ] })");
    patrol::ScenarioOptions options{broken};
    const std::vector<patrol::DemoStep> script = {
        {{}, {"start 0"}, "started on {scene}", {}},
        {{}, {"load 1", "frames 1"}, "now on {scene}", {}},
        {{}, {"frames 1"}, "never told", {}},
    };
    Printed out;
    EXPECT_EQ(patrol::runDemo(script, registry, options, {}, out.file()), 1);
    const std::string text = out.text();
    EXPECT_NE(text.find("- started on Menu\n"), std::string::npos) << text;
    EXPECT_NE(text.find("The demo stopped: cannot load scene 1: " + broken +
                        "/scenes/level.json at /objects/0/nme: "),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("now on"), std::string::npos) << text;
    EXPECT_EQ(text.find("never told"), std::string::npos) << text;
}

TEST_F(Hostile, CheckFailsAnEmptyBuildTableAndBrokenSettings) {
    const std::string c = content();
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string says;
    };
    const Case cases[] = {
        {"empty build table", [&] { write(fs::path(c) / "build.json", R"({ "scenes": [] })"); },
         "the build table lists no scenes"},
        {"settings not JSON", [&] { write(fs::path(c) / "settings.json", "{ oops }"); },
         c + "/settings.json: invalid JSON at line 1, column 3: "},
        {"settings a directory", [&] { fs::create_directories(fs::path(c) / "settings.json"); },
         c + "/settings.json: is a directory"},
        // What the game would otherwise find wrong only when it runs.
        {"no such physics engine",
         [&] { write(fs::path(c) / "settings.json", R"({ "physics.backend": "havok" })"); },
         c + "/settings.json: physics.backend: no backend named \"havok\""},
        {"empty package name", [&] { write(fs::path(c) / "settings.json", R"({ "app.packageName": "" })"); },
         c + "/settings.json: app.packageName: \"\" is not a package identifier"},
        {"no interstitial unit",
         [&] { write(fs::path(c) / "settings.json", R"({ "ads.interstitialIds": [] })"); },
         c + "/settings.json: ads.interstitialIds: the list is empty"},
        {"truncated mesh",
         [&] { write(fs::path(c) / "meshes" / "car.json", R"({ "parts": [ { "shape": "box", )"); },
         c + "/meshes/car.json: "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fs::remove_all(c);
        content();
        k.make();
        Printed out;
        engine::DevLog log;
        EXPECT_EQ(patrol::runCheck(c, registry, log, out.file()), 1);
        EXPECT_NE(out.text().find(k.says), std::string::npos) << out.text();
    }
}

}  // namespace
