// The bot's vehicle missions: ramming fleeing cars, and parking in a marked bay. Like every step, they
// look at what the player sees (the cars on the road and their markers on the minimap, the mission bar,
// the painted bay) and act through the driving actions only.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/kits/minimap/minimap_marker.h"
#include "engine/physics/collider.h"
#include "engine/platform/input.h"
#include "engine/runtime/world.h"
#include "harness/bot_plan.h"

namespace patrol {

using engine::GameObject;

namespace {

glm::vec2 flat(glm::vec3 v) {
    return {v.x, v.z};
}

float groundDistance(glm::vec3 a, glm::vec3 b) {
    return glm::length(flat(a) - flat(b));
}

bool debugging() {
    static const bool debug = std::getenv("PATROL_BOT_DEBUG") != nullptr;
    return debug;
}

// Game seconds this frame (0 while the game is frozen).
float gameStep(BotContext& c) {
    return static_cast<float>(c.dt * c.eyes.world().clock().timeScale());
}

// A fleeing car still runs while the minimap shows its marker: a stopped one loses it.
bool onMinimap(GameObject car) {
    for (GameObject child : car.children())
        if (auto* marker = child.tryGet<engine::MinimapMarker>();
            marker && marker->enabled && marker->visible)
            return true;
    return false;
}

// The fill of the mission bar over the screen (the rammed car's health), or -1 when it is not there.
float missionBar(BotContext& c) {
    GameObject bar = c.eyes.find("MissionBar/bar");
    return BotEyes::shown(bar) ? bar.transform().localScale().x : -1.f;
}

}  // namespace

namespace steps {

Step ram(std::vector<std::string> cars, int stops) {
    struct Chase {
        GameObject target;
        glm::vec3 seen{0.f};
        glm::vec3 velocity{0.f};
        bool tracking = false;
        float bar = -2.f;
        double backUntil = -1;  // backing off after a hit, until then
        float backSteer = 0.f;
        double closeSince = -1;  // touching it without a hit showing, since then
        double slowSince = -1;   // crawling although meant to go, since then
        int hits = 0;
    };
    auto s = std::make_shared<Chase>();
    return [=](BotContext& c) {
        engine::Input& in = c.eyes.world().input();
        GameObject car = c.eyes.drivenVehicle();
        const float dt = gameStep(c);
        if (!car || dt <= 0.f) {
            engine::drive::release(in);
            return false;
        }
        std::vector<GameObject> running;
        for (const std::string& name : cars)
            if (GameObject o = c.eyes.find(name); BotEyes::shown(o) && onMinimap(o)) running.push_back(o);
        if (static_cast<int>(cars.size() - running.size()) >= stops) {
            engine::drive::release(in);
            return true;
        }
        const engine::drive::Pose pose = engine::drive::poseOf(car);

        // One car at a time, the nearest one, until it stops: hits spread over several add up to the same
        // stops, but a chase that changes its mind loses time.
        if (std::find(running.begin(), running.end(), s->target) == running.end()) {
            s->target = {};
            float best = 1e30f;
            for (GameObject o : running)
                if (float d = groundDistance(o.transform().position(), pose.position); d < best) {
                    best = d;
                    s->target = o;
                }
            s->tracking = false;
            s->velocity = glm::vec3(0.f);
        }
        if (!s->target) {
            engine::drive::release(in);
            return false;
        }
        const glm::vec3 at = s->target.transform().position();
        if (s->tracking) s->velocity += (((at - s->seen) / dt) - s->velocity) * 0.2f;
        s->seen = at;
        s->tracking = true;

        // A hit shows on the bar (down a quarter, or back to full when the car gives up): back off, so that
        // the next ram is a contact of its own.
        const float bar = missionBar(c);
        if (s->bar > -2.f && bar != s->bar) {
            ++s->hits;
            // Back to full: that car gave up, and the SUV backs clear of it before the next chase.
            s->backUntil = c.levelTime + (bar > s->bar ? 1.2 : 0.7);
            s->backSteer = 0.f;
            s->closeSince = -1;
        }
        s->bar = bar;

        engine::drive::Controls k;
        const glm::vec3 to = at - pose.position;
        const float dist = glm::length(flat(to));
        if (c.levelTime < s->backUntil) {
            k.throttle = -1.f;
            k.steer = s->backSteer;
            k.applyTo(in);
            return false;
        }

        // Where it will be when we get there, along the way it is going.
        const float closing =
            std::max(pose.speed - glm::dot(flat(s->velocity), glm::normalize(flat(to) + 1e-6f)), 3.f);
        const glm::vec3 aim = at + s->velocity * std::clamp(dist / closing, 0.f, 1.5f);
        const float error = engine::drive::headingError(pose.forward, aim - pose.position);
        k.steer = std::clamp(error / 30.f, -1.f, 1.f);
        const float itsSpeed = glm::length(flat(s->velocity));
        float want = dist > 20.f ? 16.f : itsSpeed + 4.f + dist * 0.3f;
        want = std::min(want, 4.f + 12.f * std::max(0.f, 1.f - std::abs(error) / 90.f));
        const float diff = want - pose.speed;
        if (diff >= 0.f)
            k.throttle = std::clamp(diff * 0.5f + 0.2f, 0.f, 1.f);
        else
            k.brake = std::clamp(-diff * 0.3f, 0.f, 1.f);

        // Pressed against it with nothing showing on the bar, or stuck against something: back off and
        // come again, the wheel turned away.
        if (dist < 5.5f) {
            if (s->closeSince < 0) s->closeSince = c.levelTime;
        } else {
            s->closeSince = -1;
        }
        if (std::abs(pose.speed) < 1.f && want > 2.f) {
            if (s->slowSince < 0) s->slowSince = c.levelTime;
        } else {
            s->slowSince = -1;
        }
        if ((s->closeSince >= 0 && c.levelTime - s->closeSince > 1.5) ||
            (s->slowSince >= 0 && c.levelTime - s->slowSince > 1.5)) {
            s->backUntil = c.levelTime + 1.0;
            s->backSteer = error >= 0.f ? -1.f : 1.f;
            s->closeSince = s->slowSince = -1;
        }
        if (debugging() && c.framesInScene % 30 == 0)
            std::fprintf(stderr,
                         "ram t=%.1f %s at %.1f %.1f speed %.1f -> %s at %.1f %.1f dist %.1f err %.0f bar "
                         "%.2f hits %d\n",
                         c.levelTime, car.name().c_str(), pose.position.x, pose.position.z, pose.speed,
                         s->target.name().c_str(), at.x, at.z, dist, error, bar, s->hits);
        k.applyTo(in);
        return false;
    };
}

Step park(std::string zone) {
    struct Parking {
        GameObject car;
        std::optional<engine::drive::RouteDriver> driver;
        glm::vec3 centre{0.f}, along{0.f, 0.f, 1.f};
        double stoppedSince = -1;  // standing in the bay since then
    };
    auto s = std::make_shared<Parking>();
    return [=](BotContext& c) {
        engine::Input& in = c.eyes.world().input();
        GameObject car = c.eyes.drivenVehicle();
        // Parked: the game hands over the next car (or the level is over).
        if (s->car && car != s->car) {
            engine::drive::release(in);
            return true;
        }
        const float dt = gameStep(c);
        GameObject bay = c.eyes.find(zone);
        if (!car || !bay || dt <= 0.f) {
            engine::drive::release(in);
            return false;
        }
        s->car = car;
        const engine::drive::Pose pose = engine::drive::poseOf(car);
        if (!s->driver) {
            // The painted bay: its middle and its long side. Come in along it from the end nearer the car,
            // straight for the last stretch, and stop in the middle.
            const engine::Transform t = bay.transform();
            glm::vec3 size(6.f, 3.f, 10.f), middle(0.f);
            if (auto* box = bay.tryGet<engine::BoxCollider>()) {
                size = box->size;
                middle = box->center;
            }
            const glm::vec3 centre = glm::vec3(t.localToWorld() * glm::vec4(middle, 1.f));
            glm::vec3 along = size.z >= size.x ? t.forward() : t.right();
            along.y = 0.f;
            along = glm::normalize(along);
            const float half = std::max(size.x, size.z) * 0.5f;
            if (glm::dot(flat(pose.position - centre), flat(along)) > 0.f) along = -along;
            engine::drive::RouteOptions o;
            o.cruise = 9.f;
            o.corner = 3.f;
            o.reach = 1.2f;
            o.lookahead = 5.f;
            o.decel = 2.5f;
            s->driver = engine::drive::RouteDriver(
                {centre - along * (half + 9.f), centre - along * (half - 1.f), centre}, o);
            s->centre = centre;
            s->along = along;
        }
        engine::drive::Controls k = s->driver->step(pose, dt);
        if (s->driver->arrived()) {
            // In the bay: stand on the brake until the game takes the car. Still there a while later (a
            // wheel over the line): creep towards the middle of the bay, and stand again.
            k = {};
            if (std::abs(pose.speed) < 0.3f && s->stoppedSince < 0) s->stoppedSince = c.levelTime;
            const float off = glm::dot(flat(s->centre - pose.position), flat(s->along));
            const float ahead = glm::dot(flat(pose.forward), flat(s->along)) >= 0.f ? 1.f : -1.f;
            if (s->stoppedSince >= 0 && c.levelTime - s->stoppedSince > 2.0 && std::abs(off) > 0.4f) {
                k.throttle = 0.35f * (off * ahead > 0.f ? 1.f : -1.f);
                if (std::abs(pose.speed) > 1.5f) k.throttle = 0.f;
            } else {
                k.brake = 1.f;
                k.handbrake = std::abs(pose.speed) < 1.f;
                if (std::abs(off) <= 0.4f && std::abs(pose.speed) > 0.3f) s->stoppedSince = -1;
            }
        }
        if (debugging() && c.framesInScene % 30 == 0)
            std::fprintf(stderr, "park t=%.1f %s at %.1f %.1f %.1f speed %.1f next %zu bar %.2f\n",
                         c.levelTime, car.name().c_str(), pose.position.x, pose.position.y, pose.position.z,
                         pose.speed, s->driver->nextPoint(), missionBar(c));
        k.applyTo(in);
        return false;
    };
}

}  // namespace steps

}  // namespace patrol
