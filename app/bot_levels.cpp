// The eight missions as the bot plays them: for each level, the steps from the gameplay scene's first
// frame to the win. The names are the level's own objects in the gameplay scene.
#include <fmt/format.h>

#include "app/bot_plan.h"

namespace patrol {

using engine::GameObject;

namespace {

float groundDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// The level's authored route, then the goal: the object named `goal` under the level's root. A route
// that runs on past the goal (to a later stop) is driven from where the car is to the point nearest
// the goal.
std::function<std::vector<glm::vec3>(BotContext&)> routeTo(std::string goal) {
    return [goal](BotContext& c) {
        std::vector<glm::vec3> route = c.eyes.route(c.level);
        GameObject g = c.eyes.find(fmt::format("Level{}/{}", c.level, goal));
        if (!g) g = c.eyes.find(goal);
        if (!g) return route;
        const glm::vec3 at = g.transform().position();
        const glm::vec3 car = c.eyes.drivenVehicle().transform().position();
        size_t last = 0, first = 0;
        for (size_t i = 0; i < route.size(); ++i)
            if (groundDistance(route[i], at) < groundDistance(route[last], at)) last = i;
        for (size_t i = 0; i <= last && i < route.size(); ++i)
            if (groundDistance(route[i], car) < groundDistance(route[first], car)) first = i;
        std::vector<glm::vec3> points;
        if (!route.empty() && groundDistance(route[last], at) < groundDistance(car, at))
            points.assign(route.begin() + static_cast<long>(first), route.begin() + static_cast<long>(last) + 1);
        points.push_back(at);
        return points;
    };
}

// Into a trigger: no stop at the end, the trigger stops the car.
engine::drive::RouteOptions through() {
    engine::drive::RouteOptions o;
    o.stopAtEnd = false;
    o.reach = 2.f;
    o.corner = 4.f;
    o.decel = 3.f;
    return o;
}

}  // namespace

std::vector<Step> levelPlan(int level) {
    std::vector<Step> plan;
    switch (level) {
        case 1:
            // Two trucks come down the avenue: stop and inspect both, then get back in.
            plan = steps::roadCheck({"truck1", "truck2"});
            break;
        case 7:
            // Three cars; the second or the third driver is the guilty one.
            plan = steps::roadCheck({"Car11", "Car22", "Car33"});
            break;
        case 3:
            // The gun seat looks out of the car's right side here: come up to the checkpoint heading north,
            // so that it looks east, where the fight is.
            plan.push_back(steps::drive(
                [](BotContext& c) {
                    std::vector<glm::vec3> points = c.eyes.route(c.level);
                    GameObject g = c.eyes.find("Level3/Collider3");
                    if (points.size() > 3) points.resize(3);
                    const glm::vec3 goal = g ? g.transform().position() : glm::vec3(20, 0, 120);
                    points.push_back(goal + glm::vec3(-5.f, 0.f, -17.f));
                    points.push_back(goal + glm::vec3(0.f, 0.f, -11.f));
                    points.push_back(goal + glm::vec3(0.f, 0.f, -6.f));
                    points.push_back(goal);
                    return points;
                },
                through()));
            plan.push_back(steps::fight());
            break;
        case 2:
            // Three cars; one of the drivers is guilty.
            plan = steps::roadCheck({"Car11", "Car22", "Car33"});
            break;
        case 4:
            // The bus: inspect its driver and get back in.
            plan = steps::roadCheck({"bus"});
            break;
        case 5:
            // Drive to the mission checkpoint; the shooting stage it starts is fought from the car.
            plan.push_back(steps::drive(routeTo(fmt::format("Collider{}", level)), through()));
            plan.push_back(steps::fight());
            break;
        case 8:
            // Two stops with a fight each (the car is handed back after the first), then the last stop.
            plan.push_back(steps::drive(routeTo("Collider8"), through()));
            plan.push_back(steps::fight());
            plan.push_back(steps::drive(routeTo("Collider81"), through()));
            plan.push_back(steps::fight());
            plan.push_back(steps::drive(routeTo("Collider82"), through()));
            break;
        case 6:
            // The officer shoots from the parked sedan until the convoy is gone.
            plan.push_back(steps::fight());
            break;
        default: break;
    }
    return plan;
}

}  // namespace patrol
