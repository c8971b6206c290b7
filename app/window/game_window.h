#pragma once
// The game in a window: a session of the app (as `scenario` and `demo` run it) whose frames are drawn
// by the GL backend into an SDL window, with the mouse and keyboard reaching the game.
//
// Input: keys and game controllers are the world's input devices (SdlInput), turned into actions by the
// controls layer; a left click or a touch reaches the on-screen control under it (window_input.h);
// losing focus pauses a level through its pause button; F11 toggles full screen. Closing the window ends
// the run with the stored settings written out.
//
// The desktop as the phone: the window opens the default sound device (SdlAudio) and plays every
// world's mix through it, and gives every run's Device the desktop's browser, controller rumble and
// screensaver (SdlDevice); a link handed to the browser is told on screen for a few seconds. Without a
// sound device the game plays on silently, saying so once.
//
// Ads: the run's simulated ads network gets a face (AdFace): the banner, an interstitial or a rewarded
// video drawn over the game (the interface lays out below the banner), answered by clicks (and Esc for a
// close button that is up). While a full-screen ad is in front it has every click and key; the answers reach
// the network as the `ads` scenario commands make them, and onAd hears of each.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/window_input.h"
#include "engine/audio/sdl/sdl_audio.h"
#include "engine/kits/ads/ad_face.h"
#include "engine/kits/ui/screen.h"
#include "engine/platform/sdl/sdl_device.h"
#include "engine/platform/sdl/sdl_input.h"
#include "engine/platform/sdl/sdl_window.h"
#include "engine/render/gl/gl_backend.h"
#include "harness/scenario/session.h"

namespace patrol {

struct WindowRunOptions {
    std::string contentDir;
    std::string prefsPath;            // empty: settings in memory
    engine::PrefsNotice prefsNotice;  // told what the settings file must tell the player
    std::string dataDir;
    int scene = 0;
    int level = 0;    // 0: the shared state's own
    int vehicle = 0;  // the main menu's vehicle choice (bus_Number); 0: the shared state's own
    uint32_t seed = 1;
    std::vector<std::pair<std::string, int>> prefs;  // stored before the app starts
    std::string analyticsFile;                       // empty: analytics events in memory only
    // Sound, links, rumble and the screensaver reach the desktop (off for a screenshot's run).
    bool desktop = true;
    bool start = true;  // false: the caller starts the app (a bot, a replay, a recording)
    engine::sdl::WindowOptions window;
};

class GameWindow {
public:
    // Opens the window and the GL backend, shows the loading screen and starts the app on the scene.
    // Null with `error` filled when there is no display or the scene cannot start.
    static std::unique_ptr<GameWindow> open(const engine::Registry& registry, const WindowRunOptions& options,
                                            const std::vector<KitInstaller>& kits, engine::LogSink* echo,
                                            std::FILE* out, std::string& error);
    ~GameWindow();

    // Events from the window; false once the player closed it or the game asked to quit.
    bool pump();
    void handle(const engine::sdl::WindowEvent& e);
    // One frame of `seconds` real time, drawn; true when a scene was loaded during it.
    bool frame(double seconds);
    // A frame of `patrol play`: while a full-screen ad is in front and the ads network pauses the app
    // behind one (the game asks it to), the world and its sound hold still and only the screen is
    // drawn; otherwise frame(). True when the world stepped (a recording writes that frame down).
    bool playFrame(double seconds);
    // Told of every answer a click or Esc gave an ad, after it reached the network, as the recordings'
    // word for it ("watch", "close" …).
    std::function<void(std::string_view)> onAd;
    const engine::ads::AdFace& adFace() const { return adFace_; }
    // The sound device's driver ("" when the window plays without sound).
    std::string soundDriver() const { return audio_ ? audio_->driver() : std::string(); }
    void present();

    // How long the note on a link stays: "Opening … in your browser…", or "No browser could be opened
    // for …" when the desktop refused it.
    static constexpr double kLinkNoteSeconds = 3.0;
    // The note on screen now ("" when none).
    const std::string& linkNote() const { return note_; }

    engine::World& world() { return session_->app(); }
    engine::Screen& screen() { return *screen_; }
    // The screen of the current run (made anew after the app restarted).
    engine::Screen& currentScreen() {
        ensureScreen();
        return *screen_;
    }
    // Told of every on-screen button, toggle or slider a click, a tap or a drag made act, after it acted
    // (recordings; what keys and controllers do, Esc included, reaches the game as actions).
    std::function<void(engine::Component&)> onControl;
    engine::sdl::SdlWindow& window() { return *window_; }
    engine::gl::GlRenderBackend& gl() { return *gl_; }
    bool quit() const { return quit_; }
    Session& session() { return *session_; }

private:
    GameWindow() = default;
    void ensureScreen();
    void showLinkNote(const std::string& url, bool opened);
    void buildOverlay();  // appends the link note
    engine::ads::Network* adsNetwork();
    void fitAroundBanner();
    void answerAd(engine::ads::Network& net, engine::ads::AdFace::Answer answer);

    std::unique_ptr<engine::sdl::SdlWindow> window_;
    std::unique_ptr<engine::sdl::SdlInput> input_;  // before the session: its worlds use it
    std::unique_ptr<engine::sdl::SdlDevice> device_;
    std::unique_ptr<engine::SdlAudio> audio_;  // outlives every world (ends after the run)
    WindowInput windowInput_;
    std::unique_ptr<engine::gl::GlRenderBackend> gl_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<engine::Screen> screen_;
    engine::World* screenWorld_ = nullptr;
    bool quit_ = false;
    double time_ = 0;  // real seconds of the frames played and held so far
    std::string note_;
    double noteUntil_ = 0;
    std::vector<engine::UiDraw> overlay_;  // its texts point into this window's strings and the face's
    engine::ads::AdFace adFace_;
    bool held_ = false;  // play holds the world behind a full-screen ad
};

// `play` and `shot`, for the program's command line.
std::vector<struct AppCommand> windowCommands();

}  // namespace patrol
