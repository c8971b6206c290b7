// The window's devices end to end, without a display: SDL events pushed into SDL's own queue (the
// "dummy" video driver) go the way `patrol play` takes them — SdlInput for keys and game controllers,
// WindowInput for fingers, the mouse and focus — into the real gameplay and main-menu scenes. Checked:
// the actions the game reads, the messages the on-screen buttons send, which device is in use, a
// game controller plugged in and out (a virtual one), focus loss, quitting, and a binding that
// outlives the process's settings store.
#include "engine/platform/sdl/sdl_input.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/window/window_input.h"
#include "engine/kits/builtin.h"
#include "engine/kits/rig/touch_input.h"
#include "engine/kits/ui/screen.h"
#include "engine/kits/ui/touch_control.h"
#include "engine/platform/controls.h"
#include "engine/platform/input.h"
#include "engine/platform/sdl/sdl_device.h"
#include "engine/render/backend.h"
#include "game/registry.h"
#include "harness/scenario/runner.h"
#include "harness/scenario/session.h"

using namespace patrol;

namespace {

constexpr glm::ivec2 kScreen{1280, 720};

struct SdlInputTest : ::testing::Test {
    engine::Registry registry;
    std::unique_ptr<engine::sdl::SdlInput> devices;
    std::unique_ptr<Session> session;
    std::unique_ptr<engine::HeadlessRenderBackend> backend;
    std::unique_ptr<engine::Screen> screen;
    WindowInput window;
    bool open = true;
    std::vector<std::string> tapped;  // the controls the window's input reports as acted on (a recording's)

    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    void SetUp() override {
        engine::registerBuiltins(registry);
        game::registerAll(registry);
        devices = std::make_unique<engine::sdl::SdlInput>();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        screen.reset();
        session.reset();
        devices.reset();
    }
    void startGame(const std::string& prefsPath, std::initializer_list<const char*> setup) {
        screen.reset();
        session.reset();
        ScenarioOptions o;
        o.contentDir = PATROL_CONTENT_DIR;
        o.prefsPath = prefsPath;
        o.inputDevices = devices.get();
        session = std::make_unique<Session>(registry, o, stdout);
        for (auto& install : defaultKits()) install(*session);
        for (const char* line : setup) session->command(line);
        backend = std::make_unique<engine::HeadlessRenderBackend>(kScreen);
        screen = std::make_unique<engine::Screen>(world().objects(), world().contentDir(), *backend);
        window.newRun();
    }
    engine::World& world() { return session->app(); }
    engine::Controls& controls() { return world().input().controls(); }
    float action(engine::Action a) { return world().input().action(a); }
    // What `patrol play` does with SDL's queue between two frames, then one frame.
    void frame() {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (auto w = devices->take(e, kScreen, kScreen))
                open = window.handle(
                           world(), *w, [this] { return screen->layout(); },
                           [this](engine::Component& c) { tapped.push_back(c.gameObject().name()); }) &&
                       open;
        world().frame(1.0 / 60.0);
        window.endFrame(world());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    glm::vec2 centreOf(const std::string& name) {
        for (const auto& e : screen->layout().elements)
            if (e.object.name() == name) return (e.min + e.max) * 0.5f;
        ADD_FAILURE() << name << " is not on screen";
        return {};
    }
    bool drawn(const std::string& name) {
        screen->present();
        return backend->drew(name);
    }
    static void finger(Uint32 type, int id, glm::vec2 px) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = px.x / kScreen.x;
        e.tfinger.y = px.y / kScreen.y;
        e.tfinger.pressure = type == SDL_FINGERUP ? 0.f : 1.f;
        SDL_PushEvent(&e);
    }
    static void key(SDL_Keycode sym, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
    }
    static void windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    void expectState(const std::string& line) { session->command("expect state " + line); }
};

}  // namespace

