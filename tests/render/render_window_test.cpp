// The game drawn in a real window (under a virtual display in CI): every scene gives a frame that is a
// picture, its interface holds text, its world changes with the camera, and a mouse click on a button
// reaches the game through the same button components that scenarios press.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "app/window/game_window.h"
#include "engine/kits/builtin.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "engine/scene/scene_manager.h"
#include "game/registry.h"
#include "harness/scenario/runner.h"

using namespace patrol;

namespace {

struct Image {
    std::vector<uint8_t> rgba;
    glm::ivec2 size{0};
    uint32_t at(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * size.x + x) * 4];
        return p[0] | (p[1] << 8) | (p[2] << 16);
    }
};

size_t distinctColours(const Image& im, glm::ivec2 lo, glm::ivec2 hi) {
    std::set<uint32_t> seen;
    for (int y = std::max(lo.y, 0); y < std::min(hi.y, im.size.y); ++y)
        for (int x = std::max(lo.x, 0); x < std::min(hi.x, im.size.x); ++x) seen.insert(im.at(x, y));
    return seen.size();
}

struct WindowTest : ::testing::Test {
    engine::Registry registry;
    std::unique_ptr<GameWindow> game;
    void SetUp() override {
        engine::registerBuiltins(registry);
        game::registerAll(registry);
    }
    void open(int scene, int level, int frames = 30) {
        WindowRunOptions o;
        o.contentDir = PATROL_CONTENT_DIR;
        o.scene = scene;
        o.level = level;
        o.prefs = {{"FIRSTTIME", 0}};  // the controls tutorial was seen on an earlier visit
        o.window.width = 640;
        o.window.height = 360;
        o.window.hidden = true;
        o.desktop = false;  // pictures only: no sound device, no browser
        o.window.vsync = false;
        std::string error;
        game = GameWindow::open(registry, o, defaultKits(), nullptr, stdout, error);
        ASSERT_TRUE(game) << error;
        for (int i = 0; i < frames; ++i) {
            game->pump();
            game->world().frame(1.0 / 60.0);
        }
    }
    Image shot() {
        game->present();
        Image im;
        im.rgba = game->gl().readPixels(im.size);
        return im;
    }
    // The frame drawn again without its interface's texts.
    Image shotWithoutText() {
        engine::RenderFrame frame = game->screen().lastFrame();
        std::erase_if(frame.interface,
                      [](const engine::UiDraw& u) { return u.kind == engine::UiDraw::Kind::Text; });
        game->gl().draw(frame);
        Image im;
        im.rgba = game->gl().readPixels(im.size);
        return im;
    }
};

}  // namespace

TEST_F(WindowTest, EverySceneIsAPictureWithTextInItsInterfaceAndAWorldThatFollowsTheCamera) {
    struct Case {
        const char* what;
        int scene, level;
    } cases[] = {
        {"main menu", 0, 0}, {"selection", 1, 0}, {"gameplay, level 1", 2, 1}, {"gameplay, level 6", 2, 6}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(open(c.scene, c.level));
        Image a = shot();
        ASSERT_EQ(a.size, glm::ivec2(640, 360));
        EXPECT_GT(distinctColours(a, {0, 0}, a.size), 50u) << "not one colour";

        // Text: some label on screen, and where it stands the pixels are not what they are without it.
        std::vector<engine::UiDraw> texts;
        for (auto& u : game->screen().lastFrame().interface)
            if (u.kind == engine::UiDraw::Kind::Text && u.min.x >= 0 && u.max.x <= 640 && u.min.y >= 0 &&
                u.max.y <= 360)
                texts.push_back(u);
        ASSERT_FALSE(texts.empty()) << "no text on screen";
        Image bare = shotWithoutText();
        size_t changed = 0;
        for (auto& t : texts)
            for (int y = static_cast<int>(t.min.y); y < static_cast<int>(t.max.y); ++y)
                for (int x = static_cast<int>(t.min.x); x < static_cast<int>(t.max.x); ++x)
                    changed += a.at(x, y) != bare.at(x, y);
        EXPECT_GT(changed, 20u) << "the labels draw nothing";

        // The world (the frame without its interface, which may cover all of a menu) through a second
        // camera looking down from above, over the scene's own ones.
        auto worldOnly = [&] {
            game->present();
            engine::RenderFrame frame = game->screen().lastFrame();
            frame.interface.clear();
            game->gl().draw(frame);
            Image im;
            im.rgba = game->gl().readPixels(im.size);
            return im;
        };
        a = worldOnly();
        engine::GameObject eye = game->world().objects().createObject("TestEye");
        eye.transform().setPosition({0, 40, 0});
        eye.transform().setLocalEulerAngles({90, 0, 0});
        auto& cam = eye.add<engine::Camera>();
        cam.depth = 50;
        cam.cullingMask = ~(1 << engine::kUiLayer);
        game->world().objects().flushAwake();
        Image b = worldOnly();
        size_t differ = 0, total = 0;
        for (int y = 0; y < 360; y += 2)
            for (int x = 0; x < 640; x += 2) {
                ++total;
                differ += a.at(x, y) != b.at(x, y);
            }
        EXPECT_GT(differ, total / 10) << "the world looks the same through another camera";
        game.reset();
    }
}

