// The eight missions as the bot plays them: for each level, the steps from the gameplay scene's first
// frame to the win. The names are the level's own objects in the gameplay scene.
#include <fmt/format.h>

#include "harness/bot_plan.h"

namespace patrol {

using engine::GameObject;

namespace {

float groundDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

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

engine::drive::RouteOptions through() {
    engine::drive::RouteOptions o;
    o.stopAtEnd = false;
    o.reach = 2.f;
    o.corner = 4.f;
    o.decel = 3.f;
    return o;
}

bool offerPlayable(int level) {
    // The road checks stop traffic that passes once, early in the level: gone by the clock's last half
    // minute. Level 6 starts under fire at the gun, where waiting is dying. The others wait for the player.
    return level == 3 || level == 5 || level == 8;
}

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
            // The patrol SUV up the avenue to the yard, then two of the three fleeing cars rammed to a stop.
            plan.push_back(steps::drive([](BotContext& c) { return c.eyes.route(c.level); }));
            plan.push_back(steps::ram({"Car1", "Car2", "Car3"}, 2));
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
            // The parking chain: the bus into the first bay, then the SUV and the van the game hands over.
            plan.push_back(steps::park("drp8"));
            plan.push_back(steps::park("colider9"));
            plan.push_back(steps::park("drp10"));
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
