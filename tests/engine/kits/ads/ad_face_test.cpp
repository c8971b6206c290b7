// The ads network's face in a window: what it draws for a banner, an interstitial and a rewarded video,
// when their close buttons answer and what, where clicks land, and that its answers act on the network.
#include "engine/kits/ads/ad_face.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine::ads;
using engine::UiDraw;
using engine::UiShape;
using Answer = AdFace::Answer;

namespace {

// A network on a clock the test moves by hand, initialised, and a face drawing it on a 1280 × 720 window.
// The face is given the same seconds as the network; the tests that care say otherwise.
struct Window {
    // The clock and the ad handlers capture this Window's address, so a Window must stay where it
    // was built and not be copied or moved. Members go in reverse order, so the ads below are
    // released while the network still exists.
    Network net;
    AdFace face;
    double now = 0;
    glm::vec2 screen{1280.f, 720.f};
    // Refilled by each draw(). The lines of text in it live in the face, so read them before the
    // face draws again.
    std::vector<UiDraw> draws;
    std::vector<std::shared_ptr<void>> ads;  // the game holds its ads; one nobody holds stops showing
    int rewards = 0, closes = 0, leaves = 0;

    // The network reads the time through this clock when a call is made, while pump and the face
    // are handed the same seconds. The 0.2 s step is the default latency, so initialisation has
    // completed and its event is out of the queue before a test starts.
    Window() {
        net.setClock([this] { return now; });
        net.initialize({});
        advance(0.2);
    }
    // Moves the clock, then raises what has come due. advance(0) raises events already due without
    // using up any of an ad's time. Nothing is drawn, so the face does not notice time that passes
    // only here.
    void advance(double seconds) {
        now += seconds;
        net.pump(now);
    }
    // Hands back the member itself, which the next draw clears; a test that compares two pictures
    // has to copy the first.
    const std::vector<UiDraw>& draw() {
        draws.clear();
        face.draw(net, now, screen, draws);
        return draws;
    }
    // Advances in frames, drawing each, as a window does.
    void play(double seconds, double frame = 0.25) {
        // Runs whole frames until the time is covered: 4.75 s at 0.25 is 19 frames, and 0 s is
        // none at all. A quarter of a second adds up exactly in binary, so the frame count does
        // not drift.
        for (double t = 0; t < seconds; t += frame) {
            advance(frame);
            draw();
        }
    }
    AdFace::Click clickAt(glm::vec2 p) { return face.click(net, now, p, screen); }
    AdFace::Places places() const { return face.places(net, screen); }

    // Takes an interstitial through load, latency and show. The steps depend on each other: show
    // opens nothing before the load has completed, and the handlers run only inside a pump.
    std::shared_ptr<InterstitialAd> showInterstitial() {
        auto ad = net.createInterstitial("unit-i");
        ad->onAdClosed.add([this] { ++closes; });
        ad->onAdLeavingApplication.add([this] { ++leaves; });
        ad->loadAd({});
        advance(0.2);
        ad->show();
        // Raises the opening event without moving the clock, so the test decides when the face
        // first sees the ad.
        advance(0);
        ads.push_back(ad);
        return ad;
    }
    std::shared_ptr<RewardedAd> showRewarded() {
        auto ad = net.createRewarded("unit-r");
        ad->onUserEarnedReward.add([this] { ++rewards; });
        ad->onAdClosed.add([this] { ++closes; });
        ad->loadAd({});
        advance(0.2);
        ad->show();
        advance(0);
        ads.push_back(ad);
        return ad;
    }
    // A banner has no show step: once its load completes it is on screen, until it is hidden,
    // destroyed or dropped.
    std::shared_ptr<BannerView> showBanner(AdPosition position, AdSize size = AdSize::SmartBanner) {
        auto ad = net.createBanner("unit-b", size, position);
        ad->onAdLeavingApplication.add([this] { ++leaves; });
        ad->loadAd({});
        advance(0.2);
        ads.push_back(ad);
        return ad;
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const UiDraw& d : draws)
            if (d.kind == UiDraw::Kind::Text) out.emplace_back(d.text);
        return out;
    }
    // Compares the whole line, so "Close in 1" is not found in a longer text.
    bool shows(const std::string& line) const {
        for (const std::string& t : texts())
            if (t == line) return true;
        return false;
    }
    // The first draw with this shape, or null when there is none. The pointer leads into draws and
    // dies with the next draw.
    const UiDraw* shape(UiShape s) const {
        for (const UiDraw& d : draws)
            if (d.kind == UiDraw::Kind::Shape && d.shape == s) return &d;
        return nullptr;
    }
};

