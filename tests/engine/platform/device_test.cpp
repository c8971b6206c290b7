// Per-run device state, random numbers, keyboard input and the controls layer's actions.
#include "engine/platform/device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iterator>
#include <set>

#include "engine/platform/input.h"
#include "engine/platform/random.h"

using namespace engine;

namespace {

// ---- device ------------------------------------------------------------------------------------------

TEST(Device, UrlValidation) {
    struct Case {
        const char* url;
        bool openable;
    };
    // Accepted rows have http, https or market followed by "//", and the scheme may be in
    // capitals. Refused rows lack that start or contain a space, a control character or the delete
    // character.
    const Case cases[] = {
        {"https://play.example.com/store/apps/details?id=com.example.patrol", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"market://details?id=com.example.patrol", true},
        {"https://example.com/a;b$(touch%20x)&c='d'", true},  // odd but legal; it goes out as one argument
        {"", false},
        {"https:", false},
        {"https:example.com", false},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-https://example.com", false},
        {"example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nsecond line", false},
        {"https://example.com/\t", false},
        {"https://example.com/\x7f", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isOpenableUrl(c.url), c.openable) << '"' << c.url << '"';
    // The explicit length takes in the zero byte after the 20 visible characters. Built from a
    // plain C string, the view would stop before it and pass as an ordinary link.
    EXPECT_FALSE(isOpenableUrl(std::string_view("https://example.com/\0x", 21)));
}

TEST(Device, StateAndCounters) {
    Device d;
    EXPECT_EQ(d.internetReachability(), Reachability::ReachableViaLocalAreaNetwork);
    d.setInternetReachability(Reachability::NotReachable);
    EXPECT_EQ(d.internetReachability(), Reachability::NotReachable);

    // No backend is set in this test, so the count comes from the device itself.
    EXPECT_EQ(d.vibrations(), 0);
    d.vibrate();
    d.vibrate();
    EXPECT_EQ(d.vibrations(), 2);

    EXPECT_FALSE(d.quitRequested());
    d.quit();
    EXPECT_TRUE(d.quitRequested());

    EXPECT_EQ(d.sleepTimeout(), Device::SystemSetting);
    d.setSleepTimeout(Device::NeverSleep);
    EXPECT_EQ(d.sleepTimeout(), -1);

    // Without a backend links are only recorded, refused ones included.
    EXPECT_TRUE(d.openURL("market://details?id=x"));
    EXPECT_FALSE(d.openURL("file:///etc/passwd"));
    // The list holds what was asked for, in order, whether or not the link was accepted; the
    // return value alone tells the two apart.
    EXPECT_EQ(d.openedUrls(), (std::vector<std::string>{"market://details?id=x", "file:///etc/passwd"}));
}

// A device that writes down what it was asked.
struct RecordingBackend final : DeviceBackend {
    std::vector<std::string> urls;
    std::vector<bool> screenOn;
    int pulses = 0;
    bool refuse = false;
    bool openUrl(const std::string& url) override {
        // Noted before the answer is given, so a link this backend refuses still shows up as
        // having reached it.
        urls.push_back(url);
        return !refuse;
    }
    void vibrate() override { ++pulses; }
    void keepScreenOn(bool on) override { screenOn.push_back(on); }
};

// Only checked links reach the platform; everything is recorded whatever the platform says.
TEST(Device, TheBackendGetsCheckedLinksPulsesAndTheScreenSetting) {
    Device d;
    d.setSleepTimeout(Device::NeverSleep);  // set before the backend came: told when it comes
    RecordingBackend b;
    d.setBackend(&b);
    // Setting a backend passes on the current sleep setting at once, so the earlier NeverSleep
    // arrives as a single true.
    EXPECT_EQ(b.screenOn, std::vector<bool>{true});

    EXPECT_FALSE(d.openURL("https://example.com/\n; touch pwned"));
    EXPECT_FALSE(d.openURL("javascript:alert(1)"));
    EXPECT_TRUE(d.openURL("https://example.com/?q=a;b"));
    b.refuse = true;
    // This link passes the device's own check, so the false comes from the backend and is handed
    // back to the caller.
    EXPECT_FALSE(d.openURL("market://details?id=x"));
    EXPECT_EQ(b.urls, (std::vector<std::string>{"https://example.com/?q=a;b", "market://details?id=x"}));
    // Four links were asked for, but only two reached the backend; the two refused by the check
    // are recorded here as well.
    EXPECT_EQ(d.openedUrls().size(), 4u);

    d.vibrate();
    EXPECT_EQ(b.pulses, 1);
    EXPECT_EQ(d.vibrations(), 1);

    d.setSleepTimeout(Device::SystemSetting);
    // A timeout in plain numbers is not NeverSleep, so the backend is told false again, although
    // it already had false from the line before.
    d.setSleepTimeout(30);
    EXPECT_EQ(b.screenOn, (std::vector<bool>{true, false, false}));
    // Without a backend the next pulse goes nowhere, so the backend's count stays at 1.
    d.setBackend(nullptr);
    d.vibrate();
    EXPECT_EQ(b.pulses, 1);
}

// ---- random ------------------------------------------------------------------------------------------

TEST(Random, SeededSequenceIsFixed) {
    Random r;
    r.seed(42);
    // The published first outputs of PCG32 for state 42, stream 54.
    const uint32_t reference[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (uint32_t want : reference) EXPECT_EQ(r.next(), want);

    // The default seed is 1, and reseeding restarts the sequence.
    Random fresh, seeded;
    seeded.seed(1);
    // a comes from an unseeded generator, b from one seeded with 1, and c from that same one
    // seeded again after eight draws.
    std::vector<int> a, b, c;
    for (int i = 0; i < 8; ++i) a.push_back(fresh.range(0, 100));
    for (int i = 0; i < 8; ++i) b.push_back(seeded.range(0, 100));
    seeded.seed(1);
    for (int i = 0; i < 8; ++i) c.push_back(seeded.range(0, 100));
    // Pinned: scenario transcripts depend on these.
    EXPECT_EQ(a, (std::vector<int>{77, 40, 59, 44, 82, 47, 56, 97}));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
}

TEST(Random, IntegerRangeBounds) {
    struct Case {
        int lo, hi;
    };
    // The upper bound is excluded, so {0, 1} can only give 0. The last row's width, 4294967295,
    // does not fit an int.
    const Case cases[] = {{0, 1},
                          {0, 2},
                          {-3, 3},
                          {5, 9},
                          {-10, -7},
                          {0, 10},
                          {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}};
    Random r;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.lo << ", " << c.hi << ")");
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = r.range(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LT(v, c.hi);
            seen.insert(v);
        }
        // The subtraction is done in 64 bits because the last row would overflow an int. Only
        // widths up to 10 are checked for full coverage, which 2000 draws easily reach.
        if (static_cast<int64_t>(c.hi) - c.lo <= 10) {
            EXPECT_EQ(seen.size(), static_cast<size_t>(c.hi - c.lo));  // every value turns up
        }
    }
    // An empty or reversed range gives its lower bound instead of failing.
    EXPECT_EQ(r.range(4, 4), 4);
    EXPECT_EQ(r.range(4, 2), 4);
}

TEST(Random, FloatRangesIncludeBothEnds) {
    Random r;
    // Each starts at the opposite end, so the first draw replaces both and they then track the
    // smallest and largest value seen.
    float lo = 1.f, hi = 0.f;
    for (int i = 0; i < 5000; ++i) {
        float v = r.range(-2.5f, 7.5f);
        ASSERT_GE(v, -2.5f);
        ASSERT_LE(v, 7.5f);
        float u = r.value();
        ASSERT_GE(u, 0.f);
        ASSERT_LE(u, 1.f);
        lo = std::min(lo, u);
        hi = std::max(hi, u);
        // Reversed ends still describe the interval from 1 to 3 for floats, whereas the integer
        // version returns its first argument.
        float rev = r.range(3.f, 1.f);
        ASSERT_GE(rev, 1.f);
        ASSERT_LE(rev, 3.f);
    }
    // These limits show that the draws spread close to both ends, not that either end itself was
    // drawn.
    EXPECT_LT(lo, 0.01f);
    EXPECT_GT(hi, 0.99f);
    EXPECT_EQ(r.range(2.f, 2.f), 2.f);
}

TEST(Random, ForcedValuesComeFirstClampedIntoTheRange) {
    // Both start from the same default seed, so any difference in how far they have advanced shows
    // in the last comparison.
    Random r, untouched;
    r.force({3, 50, -4});
    // A second call adds to the queue instead of replacing it, which then reads 3, 50, -4, 1, 7.
    r.force({1, 7});
    EXPECT_EQ(r.range(0, 10), 3);
    EXPECT_EQ(r.range(0, 10), 9);  // clamped to hi - 1
    EXPECT_EQ(r.range(0, 10), 0);  // clamped to lo
    (void)r.value();               // float draws leave the queue alone
    EXPECT_EQ(r.range(5, 5), 5);   // an empty range still takes its forced value
    // The empty range used up the 1, so only the 7 is left.
    EXPECT_EQ(r.forcedPending(), 1u);
    EXPECT_EQ(r.range(-1, 100), 7);
    EXPECT_EQ(r.forcedPending(), 0u);

    // Forced draws do not advance the generator: afterwards it goes on as if they never happened,
    // apart from the one float drawn above.
    (void)untouched.value();
    // Each generator has made one float draw by now. Had the five forced draws advanced r as well,
    // the two would no longer agree.
    EXPECT_EQ(r.range(0, 1000), untouched.range(0, 1000));
}

// ---- input -------------------------------------------------------------------------------------------

TEST(Input, EdgesLastOneFrame) {
    Input in;
    in.setKey("space", true);
    EXPECT_FALSE(in.getKey("space"));  // seen from the next frame on
    in.beginFrame();
    EXPECT_TRUE(in.getKey("space"));
    EXPECT_TRUE(in.getKeyDown("space"));
    EXPECT_FALSE(in.getKeyUp("space"));

    in.setKey("space", true);  // a repeat is not a new press
    in.beginFrame();
    EXPECT_TRUE(in.getKey("space"));
    EXPECT_FALSE(in.getKeyDown("space"));

    // The enum value and the name "space" reach the same key, so the release undoes the press made
    // by name.
    in.setKey(Key::Space, false);
    in.beginFrame();
    EXPECT_FALSE(in.getKey("space"));
    EXPECT_TRUE(in.getKeyUp("space"));
    in.beginFrame();
    EXPECT_FALSE(in.getKeyUp("space"));

    // A tap between two frames is not lost.
    in.setKey("escape", true);
    in.setKey("escape", false);
    // Both changes fall into this one frame: it shows the down and the up edge together, while the
    // held state is already false.
    in.beginFrame();
    EXPECT_TRUE(in.getKeyDown("escape"));
    EXPECT_TRUE(in.getKeyUp("escape"));
    EXPECT_FALSE(in.getKey("escape"));
}

TEST(Input, UnknownNamesAreRefused) {
    Input in;
    // Key names are matched exactly, in lower case. A refused name changes nothing, so "space"
    // stays up below.
    EXPECT_FALSE(in.setKey("Space", true));
    EXPECT_FALSE(in.setKey("jump", true));
    in.beginFrame();
    EXPECT_FALSE(in.getKey("jump"));
    EXPECT_FALSE(in.getKeyDown("jump"));
    EXPECT_FALSE(in.getKey("space"));
    EXPECT_FALSE(Input::keyByName("Left").has_value());
    for (std::string_view name : Input::keyNames()) EXPECT_TRUE(in.setKey(name, false)) << name;
}

TEST(Input, AxesFromArrowsAndWasd) {
    Input in;
    EXPECT_EQ(in.horizontal(), 0.f);
    in.setKey("right", true);
    // An arrow key for one axis and a letter key for the other: both sets of keys feed the same
    // two axes.
    in.setKey("w", true);
    in.beginFrame();
    EXPECT_EQ(in.horizontal(), 1.f);
    EXPECT_EQ(in.vertical(), 1.f);
    in.setKey("a", true);  // left and right together cancel
    in.setKey("down", true);
    in.beginFrame();
    EXPECT_EQ(in.horizontal(), 0.f);
    EXPECT_EQ(in.vertical(), 0.f);
    // Letting go of right and w leaves a and down held, so both axes swing from 0 to -1.
    in.setKey("right", false);
    in.setKey("w", false);
    in.beginFrame();
    EXPECT_EQ(in.horizontal(), -1.f);
    EXPECT_EQ(in.vertical(), -1.f);
}

TEST(Input, ActionsHoldUntilSetAgainAndRefuseValuesOutOfRange) {
    Input in;
    EXPECT_TRUE(in.setAction(Action::Throttle, 0.5f));
    EXPECT_EQ(in.action(Action::Throttle), 0.f);  // seen from the next frame on
    in.beginFrame();
    EXPECT_EQ(in.action(Action::Throttle), 0.5f);
    in.beginFrame();
    EXPECT_EQ(in.action(Action::Throttle), 0.5f);  // a value holds

    struct Case {
        Action action;
        float value;
        bool accepted;
    };
    // Steer takes both ends of -1 to 1 and nothing beyond. Fire takes just 0 or 1, so the 0.5 that
    // Throttle accepts above is refused here.
    const Case cases[] = {
        {Action::Steer, -1.f, true},     {Action::Steer, 1.f, true},  {Action::Steer, 1.01f, false},
        {Action::Brake, -2.f, false},    {Action::AimY, NAN, false},  {Action::Fire, 1.f, true},
        {Action::Fire, 0.f, true},       {Action::Fire, 0.5f, false}, {Action::Pause, -1.f, false},
        {Action::Handbrake, 2.f, false},
    };
    for (const Case& c : cases) {
        // A new Input for each row means a refused value has to leave the action at 0, not at
        // something an earlier row set.
        Input fresh;
        EXPECT_EQ(fresh.setAction(c.action, c.value), c.accepted)
            << static_cast<int>(c.action) << " " << c.value;
        fresh.beginFrame();
        EXPECT_EQ(fresh.action(c.action), c.accepted ? c.value : 0.f);
    }

    // The count is pinned, so adding or removing an action has to change this number too.
    EXPECT_EQ(Input::actionNames().size(), 13u);
    for (std::string_view name : Input::actionNames()) EXPECT_TRUE(Input::actionByName(name)) << name;
    EXPECT_FALSE(Input::actionByName("Throttle"));
    EXPECT_FALSE(Input::actionByName("jump"));
}

TEST(Input, ActionButtonEdgesLastOneFrame) {
    Input in;
    in.setAction(Action::Fire, 1.f);
    in.beginFrame();
    EXPECT_TRUE(in.actionDown(Action::Fire));
    in.setAction(Action::Fire, 1.f);  // a repeat is not a new press
    in.beginFrame();
    EXPECT_FALSE(in.actionDown(Action::Fire));
    EXPECT_EQ(in.action(Action::Fire), 1.f);
    // A tap between two frames is not lost.
    in.setAction(Action::Fire, 0.f);
    // Fire is still held from the frame before, so this press follows a release within the same
    // frame. The frame then reports both edges and ends at 0, the last value set.
    in.setAction(Action::Fire, 1.f);
    in.setAction(Action::Fire, 0.f);
    in.beginFrame();
    EXPECT_TRUE(in.actionDown(Action::Fire));
    EXPECT_TRUE(in.actionUp(Action::Fire));
    EXPECT_EQ(in.action(Action::Fire), 0.f);
    in.beginFrame();
    EXPECT_FALSE(in.actionUp(Action::Fire));
}

}  // namespace
