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
        case 4:
        case 5:
            // Drive to the mission checkpoint; the shooting stage it starts is fought from the car.
            plan.push_back(steps::drive(routeTo(fmt::format("Collider{}", level)), through()));
            plan.push_back(steps::fight());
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
