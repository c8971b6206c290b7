/*
 * Sets up the window, the GL backend and the session, then advances the game frame by frame. A
 * caller alternates pump(), which handles events and tells whether to go on, with frame(), which
 * steps the world, ends the input frame and draws. Event handling, stepping and drawing go through
 * ensureScreen(), which ties the screen to the session's current world. quit_ is set but not
 * cleared again, so a requested end is final.
 */
#include "app/window/game_window.h"

#include <fmt/format.h>

#include "engine/scene/scene_manager.h"

namespace patrol {

std::unique_ptr<GameWindow> GameWindow::open(const engine::Registry& registry, const WindowRunOptions& o,
                                             const std::vector<KitInstaller>& kits, engine::LogSink* echo,
                                             std::FILE* out, std::string& error) {
    // The constructor is private, out of reach of std::make_unique.
    std::unique_ptr<GameWindow> g(new GameWindow());
    g->window_ = engine::sdl::SdlWindow::open(o.window, error);
    if (!g->window_) return nullptr;
    engine::sdl::SdlWindow* w = g->window_.get();
    g->gl_ = engine::gl::GlRenderBackend::create([w] { return w->drawableSize(); }, error);
    if (!g->gl_) return nullptr;

    g->input_ = std::make_unique<engine::sdl::SdlInput>();
    ScenarioOptions options{o.contentDir, o.prefsPath, false, echo, "", o.dataDir};
    options.prefsNotice = o.prefsNotice;
    options.inputDevices = g->input_.get();
    g->session_ = std::make_unique<Session>(registry, options, out);
    for (auto& install : kits) install(*g->session_);
    try {
        // Seed, settings and shared state go in before `start`, so the first scene already finds
        // them. A command that throws ends up as the text in `error`.
        g->session_->command(fmt::format("seed {}", o.seed));
        for (auto& [key, value] : o.prefs) g->session_->command(fmt::format("pref {} {}", key, value));
        if (o.level > 0) g->session_->command(fmt::format("state i_CurrentLevel {}", o.level));
        if (o.vehicle > 0) g->session_->command(fmt::format("state bus_Number {}", o.vehicle));
        // The loading screen while the first scene loads.
        engine::World& world = g->session_->ensureWorld();
        // Serves the first load alone; ensureScreen() makes the lasting screen later.
        engine::Screen loading(world.objects(), o.contentDir, *g->gl_);
        loading.presentLoading();
        g->window_->swap();
        if (o.start) g->session_->command(fmt::format("start {}", o.scene));
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    if (o.start) g->ensureScreen();
    return g;
}

// Users go before what they use: the screen draws through gl_, and the session's worlds read
// input_. window_ is released last, as the first member declared.
GameWindow::~GameWindow() {
    screen_.reset();
    session_.reset();  // the run ends and the stored settings are written out
    gl_.reset();
    input_.reset();
}

void GameWindow::ensureScreen() {
    // A new run (the game restarted) has a new store: the screen follows it.
    engine::World& w = session_->app();
    // Returning here for a known world also keeps the load callback below registered once per
    // world.
    if (screen_ && screenWorld_ == &w) return;
    screen_ = std::make_unique<engine::Screen>(w.objects(), w.contentDir(), *gl_);
    screenWorld_ = &w;
    windowInput_.newRun();
    // Every later scene load shows the loading screen while it runs.
    w.scenes().onLoadStarting([this](int) {
        screen_->presentLoading();
        window_->swap();
    });
}

void GameWindow::handle(const engine::sdl::WindowEvent& e) {
    ensureScreen();
    if (e.kind == engine::sdl::WindowEvent::Kind::Key) {
        // Other keys need nothing here, since poll() was given input_.
        if (e.key == "f11" && e.down) window_->toggleFullscreen();
        return;
    }
    if (!windowInput_.handle(world(), e, [this] { return screen_->layout(); }, onControl)) quit_ = true;
}

bool GameWindow::pump() {
    for (const auto& e : window_->poll(input_.get())) handle(e);
    if (world().device().quitRequested()) quit_ = true;
    return !quit_;
}

bool GameWindow::frame(double seconds) {
    ensureScreen();
    engine::World& w = world();
    // A changed count means a load during the step: 1 before and 2 after returns true.
    const uint64_t before = w.scenes().loadCount();
    w.frame(seconds);
    windowInput_.endFrame(w);
    const bool loaded = w.scenes().loadCount() != before;
    present();
    return loaded;
}

void GameWindow::present() {
    ensureScreen();
    screen_->present();
    window_->swap();
}

}  // namespace patrol