glm::vec2 middle(const AdFace::Box& b) {
    return (b.min + b.max) * 0.5f;
}

// Edges count as inside, so a draw that fills the box exactly passes.
bool inside(const UiDraw& d, const AdFace::Box& b) {
    return d.min.x >= b.min.x && d.min.y >= b.min.y && d.max.x <= b.max.x && d.max.y <= b.max.y;
}

}  // namespace

TEST(AdFace, NothingInFrontDrawsAndTakesNothing) {
    // The set-ups are plain function pointers, so their lambdas can capture nothing and work on
    // the Window they are handed.
    struct Case {
        const char* name;
        void (*setUp)(Window&);
    };
    const Case cases[] = {
        {"no ad at all", [](Window&) {}},
        {"banner still loading",
         [](Window& w) {
             // The banner is held but no time passes, which leaves the unfinished load as the one
             // reason it does not show.
             auto b = w.net.createBanner("unit-b", AdSize::SmartBanner, AdPosition::Bottom);
             b->loadAd({});
             w.ads.push_back(b);
         }},
        {"banner hidden", [](Window& w) { w.showBanner(AdPosition::Bottom)->hide(); }},
        {"banner destroyed", [](Window& w) { w.showBanner(AdPosition::Top)->destroy(); }},
        {"banner dropped",
         [](Window& w) {
             w.showBanner(AdPosition::Top);
             // The pointer showBanner returned is already gone, so this releases the last one and
             // the banner goes without a destroy().
             w.ads.clear();
         }},
        {"interstitial closed",
         [](Window& w) {
             w.showInterstitial();
             w.draw();
             // There is no pump after the close: the face has to stop drawing at once, not when
             // the closed event is raised.
             w.net.closeInterstitial();
         }},
        {"rewarded failed to show",
         [](Window& w) {
             // Only the show is made to fail. The other settings keep their defaults, so the ad
             // still loads.
             w.net.configure({.failShow = true});
             w.showRewarded();
         }},
    };
    for (const Case& c : cases) {
        Window w;
        c.setUp(w);
        EXPECT_TRUE(w.draw().empty()) << c.name;
        // The window's centre, a point in each strip where a banner would lie, and one near the
        // top right corner.
        for (glm::vec2 p : {glm::vec2(640.f, 360.f), glm::vec2(640.f, 5.f), glm::vec2(640.f, 715.f),
                            glm::vec2(1250.f, 30.f)}) {
            AdFace::Click click = w.clickAt(p);
            EXPECT_FALSE(click.taken) << c.name;
            EXPECT_EQ(click.answer, Answer::None) << c.name;
        }
        EXPECT_EQ(w.face.back(w.net, w.now), Answer::None) << c.name;
        EXPECT_FALSE(AdFace::covers(w.net)) << c.name;
        AdFace::Places p = w.places();
        EXPECT_TRUE(p.banner.empty() && p.close.empty() && p.action.empty()) << c.name;
    }
}

TEST(AdFace, InterstitialCloseButtonComesUpFiveSecondsAfterTheFaceFirstSawIt) {
    Window w;
    w.showInterstitial();
    w.advance(30);  // shown while no frame was drawn: the wait starts when the player can see it
    w.draw();
    ASSERT_TRUE(AdFace::covers(w.net));
    // The box is known from the first frame on, before the button works. A box that is not empty
    // therefore does not mean that a click there closes the ad.
    const AdFace::Box close = w.places().close;
    ASSERT_FALSE(close.empty());
    EXPECT_TRUE(w.shows("Close in 5"));
    EXPECT_EQ(w.shape(UiShape::Cross), nullptr);

    // Where the button will be, a click is the ad's and answers nothing; so does the back key.
    AdFace::Click early = w.clickAt(middle(close));
    EXPECT_TRUE(early.taken);
    EXPECT_EQ(early.answer, Answer::None);
    EXPECT_EQ(w.face.back(w.net, w.now), Answer::None);

    // 19 frames, leaving 0.25 s. The countdown rounds up, so it still reads 1 and never promises a
    // close that is not there yet.
    w.play(4.75);
    EXPECT_TRUE(w.shows("Close in 1"));
    EXPECT_EQ(w.shape(UiShape::Cross), nullptr);
    EXPECT_EQ(w.clickAt(middle(close)).answer, Answer::None);

    w.play(0.25);
    const UiDraw* cross = w.shape(UiShape::Cross);
    ASSERT_NE(cross, nullptr);
    EXPECT_TRUE(inside(*cross, close));  // the click's rectangle is where the × is drawn
    // rfind with position 0 matches only at the start of the text, so this checks that no
    // countdown line is left beside the cross.
    for (const std::string& t : w.texts()) EXPECT_EQ(t.rfind("Close in", 0), std::string::npos) << t;
    // back and click only report an answer and leave the ad open. That is why both can say Close
    // here, one after the other, before apply acts on it.
    EXPECT_EQ(w.face.back(w.net, w.now), Answer::Close);
    AdFace::Click click = w.clickAt(middle(close));
    EXPECT_TRUE(click.taken);
    ASSERT_EQ(click.answer, Answer::Close);

    EXPECT_TRUE(apply(w.net, click.answer));
    // apply has already closed the ad on the network; the closed event waits for this pump, and
    // only then does the counter move.
    w.advance(0);
    EXPECT_EQ(w.closes, 1);
    EXPECT_FALSE(AdFace::covers(w.net));
    EXPECT_TRUE(w.draw().empty());
    EXPECT_FALSE(w.clickAt(middle(close)).taken);
}

