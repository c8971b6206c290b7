// The game as a person plays it, in a real window: what the sound device plays (SDL's disk driver
// writes it to a file, paced as a sound card would take it), the links a click hands to the desktop's
// browser, and the ads in front of the game, watched and closed by clicks.
//
// Also a checker for the command-line tests: `play_window_tests --loudness FILE` prints the loudness of
// a disk-driver file and exits 1 when it is silent.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/window/game_window.h"
#include "engine/kits/ads/ad_face.h"
#include "engine/kits/builtin.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_manager.h"
#include "game/registry.h"
#include "harness/scenario/runner.h"

using namespace patrol;
namespace fs = std::filesystem;

namespace {

// Root mean square of the float samples in [from, to) bytes of a disk-driver file (stereo float, as the
// device asks for it).
double loudness(const std::string& file, uintmax_t from = 0, uintmax_t to = UINTMAX_MAX) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from / 4 * 4));
    double sum = 0;
    uintmax_t n = 0;
    float f;
    for (uintmax_t at = from / 4 * 4; at + 4 <= to && in.read(reinterpret_cast<char*>(&f), 4); at += 4)
        if (std::isfinite(f)) {
            sum += double(f) * f;
            ++n;
        }
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

uintmax_t sizeOf(const std::string& file) {
    std::error_code ec;
    const uintmax_t s = fs::file_size(file, ec);
    return ec ? 0 : s;
}

struct PlayWindow : ::testing::Test {
    engine::Registry registry;
    std::unique_ptr<GameWindow> game;
    fs::path dir;
    std::string sound;

    void SetUp() override {
        engine::registerBuiltins(registry);
        game::registerAll(registry);
        dir = fs::path(testing::TempDir()) / ("patrol-play-window-" + std::to_string(getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        sound = (dir / "audio.raw").string();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", sound.c_str(), 1);
    }
    void TearDown() override {
        game.reset();
        unsetenv("SDL_AUDIODRIVER");
        fs::remove_all(dir);
    }
    // Call through ASSERT_NO_FATAL_FAILURE: a window that does not open ends the test.
    void open(int scene, int level, std::vector<std::pair<std::string, int>> prefs) {
        WindowRunOptions o;
        o.contentDir = PATROL_CONTENT_DIR;
        o.dataDir = dir.string();
        o.scene = scene;
        o.level = level;
        o.prefs = std::move(prefs);
        o.window.width = 1280;
        o.window.height = 720;
        o.window.vsync = false;
        std::string error;
        game = GameWindow::open(registry, o, defaultKits(), nullptr, stdout, error);
        ASSERT_TRUE(game) << error;
    }
    // Frames at the pace a player sees them, so that the sound device hears each state for as long.
    void play(double seconds) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < int(seconds * 60); ++i) {
            game->pump();
            game->playFrame(1.0 / 60.0);
            std::this_thread::sleep_until(start + std::chrono::duration<double>((i + 1) / 60.0));
        }
    }
    // Without drawing, as fast as the machine goes: to get to a moment of a level.
    void skip(double seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            game->pump();
            game->world().frame(1.0 / 60.0);
        }
    }
    glm::vec2 centreOf(const std::string& name) {
        for (const engine::UiElement& e : game->currentScreen().layout().elements)
            if (e.object.name() == name && e.drawn) return (e.min + e.max) * 0.5f;
        ADD_FAILURE() << name << " is not on screen";
        return glm::vec2(-1.f);
    }
    void click(glm::vec2 at) {
        engine::sdl::WindowEvent e;
        e.kind = engine::sdl::WindowEvent::Kind::PointerDown;
        e.point = at;
        e.down = true;
        game->handle(e);
        e.kind = engine::sdl::WindowEvent::Kind::PointerUp;
        e.down = false;
        game->handle(e);
    }
    void key(SDL_Keycode k, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = k;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
        SDL_PushEvent(&e);
    }
    bool heard() {
        if (game->soundDriver() != "disk") {
            ADD_FAILURE() << "the window opened no disk sound device (driver \"" << game->soundDriver()
                          << "\")";
            return false;
        }
        return true;
    }
};

