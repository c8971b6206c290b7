#include "app/window/game_window.h"

#include <fmt/format.h>

#include "engine/render/canvas.h"
#include "engine/scene/scene_manager.h"

namespace patrol {

std::unique_ptr<GameWindow> GameWindow::open(const engine::Registry& registry, const WindowRunOptions& o,
                                             const std::vector<KitInstaller>& kits, engine::LogSink* echo,
                                             std::FILE* out, std::string& error) {
    std::unique_ptr<GameWindow> g(new GameWindow());
    g->window_ = engine::sdl::SdlWindow::open(o.window, error);
    if (!g->window_) return nullptr;
    engine::sdl::SdlWindow* w = g->window_.get();
    g->gl_ = engine::gl::GlRenderBackend::create([w] { return w->drawableSize(); }, error);
    if (!g->gl_) return nullptr;

    g->input_ = std::make_unique<engine::sdl::SdlInput>();
    ScenarioOptions options{o.contentDir, o.prefsPath, false, echo, o.analyticsFile, o.dataDir};
    options.prefsNotice = o.prefsNotice;
    options.inputDevices = g->input_.get();
    g->session_ = std::make_unique<Session>(registry, options, out);
    // The screen watches the run's store: it goes with the run, before the store does.
    g->session_->onEndRun([self = g.get()] {
        self->screen_.reset();
        self->screenWorld_ = nullptr;
    });
    if (o.desktop) {
        GameWindow* self = g.get();
        g->device_ = std::make_unique<engine::sdl::SdlDevice>(g->input_.get());
        g->device_->onLink = [self](const std::string& url, bool opened) { self->showLinkNote(url, opened); };
        g->session_->onNewWorld([self](engine::World& run) { run.device().setBackend(self->device_.get()); });
        std::string why;
        g->audio_ = engine::openSdlAudio(o.contentDir, &g->session_->log(), why);
        if (g->audio_) {
            g->session_->setAudio(g->audio_.get());
        } else {
            g->session_->log().warning(fmt::format("sound: {}; playing on without sound", why));
            std::fprintf(stderr, "patrol: no sound (%s); playing on without it\n", why.c_str());
        }
    }
    for (auto& install : kits) install(*g->session_);
    try {
        g->session_->command(fmt::format("seed {}", o.seed));
        for (auto& [key, value] : o.prefs) g->session_->command(fmt::format("pref {} {}", key, value));
        if (o.level > 0) g->session_->command(fmt::format("state i_CurrentLevel {}", o.level));
        if (o.vehicle > 0) g->session_->command(fmt::format("state bus_Number {}", o.vehicle));
        // The loading screen while the first scene loads.
        engine::World& world = g->session_->ensureWorld();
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

GameWindow::~GameWindow() {
    screen_.reset();
    if (session_) session_->endRun();  // the worlds go before the sound device they play through
    audio_.reset();
    session_.reset();  // the stored settings are written out
    gl_.reset();
    device_.reset();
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

engine::ads::Network* GameWindow::adsNetwork() {
    engine::World* w = session_->started() ? session_->worldOrNull() : nullptr;
    return w ? &engine::ads::network(*w) : nullptr;
}

void GameWindow::fitAroundBanner() {
    // The interface steps out of the banner's way, as a phone's layout leaves it room.
    engine::ScreenInsets insets;
    if (engine::ads::Network* net = adsNetwork()) {
        const glm::vec2 size(gl_->drawableSize());
        const engine::ads::AdFace::Box banner = adFace_.places(*net, size).banner;
        if (!banner.empty() && banner.min.y <= 0.f)
            insets.top = banner.max.y;
        else if (!banner.empty())
            insets.bottom = size.y - banner.min.y;
    }
    screen_->setInsets(insets);
}

void GameWindow::answerAd(engine::ads::Network& net, engine::ads::AdFace::Answer answer) {
    if (engine::ads::apply(net, answer) && onAd) onAd(engine::ads::answerWord(answer));
}

void GameWindow::handle(const engine::sdl::WindowEvent& e) {
    ensureScreen();  // the layout a tap meets is the one the last present() laid out, banner and all
    using Kind = engine::sdl::WindowEvent::Kind;
    if (engine::ads::Network* net = adsNetwork()) {
        // The ad in front has the pointer first; a finger lifted still reaches what it held.
        if (e.kind == Kind::PointerDown) {
            const auto c = adFace_.click(*net, time_, e.point, glm::vec2(gl_->drawableSize()));
            if (c.taken) {
                answerAd(*net, c.answer);
                return;
            }
        } else if (e.kind == Kind::PointerMove && engine::ads::AdFace::covers(*net)) {
            return;
        }
    }
    if (e.kind == Kind::Key) {
        if (e.key == "f11" && e.down) window_->toggleFullscreen();
        return;
    }
    if (!windowInput_.handle(
            world(), e, [this] { return screen_->layout(); }, onControl))
        quit_ = true;
}

bool GameWindow::pump() {
    for (const auto& e : window_->poll(input_.get())) handle(e);
    if (engine::ads::Network* net = adsNetwork(); net && engine::ads::AdFace::covers(*net))
        for (const std::string& key : input_->takeKeys())
            if (key == "escape") answerAd(*net, adFace_.back(*net, time_));
    if (world().device().quitRequested()) quit_ = true;
    return !quit_;
}

bool GameWindow::frame(double seconds) {
    ensureScreen();
    engine::World& w = world();
    const uint64_t before = w.scenes().loadCount();
    w.frame(seconds);
    time_ += seconds;
    windowInput_.endFrame(w);
    const bool loaded = w.scenes().loadCount() != before;
    present();
    return loaded;
}

bool GameWindow::playFrame(double seconds) {
    engine::ads::Network* net = adsNetwork();
    const bool hold = net && net->pauseOnBackground() && engine::ads::AdFace::covers(*net);
    if (hold != held_) {
        held_ = hold;
        // As a phone pauses the app behind a full-screen ad: nothing held goes on pressing, nothing plays.
        if (hold) windowInput_.releaseAll(world());
        if (audio_) audio_->setPaused(hold);
    }
    if (!hold) {
        frame(seconds);
        return true;
    }
    time_ += seconds;
    present();
    return false;
}

void GameWindow::present() {
    ensureScreen();
    fitAroundBanner();
    overlay_.clear();
    if (engine::ads::Network* net = adsNetwork())
        adFace_.draw(*net, time_, glm::vec2(gl_->drawableSize()), overlay_);
    buildOverlay();  // the note over the ad: it answers the click that opened a link
    screen_->present(overlay_);
    window_->swap();
}

void GameWindow::showLinkNote(const std::string& url, bool opened) {
    // The host is what a player recognises a link by; the rest of it is noise on screen.
    std::string_view shown = url;
    if (const size_t scheme = shown.find("://"); scheme != std::string_view::npos)
        shown.remove_prefix(scheme + 3);
    shown = shown.substr(0, shown.find_first_of("/?#"));
    if (shown.empty()) shown = url;
    note_ = opened ? fmt::format("Opening {} in your browser…", shown)
                   : fmt::format("No browser could be opened for {}", shown);
    noteUntil_ = time_ + kLinkNoteSeconds;
}

void GameWindow::buildOverlay() {
    if (!note_.empty() && time_ >= noteUntil_) note_.clear();
    if (note_.empty()) return;
    const glm::vec2 size(gl_->drawableSize());
    const float unit =
        std::min(size.x / engine::kCanvasReferenceWidth, size.y / engine::kCanvasReferenceHeight);
    // A toast along the bottom edge, in the margin the menus leave there.
    const float fontPx = 0.28f * unit, height = 0.44f * unit;
    const float width = std::min(gl_->textWidth(note_, "DejaVuSans", fontPx) + 0.8f * unit, size.x * 0.95f);
    engine::UiDraw pill;
    pill.shape = engine::UiShape::Rounded;
    pill.color = engine::Color(0.08f, 0.12f, 0.22f, 0.92f);
    pill.min = glm::vec2((size.x - width) * 0.5f, size.y - 0.05f * unit - height);
    pill.max = pill.min + glm::vec2(width, height);
    pill.radius = height * 0.5f;
    overlay_.push_back(pill);
    engine::UiDraw label;
    label.kind = engine::UiDraw::Kind::Text;
    label.min = pill.min;
    label.max = pill.max;
    label.text = note_;
    label.font = "DejaVuSans";
    label.fontPixels = fontPx;
    overlay_.push_back(label);
}

}  // namespace patrol