TEST_F(SdlInputTest, FingersKeysAndAControllerDriveTheActionsAndTheLastDeviceUsedWins) {
    startGame("", {"prefs clear", "pref FIRSTTIME 0", "state i_CurrentLevel 1", "start 2"});
    frames(2);
    ASSERT_EQ(controls().device(), engine::InputDevice::Touch);

    // A finger on the gas pedal, another on the steering wheel's rim turned a quarter to the right.
    const glm::vec2 gas = centreOf("Gas"), wheel = centreOf("DriveWheel");
    finger(SDL_FINGERDOWN, 3, gas);
    finger(SDL_FINGERDOWN, 4, wheel + glm::vec2(0, -80));
    finger(SDL_FINGERMOTION, 4, wheel + glm::vec2(80, 0));
    frame();
    EXPECT_EQ(action(engine::Action::Throttle), 1.f);
    EXPECT_NEAR(action(engine::Action::Steer), 90.f / 120.f, 0.01f);
    finger(SDL_FINGERUP, 3, gas);
    finger(SDL_FINGERUP, 4, wheel + glm::vec2(80, 0));
    frame();
    EXPECT_EQ(action(engine::Action::Throttle), 0.f);
    EXPECT_EQ(action(engine::Action::Steer), 0.f);

    // A finger on no control is the on-foot rig's: on the touch screen from its start to its end.
    auto& touches = engine::TouchScreen::of(world()).touches;
    finger(SDL_FINGERDOWN, 5, {400, 360});
    frame();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, engine::TouchPhase::Stationary) << "seen Began in the frame it landed";
    finger(SDL_FINGERMOTION, 5, {464, 360});
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (auto w = devices->take(e, kScreen, kScreen))
            window.handle(world(), *w, [this] { return screen->layout(); });
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, engine::TouchPhase::Moved);
    EXPECT_NEAR(touches[0].delta.x, 0.05f, 1e-4f);
    EXPECT_NEAR(touches[0].position.y, 0.5f, 1e-4f);
    frame();
    finger(SDL_FINGERUP, 5, {464, 360});
    frame();
    EXPECT_TRUE(touches.empty());
    EXPECT_EQ(action(engine::Action::Throttle), 0.f);

    // The keyboard: arrows drive, and the screen's driving controls go while it is in use.
    key(SDLK_UP, true);
    key(SDLK_LEFT, true);
    frames(2);
    EXPECT_EQ(controls().device(), engine::InputDevice::Keyboard);
    EXPECT_EQ(action(engine::Action::Throttle), 1.f);
    EXPECT_EQ(action(engine::Action::Steer), -1.f);
    EXPECT_FALSE(drawn("Gas"));
    EXPECT_FALSE(drawn("DriveWheel"));
    key(SDLK_UP, false);
    key(SDLK_LEFT, false);
    frame();
    EXPECT_EQ(action(engine::Action::Throttle), 0.f);

    // A game controller plugged in while the game runs (a virtual one), driven, then pulled out.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    frame();
    ASSERT_EQ(devices->openControllers(), 1u);
    EXPECT_EQ(controls().pads().size(), 1u);
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_TRUE(stick);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    frames(2);
    EXPECT_EQ(controls().device(), engine::InputDevice::Gamepad);
    EXPECT_EQ(action(engine::Action::Throttle), 1.f);
    EXPECT_EQ(action(engine::Action::Steer), 1.f);
    EXPECT_FALSE(drawn("Gas"));
    SDL_JoystickDetachVirtual(index);
    frames(2);
    EXPECT_EQ(devices->openControllers(), 0u);
    EXPECT_TRUE(controls().pads().empty());
    EXPECT_EQ(controls().device(), engine::InputDevice::Touch) << "the screen's controls come back";
    EXPECT_EQ(action(engine::Action::Throttle), 0.f) << "what the controller held is let go";
    EXPECT_TRUE(drawn("Gas"));
}

// The desktop as the phone: the game's vibration is a short rumble of each controller that has one, and
// the screen-sleep setting the main menu makes (never sleep) keeps the screensaver off.
TEST_F(SdlInputTest, VibrationRumblesTheControllersAndTheMenuKeepsTheScreenOn) {
    startGame("",
              {"prefs clear", "pref FIRSTTIMEOPENING 0", "pref FirstTime 1", "pref Vibration 1", "start 0"});
    frames(2);
    struct Rumbles {
        int count = 0;
        Uint16 low = 0, high = 0;
    } rumbles;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.userdata = &rumbles;
    desc.Rumble = [](void* user, Uint16 low, Uint16 high) {
        auto* r = static_cast<Rumbles*>(user);
        ++r->count;
        r->low = low;
        r->high = high;
        return 0;
    };
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    frame();
    ASSERT_EQ(devices->openControllers(), 1u);

    engine::sdl::SdlDevice desktop(devices.get());
    SDL_EnableScreenSaver();  // as the window leaves it (sdl_window.cpp)
    world().device().setBackend(&desktop);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled()) << "the menu asked for a screen that never sleeps";
    session->command("call SoundsManager PlayVibration");
    EXPECT_EQ(world().device().vibrations(), 1);
    EXPECT_EQ(rumbles.count, 1);
    EXPECT_GT(rumbles.low, 0);
    EXPECT_GT(rumbles.high, 0);

    world().device().setSleepTimeout(engine::Device::SystemSetting);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    world().device().setBackend(nullptr);
    SDL_JoystickDetachVirtual(index);
    frames(2);
}

