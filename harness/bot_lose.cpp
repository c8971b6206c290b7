// The ways a level can be lost, as the bot plays them (`patrol bot --lose KIND`): each drives, waits or
// lets the enemies shoot until the failure's own dialog comes up, through the controls and the on-screen
// buttons only, as the win plans do. `offer` is the one way that ends in a win: the rewarded video taken
// in the clock's last half minute, then the level's win plan with the two minutes it gave.
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/core/object_store.h"
#include "engine/kits/drive/drive.h"
#include "engine/runtime/world.h"
#include "game/level/level_facts.h"
#include "harness/bot_plan.h"

namespace patrol {

using engine::GameObject;

namespace {

float groundDistance(glm::vec3 a, glm::vec3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// Every object under `root` (itself included), depth first.
template <class F>
void eachUnder(GameObject root, F&& f) {
    f(root);
    for (GameObject c : root.children()) eachUnder(c, f);
}

bool isBoat(GameObject o) {
    return o.name().rfind("terrorists Boat", 0) == 0;
}

// What a kind of failure is met on: objects of the level (road zones, boats, forbidden objects) or of the
// whole town (traffic).
std::vector<GameObject> failureObjects(BotContext& c, const std::string& kind) {
    std::vector<GameObject> out;
    if (kind == "traffic") {
        for (GameObject o : c.eyes.world().objects().findAllWithTag("TrafficCar"))
            if (BotEyes::shown(o)) out.push_back(o);
        return out;
    }
    GameObject root = c.eyes.levelRoot(c.level);
    if (!BotEyes::shown(root)) return out;
    eachUnder(root, [&](GameObject o) {
        if (!BotEyes::shown(o)) return;
        if ((kind == "road" && o.compareTag("road")) || (kind == "forbidden" && o.compareTag("tolven")) ||
            (kind == "boat" && isBoat(o)))
            out.push_back(o);
    });
    return out;
}

// The level's way to a failure: "BotLose/<kind>" under its root, children "Nav1", "Nav2", … (the way from
// the start to where the failure is met); none: straight at it.
std::vector<glm::vec3> loseRoute(BotContext& c, const std::string& kind) {
    return BotEyes::navPoints(c.eyes.find(fmt::format("Level{}/BotLose/{}", c.level, kind)));
}

// Drives along the level's way to the failure, then at the nearest object of that kind, following it
// while it moves, until the game takes the car away (the failure's dialog) or there is nothing to meet.
Step driveInto(std::string kind) {
    struct State {
        std::optional<engine::drive::RouteDriver> way;
        engine::drive::RouteDriver chase;
    };
    auto st = std::make_shared<State>();
    return [kind, st](BotContext& c) {
        GameObject car = c.eyes.drivenVehicle();
        engine::Input& in = c.eyes.world().input();
        if (!car) {
            engine::drive::release(in);
            return st->way.has_value();
        }
        const engine::drive::Pose pose = engine::drive::poseOf(car);
        static const bool debug = std::getenv("PATROL_BOT_DEBUG") != nullptr;
        if (debug && c.framesInScene % 60 == 0)
            std::fprintf(stderr, "lose %s t=%.1f %s at %.1f %.1f %.1f speed %.1f\n", kind.c_str(),
                         c.levelTime, car.name().c_str(), pose.position.x, pose.position.y, pose.position.z,
                         pose.speed);
        if (!st->way) {
            engine::drive::RouteOptions o;
            o.stopAtEnd = false;
            o.cruise = 14.f;
            st->way = engine::drive::RouteDriver(loseRoute(c, kind), o);
        }
        if (!st->way->arrived()) {
            st->way->step(pose, static_cast<float>(c.dt)).applyTo(in);
            return false;
        }
        // At it: the nearest one, where it is now. One that has moved on is driven at afresh (a driver
        // made anew each frame would never get to back out of a corner).
        GameObject best;
        for (GameObject o : failureObjects(c, kind))
            if (!best || groundDistance(o.transform().position(), pose.position) <
                             groundDistance(best.transform().position(), pose.position))
                best = o;
        if (!best) {
            engine::drive::release(in);
            return true;
        }
        const glm::vec3 at = best.transform().position();
        if (st->chase.points().empty() || groundDistance(st->chase.points().back(), at) > 3.f) {
            engine::drive::RouteOptions o;
            o.stopAtEnd = false;
            o.reach = 0.5f;
            o.cruise = 12.f;
            o.corner = 6.f;
            st->chase = engine::drive::RouteDriver({at}, o);
        }
        engine::drive::Controls ctl = st->chase.step(pose, static_cast<float>(c.dt));
        if (st->chase.arrived()) ctl = {.throttle = 0.6f};  // on it: keep pushing
        ctl.applyTo(in);
        return false;
    };
}

// Holds nothing until the level ends by itself (the clock, or the enemies).
Step waitOut() {
    return [](BotContext& c) {
        engine::drive::release(c.eyes.world().input());
        c.eyes.world().input().setAction(engine::Action::Fire, 0.f);
        return false;
    };
}

// Waits for the offer (the clock's last half minute), takes it, watches the video and takes the reward.
std::vector<Step> takeOffer() {
    std::vector<Step> s;
    s.push_back([](BotContext& c) {
        engine::drive::release(c.eyes.world().input());
        GameObject b = c.eyes.find("WatchVideoBtn");
        return BotEyes::shown(b) && c.tap(b);
    });
    s.push_back(steps::tap("PermissionYesBtn"));
    s.push_back([](BotContext& c) {
        c.watchAds = true;
        return BotEyes::shown(c.eyes.find("youAreRewarded"));
    });
    s.push_back(steps::tap("RewardedOkBtn"));
    s.push_back([](BotContext& c) {
        c.watchAds = false;
        c.offerTaken = true;
        return !BotEyes::shown(c.eyes.find("youAreRewarded"));
    });
    return s;
}

// Into a trigger, at a speed a bus takes corners at.
engine::drive::RouteOptions calmly() {
    engine::drive::RouteOptions o = through();
    o.cruise = 9.f;
    return o;
}

}  // namespace

std::vector<std::string> waysToLose(BotContext& c) {
    std::vector<std::string> ways;
    for (const char* kind : {"road", "boat", "forbidden"})
        if (!failureObjects(c, kind).empty()) ways.push_back(kind);
    // Traffic fails only a player who drives.
    if (c.eyes.drivenVehicle() && !failureObjects(c, "traffic").empty()) ways.push_back("traffic");
    // A level that starts at the gun under fire (level 6) is lost by the officer long before its clock
    // runs out, and won by the fight: the clock cannot end it.
    if (!c.eyes.gunSight()) ways.push_back("clock");
    // A level with a shooting stage can be lost by the officer.
    GameObject root = c.eyes.levelRoot(c.level);
    bool stage = false;
    if (root) eachUnder(root, [&](GameObject o) { stage = stage || o.name().rfind("FightGround", 0) == 0; });
    if (stage) ways.push_back("officer");
    if (game::levelMission(c.level).offerPlayable) ways.push_back("offer");
    return ways;
}

std::string loseDialog(const std::string& kind) {
    if (kind == "clock") return "TimeOverDialog";
    if (kind == "officer") return "LevelOverDialog";
    if (kind == "offer") return "LevelCompleteDialog";
    return "GameOverDialog";
}

std::vector<Step> losePlan(int level, const std::string& kind) {
    std::vector<Step> plan;
    if (kind == "clock") {
        plan.push_back(waitOut());
    } else if (kind == "officer") {
        // To the stage (unless the level starts at it), along the level's way there where it has one, then
        // the gun left alone.
        const game::LevelMission& m = game::levelMission(level);
        if (!m.startsAtTheGun)
            plan.push_back(steps::drive(
                [to = routeTo(m.stage), stage = m.stage](BotContext& c) {
                    std::vector<glm::vec3> way = loseRoute(c, "officer");
                    if (way.empty()) return to(c);
                    GameObject checkpoint = c.eyes.find(fmt::format("Level{}/{}", c.level, stage));
                    if (checkpoint) way.push_back(checkpoint.transform().position());
                    return way;
                },
                calmly()));
        plan.push_back(waitOut());
    } else if (kind == "offer") {
        for (Step& s : takeOffer()) plan.push_back(std::move(s));
        for (Step& s : levelPlan(level)) plan.push_back(std::move(s));
    } else {
        plan.push_back(driveInto(kind));
        plan.push_back(waitOut());
    }
    return plan;
}

}  // namespace patrol