TEST(AdFace, InterstitialTakesEveryClickAndOnlyLearnMoreLeavesTheGame) {
    Window w;
    w.showInterstitial();
    // Past the five seconds, so the close button answers as well.
    w.play(6);
    const AdFace::Places p = w.places();
    ASSERT_FALSE(p.action.empty());
    struct Case {
        const char* name;
        glm::vec2 point;
        Answer answer;
    };
    const Case cases[] = {
        {"learn more", middle(p.action), Answer::ClickInterstitial},
        {"close", middle(p.close), Answer::Close},
        {"the title", glm::vec2(640.f, 240.f), Answer::None},
        {"a corner", glm::vec2(5.f, 715.f), Answer::None},
        {"off the window", glm::vec2(-10.f, -10.f), Answer::None},
    };
    // Clicks change nothing until their answer is applied, so the cases can share one ad even
    // though one of them answers Close.
    for (const Case& c : cases) {
        AdFace::Click click = w.clickAt(c.point);
        EXPECT_TRUE(click.taken) << c.name;
        EXPECT_EQ(click.answer, c.answer) << c.name;
    }
    // The button's rectangle is the one drawn with its label.
    bool labelled = false;
    // The label's rectangle must equal the action box exactly, so the button the player sees
    // cannot drift from the area that answers.
    for (const UiDraw& d : w.draws)
        labelled |= d.kind == UiDraw::Kind::Text && d.text == "Learn more" && d.min == p.action.min &&
                    d.max == p.action.max;
    EXPECT_TRUE(labelled);

    // Leaving for the ad's page does not close it: the player comes back to the same interstitial.
    EXPECT_TRUE(apply(w.net, Answer::ClickInterstitial));
    w.advance(0);
    EXPECT_EQ(w.leaves, 1);
    EXPECT_EQ(w.closes, 0);
    EXPECT_TRUE(AdFace::covers(w.net));
}

TEST(AdFace, AnotherInterstitialBetweenTwoFramesWaitsItsOwnFiveSeconds) {
    Window w;
    w.showInterstitial();
    // Brings up the first ad's close button. If its wait were carried over, the second ad could be
    // closed at once.
    w.play(6);
    ASSERT_EQ(w.face.back(w.net, w.now), Answer::Close);
    ASSERT_TRUE(w.net.closeInterstitial());
    w.showInterstitial();  // the showing flag never drops between the two frames
    w.draw();
    EXPECT_TRUE(w.shows("Close in 5"));
    EXPECT_EQ(w.clickAt(middle(w.places().close)).answer, Answer::None);
    // 20 frames counted from the draw above, which is when the face first saw the second ad.
    w.play(5);
    EXPECT_EQ(w.clickAt(middle(w.places().close)).answer, Answer::Close);
}

