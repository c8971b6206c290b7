// The missions as the bot plays them: for each kind of mission (game/level/level_facts.h), the steps from
// the gameplay scene's first frame to the win, on the objects the level's mission names.
#include <fmt/format.h>

#include "game/level/level_facts.h"
#include "harness/bot_plan.h"

namespace patrol {

using engine::GameObject;

namespace {

float groundDistance(glm::vec3 a, glm::vec3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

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
            points.assign(route.begin() + static_cast<long>(first),
                          route.begin() + static_cast<long>(last) + 1);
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

std::vector<Step> levelPlan(int level) {
    const game::LevelMission& m = game::levelMission(level);
    std::vector<Step> plan;
    switch (m.mission) {
        case game::Mission::RoadCheck:
            // Stop and inspect each vehicle in turn, then get back in.
            plan = steps::roadCheck(m.objects);
            break;
        case game::Mission::Ramming:
            // The level's route, then the fleeing cars rammed to a stop.
            plan.push_back(steps::drive([](BotContext& c) { return c.eyes.route(c.level); }));
            plan.push_back(steps::ram(m.objects, m.stops));
            break;
        case game::Mission::Shooting:
            // Drive to the stage's checkpoint; the stage it starts is fought from the car.
            plan.push_back(steps::drive(routeTo(m.stage), through()));
            plan.push_back(steps::fight());
            break;
        case game::Mission::Convoy:
            plan.push_back(steps::fight());
            break;
        case game::Mission::Parking:
            for (const std::string& bay : m.objects) plan.push_back(steps::park(bay));
            break;
        case game::Mission::None:
            break;
    }
    return plan;
}

}  // namespace patrol
