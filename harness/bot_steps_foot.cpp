// The bot at a road check: pulling up beside a vehicle, stopping it, walking to its driver and back.
//
// What it sees: the traffic (where a vehicle is and which way it drives), the driver who stepped out, the
// officer on foot and the view he is seen through, the car's door (its entry point, shown while it is
// open) and the buttons on screen. What it does: the driving actions, the move actions and taps.
#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/kits/rig/walker.h"
#include "engine/physics/collider.h"
#include "engine/platform/input.h"
#include "engine/runtime/world.h"
#include "harness/bot_plan.h"

namespace patrol {

using engine::GameObject;

namespace {

glm::vec3 flat(glm::vec3 v) {
    v.y = 0.f;
    const float l = glm::length(v);
    return l > 1e-5f ? v / l : glm::vec3(0.f);
}

bool debugging() {
    static const bool on = std::getenv("PATROL_BOT_DEBUG") != nullptr;
    return on;
}

// A vehicle of the level's traffic, by its name under the level's root.
GameObject trafficVehicle(BotContext& c, const std::string& name) {
    return c.eyes.find(fmt::format("Level{}/{}", c.level, name));
}

// The officer on foot, while he is on screen: the walker whose figure shows.
engine::Walker* officerOnFoot(BotContext& c) {
    for (engine::Walker* w : c.eyes.world().objects().all<engine::Walker>())
        if (w->enabled && BotEyes::shown(w->gameObject()) && BotEyes::shown(w->figure)) return w;
    return nullptr;
}

// The driver who stepped out of a vehicle: a figure beside it that one can walk up to.
GameObject driverOf(GameObject vehicle) {
    if (!vehicle) return {};
    for (GameObject child : vehicle.children())
        if (BotEyes::shown(child) && child.tryGet<engine::BoxCollider>()) return child;
    return {};
}

// The open door of the patrol car: the shown entry point beside it.
GameObject carDoor(BotContext& c) {
    for (const char* name : {"EnterCarTrigger", "EnterCarTrigger1", "EnterCarTrigger2"}) {
        GameObject door = c.eyes.find(fmt::format("Model_Cars_SUV/{}", name));
        if (BotEyes::shown(door)) return door;
    }
    return {};
}

void stand(engine::Input& in) {
    in.setAction(engine::Action::MoveX, 0.f);
    in.setAction(engine::Action::MoveY, 0.f);
}

// Where the patrol car pulls up: this far to the left of the vehicle's middle (its driver's side).
constexpr float kBeside = 5.5f;
// Alongside: the two middles are within this much of each other along the car.
constexpr float kAlongside = 1.5f;

}  // namespace

namespace steps {

Step pullOver(std::string vehicle) {
    auto tapped = std::make_shared<bool>(false);
    return [vehicle, tapped](BotContext& c) {
        engine::Input& in = c.eyes.world().input();
        GameObject car = c.eyes.drivenVehicle();
        if (*tapped) {
            engine::drive::release(in);
            return !car;  // done once the officer is out of the car
        }
        GameObject target = trafficVehicle(c, vehicle);
        if (!car || !BotEyes::shown(target)) {
            engine::drive::release(in);
            return false;
        }
        const engine::drive::Pose pose = engine::drive::poseOf(car);
        const engine::Transform t = target.transform();
        const glm::vec3 left = -flat(t.right());
        const glm::vec3 beside = t.position() + left * kBeside;
        const glm::vec3 carForward = flat(pose.forward);
        const float ahead = glm::dot(t.position() - pose.position, carForward);

        GameObject button = c.eyes.find("carstop");
        const bool offered = BotEyes::shown(button);
        // Stop beside him; or, when he is already going by, as soon as he can be stopped at all.
        if (offered && (std::abs(ahead) < kAlongside || ahead < 0.f)) {
            engine::drive::release(in);
            if (c.tap(button)) *tapped = true;
            return false;
        }
        engine::drive::RouteOptions o;
        o.cruise = 14.f;
        o.reach = 1.f;
        o.decel = 5.f;
        engine::drive::RouteDriver driver({beside}, o);
        driver.step(pose, static_cast<float>(c.dt)).applyTo(in);
        if (debugging() && c.framesInScene % 30 == 0)
            std::fprintf(
                stderr,
                "pullOver %s t=%.1f car %.1f %.1f speed %.1f target %.1f %.1f ahead %.1f offered %d\n",
                vehicle.c_str(), c.levelTime, pose.position.x, pose.position.z, pose.speed, t.position().x,
                t.position().z, ahead, offered ? 1 : 0);
        return false;
    };
}

Step walkTo(std::function<GameObject(BotContext&)> goal, std::function<bool(BotContext&)> arrived) {
    auto last = std::make_shared<glm::vec3>(0.f);
    auto still = std::make_shared<double>(0.0);
    auto dodge = std::make_shared<double>(0.0);
    return [goal, arrived, last, still, dodge](BotContext& c) {
        engine::Input& in = c.eyes.world().input();
        if (arrived(c)) {
            stand(in);
            return true;
        }
        engine::Walker* officer = officerOnFoot(c);
        GameObject to = officer ? goal(c) : GameObject{};
        if (!officer || !to) {
            stand(in);
            return false;
        }
        const glm::vec3 at = officer->transform().position();
        glm::vec3 dir = flat(to.transform().position() - at);
        // Walked into something: step aside for a moment, then go on.
        if (glm::length(at - *last) < 0.01f)
            *still += c.dt;
        else
            *still = 0.0;
        *last = at;
        if (*still > 0.3) *dodge = 0.6;
        if (*dodge > 0.0) {
            *dodge -= c.dt;
            dir = glm::vec3(dir.z, 0.f, -dir.x);
        }
        // The stick, along the view he is seen through.
        const engine::Transform view = officer->view ? officer->view.transform() : officer->transform();
        glm::vec3 forward = flat(view.forward());
        if (forward == glm::vec3(0.f)) forward = glm::vec3(0.f, 0.f, 1.f);
        const glm::vec3 right(forward.z, 0.f, -forward.x);
        in.setAction(engine::Action::MoveX, glm::dot(dir, right));
        in.setAction(engine::Action::MoveY, glm::dot(dir, forward));
        if (debugging() && c.framesInScene % 30 == 0)
            std::fprintf(stderr, "walk t=%.1f at %.1f %.1f to %.1f %.1f\n", c.levelTime, at.x, at.z,
                         to.transform().position().x, to.transform().position().z);
        return false;
    };
}

Step walkToDriver(std::string vehicle) {
    auto started = std::make_shared<bool>(false);
    return walkTo([vehicle](BotContext& c) { return driverOf(trafficVehicle(c, vehicle)); },
                  [started](BotContext& c) {
                      // Done once the inspection has taken the officer off the screen.
                      const bool out = officerOnFoot(c) != nullptr;
                      if (out) *started = true;
                      return *started && !out;
                  });
}

Step awaitVerdict() {
    return [](BotContext& c) { return officerOnFoot(c) != nullptr; };
}

Step walkBackToCar() {
    return walkTo([](BotContext& c) { return carDoor(c); },
                  [](BotContext& c) { return BotEyes::shown(c.eyes.find("entercar")); });
}

std::vector<Step> roadCheck(const std::vector<std::string>& traffic) {
    std::vector<Step> plan;
    for (const std::string& vehicle : traffic) {
        plan.push_back(pullOver(vehicle));
        plan.push_back(walkToDriver(vehicle));
        plan.push_back(awaitVerdict());
        plan.push_back(walkBackToCar());
        plan.push_back(tap("entercar"));
    }
    return plan;
}

}  // namespace steps

}  // namespace patrol
