/*
 * Lets a scenario play the part of a player's hands: fingers on on-screen controls, a game
 * controller and the loss of window focus, with two expectations to check the outcome. Touches
 * need a picture to land on, so each run lazily gets a headless screen, and its layout turns an
 * object into pixel positions that are passed to the touch router. Controller commands skip the
 * screen and go straight to the world's controls layer. A `touch ... turn` relies on an earlier
 * `down` of the same finger, which recorded the pivot and the finger's position.
 */
#include "harness/scenario/controls_commands.h"

#include <fmt/format.h>

#include <cmath>
#include <memory>

#include "engine/kits/ui/screen.h"
#include "engine/kits/ui/touch_control.h"
#include "engine/platform/controls.h"
#include "engine/platform/input.h"
#include "engine/render/backend.h"

namespace patrol {

namespace {

// A headless screen and the fingers on it, per run (a `restart` drops both).
struct TouchState {
    // Declared before the screen, which is built on a reference to it: members are destroyed in
    // reverse order, so the screen goes first and never outlives its backend.
    std::unique_ptr<engine::HeadlessRenderBackend> backend;
    std::unique_ptr<engine::Screen> screen;
    engine::TouchRouter router;
    std::map<int, glm::vec2> centres;  // of the element each finger went down on
    std::map<int, glm::vec2> at;       // where each finger is
};

// Returns the run's own touch state and builds the screen on first use, so runs that touch nothing
// do not pay for one. The backend has to exist before the screen that refers to it. The size is
// fixed at 1280 by 720, which makes pixel positions the same on each machine.
TouchState& touchState(engine::World& w) {
    auto& st = w.runLocal<TouchState>();
    if (!st.screen) {
        st.backend = std::make_unique<engine::HeadlessRenderBackend>(glm::ivec2(1280, 720));
        st.screen = std::make_unique<engine::Screen>(w.objects(), w.contentDir(), *st.backend);
    }
    return st;
}

// Prints at most three decimals and drops trailing zeros: 0.5 gives "0.500" and then "0.5", 2
// gives "2.000", "2." and then "2". The point stops the stripping, so 100 stays "100". A tiny
// negative such as -0.0001 shrinks to "-0", which is shown as "0".
std::string fmtNum(double d) {
    std::string s = fmt::format("{:.3f}", d);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// The finger may be left out and is then 0, so scenarios with a single finger need not number it.
int fingerWord(Command& c) {
    if (!c.more()) return 0;
    return c.integer("FINGER");
}

}  // namespace

void installControlsCommands(Session& session) {
    // A finger on the middle of an element as the player sees it (on a steering wheel: its top, so that
    // `turn` can turn it); whatever is on top there takes it.
    session.define("touch", "touch NAME down|up [FINGER] | touch NAME turn DEGREES [FINGER]",
                   [](Session& s, Command& c) {
                       engine::World& w = s.app();
                       engine::GameObject o = s.resolve(c.word("an object on screen"));
                       const size_t how = c.choice("down, up or turn", {"down", "up", "turn"});
                       // DEGREES is read only for `turn`, and before the finger, so in "turn 30 1"
                       // the 30 is the angle and the 1 the finger.
                       double degrees = how == 2 ? c.number("DEGREES") : 0.0;
                       const int finger = fingerWord(c);
                       c.done();
                       TouchState& st = touchState(w);
                       // Lifting goes by finger number alone. The named object has to resolve, but
                       // it is not compared with the one the finger went down on, and no layout is
                       // needed.
                       if (how == 1) {
                           st.router.up(w, finger);
                           return;
                       }
                       // Taken afresh for each press or turn, so the positions are those of the
                       // interface as it stands now.
                       engine::InterfaceLayout layout = st.screen->layout();
                       if (how == 2) {
                           auto centre = st.centres.find(finger);
                           if (centre == st.centres.end())
                               throw CommandError(fmt::format("finger {} is not down", finger));
                           // The finger's offset from the pivot, which is the centre recorded at
                           // `down` and not the element's present one. Its length is kept by the
                           // rotation, so the finger travels on a circle.
                           const glm::vec2 from = st.at[finger] - centre->second;
                           // The trigonometric functions need radians. From the top of a wheel, an
                           // offset of (0, -40) turned by 90 degrees becomes (40, 0), the
                           // right-hand side.
                           const float a = static_cast<float>(degrees) * glm::pi<float>() / 180.f;
                           // Pixels have y down: a positive angle turns clockwise, to the right.
                           const glm::vec2 to =
                               centre->second + glm::vec2(from.x * std::cos(a) - from.y * std::sin(a),
                                                          from.x * std::sin(a) + from.y * std::cos(a));
                           // Storing the new position makes turns add up: two turns of 30 degrees
                           // leave the finger 60 degrees from where it began.
                           st.at[finger] = to;
                           st.router.move(w, layout, finger, to);
                           return;
                       }
                       const engine::UiElement* element = nullptr;
                       // The loop does not stop at the first match, so if an object has several
                       // elements the last one in the layout is used. The pointer stays valid
                       // because the layout is a local that lives to the end of the handler.
                       for (auto& e : layout.elements)
                           if (e.object == o) element = &e;
                       if (!element) return;  // not on screen: the finger lands on nothing
                       const glm::vec2 centre = (element->min + element->max) * 0.5f;
                       glm::vec2 point = centre;
                       // On a wheel the finger goes four tenths of the height above the centre,
                       // since a finger at the very centre would have no offset to rotate. For a
                       // wheel 100 pixels tall centred at y 600 that is y 560, 10 pixels inside
                       // the top edge.
                       if (auto* control = o.tryGet<engine::TouchControl>(); control && control->wheel)
                           point.y -= (element->max.y - element->min.y) * 0.4f;
                       // The centre is kept apart from the touched point, because `turn` needs
                       // both: one as pivot, the other as start.
                       st.centres[finger] = centre;
                       st.at[finger] = point;
                       st.router.down(w, layout, finger, point);
                   });

    session.define("pad", "pad connect|disconnect [ID] | pad BUTTON down|up | pad axis AXIS VALUE",
                   [](Session& s, Command& c) {
                       engine::Controls& controls = s.app().input().controls();
                       std::string what = c.word("connect, disconnect, axis or a controller button");
                       // The fixed words are tried first and "axis" next; whatever is left is
                       // taken to be a button name and checked by padButton below.
                       if (what == "connect" || what == "disconnect") {
                           const int id = c.more() ? c.integer("ID") : 0;
                           c.done();
                           if (what == "connect")
                               controls.padConnected(id, "scripted controller");
                           else
                               controls.padDisconnected(id);
                           return;
                       }
                       if (what == "axis") {
                           std::string axis = c.word("AXIS");
                           const double v = c.number("VALUE");
                           c.done();
                           // padAxis returns false for a name it does not know. The names in the
                           // message are written out by hand, so they need updating whenever the
                           // accepted ones change.
                           if (!controls.padAxis(axis, static_cast<float>(v)))
                               throw CommandError(
                                   fmt::format("unknown controller axis \"{}\" (one of: leftx, lefty, "
                                               "rightx, righty, lefttrigger, righttrigger)",
                                               axis));
                           return;
                       }
                       const bool down = c.choice("the direction", {"down", "up"}) == 0;
                       c.done();
                       if (!controls.padButton(what, down))
                           throw CommandError(
                               fmt::format("unknown controller button \"{}\" (one of: a, b, x, y, back, "
                                           "guide, start, leftstick, rightstick, "
                                           "leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright)",
                                           what));
                   });

    session.define("focus lost", "focus lost", [](Session& s, Command& c) {
        c.done();
        engine::World& w = s.app();
        // The scripted fingers live in a type private to these commands, which loseFocus cannot
        // reach, so their router is cleared here.
        touchState(w).router.clear(w);
        engine::loseFocus(w);
    });

    session.define("expect device", "expect device touch|keyboard|gamepad", [](Session& s, Command& c) {
        std::string word = c.word("touch, keyboard or gamepad");
        c.done();
        auto want = engine::deviceByName(word);
        // A misspelt device is an error in the scenario, not a failed expectation, so it is thrown
        // before any comparison is made.
        if (!want)
            throw CommandError(fmt::format("unknown device \"{}\" (touch, keyboard or gamepad)", word));
        const engine::InputDevice have = s.ensureWorld().input().controls().device();
        s.expect(have == *want, std::string(engine::deviceName(*want)),
                 std::string(engine::deviceName(have)));
    });

    // The value the game reads in this frame (an action set since then is seen from the next frame on).
    session.define("expect action", "expect action ACTION VALUE", [](Session& s, Command& c) {
        std::string name = c.word("ACTION");
        NumberMatch want = c.numberMatch("VALUE");
        c.done();
        auto a = engine::Input::actionByName(name);
        if (!a) throw CommandError(fmt::format("unknown action \"{}\"", name));
        const float have = s.ensureWorld().input().action(*a);
        // The test uses the unrounded value, while the message shows three decimals: 0.4996 is
        // printed as 0.5. A failure may therefore show two numbers that look equal.
        s.expect(want.holds(have), fmt::format("{} {}", name, want.text()), fmtNum(have));
    });
}

}  // namespace patrol
