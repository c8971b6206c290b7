// The commands that reach the engine's on-screen controls and audio sources.
#include <fmt/format.h>

#include "engine/audio/audio_source.h"
#include "engine/kits/ui/button.h"
#include "engine/kits/ui/slider.h"
#include "engine/kits/ui/toggle.h"
#include "harness/scenario/session.h"

namespace patrol {

namespace {

// Returns a reference so that handlers need no null check: a missing component leaves as
// CommandError, which counts as an error and not as a failed expectation. T selects the component;
// kind only words the message.
template <class T>
T& control(Session& s, const std::string& name, std::string_view kind) {
    engine::GameObject o = s.resolve(name);
    T* c = o.tryGet<T>();
    if (!c) throw CommandError(fmt::format("\"{}\" has no {}", name, kind));
    return *c;
}

}  // namespace

// Each handler reads its words and calls done() before it looks up the object, so a line with
// missing or extra words changes nothing.
void Session::installUi() {
    define("press", "press NAME", [](Session& s, Command& c) {
        std::string name = c.word("NAME");
        c.done();
        auto& button = control<engine::Button>(s, name, "Button");
        // app() throws CommandError before the app has been started, so the button is not pressed
        // then.
        s.app().objects().guarded(button, "press", [&] { button.press(); });
    });
    define("toggle", "toggle NAME on|off", [](Session& s, Command& c) {
        std::string name = c.word("NAME");
        bool on = c.boolean("the state");
        c.done();
        auto& toggle = control<engine::Toggle>(s, name, "Toggle");
        s.app().objects().guarded(toggle, "set", [&] { toggle.set(on); });
    });
    define("slider", "slider NAME VALUE", [](Session& s, Command& c) {
        std::string name = c.word("NAME");
        double v = c.number("VALUE");
        c.done();
        auto& slider = control<engine::Slider>(s, name, "Slider");
        s.app().objects().guarded(slider, "set", [&] { slider.set(static_cast<float>(v)); });
    });
    define("expect sound", "expect sound SOURCE playing|paused|stopped", [](Session& s, Command& c) {
        std::string name = c.word("SOURCE");
        size_t want = c.choice("the state", {"playing", "paused", "stopped"});
        c.done();
        auto& source = control<engine::AudioSource>(s, name, "AudioSource");
        // The order here must match both the choice() list and the numbering of the source's
        // states, because positions are compared: "paused" gives want 1 and passes only when
        // state() casts to 1.
        static constexpr const char* names[] = {"playing", "paused", "stopped"};
        size_t have = static_cast<size_t>(source.state());
        s.expect(have == want, names[want], names[have]);
    });
}

}  // namespace patrol
