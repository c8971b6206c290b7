// The eight missions as the bot plays them: for each level, the steps from the gameplay scene's first
// frame to the win. The names are the level's own objects in the gameplay scene.
#include <fmt/format.h>

#include "app/bot_plan.h"

namespace patrol {

using engine::GameObject;

namespace {

// The level's authored route, then the goal: the object named `goal` under the level's root.
std::function<std::vector<glm::vec3>(BotContext&)> routeTo(std::string goal) {
    return [goal](BotContext& c) {
        std::vector<glm::vec3> points = c.eyes.route(c.level);
        GameObject g = c.eyes.find(fmt::format("Level{}/{}", c.level, goal));
        if (!g) g = c.eyes.find(goal);
        if (g) points.push_back(g.transform().position());
        return points;
    };
}

// Into a trigger: no stop at the end, the trigger stops the car.
engine::drive::RouteOptions through() {
    engine::drive::RouteOptions o;
    o.stopAtEnd = false;
    o.reach = 2.f;
    return o;
}

}  // namespace

std::vector<Step> levelPlan(int level) {
    std::vector<Step> plan;
    switch (level) {
        case 1:
        case 7:
            // Drive to the mission checkpoint.
            plan.push_back(steps::drive(routeTo(fmt::format("Collider{}", level)), through()));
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
