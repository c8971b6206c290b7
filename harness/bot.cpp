/*
 * Plays levels without a person: it reads the running game through BotEyes, acts through taps and
 * input actions, and judges each run by the dialog that comes up. A run is a list of steps,
 * functions called once a frame until they return true, and playLevel works through them in order
 * while it watches for ads, outcomes and time limits. runBot prepares a session with fixed
 * settings and an optional recording, playLevels or loseLevels goes through the levels, and
 * botStatus turns the results into an exit status: 0 for success, 1 for a missed goal, 2 for a
 * file that failed.
 */
#include "harness/bot.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>

#include "engine/core/object_store.h"
#include "engine/kits/ads/mobile_ads.h"
#include "engine/kits/drive/drive.h"
#include "engine/kits/rig/damage_handler.h"
#include "engine/kits/rig/rig.h"
#include "engine/kits/rig/weapon.h"
#include "engine/kits/ui/image.h"
#include "engine/kits/ui/text_mesh.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/physics/collider.h"
#include "engine/platform/input_file.h"
#include "engine/render/camera.h"
#include "engine/runtime/world.h"
#include "engine/scene/scene_manager.h"
#include "game/level/level_facts.h"
#include "game/state/app_constants.h"
#include "harness/bot_plan.h"

namespace patrol {

using engine::GameObject;

// ---- what the bot sees ------------------------------------------------------------------------------

BotEyes::BotEyes(PlayHost& host) : host_(host) {}

engine::World& BotEyes::world() {
    return host_.session().app();
}

GameObject BotEyes::find(const std::string& name) {
    // Looked up once per scene: a search by name walks the whole scene.
    engine::World& w = world();
    // Handles are kept for one load of one world; a restart or a scene load changes one of the two
    // keys and empties the cache.
    if (&w != cachedWorld_ || w.scenes().loadCount() != cachedLoads_) {
        found_.clear();
        cachedWorld_ = &w;
        cachedLoads_ = w.scenes().loadCount();
    }
    auto it = found_.find(name);
    // Not there: not there for the rest of the scene. Found and destroyed since: looked up again.
    if (it != found_.end() && (!it->second.second || it->second.first.alive())) return it->second.first;
    GameObject o;
    // Kept next to the handle because a missing object and a destroyed one both look dead: the
    // first is remembered as missing, the second is searched for again.
    bool there = false;
    // resolve() reports an unknown name by throwing; here that is an ordinary answer and becomes
    // an empty handle.
    try {
        o = host_.session().resolve(name);
        there = true;
    } catch (const std::exception&) {
    }
    found_[name] = {o, there};
    return o;
}

bool BotEyes::shown(GameObject o) {
    return o && o.activeInHierarchy();
}

bool BotEyes::dialogIn(const std::string& name) {
    GameObject d = find(name);
    // Being active is not enough: a dialog counts as open when its local x is practically 0, so
    // one parked or still sliding at x = 5 does not.
    return shown(d) && std::abs(d.transform().localPosition().x) < 0.01f;
}

std::string BotEyes::sceneName() {
    return world().scenes().active().name;
}

std::optional<int> BotEyes::clockSeconds() {
    GameObject t = find("TimerText");
    if (!t) return std::nullopt;
    auto* text = t.tryGet<engine::TextMesh>();
    if (!text) return std::nullopt;
    // "2:05" gives 125. Text without two numbers around a colon gives no value, which callers must
    // tell apart from 0 seconds.
    int m = 0, s = 0;
    if (std::sscanf(text->text.c_str(), "%d:%d", &m, &s) != 2) return std::nullopt;
    return m * 60 + s;
}

GameObject BotEyes::drivenVehicle() {
    // The car on screen: the one the driving camera follows, while that camera is live.
    GameObject cam = find("DrvMainCamera");
    if (shown(cam))
        if (auto* c = cam.tryGet<engine::Camera>(); c && c->enabled)
            if (auto* follow = cam.tryGet<engine::FollowCamera>(); follow && shown(follow->target))
                return follow->target;
    // An empty handle means that nobody is driving at the moment; the drive step reads it as "not
    // yet" or "over".
    return {};
}

std::optional<BotEyes::Sight> BotEyes::gunSight() {
    // The crosshair on screen: a weapon whose rig shows its crosshair and whose camera is live.
    for (engine::Weapon* w : world().objects().all<engine::Weapon>()) {
        if (!w->enabled || !shown(w->gameObject()) || !shown(w->crosshair) || !shown(w->camera)) continue;
        auto* cross = w->crosshair.tryGet<engine::Crosshair>();
        if (!cross || !cross->enabled) continue;
        // A crosshair with a parent object is taken as belonging to a seat. A weapon whose use
        // contradicts that is passed over.
        const bool seated = !w->crosshair.parent().empty();
        if ((w->use == engine::WeaponUse::Seated && !seated) ||
            (w->use == engine::WeaponUse::OnFoot && seated))
            continue;
        // 60 degrees stands in when the weapon's camera object has no Camera component.
        Sight s{w->camera.transform(), 60.f, w->range};
        if (auto* cam = w->camera.tryGet<engine::Camera>()) s.fov = cam->fieldOfView;
        return s;
    }
    return std::nullopt;
}

std::optional<float> BotEyes::healthBar(GameObject o) {
    // Looks at direct children and takes the first visible image. No value means no bar, which
    // differs from an empty bar at 0.
    for (GameObject c : o.children())
        if (auto* bar = c.tryGet<engine::Image>(); bar && shown(c)) return bar->fillAmount();
    return std::nullopt;
}

std::vector<GameObject> BotEyes::enemies() {
    std::vector<GameObject> out;
    for (GameObject o : world().objects().findAllWithTag("Enemy")) {
        if (!shown(o)) continue;
        // One enabled handler that is not dead is enough, so an object with several counts as
        // alive until the last is gone. A tagged object without such a handler is left out.
        bool alive = false;
        for (engine::Component* c : o.components())
            if (auto* d = dynamic_cast<engine::DamageHandler*>(c); d && d->enabled && !d->dead())
                alive = true;
        // An empty bar over it: destroyed, whatever is left of it.
        if (auto bar = healthBar(o); bar && *bar <= 0.f) alive = false;
        if (alive) out.push_back(o);
    }
    return out;
}

glm::vec3 BotEyes::aimPoint(GameObject o) {
    // The middle of what can be hit: its box, where it has one.
    if (auto* box = o.tryGet<engine::BoxCollider>())
        return glm::vec3(o.transform().localToWorld() * glm::vec4(box->center, 1.f));
    return o.transform().position();
}

GameObject BotEyes::levelRoot(int level) {
    return find(fmt::format("Level{}", level));
}

std::vector<glm::vec3> BotEyes::navPoints(GameObject holder) {
    std::vector<glm::vec3> points;
    if (!holder) return points;
    // Nav1, Nav2, … by number, whatever order they were written in.
    std::vector<std::pair<int, GameObject>> navs;
    for (GameObject c : holder.children()) {
        int n = 0;
        if (std::sscanf(c.name().c_str(), "Nav%d", &n) == 1) navs.emplace_back(n, c);
    }
    // Sorted as numbers, so Nav10 follows Nav9 and not Nav1; two children with the same number
    // keep their order under the holder.
    std::stable_sort(navs.begin(), navs.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [n, o] : navs) points.push_back(o.transform().position());
    return points;
}

std::vector<glm::vec3> BotEyes::route(int level) {
    GameObject root = levelRoot(level);
    // A missing level and a level without a BotRoute child both give an empty route.
    if (!root) return {};
    GameObject botRoute;
    for (GameObject c : root.children())
        if (c.name() == "BotRoute") botRoute = c;
    return navPoints(botRoute);
}

// ---- steps -------------------------------------------------------------------------------------------

namespace steps {

Step waitScene(std::string name) {
    // The frame count makes sure the scene has run at least one frame, so the steps that follow do
    // not act on a scene that has only just loaded.
    return [name](BotContext& c) { return c.eyes.sceneName() == name && c.framesInScene > 0; };
}

Step tap(std::string name) {
    return [name](BotContext& c) {
        // Tried again each frame until the object exists and the tap is accepted.
        GameObject o = c.eyes.find(name);
        return o && c.tap(o);
    };
}

Step drive(std::function<std::vector<glm::vec3>(BotContext&)> points, engine::drive::RouteOptions options) {
    // Shared by every copy of the returned function, so the driver survives the step being copied
    // or moved into a plan.
    auto driver = std::make_shared<std::optional<engine::drive::RouteDriver>>();
    return [=](BotContext& c) {
        GameObject car = c.eyes.drivenVehicle();
        engine::Input& in = c.eyes.world().input();
        if (!car) {
            // Controls are let go whenever there is no car, so no pedal stays pressed on foot or
            // into the next step.
            engine::drive::release(in);
            return driver
                ->has_value();  // the drive is over once the game took the car away; else wait for it
        }
        // The route is asked for on the first frame with a car and not when the plan is built,
        // because the level's objects exist only by then.
        if (!*driver) *driver = engine::drive::RouteDriver(points(c), options);
        engine::drive::Pose pose = engine::drive::poseOf(car);
        (*driver)->step(pose, static_cast<float>(c.dt)).applyTo(in);
        static const bool debug = std::getenv("PATROL_BOT_DEBUG") != nullptr;
        if (debug && c.framesInScene % 60 == 0)
            std::fprintf(stderr, "drive t=%.1f %s at %.1f %.1f %.1f speed %.1f next %zu of %zu\n",
                         c.levelTime, car.name().c_str(), pose.position.x, pose.position.y, pose.position.z,
                         pose.speed, (*driver)->nextPoint(), (*driver)->points().size());
        // Reaching the last point is not enough: the car must also have nearly stopped, so that
        // the next step does not begin in a rolling vehicle.
        if ((*driver)->arrived() && std::abs(pose.speed) < 0.5f) {
            engine::drive::release(in);
            return true;
        }
        return false;
    };
}

Step fight(double seconds) {
    auto lastSeen = std::make_shared<double>(-1);
    return [seconds, lastSeen](BotContext& c) {
        engine::Input& in = c.eyes.world().input();
        // A negative value marks a step that has not run yet; the quiet time is counted from its
        // first frame.
        if (*lastSeen < 0) *lastSeen = c.levelTime;
        auto sight = c.eyes.gunSight();
        static const bool debug = std::getenv("PATROL_BOT_DEBUG") != nullptr;
        if (debug && c.framesInScene % 60 == 0) {
            std::fprintf(stderr, "fight t=%.1f sight=%d enemies=%zu\n", c.levelTime, sight ? 1 : 0,
                         c.eyes.enemies().size());
            if (sight) {
                glm::vec3 p = sight->eye.position(), f = sight->eye.forward();
                std::fprintf(stderr, "  eye %.1f %.1f %.1f fwd %.2f %.2f %.2f\n", p.x, p.y, p.z, f.x, f.y,
                             f.z);
            }
            for (engine::Weapon* w : c.eyes.world().objects().all<engine::Weapon>())
                std::fprintf(stderr, "  weapon %s shots %d hits %d last %s fire %g aim %g %g\n",
                             w->gameObject().name().c_str(), w->shots, w->hits, w->lastHit.c_str(),
                             in.action(engine::Action::Fire), in.action(engine::Action::AimX),
                             in.action(engine::Action::AimY));
            for (GameObject t : c.eyes.enemies()) {
                glm::vec3 a = c.eyes.aimPoint(t);
                std::fprintf(stderr, "  %s at %.1f %.1f %.1f\n", t.name().c_str(), a.x, a.y, a.z);
            }
        }
        if (!sight) {
            in.setAction(engine::Action::Fire, 0.f);
            // Ends after a quiet spell and not at the first empty frame, which leaves room for
            // enemies that appear later. With 5 seconds and a last target at 42, the step ends on
            // the first frame past 47. Fire is released beforehand, so that ending leaves no
            // trigger held.
            return c.levelTime - *lastSeen > seconds;
        }
        std::vector<GameObject> targets = c.eyes.enemies();
        // The enemy nearest the middle of the sight, among those on screen; else the nearest one.
        GameObject best;
        // The lowest score wins. Being off screen costs 100, having no health bar 10, then come
        // the squared offsets and a thousandth of the distance. An enemy on screen with a bar, at
        // offsets 0.2 and 0.1 and 50 away, scores 0.04 + 0.01 + 0.05 = 0.10.
        float bestScore = 1e30f;
        engine::drive::ScreenAim bestAim;
        for (GameObject t : targets) {
            const glm::vec3 at = c.eyes.aimPoint(t);
            // The aspect ratio is fixed at 16:9 and not read from a window, so the aim is worked
            // out the same way on any host.
            engine::drive::ScreenAim a = engine::drive::screenAim(sight->eye, sight->fov, 16.f / 9.f, at);
            const float dist = glm::length(at - sight->eye.position());
            if (dist > sight->range) continue;
            // Those with a health bar first (the vehicles a fight counts), then the others.
            const float score = (a.onScreen ? 0.f : 100.f) + (c.eyes.healthBar(t) ? 0.f : 10.f) + a.x * a.x +
                                a.y * a.y + dist * 1e-3f;
            if (score < bestScore) {
                bestScore = score;
                best = t;
                bestAim = a;
            }
        }
        // Enemies beyond the weapon's range were skipped above, so they do not hold the step open.
        if (!best) {
            in.setAction(engine::Action::Fire, 0.f);
            return c.levelTime - *lastSeen > seconds;
        }
        *lastSeen = c.levelTime;
        // An enemy off screen is still steered towards, with the trigger released until it comes
        // into view.
        in.setAction(engine::Action::AimX, bestAim.x);
        in.setAction(engine::Action::AimY, bestAim.y);
        in.setAction(engine::Action::Fire, bestAim.onScreen ? 1.f : 0.f);
        return false;
    };
}

}  // namespace steps

// ---- the bot -----------------------------------------------------------------------------------------

bool BotContext::tap(GameObject o) {
    if (tappedThisFrame) return false;  // one finger, one tap a frame
    // A refused tap does not use up the frame's tap, so another one may still be made in the same
    // frame.
    if (!host.tap(o)) return false;
    tappedThisFrame = true;
    return true;
}

std::vector<engine::PrefEntry> botInstallation() {
    std::vector<engine::PrefEntry> prefs{{game::kConsentKey, 1}};
    for (const auto& [key, value] : game::returningPlayerSettings()) prefs.push_back({key, value});
    // A stored 0 reads as not locked, so every level can be chosen from the start.
    for (int n = 1; n <= game::kLevelFlags; ++n) prefs.push_back({game::levelLockKey(n), 0});
    // Sorting gives the list one order, whatever order its sources are written in.
    std::sort(prefs.begin(), prefs.end(), [](auto& a, auto& b) { return a.key < b.key; });
    return prefs;
}

namespace {

constexpr int kMenuScene = 0;
constexpr int kSelectionScene = 1;
// An hour of frames at 60 a second: a run that has not ended by then never will.
constexpr long long kMaxRunFrames = 216000;

// One run of a level: won (way empty) or lost that way; with `ways`, only a look at the level's first
// gameplay frame for the ways it can be lost.
BotLevelResult playLevel(PlayHost& host, const BotOptions& options, int level, const std::string& way,
                         std::vector<std::string>* ways = nullptr) {
    BotLevelResult r;
    r.level = level;
    r.way = way;
    Session& s = host.session();
    // A session that an earlier run has started is restarted before the launch.
    if (s.started()) host.restart();
    // The rewarded video needs the ad manager, which the main menu starts: that way starts there.
    const bool fromMenu = way == "offer";
    host.launch(fromMenu ? kMenuScene : kSelectionScene);

    BotEyes eyes(host);
    BotContext c{host, eyes, level, options.frameStep};
    std::vector<Step> plan;
    if (fromMenu) {
        plan.push_back(steps::waitScene("MainMenu"));
        plan.push_back(steps::tap("BtnPlay"));
    }
    // The selection scene: page to the level's card, press play.
    plan.push_back(steps::waitScene("Selection"));
    // Level 4 needs three taps, and with one tap allowed per frame they fall on different frames.
    for (int k = 1; k < level; ++k) plan.push_back(steps::tap("LevelNextBtn"));
    plan.push_back(steps::tap("PlayBtn"));
    plan.push_back(steps::waitScene("Gameplay"));
    // The look ends through `finished`, not through a dialog, so the result returned for it says
    // nothing about winning.
    if (ways) {
        // Only a look at the level: its ways to be lost, then the run ends.
        plan.push_back([ways](BotContext& ctx) {
            *ways = waysToLose(ctx);
            ctx.finished = true;
            return true;
        });
    } else {
        for (Step& step : way.empty() ? levelPlan(level) : losePlan(level, way))
            plan.push_back(std::move(step));
    }

    const auto t0 = std::chrono::steady_clock::now();
    // The host's counters run on across levels, so the run's own figures are differences from
    // these starting values.
    const double game0 = host.gameSeconds();
    const long long frames0 = host.frames();
    std::string sceneBefore;
    size_t next = 0;
    long long runFrames = 0;
    std::optional<double> limit;
    for (;;) {
        c.tappedThisFrame = false;
        engine::World& w = s.app();
        const std::string scene = eyes.sceneName();
        // Back to 0 on a change of scene; the outcome checks and waitScene both wait until it is
        // above 0.
        if (scene != sceneBefore) {
            c.framesInScene = 0;
            sceneBefore = scene;
        }
        // A full-screen ad: the player closes it (a rewarded one is skipped unless the bot came for it).
        auto& net = engine::ads::network(w);
        if (net.interstitialShowing()) {
            host.ad("close");
        } else if (net.rewardedShowing()) {
            host.ad(c.watchAds ? "watch" : "skip");
        } else if (scene == "Gameplay" && c.framesInScene > 0) {
            // Fixed once, at the first readable clock. Read as 3:00 at level time 4 with a slack
            // of 30, the limit is 4 + 180 + 30 = 214.
            if (!limit)
                if (auto clock = eyes.clockSeconds()) limit = c.levelTime + *clock + options.slack;
            // Winning is looked for before losing, so a win stands if both kinds of dialog are up
            // in the same frame.
            for (const char* dialog : {"LevelCompleteDialog", "GameCompleteDialog"})
                if (eyes.dialogIn(dialog)) {
                    r.won = true;
                    r.dialog = dialog;
                    r.marginSeconds = eyes.clockSeconds().value_or(0);
                }
            if (r.won) break;
            for (const char* dialog : {"TimeOverDialog", "GameOverDialog", "LevelOverDialog"})
                if (eyes.dialogIn(dialog)) {
                    r.why = fmt::format("the {} came up", dialog);
                    r.dialog = dialog;
                }
            if (!r.why.empty()) break;
            // Catches a run in which the game shows no outcome at all; the reason tells a step
            // that hangs from a finished plan without a win.
            if (limit && c.levelTime > *limit) {
                r.why = next < plan.size() ? fmt::format("stuck at step {} of {}", next + 1, plan.size())
                                           : "every step done, and no level-complete dialog";
                break;
            }
        }
        // Menus get 120 seconds of game time in all, as the level clock that sets the other limit
        // cannot be read there.
        if (scene != "Gameplay" && c.levelTime > 120.0) {
            r.why = fmt::format("never reached the gameplay scene (step {})", next + 1);
            break;
        }
        // Several steps may end in one frame, so a step must return false as long as it needs
        // another frame.
        while (next < plan.size() && plan[next](c)) {
            c.stepStarted = c.levelTime;
            ++next;
        }
        if (c.finished) break;
        // Frames, not game time: a world frozen for good (a time scale left at 0) must end the run too.
        if (++runFrames > kMaxRunFrames) {
            r.why = fmt::format("{} frames went by at step {} of {}", kMaxRunFrames, next + 1, plan.size());
            break;
        }
        static const bool debug = std::getenv("PATROL_BOT_DEBUG") != nullptr;
        if (debug && runFrames % 600 == 0)
            std::fprintf(stderr, "run frame %lld: step %zu of %zu, time scale %g\n", runFrames, next + 1,
                         plan.size(), w.clock().timeScale());
        if (!host.frame(options.frameStep)) {
            r.why = "the window was closed";
            break;
        }
        ++c.framesInScene;
        // Scaled like the game's own time: it stands still in a paused world, where the frame
        // limit above takes over.
        c.levelTime += options.frameStep * w.clock().timeScale();
        if (c.levelTime > 3600.0) {
            r.why = "an hour went by";
            break;
        }
    }
    // However the run ended, held controls are released so that they do not carry over into the
    // next one.
    engine::drive::release(s.app().input());
    if (!way.empty()) {
        const std::string want = loseDialog(way);
        // Either of the two winning dialogs satisfies a way that is meant to end in a win.
        r.asAsked = r.dialog == want || (want == "LevelCompleteDialog" && r.dialog == "GameCompleteDialog");
        // For "offer" the right dialog is not enough: the rewarded video must have been taken, or
        // a plain win would pass.
        if (way == "offer" && !c.offerTaken) {
            r.asAsked = false;
            if (r.why.empty()) r.why = "won without the rewarded video";
        }
    }
    r.gameSeconds = host.gameSeconds() - game0;
    r.frames = host.frames() - frames0;
    r.realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return r;
}

}  // namespace

namespace {

void printLost(const BotLevelResult& r, std::FILE* out) {
    const std::string tail =
        fmt::format("game {:.1f} s, {} frames, real {:.2f} s", r.gameSeconds, r.frames, r.realSeconds);
    if (r.asAsked && r.won)
        std::fprintf(out, "level %d %s: as asked (won after the rewarded video, margin %d:%02d), %s\n",
                     r.level, r.way.c_str(), r.marginSeconds / 60, r.marginSeconds % 60, tail.c_str());
    else if (r.asAsked)
        std::fprintf(out, "level %d %s: as asked (the %s came up), %s\n", r.level, r.way.c_str(),
                     r.dialog.c_str(), tail.c_str());
    else
        std::fprintf(out, "level %d %s: NOT as asked (%s), %s\n", r.level, r.way.c_str(),
                     r.won ? "won" : r.why.c_str(), tail.c_str());
}

// Each level lost each way asked. The level's ways are read off its first gameplay frame in a run of
// their own, which then ends.
std::vector<BotLevelResult> loseLevels(PlayHost& host, const BotOptions& options, std::FILE* out) {
    std::vector<BotLevelResult> results;
    for (int level : options.levels) {
        std::vector<std::string> ways;
        playLevel(host, options, level, "", &ways);
        // If the host closed during the look, the ways may be incomplete, so nothing is played
        // from them.
        if (!host.alive()) break;
        std::vector<std::string> asked = ways;
        if (options.lose != "all") asked = {options.lose};
        for (const std::string& way : asked) {
            // A way this level does not have gets a result with a reason instead of a run, so that
            // the request still appears in the output.
            if (std::find(ways.begin(), ways.end(), way) == ways.end()) {
                BotLevelResult r;
                r.level = level;
                r.way = way;
                r.why = fmt::format("level {} has no way to be lost by {}", level, way);
                results.push_back(r);
            } else {
                results.push_back(playLevel(host, options, level, way));
            }
            printLost(results.back(), out);
            // Written out after each run, so progress can be followed and is kept if a later run
            // breaks off.
            std::fflush(out);
            if (!host.alive()) return results;
        }
    }
    return results;
}

}  // namespace

std::vector<BotLevelResult> playLevels(PlayHost& host, const BotOptions& options, std::FILE* out) {
    if (!options.lose.empty()) return loseLevels(host, options, out);
    std::vector<BotLevelResult> results;
    for (int level : options.levels) {
        results.push_back(playLevel(host, options, level, ""));
        // The reference holds for this pass only; the next push_back may move the results.
        const BotLevelResult& r = results.back();
        if (r.won)
            std::fprintf(out, "level %d: won, margin %d:%02d, game %.1f s, %lld frames, real %.2f s\n",
                         r.level, r.marginSeconds / 60, r.marginSeconds % 60, r.gameSeconds, r.frames,
                         r.realSeconds);
        else
            std::fprintf(out, "level %d: lost (%s), game %.1f s, %lld frames, real %.2f s\n", r.level,
                         r.why.c_str(), r.gameSeconds, r.frames, r.realSeconds);
        std::fflush(out);
        if (!host.alive()) break;
    }
    return results;
}

double processorSeconds() {
    timespec t{};
    // Counts the processor time of all the program's threads since it started, setup included and
    // not just the levels.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

int reportBot(const std::vector<BotLevelResult>& results, double realSeconds, std::FILE* out) {
    double game = 0;
    int won = 0, asAsked = 0;
    bool losing = false;
    for (const BotLevelResult& r : results) {
        game += r.gameSeconds;
        won += r.won ? 1 : 0;
        asAsked += r.asAsked ? 1 : 0;
        // One result with a way switches the whole report to counting runs that ended as asked, in
        // which a loss can be the goal.
        losing = losing || !r.way.empty();
    }
    if (losing) {
        std::fprintf(out, "%d of %zu runs ended as asked; game %.1f s in real %.2f s\n", asAsked,
                     results.size(), game, realSeconds);
        // No results at all is a failure too; otherwise 0 of 0 would pass.
        return asAsked == static_cast<int>(results.size()) && !results.empty() ? 0 : 1;
    }
    // The processor time too: on a shared machine the real time also counts the other programs' turns.
    const double cpu = processorSeconds();
    std::fprintf(
        out, "%d of %zu levels won; game %.1f s in real %.2f s: %.0fx real time (processor %.2f s: %.0fx)\n",
        won, results.size(), game, realSeconds, realSeconds > 0 ? game / realSeconds : 0.0, cpu,
        cpu > 0 ? game / cpu : 0.0);
    return won == static_cast<int>(results.size()) && !results.empty() ? 0 : 1;
}

// Two levels of "no value": the outer one means that the file could not be used, the inner one
// that the table lists the level as lost.
std::optional<std::map<int, std::optional<int>>> readMarginTable(const std::string& path,
                                                                 std::string& error) {
    std::string whole, why;
    if (!engine::readInputFile(path, engine::kScriptFileLimit, whole, why)) {
        error = fmt::format("cannot read the margin table {} ({})", path, why);
        return std::nullopt;
    }
    std::map<int, std::optional<int>> table;
    for (const std::string& line : engine::linesOf(whole)) {
        int level = 0, m = 0, sec = 0;
        // Room for the four letters the pattern allows and the closing zero.
        char lost[8] = {};
        // Widths bound every number: a margin of a million minutes is no row of this table, not an overflow.
        if (std::sscanf(line.c_str(), " | %2d | %4d:%2d |", &level, &m, &sec) == 3 && level >= 1 &&
            level <= 10 && m >= 0 && sec >= 0 && sec < 60)
            table[level] = m * 60 + sec;
        else if (std::sscanf(line.c_str(), " | %2d | %4[a-z] |", &level, lost) == 2 &&
                 std::string(lost) == "lost")
            table[level] = std::nullopt;
    }
    // An empty table would let every result through, so it is reported as an error.
    if (table.empty()) {
        error = fmt::format("{} holds no table of margins (rows \"| LEVEL | M:SS |\")", path);
        return std::nullopt;
    }
    return table;
}

int checkMargins(const std::vector<BotLevelResult>& results, const std::map<int, std::optional<int>>& table,
                 int tolerance, std::FILE* out) {
    int failures = 0;
    for (const BotLevelResult& r : results) {
        auto row = table.find(r.level);
        // A level without a row, or listed as lost, sets no demand, whether it was won or not.
        if (row == table.end() || !row->second) continue;
        const int want = *row->second;
        if (!r.won) {
            std::fprintf(out, "MARGIN level %d: lost, but the table has it won with %d:%02d left\n", r.level,
                         want / 60, want % 60);
            // Only a shortfall counts. With 85 seconds in the table and a tolerance of 10, a
            // margin of 75 holds and 74 fails; a larger margin than the table's is fine.
            ++failures;
        } else if (r.marginSeconds < want - tolerance) {
            std::fprintf(
                out, "MARGIN level %d: won with %d:%02d left, more than %d s below the table's %d:%02d\n",
                r.level, r.marginSeconds / 60, r.marginSeconds % 60, tolerance, want / 60, want % 60);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

int botStatus(const std::vector<BotLevelResult>& results, double realSeconds, const std::string& marginsFile,
              std::FILE* out) {
    // The report is printed in either case, but its status counts only without a margins file.
    // With one, the table decides, so a level it lists as lost may be lost without failing the
    // run.
    const int all = reportBot(results, realSeconds, out);
    if (marginsFile.empty()) return all;
    std::string error;
    auto table = readMarginTable(marginsFile, error);
    if (!table) {
        std::fprintf(stderr, "patrol bot: %s\n", error.c_str());
        return 2;
    }
    const int held = checkMargins(results, *table, 10, out);
    std::fprintf(out, "%s the margins of %s\n", held == 0 ? "holds to" : "FAILS", marginsFile.c_str());
    return held;
}

int runBot(const engine::Registry& registry, const ScenarioOptions& options,
           const std::vector<KitInstaller>& kits, const BotOptions& bot, const std::string& record,
           const std::string& marginsFile, std::FILE* out) {
    ScenarioOptions fresh = options;
    // With no settings file named, the session's stored values are those set below and not those
    // of an earlier run.
    fresh.prefsPath.clear();
    fresh.trace = false;
    Session session(registry, fresh, out);
    for (auto& install : kits) install(session);
    session.command(fmt::format("seed {}", bot.seed));
    session.command("online local");
    // Each value must hold an integer: std::get throws for any other type.
    for (const engine::PrefEntry& e : botInstallation())
        session.prefs().setInt(e.key, std::get<int>(e.value));

    HeadlessHost host(session);
    ReplayRecorder recorder;
    if (!record.empty()) {
        std::string error;
        if (!recorder.open(record, error)) {
            std::fprintf(stderr, "patrol bot: %s\n", error.c_str());
            return 2;
        }
        // Written after the settings are in place, because it takes their entries, and before the
        // host starts recording, so that the header comes first.
        recorder.header(contentHash(options.contentDir), bot.seed, bot.levels, "local",
                        session.prefs().entries());
        host.record(&recorder);
    }
    const auto t0 = std::chrono::steady_clock::now();
    auto results = playLevels(host, bot, out);
    const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Taken before the recording is closed, because it is the last thing written there.
    const uint64_t hash = endStateHash(session);
    if (recorder.isOpen()) {
        recorder.end(hash);
        // Checked after end(), so that a failure in the last write is noticed too; it gives status
        // 2 even if all levels were won.
        if (!recorder.good()) {
            std::fprintf(stderr, "patrol bot: the recording %s could not be written in full\n",
                         record.c_str());
            return 2;
        }
        std::fprintf(out, "recorded %s, end state %s\n", record.c_str(), hashText(hash).c_str());
    }
    return botStatus(results, real, marginsFile, out);
}

}  // namespace patrol