// What the sound device plays: the menu's music, the engine by its load, and silence once the player
// has switched music and sound off.
TEST_F(PlayWindow, TheSoundDevicePlaysWhatTheGameMixes) {
    ASSERT_NO_FATAL_FAILURE(open(0, 0, {{"FIRSTTIMEOPENING", 0}, {"ConsentSet", 1}}));
    ASSERT_TRUE(heard());
    play(1.5);
    const double menu = loudness(sound);
    EXPECT_GT(menu, 0.01) << "the main menu is silent";
    game.reset();

    // The engine alone (the level's music stored off): louder with the throttle held than at idle.
    ASSERT_NO_FATAL_FAILURE(open(2, 1, {{"FIRSTTIME", 0}, {"FirstTime", 1}, {"Music", 0}, {"Sound", 1}}));
    play(1.0);  // the level starts and the engine settles
    uintmax_t mark = sizeOf(sound);
    play(2.0);
    const double idle = loudness(sound, mark, sizeOf(sound));
    key(SDLK_UP, true);
    play(0.5);  // the engine revs up
    game->session().command("expect action throttle 1");
    EXPECT_EQ(game->session().tally().failed, 0) << "the held key does not reach the throttle";
    mark = sizeOf(sound);
    play(2.0);
    const double throttle = loudness(sound, mark, sizeOf(sound));
    key(SDLK_UP, false);
    std::printf("heard: the main menu rms %.3f; level 1's engine rms %.3f at idle, %.3f with Up held\n", menu,
                idle, throttle);
    EXPECT_GT(throttle, idle * 1.2) << "idle rms " << idle << ", throttle held " << throttle;
    game.reset();

    // Stored off after the audio service's first run (which would switch them on).
    ASSERT_NO_FATAL_FAILURE(open(
        0, 0, {{"FIRSTTIMEOPENING", 0}, {"ConsentSet", 1}, {"FirstTime", 1}, {"Music", 0}, {"Sound", 0}}));
    mark = sizeOf(sound);
    play(1.5);
    EXPECT_LT(loudness(sound, mark, sizeOf(sound)), 1e-4)
        << "music and sound are off, yet something is heard";
}