TEST_F(SdlInputTest, ButtonsOnScreenAndTheirActionsSendTheirMessagesAndFocusLossPauses) {
    startGame("", {"prefs clear", "pref FIRSTTIME 0", "state i_CurrentLevel 1", "start 2"});
    frames(2);
    // A tap on the pause button reaches GameController.PauseBtnUp; the mouse on resume brings it back.
    const glm::vec2 pause = centreOf("PauseBtn");
    finger(SDL_FINGERDOWN, 1, pause);
    finger(SDL_FINGERUP, 1, pause);
    frame();
    expectState("pause yes");
    frames(40);  // the panel slides in; the game freezes
    session->command("expect timescale 0");
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.which = 0;
    const glm::vec2 resume = centreOf("ResumeBtn");
    click.button.x = static_cast<int>(resume.x);
    click.button.y = static_cast<int>(resume.y);
    SDL_PushEvent(&click);
    frame();
    expectState("pause no");

    // Esc is the pause action: it presses the pause button.
    key(SDLK_ESCAPE, true);
    key(SDLK_ESCAPE, false);
    frame();
    expectState("pause yes");
    frames(40);
    key(SDLK_ESCAPE, true);
    key(SDLK_ESCAPE, false);
    frame();
    expectState("pause no");

    // Focus lost while driving: the keys held are let go and the level pauses.
    key(SDLK_UP, true);
    frame();
    EXPECT_EQ(action(engine::Action::Throttle), 1.f);
    tapped.clear();
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    frame();
    expectState("pause yes");
    // ... and the pause button it pressed is reported, so a recording of the session has it.
    EXPECT_EQ(tapped, std::vector<std::string>{"PauseBtn"});
    frame();
    EXPECT_EQ(action(engine::Action::Throttle), 0.f);
    EXPECT_EQ(session->tally().failed, 0);

    // Closing the window quits.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    frame();
    EXPECT_FALSE(open);
}

TEST_F(SdlInputTest, ABindingChosenOnTheControlsPageOutlivesTheProcessSettingsStore) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "patrol_sdl_input_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string prefs = (dir / "prefs.db").string();
    startGame(prefs, {"pref FIRSTTIMEOPENING 0", "pref ConsentSet 1", "start 0", "frames 1",
                      "press BtnSetting", "frames 1"});
    // The mouse held on a slider of the settings drags it: its value follows the pointer.
    const glm::vec2 slider = centreOf("MusicSlider");
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = static_cast<int>(slider.x);
    press.button.y = static_cast<int>(slider.y);
    SDL_PushEvent(&press);
    SDL_Event drag{};
    drag.type = SDL_MOUSEMOTION;
    drag.motion.state = SDL_BUTTON_LMASK;
    drag.motion.x = static_cast<int>(slider.x) + 2000;  // far right: the slider's top
    drag.motion.y = static_cast<int>(slider.y);
    SDL_PushEvent(&drag);
    frame();
    session->command("expect prop MusicSlider Slider.value 0");
    drag.motion.x = static_cast<int>(slider.x) - 2000;
    SDL_PushEvent(&drag);
    frame();
    session->command("expect prop MusicSlider Slider.value -80");
    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&release);
    drag.motion.state = 0;
    drag.motion.x = static_cast<int>(slider.x);
    SDL_PushEvent(&drag);
    frame();
    session->command("expect prop MusicSlider Slider.value -80");  // let go: moving the mouse does nothing
    session->command("press ControlsBtn");
    frame();
    // The mouse on the accelerate row's key, then the key the player wants: G.
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    const glm::vec2 at = centreOf("Key");  // the first row's key: accelerate
    click.button.x = static_cast<int>(at.x);
    click.button.y = static_cast<int>(at.y);
    SDL_PushEvent(&click);
    frame();
    key(SDLK_g, true);
    key(SDLK_g, false);
    frames(2);
    session->command("expect prop AccelerateRow/Key TextMesh.text G");
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    frame();
    EXPECT_FALSE(open);
    EXPECT_EQ(session->tally().failed, 0);
    EXPECT_EQ(session->tally().passed, 4);

    // A new process state on the same settings file: G accelerates.
    startGame(prefs, {"start 2"});
    frame();
    key(SDLK_g, true);
    frame();
    EXPECT_EQ(action(engine::Action::Throttle), 1.f);
    session->command("expect pref Controls.accelerate.key 103");
    EXPECT_EQ(session->tally().failed, 0);
    screen.reset();
    session.reset();
    std::filesystem::remove_all(dir);
}