TEST_F(WindowTest, AMouseClickOnTheHudsPauseButtonPausesTheGameAndEscResumesIt) {
    ASSERT_NO_FATAL_FAILURE(open(2, 2, 61));
    game->present();
    engine::InterfaceLayout layout = game->screen().layout();
    const engine::UiElement* pause = nullptr;
    for (auto& e : layout.elements)
        if (e.object.name() == "PauseBtn") pause = &e;
    ASSERT_TRUE(pause) << "the pause button is not on screen";
    game->session().command("expect state pause no");
    engine::sdl::SdlWindow::pushClick((pause->min + pause->max) * 0.5f, game->window());
    EXPECT_TRUE(game->pump());
    game->frame(1.0 / 60.0);
    game->session().command("expect state pause yes");
    // Clicking where nothing is does nothing.
    engine::sdl::SdlWindow::pushClick({320, 200}, game->window());
    game->pump();
    game->session().command("expect state pause yes");
    // Once the pause panel has slid in, Esc presses its resume button.
    for (int i = 0; i < 40; ++i) game->frame(1.0 / 60.0);
    SDL_Event esc{};
    esc.type = SDL_KEYDOWN;
    esc.key.keysym.sym = SDLK_ESCAPE;
    esc.key.state = SDL_PRESSED;
    SDL_PushEvent(&esc);
    game->pump();
    game->frame(1.0 / 60.0);
    game->session().command("expect state pause no");
    EXPECT_EQ(game->session().tally().failed, 0);
    EXPECT_EQ(game->session().tally().passed, 4);
}

TEST_F(WindowTest, EverySceneLoadShowsTheLoadingScreenWhileItRuns) {
    ASSERT_NO_FATAL_FAILURE(open(0, 0, 2));
    const uint64_t before = game->gl().loadingFrames();
    // Play on the main menu asks for the selection scene; the load runs at the end of the next frame.
    game->session().command("press BtnPlay");
    EXPECT_TRUE(game->frame(1.0 / 60.0));
    EXPECT_EQ(game->world().scenes().active().name, "Selection");
    EXPECT_EQ(game->gl().loadingFrames(), before + 1);
    // Frames without a load show the scene.
    EXPECT_FALSE(game->frame(1.0 / 60.0));
    EXPECT_EQ(game->gl().loadingFrames(), before + 1);
    EXPECT_FALSE(game->screen().lastFrame().loading);
    EXPECT_EQ(game->session().tally().failed, 0);
}