TEST(AdFace, RewardedClosedEarlyIsSkippedAndAfterTheVideoIsWatched) {
    struct Case {
        const char* name;
        double seconds;
        bool byBack;
        Answer answer;
        int rewards;
    };
    // Frames are 0.25 s, so 14.75 s is frame 59 and 15 s is frame 60. The two cases sit on either
    // side of the end of the video, and the end itself already counts as watched.
    const Case cases[] = {
        {"closed at once", 0, false, Answer::Skip, 0},
        {"closed in the last frame", 14.75, false, Answer::Skip, 0},
        {"closed as it ends", 15, false, Answer::Watch, 1},
        {"back key early", 3, true, Answer::Skip, 0},
        {"back key after", 20, true, Answer::Watch, 1},
    };
    for (const Case& c : cases) {
        Window w;
        w.showRewarded();
        // The face times the video from its first draw, so this starts the 15 seconds. The case
        // with 0 seconds plays no frame after it.
        w.draw();
        ASSERT_TRUE(AdFace::covers(w.net)) << c.name;
        ASSERT_NE(w.shape(UiShape::Cross), nullptr) << c.name;  // a close button from the start
        w.play(c.seconds);
        Answer answer;
        if (c.byBack) {
            answer = w.face.back(w.net, w.now);
        } else {
            AdFace::Click click = w.clickAt(middle(w.places().close));
            EXPECT_TRUE(click.taken) << c.name;
            answer = click.answer;
        }
        ASSERT_EQ(answer, c.answer) << c.name;
        EXPECT_EQ(w.clickAt({640.f, 360.f}).answer, Answer::None)
            << c.name;  // the video itself answers nothing
        // Watch raises the reward and then the close, Skip the close alone. Both wait for the pump
        // on the next line.
        EXPECT_TRUE(apply(w.net, answer)) << c.name;
        w.advance(0);
        EXPECT_EQ(w.rewards, c.rewards) << c.name;
        EXPECT_EQ(w.closes, 1) << c.name;
        EXPECT_FALSE(AdFace::covers(w.net)) << c.name;
        EXPECT_FALSE(apply(w.net, answer)) << c.name;  // nothing left to answer
    }
}

TEST(AdFace, RewardedCountdownReadsWholeSecondsAndThePictureMoves) {
    Window w;
    w.showRewarded();
    struct Step {
        double at;  // seconds since the face first saw the video
        const char* line;
    };
    // The seconds left are rounded up: at 0.25 there are 14.75 left, read as 15, and at 14.75
    // there is 0.25 left, read as 1. At 15 the line changes to the earned text, so a zero is never
    // shown.
    const Step steps[] = {{0, "Reward in 15 s"},
                          {0.25, "Reward in 15 s"},
                          {1, "Reward in 14 s"},
                          {14, "Reward in 1 s"},
                          {14.75, "Reward in 1 s"},
                          {15, "Reward earned \u2014 close to go back"},
                          {40, "Reward earned \u2014 close to go back"}};
    const double start = w.now;
    for (const Step& s : steps) {
        // The clock is set without a pump: the countdown follows the seconds given to the face and
        // needs nothing from the network.
        w.now = start + s.at;
        w.draw();
        // The texts are read after a click and a back key: they live in the face until the next draw.
        w.clickAt({640.f, 360.f});
        w.face.back(w.net, w.now);
        EXPECT_TRUE(w.shows(s.line)) << s.at;
        EXPECT_FALSE(w.shows("Reward in 0 s")) << s.at;
    }

    Window m;
    m.showRewarded();
    const std::vector<UiDraw> first = m.draw();
    // 14.9 s left still reads as 15, so the text stays and any difference must come from the
    // picture.
    m.now += 0.1;
    m.draw();
    ASSERT_EQ(m.texts(), [&] {
        std::vector<std::string> t;
        for (const UiDraw& d : first)
            if (d.kind == UiDraw::Kind::Text) t.emplace_back(d.text);
        return t;
    }());  // the same second...
    // Sizes are compared first. If they differ the loop does not run, so it never indexes past the
    // shorter list.
    bool moved = first.size() != m.draws.size();
    for (size_t i = 0; !moved && i < first.size(); ++i)
        moved = first[i].min != m.draws[i].min || first[i].max != m.draws[i].max ||
                first[i].color != m.draws[i].color;
    EXPECT_TRUE(moved);  // ...yet a different picture
}

