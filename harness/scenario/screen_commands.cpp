/*
 * Lets a scenario set a screen size, tap, and check what gets drawn without a window. The handlers
 * share one size, which belongs to the session, while the screen and its backend belong to the run
 * and are made on first use. The commands that look at the screen go through screenOf, which
 * brings the backend to the current size. The checks on drawing then present a frame and read what
 * the backend or the screen kept of it.
 */
#include "harness/scenario/screen_commands.h"

#include <fmt/format.h>

#include <memory>

#include "engine/kits/ui/readability.h"
#include "engine/kits/ui/screen.h"
#include "engine/kits/ui/ui_shape.h"
#include "engine/render/backend.h"

namespace patrol {

namespace {

// One headless screen per run, made the first time a command looks at it; it goes with the run.
struct ScreenState {
    // Declared before the screen so that it is destroyed after it: the screen is built on a
    // reference to this backend.
    std::unique_ptr<engine::HeadlessRenderBackend> backend;
    std::unique_ptr<engine::Screen> screen;
};

// Held by the handlers through a shared pointer, so a size set once stays in force when a run ends
// and another starts.
struct SessionScreen {
    glm::ivec2 size{1280, 720};
};

engine::Screen& screenOf(Session& s, const SessionScreen& size) {
    // Throws a CommandError when the app is not running, so no screen is made before the start.
    engine::World& w = s.app();
    auto& st = w.runLocal<ScreenState>();
    if (!st.screen) {
        st.backend = std::make_unique<engine::HeadlessRenderBackend>(size.size);
        st.screen = std::make_unique<engine::Screen>(w.objects(), w.contentDir(), *st.backend);
    }
    // Done on each call because "screen" only stores the size; a screen made earlier in the run
    // learns of a change here.
    st.backend->resize(size.size);
    return *st.screen;
}

// The result points into the layout passed in, so that layout has to outlive it. Null means the
// object has no element there.
const engine::UiElement* elementOf(const engine::InterfaceLayout& l, engine::GameObject o) {
    for (auto& e : l.elements)
        if (e.object == o) return &e;
    return nullptr;
}

}  // namespace

void installScreenCommands(Session& session) {
    auto size = std::make_shared<SessionScreen>();

    session.define("screen", "screen WIDTHxHEIGHT", [size](Session&, Command& c) {
        std::string word = c.word("a size such as 1280x720");
        c.done();
        int w = 0, h = 0;
        // Both conversions have to succeed, so "1280" alone is refused. Each side may run from 16
        // to 16384, both included.
        if (std::sscanf(word.c_str(), "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 16384 || h > 16384)
            throw CommandError(
                fmt::format("\"{}\" is not a screen size (WIDTHxHEIGHT, e.g. 1280x720)", word));
        // No screen is touched here, so the command also works before the app starts.
        size->size = {w, h};
    });

    session.define("tap", "tap NAME | tap X Y", [size](Session& s, Command& c) {
        engine::Screen& screen = screenOf(s, *size);
        engine::InterfaceLayout layout = screen.layout();
        glm::vec2 at;
        // The number of words left picks the form: "tap 640 360" is a point in pixels, "tap Door"
        // an object.
        if (c.remaining() == 2) {
            at.x = static_cast<float>(c.number("X in pixels"));
            at.y = static_cast<float>(c.number("Y in pixels"));
        } else {
            engine::GameObject o = s.resolve(c.word("an object on screen"));
            c.done();
            // A finger on the middle of the element, as the player sees it: whatever is on top there acts.
            const engine::UiElement* e = elementOf(layout, o);
            // The words were checked by done() above, so a badly written line is an error even
            // when the object is off screen.
            if (!e) return;  // not on screen: the finger lands on nothing
            // A box from (100,40) to (300,80) is tapped at (200,60).
            at = (e->min + e->max) * 0.5f;
        }
        c.done();
        engine::tapAt(layout, at);
    });

    session.define("expect drawn", "expect drawn NAME yes|no", [size](Session& s, Command& c) {
        std::string name = c.word("an object");
        engine::GameObject o = s.resolve(name);
        bool want = c.boolean("yes or no");
        c.done();
        engine::Screen& screen = screenOf(s, *size);
        // The backend is asked about the frame it drew last, so a new one has to be presented
        // before the question.
        screen.present();
        // The cast holds because screenOf builds the screen on a HeadlessRenderBackend.
        auto& headless = static_cast<engine::HeadlessRenderBackend&>(screen.backend());
        // Asks by the object's own name, not by the word in the line, which may be a path or an @
        // reference.
        bool drawn = headless.drew(o.name());
        s.expect(drawn == want, fmt::format("{} {}", name, want ? "drawn" : "not drawn"),
                 drawn ? "drawn" : "not drawn");
    });

    session.define("print frame", "print frame", [size](Session& s, Command& c) {
        c.done();
        engine::Screen& screen = screenOf(s, *size);
        screen.present();
        auto& rec = static_cast<engine::HeadlessRenderBackend&>(screen.backend()).last();
        for (auto& cam : rec.cameras)
            s.say(fmt::format("camera {} at {},{} {}x{}: {} meshes{}", cam.name, cam.viewport.x,
                              cam.viewport.y, cam.viewport.width, cam.viewport.height, cam.meshes.size(),
                              cam.interface ? ", then the interface" : ""));
        // After the fields: where a text's letters went (and `clipped` when they do not fit), and the
        // symbol an icon shows.
        for (auto& u : rec.interface) {
            std::string marks;
            if (u.kind == engine::UiDraw::Kind::Text) {
                marks = fmt::format(" ink [{:.0f},{:.0f} .. {:.0f},{:.0f}]", u.placed.min.x, u.placed.min.y,
                                    u.placed.max.x, u.placed.max.y);
                if (u.placed.clipped) marks += " clipped";
            } else if (engine::isIcon(u.shape)) {
                marks = fmt::format(" icon {}",
                                    engine::EnumNames<engine::UiShape>::names[static_cast<size_t>(u.shape)]);
            }
            s.say(fmt::format("  {} {} [{:.0f},{:.0f} .. {:.0f},{:.0f}]{}{}",
                              u.kind == engine::UiDraw::Kind::Text ? "text" : "shape", u.name, u.min.x,
                              u.min.y, u.max.x, u.max.y, u.text.empty() ? "" : " \"" + u.text + "\"", marks));
        }
    });

    session.define("expect readable", "expect readable", [size](Session& s, Command& c) {
        c.done();
        engine::Screen& screen = screenOf(s, *size);
        screen.present();
        const engine::RenderFrame& frame = screen.lastFrame();
        std::vector<std::string> faults;
        // While no interface is shown the list stays empty and the expectation passes.
        if (frame.interfaceShown)
            faults = engine::readabilityFaults(screen.layout(), frame.interface, screen.backend());
        std::string found;
        // Each fault starts a line of its own, indented below the FAIL line.
        for (const std::string& f : faults) found += "\n    " + f;
        s.expect(faults.empty(), fmt::format("the interface at {}x{} reads", size->size.x, size->size.y),
                 fmt::format("{} faults:{}", faults.size(), found));
    });
}

}  // namespace patrol