// A hidden 320 x 180 window and a store to build small worlds in, for tests of the GL backend itself.
struct GlWorldTest : ::testing::Test {
    engine::Registry registry;
    engine::DevLog log;
    std::unique_ptr<engine::ObjectStore> store;
    std::unique_ptr<engine::sdl::SdlWindow> window;
    void SetUp() override {
        engine::registerBuiltins(registry);
        store = std::make_unique<engine::ObjectStore>(registry, log);
        engine::sdl::WindowOptions wo;
        wo.width = 320;
        wo.height = 180;
        wo.hidden = true;
        wo.vsync = false;
        std::string error;
        window = engine::sdl::SdlWindow::open(wo, error);
        ASSERT_TRUE(window) << error;
    }
    // A backend that has drawn nothing yet.
    std::unique_ptr<engine::gl::GlRenderBackend> backend() {
        std::string error;
        auto b = engine::gl::GlRenderBackend::create([this] { return window->drawableSize(); }, error);
        EXPECT_TRUE(b) << error;
        return b;
    }
    engine::GameObject box(const char* name, glm::vec3 at, glm::vec3 scale, engine::Color colour) {
        engine::GameObject o = store->createObject(name);
        o.transform().setLocalPosition(at);
        o.transform().setLocalScale(scale);
        o.add<engine::MeshRenderer>().materials = {colour};
        return o;
    }
};

TEST_F(GlWorldTest, AShadowMapKeptForWhatStandsStillDrawsWhatAMapDrawnAfreshDraws) {
    // A pillar that stands, a crate that moves and stops, on a ground that takes their shadows, under a
    // sun that turns; a camera that steps along (the map's square follows it).
    auto kept = backend();
    ASSERT_TRUE(kept);
    engine::ObjectStore& objects = *this->store;
    const engine::Color sand(0.7f, 0.6f, 0.5f, 1);
    box("Ground", {0, -0.5f, 0}, {120, 1, 120}, sand).get<engine::MeshRenderer>().castShadows = false;
    engine::GameObject pillar = box("Pillar", {-3, 3, 6}, {1.5f, 6, 1.5f}, sand);
    engine::GameObject crate = box("Crate", {3, 1, 6}, {2, 2, 2}, sand);
    engine::GameObject sun = objects.createObject("Sun");
    sun.transform().setLocalEulerAngles({50, -30, 0});
    sun.add<engine::Light>().shadows = true;
    engine::GameObject eye = objects.createObject("Eye");
    eye.transform().setLocalPosition({0, 8, -6});
    eye.transform().setLocalEulerAngles({35, 0, 0});
    eye.add<engine::Camera>();
    objects.flushAwake();
    engine::RenderWorld world(objects, "");
    engine::RenderFrame frame;

    auto picture = [&](engine::gl::GlRenderBackend& b) {
        b.draw(frame);
        glm::ivec2 s;
        return b.readPixels(s);
    };
    // What a backend that has never seen the scene draws (every caster is new to it).
    auto afresh = [&] {
        auto fresh = backend();
        return fresh ? picture(*fresh) : std::vector<uint8_t>{};
    };
    // There are shadows to keep: without them the picture is another.
    world.build(frame, 320, 180);
    const std::vector<uint8_t> shadowed = picture(*kept);
    sun.get<engine::Light>().shadows = false;
    world.build(frame, 320, 180);
    EXPECT_FALSE(picture(*kept) == shadowed);
    sun.get<engine::Light>().shadows = true;

    struct Step {
        const char* what;
        std::function<void(int)> change;  // for each frame of the step
        int frames;
        bool redrawnAtLast;  // the map of what stands still is drawn again on the step's last frame
    } steps[] = {
        {"everything new, then standing still", [](int) {}, 12, false},
        {"the crate moving",
         [&](int i) {
             crate.transform().setLocalPosition({3.f - 0.4f * static_cast<float>(i + 1), 1, 6});
         },
         6, false},
        {"the crate standing where it stopped", [](int) {}, engine::gl::GlRenderBackend::kStillFrames, true},
        {"the pillar gone",
         [&](int i) {
             if (i == 0) objects.destroy(pillar);
             objects.flushDestroys();
         },
         1, true},
        {"the sun turned",
         [&](int i) {
             if (i == 0) sun.transform().setLocalEulerAngles({60, 20, 0});
         },
         1, true},
        {"the camera a long way on",
         [&](int i) {
             eye.transform().setLocalPosition({0, 8, -6.f + 20.f * static_cast<float>(i + 1)});
         },
         1, true},
    };
    for (auto& step : steps) {
        SCOPED_TRACE(step.what);
        std::vector<uint8_t> last;
        for (int i = 0; i < step.frames; ++i) {
            step.change(i);
            world.build(frame, 320, 180);
            last = picture(*kept);
            // Once it has left what stands still (its first move), a moving caster redraws none of it.
            if (i > 0 && i + 1 < step.frames && std::string(step.what) == "the crate moving") {
                EXPECT_EQ(kept->stats().shadowRedraws, 0) << "a moving caster redraws what stands still";
            }
        }
        EXPECT_EQ(kept->stats().shadowRedraws, step.redrawnAtLast ? 1 : 0);
        EXPECT_TRUE(last == afresh()) << "the kept map draws another picture";
    }
}

