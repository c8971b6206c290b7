// The controls layer on its own: how device state sums into actions, what it leaves alone, and how the
// stored bindings are read back (a damaged value never breaks a control).
#include "engine/platform/controls.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/input.h"
#include "engine/platform/prefs.h"

using namespace engine;

namespace {

size_t control(std::string_view name) {
    auto c = Controls::controlByName(name);
    EXPECT_TRUE(c) << name;
    return c.value_or(0);
}

float now(Input& in, Action a) {
    in.beginFrame();
    return in.action(a);
}

}  // namespace

TEST(Controls, DevicesSumIntoTheirActionsAndLeaveValuesOthersSetAlone) {
    Input in;
    Controls& c = in.controls();
    c.key("up", true);
    c.key("w", true);  // two keys of one control count once
    EXPECT_EQ(now(in, Action::Throttle), 1.f);
    c.key("down", true);  // accelerate and reverse cancel
    EXPECT_EQ(now(in, Action::Throttle), 0.f);
    c.key("up", false);
    EXPECT_EQ(now(in, Action::Throttle), 0.f) << "w still holds accelerate";
    c.key("w", false);
    EXPECT_EQ(now(in, Action::Throttle), -1.f);
    c.key("down", false);

    // A stick past its dead zone counts from the edge of it; a finger adds to the sum, held in -1..1.
    c.padAxis("leftx", 0.2f);
    EXPECT_EQ(now(in, Action::Steer), 0.f);
    c.padAxis("leftx", 0.625f);
    EXPECT_NEAR(now(in, Action::Steer), 0.5f, 1e-5f);
    c.touch(1, Action::Steer, 1.f);
    EXPECT_EQ(now(in, Action::Steer), 1.f);
    c.release(1);
    c.padAxis("leftx", 0.f);

    // Set by someone else (a bot, a scenario): it holds until a device drives that same action again.
    in.setAction(Action::Throttle, 0.4f);
    c.key("left", true);
    EXPECT_EQ(now(in, Action::Throttle), 0.4f);
    c.key("up", true);
    c.key("up", false);
    EXPECT_EQ(now(in, Action::Throttle), 0.f);

    // Button actions are 0 or 1 with their edges, and a key unknown to every binding is refused.
    c.key("e", true);
    in.beginFrame();
    EXPECT_TRUE(in.actionDown(Action::Enter));
    EXPECT_FALSE(c.key("no such key", true));
    EXPECT_FALSE(c.padButton("lefttrigger2", true));
    EXPECT_FALSE(c.padAxis("leftx", std::nanf("")));
}

TEST(Controls, StoredBindingsAreReadBackAndDamagedOnesLeaveTheDefault) {
    MemoryPrefs prefs;
    prefs.setInt("Controls.fire.key", Controls::keyCode("space"));
    prefs.setInt("Controls.fire.key2", 0);
    prefs.setInt("Controls.camera.key", 9999);    // no key has that code
    prefs.setFloat("Controls.camera.pad", 2.5f);  // not an integer
    prefs.setInt("Controls.steerleft.pad", 0);    // unbound on purpose
    Input in;
    Controls& c = in.controls();
    c.attach(prefs);
    EXPECT_EQ(c.binding(control("fire")).keys, (std::array<std::string, 2>{"space", ""}));
    EXPECT_EQ(c.binding(control("camera")), Controls::controls()[control("camera")].defaults);
    EXPECT_EQ(c.binding(control("steer left")).pad, "");

    // Codes: a character's own for one-character keys, stable numbers for the rest.
    EXPECT_EQ(Controls::keyCode("a"), 97);
    for (std::string_view k : Controls::keyNames()) EXPECT_EQ(Controls::keyByCode(Controls::keyCode(k)), k);
    for (std::string_view p : Controls::padNames()) EXPECT_EQ(Controls::padByCode(Controls::padCode(p)), p);

    // Rebinding through a capture stores all three slots; reset forgets them.
    c.capture(control("accelerate"), InputDevice::Keyboard);
    c.key("g", true);
    EXPECT_FALSE(c.capturing());
    EXPECT_EQ(now(in, Action::Throttle), 0.f) << "the captured key does not act";
    EXPECT_EQ(prefs.getInt("Controls.accelerate.key"), 'g');
    EXPECT_TRUE(prefs.hasKey("Controls.accelerate.pad"));
    c.key("g", false);
    c.resetDefaults();
    EXPECT_FALSE(prefs.hasKey("Controls.accelerate.key"));
    EXPECT_FALSE(prefs.hasKey("Controls.fire.key"));
    EXPECT_EQ(c.binding(control("fire")).keys[0], "f");
}

TEST(Controls, TheLastControllerUnpluggedLetsGoAndGivesTheScreenBack) {
    Input in;
    Controls& c = in.controls();
    c.padConnected(1, "one");
    c.padConnected(2, "two");
    c.padButton("b", true);
    EXPECT_EQ(now(in, Action::Handbrake), 1.f);
    EXPECT_EQ(c.device(), InputDevice::Gamepad);
    c.padDisconnected(1);  // another is still there: nothing changes
    EXPECT_EQ(now(in, Action::Handbrake), 1.f);
    c.padDisconnected(2);
    EXPECT_EQ(now(in, Action::Handbrake), 0.f);
    EXPECT_EQ(c.device(), InputDevice::Touch);
}
