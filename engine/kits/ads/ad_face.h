#pragma once
// AdFace: the simulated network as a player sees it in a window. It turns what the network has in front
// of the player into interface draws, and the player's clicks and the back key into answers the host
// applies to the network.
//
//   engine::ads::AdFace face;                                  // one per window, kept across frames
//   face.draw(net, realSeconds, screen, overlay);             // every drawn frame, after the interface
//   auto c = face.click(net, realSeconds, point, screen);     // before the interface sees the click
//   if (c.taken) { engine::ads::apply(net, c.answer); /* and keep the click from the game */ }
//
// What it shows, over everything else:
// - A banner, while the network shows one and no full-screen ad covers it: a strip at the top or the
//   bottom of the screen as the banner was created, about 8% of the screen tall (32 to 90 pixels); a
//   smart banner spans the screen's width, a plain one is 320:50 and centred. A click on it opens it.
// - An interstitial: the whole screen. Its close button (× at the top right) is up only
//   kInterstitialCloseAfter seconds after the face first saw the ad in front; until then a "Close in N"
//   countdown stands in its place, and a click there answers nothing. Only the creative's
//   "Learn more" button opens the ad: a stray click while waiting for the close button must not send the
//   player out of the game.
// - A rewarded video: the whole screen, a moving picture and a "Reward in N s" countdown from
//   kRewardedLength, with a close button from the start. Closed before the countdown ends it is skipped
//   (no reward); after, it has been watched (reward earned, then closed).
// When both full-screen kinds show at once, the rewarded video is the one in front.
//
// Time. `now` is the host's real seconds, which keep running while the game is paused behind the ad. A
// full-screen ad is timed from the first draw, click or back call that sees it in front; the face
// tells a new ad from one that stayed by the network's count of shows, and forgets an ad once it is gone.
// Countdowns count whole seconds rounded up: the first frame reads N = the full length, and none reads 0.
//
// Everything is main-thread only. An AdFace holds no pointer into the network between calls.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/kits/ads/mobile_ads.h"
#include "engine/render/render_frame.h"

namespace engine::ads {

class AdFace {
public:
    enum class Answer { None, Watch, Skip, Close, ClickInterstitial, ClickBanner };

    static constexpr double kInterstitialCloseAfter = 5.0;  // seconds before the close button is up
    static constexpr double kRewardedLength = 15.0;         // seconds the video runs to earn the reward

    // Appends the banner, the interstitial or the rewarded video for a screen of `screen` pixels, in draw
    // order, to `out`; nothing when no ad is in front and no banner shows. The draws' texts point into
    // this face and stay valid until its next draw().
    void draw(const Network& net, double now, glm::vec2 screen, std::vector<UiDraw>& out);

    // A click or tap at `point` (pixels, top-left origin). `taken`: the click belongs to the face and
    // not to the game — every click while a full-screen ad is in front, even one that answers nothing,
    // and a click on the banner. `answer`: what the click answers, for apply().
    struct Click {
        bool taken = false;
        Answer answer = Answer::None;
    };
    Click click(const Network& net, double now, glm::vec2 point, glm::vec2 screen);

    // The back key (Esc): what the close button would answer right now; None when no close button is up.
    Answer back(const Network& net, double now);

    // A rectangle in pixels, top-left origin; empty (min == max) when there is no such button.
    struct Box {
        glm::vec2 min{0.f}, max{0.f};
        bool empty() const { return !(max.x > min.x && max.y > min.y); }
        bool contains(glm::vec2 p) const {
            return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y;
        }
    };
    // Where the buttons of what is in front stand on a screen of `screen` pixels, the rectangles draw()
    // draws and click() tests. `close`: the close button of a full-screen ad — on an interstitial's first
    // seconds, where it will come up. `action`: the interstitial's "Learn more". `banner`: the whole strip.
    struct Places {
        Box banner, close, action;
    };
    Places places(const Network& net, glm::vec2 screen) const;

    // Whether a full-screen ad is in front: the host pauses the game and keeps every input from it.
    static bool covers(const Network& net);

private:
    struct Seen {
        bool showing = false;
        uint64_t shows = 0;  // the network's count when this ad came to the front
        double since = 0;
    };
    void notice(const InFront& front, double now);
    double elapsed(const Seen& s, double now) const;

    Seen interstitial_, rewarded_;
    std::string countdown_;  // the one text that changes from frame to frame
};

// The recordings' and the replay's word for an answer: "watch", "skip", "close", "click-interstitial",
// "click-banner"; empty for None.
std::string_view answerWord(AdFace::Answer answer);
// The answer of a word answerWord() gives; None for any other word.
AdFace::Answer answerFromWord(std::string_view word);

// Applies an answer to the network as the player's own action (watchRewarded, skipRewarded,
// closeInterstitial, clickInterstitial, clickBanner). False when the network had nothing showing that
// the answer acts on, or the answer is None.
bool apply(Network& net, AdFace::Answer answer);

}  // namespace engine::ads