TEST_F(GlWorldTest, ACameraThatALaterCameraPaintsOverIsLeftOutAndTheFrameLooksTheSame) {
    auto gl = backend();
    ASSERT_TRUE(gl);
    for (float x : {-3.f, 0.f, 3.f}) box("Box", {x, 1, 8}, {1, 1, 1}, engine::Color(0.7f, 0.3f, 0.2f, 1));
    auto eye = [&](const char* name, glm::vec3 at, glm::vec4 rect, float depth) {
        engine::GameObject o = store->createObject(name);
        o.transform().setLocalPosition(at);
        auto& c = o.add<engine::Camera>();
        c.rect = rect;
        c.depth = depth;
        return o;
    };
    engine::GameObject under = eye("Under", {0, 4, -4}, {0, 0, 1, 1}, 0);
    engine::GameObject over = eye("Over", {1, 2, 0}, {0, 0, 1, 1}, 1);
    store->flushAwake();
    engine::RenderWorld world(*store, "");
    auto picture = [&](int& drawCalls) {
        engine::RenderFrame frame;
        world.build(frame, 320, 180);
        gl->draw(frame);
        drawCalls = gl->stats().drawCalls;
        glm::ivec2 size;
        return gl->readPixels(size);
    };
    int both = 0, alone = 0, corner = 0;
    const std::vector<uint8_t> covered = picture(both);
    under.get<engine::Camera>().enabled = false;
    const std::vector<uint8_t> single = picture(alone);
    EXPECT_TRUE(covered == single);
    EXPECT_EQ(both, alone);
    // A later camera over part of the screen leaves the one under it drawn.
    under.get<engine::Camera>().enabled = true;
    over.get<engine::Camera>().rect = {0.5f, 0.5f, 0.5f, 0.5f};
    picture(corner);
    EXPECT_GT(corner, alone);
}

int main(int argc, char** argv) {
    // --check-png FILE W H: the image has that size and is not one colour (for the shot command test).
    if (argc == 5 && std::string(argv[1]) == "--check-png") {
        SDL_Surface* s = IMG_Load(argv[2]);
        if (!s) {
            std::printf("cannot read %s: %s\n", argv[2], IMG_GetError());
            return 1;
        }
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        Image im;
        im.size = {rgba->w, rgba->h};
        im.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
        for (int y = 0; y < rgba->h; ++y)
            std::memcpy(&im.rgba[static_cast<size_t>(y) * rgba->w * 4],
                        static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch, rgba->w * 4);
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(s);
        size_t colours = distinctColours(im, {0, 0}, im.size);
        bool ok = im.size == glm::ivec2(std::atoi(argv[3]), std::atoi(argv[4])) && colours > 50;
        std::printf("%s: %dx%d, %zu colours: %s\n", argv[2], im.size.x, im.size.y, colours,
                    ok ? "ok" : "not a frame");
        return ok ? 0 : 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
