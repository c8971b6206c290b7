/*
 * Draws the ad that is in front and turns clicks, the back key and scenario-style words into
 * answers for it. Drawing, clicking and back each start from the network's snapshot and pass it to
 * notice(), which restarts the clock of a newly shown full-screen ad; elapsed() is meaningful only
 * after that step. placesOf() supplies the button boxes for both drawing and hit testing, so what
 * is seen is what reacts. Nothing here changes the network except apply(), which carries out an
 * answer that click(), back() or answerFromWord() produced.
 */
#include "engine/kits/ads/ad_face.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/render/canvas.h"

namespace engine::ads {

namespace {

using Box = AdFace::Box;

// Our own creative: the game's navy, and a light bar's blue, white and red.
const Color kNavy(0.08f, 0.12f, 0.22f, 1.f);
const Color kBlue(0.12f, 0.38f, 0.90f, 1.f);
const Color kRed(0.88f, 0.14f, 0.16f, 1.f);
const Color kWhite(1.f);
const Color kShade(0.f, 0.f, 0.f, 0.55f);
constexpr std::string_view kBold = "DejaVuSans-Bold";
constexpr std::string_view kRegular = "DejaVuSans";

// A light bar flashes blue and red in turn, this many seconds each.
constexpr double kFlash = 0.25;

// Canvas units in pixels: the full-screen creatives are laid out on the 16 × 9 reference area centred on
// the screen, so they keep their shape on any window.
float unitOf(glm::vec2 screen) {
    // The smaller ratio wins, so the layout area fits on both axes. With a 16 by 9 reference,
    // 1600x900 gives 100 pixels per unit, and so does 1600x1200, which only gains empty space
    // above and below.
    return std::min(screen.x / kCanvasReferenceWidth, screen.y / kCanvasReferenceHeight);
}

// The second argument is half the size, not the full size: a half of {2, 1} makes a box 4 wide and
// 2 high.
Box around(glm::vec2 centre, glm::vec2 half) {
    return {centre - half, centre + half};
}

Box inset(const Box& b, float by) {
    return {b.min + by, b.max - by};
}

UiDraw shape(const Box& b, const Color& color, UiShape s = UiShape::Rect, float radius = 0.f) {
    UiDraw d;
    d.min = b.min;
    d.max = b.max;
    d.color = color;
    d.shape = s;
    d.radius = radius;
    return d;
}

UiDraw text(const Box& b, std::string_view line, std::string_view font, float pixels, const Color& color) {
    UiDraw d;
    d.kind = UiDraw::Kind::Text;
    d.min = b.min;
    d.max = b.max;
    d.text = line;
    d.font = font;
    d.fontPixels = pixels;
    d.color = color;
    return d;
}

// A pill of shade with a white line in it: the countdowns.
void pill(const Box& b, std::string_view line, std::vector<UiDraw>& out) {
    // Radius and text size both derive from the height, so a pill scales with its box and its ends
    // stay half circles.
    const float h = b.max.y - b.min.y;
    out.push_back(shape(b, kShade, UiShape::Rounded, 0.5f * h));
    out.push_back(text(b, line, kBold, 0.42f * h, kWhite));
}

// Ringed in white so it reads on the video's black margins as on the creative.
void closeButton(const Box& b, std::vector<UiDraw>& out) {
    const float size = b.max.x - b.min.x;
    out.push_back(shape(b, Color(1.f, 1.f, 1.f, 0.8f), UiShape::Circle));
    // The dark disc drawn over the pale one leaves the ring. For a 64 pixel button the ring is 3.2
    // pixels wide; at 24 pixels the 5 percent would be 1.2, so the floor of 2 applies.
    out.push_back(
        shape(inset(b, std::max(2.f, 0.05f * size)), Color(0.04f, 0.05f, 0.09f, 1.f), UiShape::Circle));
    out.push_back(shape(inset(b, 0.3f * size), kWhite, UiShape::Cross));
}

void badge(glm::vec2 screen, std::vector<UiDraw>& out) {
    const float u = unitOf(screen), m = 0.3f * u;
    const Box b{{m, m}, {m + 2.f * u, m + 0.7f * u}};
    out.push_back(shape(b, kWhite, UiShape::Rounded, 0.2f * u));
    out.push_back(text(b, "Test ad", kBold, 0.4f * u, kNavy));
}

// Two lamps side by side, lit in turn.
void lightBar(const Box& b, double t, std::vector<UiDraw>& out) {
    // One full cycle lasts two flashes: t = 0.1 lights blue, t = 0.3 lights red, and t = 0.5 wraps
    // back to blue. Negative times count as zero, because fmod would keep their sign and hold the
    // bar on blue.
    const bool blueLit = std::fmod(std::max(t, 0.0), 2 * kFlash) < kFlash;
    const float mid = 0.5f * (b.min.x + b.max.x), gap = 0.04f * (b.max.x - b.min.x);
    const float r = 0.5f * (b.max.y - b.min.y);
    // Work on copies so that the unlit lamp can be dimmed through its alpha without touching the
    // shared colours.
    Color blue = kBlue, red = kRed;
    (blueLit ? red : blue).w = 0.3f;
    out.push_back(shape({b.min, {mid - gap, b.max.y}}, blue, UiShape::Rounded, r));
    out.push_back(shape({{mid + gap, b.min.y}, b.max}, red, UiShape::Rounded, r));
}

enum class Front { Nothing, Banner, Interstitial, Rewarded };

// A rewarded ad hides an interstitial, and either one hides a banner. Drawing, clicks and back all
// choose through this order, so input goes to the ad that is visible.
Front frontOf(const InFront& f) {
    if (f.rewarded) return Front::Rewarded;
    if (f.interstitial) return Front::Interstitial;
    if (f.banner) return Front::Banner;
    return Front::Nothing;
}

// The one place the buttons are laid out: draw and click both read it.
AdFace::Places placesOf(const InFront& f, glm::vec2 screen) {
    // Boxes that do not belong to the ad in front keep their default value, as do all of them when
    // the screen has no area.
    AdFace::Places p;
    // Written as a negated test so that a NaN size is turned away along with zero and negative
    // ones.
    if (!(screen.x > 0.f && screen.y > 0.f)) return p;
    const Front front = frontOf(f);
    if (front == Front::Interstitial || front == Front::Rewarded) {
        const float u = unitOf(screen), m = 0.3f * u;
        // The floor takes over once a unit is under 30 pixels. At 1280x720 with a 16 by 9
        // reference, a unit is 80, so the button is 64 wide and spans x 1192 to 1256 and y 24 to
        // 88.
        const float s = std::max(0.8f * u, 24.f);  // still a finger's width on a small window
        p.close = {{screen.x - m - s, m}, {screen.x - m, m + s}};
        // Only the interstitial has an action button; a rewarded ad offers nothing to click but
        // its close button.
        if (front == Front::Interstitial)
            p.action = around(screen * 0.5f + glm::vec2(0.f, 2.25f * u), {2.25f * u, 0.55f * u});
    } else if (front == Front::Banner) {
        // Eight percent of the height, held to 32..90 pixels, and never taller than the screen
        // itself. The outer min matters only for windows under 32 pixels high, where the clamp
        // alone would overflow.
        const float h = std::min(std::clamp(0.08f * screen.y, 32.f, 90.f), screen.y);
        // A smart banner spans the full width; other sizes keep a 320 by 50 shape. On a 1280x720
        // screen the height is 57.6, the width 368.64, and the centred box starts at x = 455.68.
        const float w = f.bannerSize == AdSize::SmartBanner ? screen.x : std::min(screen.x, h * 320.f / 50.f);
        const float x = 0.5f * (screen.x - w);
        const float y = f.bannerPosition == AdPosition::Top ? 0.f : screen.y - h;
        p.banner = {{x, y}, {x + w, y + h}};
    }
    return p;
}

void drawBanner(const Box& b, AdPosition position, std::vector<UiDraw>& out) {
    const float h = b.max.y - b.min.y;
    out.push_back(shape(b, kNavy));
    // The accent runs along the edge that faces the game.
    const float t = std::max(2.f, 0.06f * h);
    // A banner at the top has the game below it, so the accent goes on its bottom edge; otherwise
    // it goes on the top edge.
    const float y0 = position == AdPosition::Top ? b.max.y - t : b.min.y, mid = 0.5f * (b.min.x + b.max.x);
    out.push_back(shape({{b.min.x, y0}, {mid, y0 + t}}, kBlue));
    out.push_back(shape({{mid, y0}, {b.max.x, y0 + t}}, kRed));
    const Box play = around({b.max.x - 0.6f * h, 0.5f * (b.min.y + b.max.y)}, glm::vec2(0.32f * h));
    out.push_back(shape(play, kBlue, UiShape::Circle));
    out.push_back(shape(inset(play, 0.25f * (play.max.x - play.min.x)), kWhite, UiShape::Play));
    // The text stops a fifth of the height short of the play button, which leaves 1.12 heights
    // free at the right end.
    out.push_back(text({{b.min.x + 0.2f * h, b.min.y}, {play.min.x - 0.2f * h, b.max.y}},
                       "Test ad \u00b7 Patrol \u2014 play the next mission", kBold, 0.36f * h, kWhite));
}

}  // namespace

// Records when each full-screen ad was first noticed, which may be later than when the network
// showed it. Both ads are tracked separately, so an interstitial underneath a rewarded ad keeps
// ageing while it is hidden.
void AdFace::notice(const InFront& front, double now) {
    // A hidden ad forgets its start time. A changed show count also restarts the clock, which
    // catches an ad that closed and reopened between two calls; looking at the showing flag alone
    // would let the new ad inherit the old one's age. Repeated calls during one showing change
    // nothing.
    auto see = [now](Seen& s, bool showing, uint64_t shows) {
        if (!showing)
            s = {};
        else if (!s.showing || s.shows != shows)
            s = {true, shows, now};
    };
    see(interstitial_, front.interstitial, front.interstitialShows);
    see(rewarded_, front.rewarded, front.rewardedShows);
}

double AdFace::elapsed(const Seen& s, double now) const {
    // Clamped so that a `now` earlier than the recorded start reads as zero rather than as
    // negative time.
    return std::max(0.0, now - s.since);
}

// Appends to `out` without clearing it. Shapes are added from back to front, so the order of the
// pushes within each ad is part of its look.
void AdFace::draw(const Network& net, double now, glm::vec2 screen, std::vector<UiDraw>& out) {
    const InFront f = net.inFront();
    notice(f, now);
    const Places p = placesOf(f, screen);
    const Box whole{{0.f, 0.f}, screen};
    const float u = unitOf(screen);
    const glm::vec2 c = screen * 0.5f;

    switch (frontOf(f)) {
        case Front::Nothing:
            return;
        case Front::Banner:
            if (!p.banner.empty()) drawBanner(p.banner, f.bannerPosition, out);
            return;
        case Front::Interstitial: {
            if (p.close.empty()) return;
            const double t = elapsed(interstitial_, now);
            const float side = p.close.max.y - p.close.min.y;  // the countdowns' text is sized by it
            out.push_back(shape(whole, kNavy));
            lightBar(around(c + glm::vec2(0.f, -3.05f * u), {2.6f * u, 0.25f * u}), t, out);
            out.push_back(text(around(c + glm::vec2(0.f, -1.4f * u), {6.f * u, 1.f * u}), "Patrol", kBold,
                               1.8f * u, kWhite));
            out.push_back(text(around(c + glm::vec2(0.f, 0.3f * u), {6.f * u, 0.5f * u}),
                               "Chase them down. Keep the city safe.", kRegular, 0.5f * u,
                               Color(0.82f, 0.86f, 0.95f, 1.f)));
            out.push_back(shape(p.action, kBlue, UiShape::Rounded, 0.3f * u));
            out.push_back(text(p.action, "Learn more", kBold, 0.5f * u, kWhite));
            badge(screen, out);
            // Until the wait is over the countdown takes the close button's corner, sharing its
            // right edge. click() tests the same threshold, so the cross appears at the moment it
            // starts to work.
            if (t >= kInterstitialCloseAfter) {
                closeButton(p.close, out);
            } else {
                // Rounded up, so 1.2 seconds left reads as 2 and the line never reaches 0 while
                // the wait is still running.
                countdown_ =
                    fmt::format("Close in {}", static_cast<int>(std::ceil(kInterstitialCloseAfter - t)));
                pill({{p.close.max.x - 4.f * side, p.close.min.y}, p.close.max}, countdown_, out);
            }
            return;
        }
        case Front::Rewarded: {
            if (p.close.empty()) return;
            const double t = elapsed(rewarded_, now);
            const float side = p.close.max.y - p.close.min.y;
            out.push_back(shape(whole, Color(0.02f, 0.03f, 0.06f, 1.f)));
            const Box video = around(c, {7.2f * u, 4.05f * u});
            out.push_back(shape(video, kNavy));
            // The road scrolls under a standing car: the picture moves every frame, so it reads as a video.
            const Box road{{video.min.x, c.y + 1.4f * u}, {video.max.x, c.y + 2.8f * u}};
            out.push_back(shape(road, Color(0.16f, 0.17f, 0.20f, 1.f)));
            const float dash = 1.f * u, period = 2.f * dash;
            // Dashes move left at three units per second, and the shift wraps at one period of two
            // units. At t = 1 the shift is 3 units mod 2, or 1 unit. The test on the period keeps
            // fmod away from a zero divisor.
            const float shift = period > 0.f ? static_cast<float>(std::fmod(t * 3.0 * u, period)) : 0.f;
            // Starts up to one period left of the picture so that a dash can slide out gradually.
            // Each dash is then cut to the video's edges, and one that lies wholly outside is
            // dropped.
            for (float x = video.min.x - shift; x < video.max.x; x += period) {
                const float x0 = std::max(x, video.min.x), x1 = std::min(x + dash, video.max.x);
                if (x1 > x0) out.push_back(shape({{x0, c.y + 2.f * u}, {x1, c.y + 2.2f * u}}, kWhite));
            }
            const Box body = around(c + glm::vec2(0.f, 0.95f * u), {1.7f * u, 0.5f * u});
            out.push_back(shape(body, kWhite, UiShape::Rounded, 0.25f * u));
            out.push_back(shape({{body.min.x, c.y + 0.9f * u}, {body.max.x, c.y + 1.1f * u}}, kBlue));
            out.push_back(shape(around(c + glm::vec2(0.f, 0.2f * u), {0.95f * u, 0.3f * u}), kWhite,
                                UiShape::Rounded, 0.15f * u));
            lightBar(around(c + glm::vec2(0.f, -0.2f * u), {0.7f * u, 0.12f * u}), t, out);
            for (float wheel : {-1.f, 1.f})
                out.push_back(shape(around(c + glm::vec2(wheel * 1.05f * u, 1.45f * u), glm::vec2(0.35f * u)),
                                    Color(0.05f, 0.05f, 0.06f, 1.f), UiShape::Circle));
            out.push_back(text(around(c + glm::vec2(0.f, -2.7f * u), {6.f * u, 0.7f * u}), "Patrol", kBold,
                               1.3f * u, kWhite));
            out.push_back(text(around(c + glm::vec2(0.f, -1.55f * u), {6.f * u, 0.4f * u}),
                               "Watch to the end for your reward", kRegular, 0.45f * u,
                               Color(0.82f, 0.86f, 0.95f, 1.f)));
            // The fraction is held to 0..1, so the bar stays full, rather than growing past its
            // track, when the ad remains open after the end.
            const float done = static_cast<float>(std::clamp(t / kRewardedLength, 0.0, 1.0));
            const Box track{{video.min.x, video.max.y - 0.15f * u}, video.max};
            out.push_back(shape(track, Color(1.f, 1.f, 1.f, 0.25f)));
            out.push_back(
                shape({track.min, {track.min.x + done * (track.max.x - track.min.x), track.max.y}}, kBlue));
            badge(screen, out);
            // Unlike the interstitial, the close button is present from the start, so the pill
            // sits to its left with a gap of a quarter of the button's size.
            const float right = p.close.min.x - 0.25f * side;
            if (t >= kRewardedLength) {
                pill({{right - 10.f * side, p.close.min.y}, {right, p.close.max.y}},
                     "Reward earned \u2014 close to go back", out);
            } else {
                countdown_ = fmt::format("Reward in {} s", static_cast<int>(std::ceil(kRewardedLength - t)));
                pill({{right - 5.f * side, p.close.min.y}, {right, p.close.max.y}}, countdown_, out);
            }
            closeButton(p.close, out);
            return;
        }
    }
}

// The flag in the result is true when the point belongs to the ad. A full-screen ad claims every
// point, even with no answer to give, so a click on its background is not left for what lies
// beneath; a banner claims only its own box.
AdFace::Click AdFace::click(const Network& net, double now, glm::vec2 point, glm::vec2 screen) {
    const InFront f = net.inFront();
    notice(f, now);
    const Places p = placesOf(f, screen);
    switch (frontOf(f)) {
        case Front::Nothing:
            return {};
        case Front::Banner:
            if (p.banner.contains(point)) return {true, Answer::ClickBanner};
            return {};
        case Front::Interstitial:
            // An early click on the corner is still claimed but yields no answer, since only the
            // countdown is shown there.
            if (p.close.contains(point))
                return {true, elapsed(interstitial_, now) >= kInterstitialCloseAfter ? Answer::Close
                                                                                     : Answer::None};
            if (p.action.contains(point)) return {true, Answer::ClickInterstitial};
            return {true, Answer::None};
        case Front::Rewarded:
            // The same button means two things: before the full length has passed it gives up the
            // ad, and from that moment on it counts as watched.
            if (p.close.contains(point))
                return {true, elapsed(rewarded_, now) >= kRewardedLength ? Answer::Watch : Answer::Skip};
            return {true, Answer::None};
    }
    return {};
}

// Follows the same time limits as the close buttons in click(). A banner gives no answer, so back
// does not act on it.
AdFace::Answer AdFace::back(const Network& net, double now) {
    const InFront f = net.inFront();
    notice(f, now);
    switch (frontOf(f)) {
        case Front::Interstitial:
            return elapsed(interstitial_, now) >= kInterstitialCloseAfter ? Answer::Close : Answer::None;
        case Front::Rewarded:
            return elapsed(rewarded_, now) >= kRewardedLength ? Answer::Watch : Answer::Skip;
        default:
            return Answer::None;
    }
}

// Does not call notice(), so asking where the buttons are never starts or restarts an ad's clock.
AdFace::Places AdFace::places(const Network& net, glm::vec2 screen) const {
    return placesOf(net.inFront(), screen);
}

// True for the full-screen ads only; a banner leaves the rest of the screen visible.
bool AdFace::covers(const Network& net) {
    const InFront f = net.inFront();
    return f.interstitial || f.rewarded;
}

std::string_view answerWord(AdFace::Answer answer) {
    switch (answer) {
        case AdFace::Answer::Watch:
            return "watch";
        case AdFace::Answer::Skip:
            return "skip";
        case AdFace::Answer::Close:
            return "close";
        case AdFace::Answer::ClickInterstitial:
            return "click-interstitial";
        case AdFace::Answer::ClickBanner:
            return "click-banner";
        case AdFace::Answer::None:
            break;
    }
    return {};
}

// Compares against answerWord(), so the spelling lives in one place. A new answer needs a case
// there and an entry in this list; a word that matches nothing, including an empty one, gives
// None.
AdFace::Answer answerFromWord(std::string_view word) {
    for (AdFace::Answer a : {AdFace::Answer::Watch, AdFace::Answer::Skip, AdFace::Answer::Close,
                             AdFace::Answer::ClickInterstitial, AdFace::Answer::ClickBanner})
        if (word == answerWord(a)) return a;
    return AdFace::Answer::None;
}

// Returns what the network reports for the request. None reaches no network call and returns
// false, so the result of a click without an answer can be passed in directly.
bool apply(Network& net, AdFace::Answer answer) {
    switch (answer) {
        case AdFace::Answer::Watch:
            return net.watchRewarded();
        case AdFace::Answer::Skip:
            return net.skipRewarded();
        case AdFace::Answer::Close:
            return net.closeInterstitial();
        case AdFace::Answer::ClickInterstitial:
            return net.clickInterstitial();
        case AdFace::Answer::ClickBanner:
            return net.clickBanner();
        case AdFace::Answer::None:
            break;
    }
    return false;
}

}  // namespace engine::ads