TEST(AdFace, BannerStripTakesClicksOnItselfOnly) {
    struct Case {
        AdPosition position;
        glm::vec2 screen;
        float height;
    };
    // 57.6 is 8% of 720. The same share would be 19.2 at a height of 240 and 115.2 at 1440, so the
    // last two cases pin the lower limit of 32 and the upper one of 90.
    const Case cases[] = {
        {AdPosition::Top, {1280.f, 720.f}, 57.6f},
        {AdPosition::Bottom, {1280.f, 720.f}, 57.6f},
        {AdPosition::Top, {320.f, 240.f}, 32.f},  // never too thin to hit
        {AdPosition::Bottom, {2560.f, 1440.f}, 90.f},
    };
    for (const Case& c : cases) {
        Window w;
        w.screen = c.screen;
        w.showBanner(c.position);
        w.draw();
        ASSERT_FALSE(w.draws.empty());
        const AdFace::Box b = w.places().banner;
        const bool top = c.position == AdPosition::Top;
        EXPECT_NEAR(b.max.y - b.min.y, c.height, 1e-3);
        EXPECT_FLOAT_EQ(top ? b.min.y : b.max.y, top ? 0.f : c.screen.y);
        EXPECT_FLOAT_EQ(b.min.x, 0.f);
        EXPECT_FLOAT_EQ(b.max.x, c.screen.x);
        EXPECT_EQ(w.draws.front().min, b.min);  // the strip drawn is the strip hit
        EXPECT_EQ(w.draws.front().max, b.max);
        for (const UiDraw& d : w.draws) EXPECT_TRUE(inside(d, b));
        // A banner leaves the game playable, so it must not count as covering it; the back key
        // below stays with the game for the same reason.
        EXPECT_FALSE(AdFace::covers(w.net));

        AdFace::Click on = w.clickAt(middle(b));
        EXPECT_TRUE(on.taken);
        EXPECT_EQ(on.answer, Answer::ClickBanner);
        // One pixel past the edge that faces the game.
        const glm::vec2 beside =
            top ? glm::vec2(middle(b).x, b.max.y + 1.f) : glm::vec2(middle(b).x, b.min.y - 1.f);
        EXPECT_FALSE(w.clickAt(beside).taken);
        EXPECT_EQ(w.face.back(w.net, w.now), Answer::None);

        EXPECT_TRUE(apply(w.net, on.answer));
        w.advance(0);
        EXPECT_EQ(w.leaves, 1);
    }
}

TEST(AdFace, PlainBannerIsCentredAtItsOwnShape) {
    Window w;
    w.showBanner(AdPosition::Bottom, AdSize::Banner);
    const AdFace::Box b = w.places().banner;
    // The height is the strip's 57.6 and the width keeps the 320 to 50 shape: 368.64, from 455.68
    // to 824.32 on this window. The click at x = 5 is therefore well outside.
    EXPECT_FLOAT_EQ(b.max.x - b.min.x, 57.6f * 320.f / 50.f);
    EXPECT_FLOAT_EQ(middle(b).x, 640.f);
    EXPECT_FALSE(w.clickAt({5.f, middle(b).y}).taken);  // beside the banner, in the game
}

TEST(AdFace, FullScreenAdCoversTheBannerUntilItCloses) {
    Window w;
    w.showBanner(AdPosition::Top);
    // Taken while the banner is visible, because places gives an empty box for it once the video
    // covers it.
    const AdFace::Box strip = w.places().banner;
    w.showRewarded();
    w.draw();
    EXPECT_TRUE(w.places().banner.empty());
    for (const UiDraw& d : w.draws) EXPECT_FALSE(d.min == strip.min && d.max == strip.max);
    AdFace::Click click = w.clickAt(middle(strip));
    EXPECT_TRUE(click.taken);
    EXPECT_EQ(click.answer, Answer::None);  // the video's, not the banner's

    // The video has only just begun, so back answers Skip. There is no pump before the next click:
    // the banner is back as soon as the answer is applied.
    ASSERT_TRUE(apply(w.net, w.face.back(w.net, w.now)));
    EXPECT_EQ(w.clickAt(middle(strip)).answer, Answer::ClickBanner);
}

TEST(AdFace, AnswersHaveTheRecordingsWordsAndActOnlyOnWhatShows) {
    struct Case {
        Answer answer;
        const char* word;
    };
    const Case cases[] = {{Answer::None, ""},
                          {Answer::Watch, "watch"},
                          {Answer::Skip, "skip"},
                          {Answer::Close, "close"},
                          {Answer::ClickInterstitial, "click-interstitial"},
                          {Answer::ClickBanner, "click-banner"}};
    // An unknown word gives None, the same as the empty word, so a caller cannot tell the two
    // apart by the answer.
    EXPECT_EQ(answerFromWord("Watch"), Answer::None) << "the words are exact";
    for (const Case& c : cases) {
        EXPECT_EQ(answerWord(c.answer), c.word);
        EXPECT_EQ(answerFromWord(c.word), c.answer) << c.word;
        Window w;
        EXPECT_FALSE(apply(w.net, c.answer)) << c.word;
        // A refused answer must leave nothing in the queue either, or a later pump would raise an
        // event for an ad that never showed.
        EXPECT_EQ(w.net.pendingEvents(), 0u) << c.word;
    }
}