// The menu's rate button hands the store page to the desktop's browser (here a stand-in xdg-open that
// writes its argument down), and the screen says the link is opening.
TEST_F(PlayWindow, ARateClickOpensTheStorePageInTheBrowser) {
    const fs::path bin = dir / "bin", got = dir / "links.txt";
    fs::create_directories(bin);
    {
        std::ofstream s(bin / "xdg-open");
        s << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << got.string() << "'\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);

    ASSERT_NO_FATAL_FAILURE(open(0, 0, {{"FIRSTTIMEOPENING", 0}, {"ConsentSet", 1}}));
    play(1.5);  // the menu's buttons answer after a second
    click(centreOf("BtnRate"));
    play(0.2);
    setenv("PATH", path.c_str(), 1);

    std::string links;
    for (int i = 0; i < 200 && links.empty(); ++i) {
        std::ifstream in(got);
        links.assign(std::istreambuf_iterator<char>(in), {});
        if (links.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(links, "https://store.example.com/store/apps/details?id=com.example.patrol\n");
    EXPECT_EQ(game->linkNote(), "Opening store.example.com in your browser…");
    bool shown = false;
    for (const engine::UiDraw& d : game->screen().lastFrame().interface)
        shown |= d.kind == engine::UiDraw::Kind::Text && d.text == game->linkNote();
    EXPECT_TRUE(shown) << "the note is not drawn";
    play(GameWindow::kLinkNoteSeconds);
    EXPECT_EQ(game->linkNote(), "");
}

// The rewarded offer of the last thirty seconds, played in the window: Yes, the video in front of the
// held game for its fifteen seconds, closed, the reward panel, OK, and two more minutes on the clock.
TEST_F(PlayWindow, ARewardedVideoWatchedToItsEndAddsTwoMinutes) {
    ASSERT_NO_FATAL_FAILURE(open(2, 1, {{"FIRSTTIME", 0}}));
    game->session().command("call MobAdsNetwork InitializeAds");  // as the main menu does
    skip(49);
    play(0.5);
    game->session().command("expect prop TimerText TextMesh.text \"0:10\"");
    click(centreOf("WatchVideoBtn"));
    play(0.2);
    click(centreOf("PermissionYesBtn"));
    play(0.2);
    auto& net = engine::ads::network(game->world());
    ASSERT_TRUE(net.rewardedShowing()) << "Yes showed no video";
    const glm::vec2 screen(game->gl().drawableSize());
    const engine::ads::AdFace::Box close = game->adFace().places(net, screen).close;
    ASSERT_FALSE(close.empty());

    // The video holds the game: frames go by on screen, none in the world.
    const double before = game->world().clock().realtimeSinceStartup();
    for (int i = 0; i < 64; ++i) {  // 16 s in quarter seconds
        game->pump();
        EXPECT_FALSE(game->playFrame(0.25));
    }
    EXPECT_EQ(game->world().clock().realtimeSinceStartup(), before);
    bool earned = false;
    for (const engine::UiDraw& d : game->screen().lastFrame().interface)
        earned |= d.kind == engine::UiDraw::Kind::Text && d.text.find("earned") != std::string_view::npos;
    EXPECT_TRUE(earned) << "the video's end says nothing of the reward";

    std::vector<std::string> answers;
    game->onAd = [&](std::string_view a) { answers.emplace_back(a); };
    click((close.min + close.max) * 0.5f);
    EXPECT_EQ(answers, std::vector<std::string>{"watch"});
    play(0.3);
    EXPECT_FALSE(net.rewardedShowing());
    game->session().command("expect active youAreRewarded yes");
    click(centreOf("RewardedOkBtn"));
    play(0.7);
    game->session().command("expect state f_Munites 2");
    game->session().command("expect timescale 1");
    EXPECT_EQ(game->session().tally().failed, 0);
}

// Driven by the arrow keys away from a building's wall, its back to it, and then turned, in the window: in
// every drawn frame the driving camera keeps clear of the wall and of everything solid (without the
// pull-in it stands inside the building for the first second).
TEST_F(PlayWindow, TheDrivingCameraNeverEntersAWall) {
    ASSERT_NO_FATAL_FAILURE(open(2, 3, {{"FIRSTTIME", 0}}));
    skip(0.5);
    // On the avenue's east pavement, heading west, the face of the building at x 18 close behind.
    game->session().command("place Model_Cars_SUV 13.5 0.6 90 270");
    skip(0.2);
    engine::GameObject camera = game->session().resolve("DrvMainCamera");
    int frames = 0, inside = 0;
    auto drive = [&](double seconds) {
        for (int i = 0; i < int(seconds * 60); ++i, ++frames) {
            game->pump();
            game->playFrame(1.0 / 60.0);
            const glm::vec3 at = camera.transform().position();
            for (engine::Collider* c : game->world().physics().overlapSphere(at, 0.29f, false)) {
                ++inside;
                ADD_FAILURE() << "frame " << frames << ": the camera at (" << at.x << ", " << at.y << ", "
                              << at.z << ") is in \"" << c->gameObject().name() << "\"";
            }
            if (inside > 5) return;
        }
    };
    drive(0.5);  // standing
    key(SDLK_UP, true);
    drive(1.5);
    key(SDLK_RIGHT, true);
    drive(1.0);
    key(SDLK_RIGHT, false);
    key(SDLK_UP, false);
    drive(0.5);
    EXPECT_EQ(inside, 0);
    const glm::vec3 car = game->session().resolve("Model_Cars_SUV").transform().position();
    EXPECT_GT(glm::length(car - glm::vec3(13.5f, 0.6f, 90.f)), 8.f) << "the keys drove the car";
}

// An interstitial in front has every click and key: the game's buttons under it do not answer, Esc does
// nothing until the close button is up and then closes it, and the game held behind it goes on.
TEST_F(PlayWindow, AnInterstitialInFrontTakesEveryClickAndKey) {
    ASSERT_NO_FATAL_FAILURE(open(2, 1, {{"FIRSTTIME", 0}}));
    game->session().command("call MobAdsNetwork InitializeAds");
    play(1.0);
    const glm::vec2 pause = centreOf("PauseBtn");
    game->session().command("call MobAdsNetwork ShowInterstitial");
    play(0.1);
    auto& net = engine::ads::network(game->world());
    ASSERT_TRUE(net.interstitialShowing());
    std::vector<std::string> answers;
    game->onAd = [&](std::string_view a) { answers.emplace_back(a); };

    click(pause);
    key(SDLK_ESCAPE, true);
    key(SDLK_ESCAPE, false);
    play(0.5);
    game->session().command("expect state pause no");
    EXPECT_TRUE(net.interstitialShowing()) << "Esc closed it before its close button was up";
    EXPECT_TRUE(answers.empty());

    for (int i = 0; i < 20; ++i) {  // the close button comes up after 5 s
        game->pump();
        game->playFrame(0.25);
    }
    key(SDLK_ESCAPE, true);
    key(SDLK_ESCAPE, false);
    play(0.3);
    EXPECT_EQ(answers, std::vector<std::string>{"close"});
    EXPECT_FALSE(net.interstitialShowing());
    game->session().command("expect state pause no");  // the Esc was the ad's, not the game's
    game->session().command("expect timescale 1");
    EXPECT_EQ(game->session().tally().failed, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--loudness") {
        const double rms = loudness(argv[2]);
        std::printf("%.4f\n", rms);
        return rms > 0.01 ? 0 : 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
