// The first-person rig kit's own damage step.
#include <gtest/gtest.h>

#include "engine/kits/builtin.h"
#include "engine/kits/rig/rig.h"
#include "test_world.h"

using namespace engine;

namespace {

// Counts the game's steps that run after the kit's.
struct CountingHandler final : DamageHandler {
    int after = 0;
    // An ignored hit must not get here, so the counter tells a hit that was refused from one that
    // merely left the health unchanged.
    void afterHit(float) override { ++after; }
};

}  // namespace

TEST(DamageHandler, AHitIsIgnoredWhileDisabledInactiveOrDead) {
    enginetest::TestWorld tw;
    registerBuiltins(tw.registry);
    tw.registry.add<CountingHandler>("CountingHandler");
    World& w = tw.makeWorld();
    GameObject officer = w.objects().createObject("Officer");
    auto& h = officer.add<CountingHandler>();

    // Health is capped above but not below: 95 - (-10) = 105 becomes 100, while 5 - 10 stays at
    // -5. A handler at or below zero takes no further hit.
    struct Case {
        const char* what;
        float health;
        bool enabled, active;
        float amount, healthAfter;
        int afterSteps;
    } cases[] = {
        {"an ordinary hit", 100, true, true, 10, 90, 1},
        {"a hit to below zero", 5, true, true, 10, -5, 1},
        {"a healing hit stops at the maximum", 95, true, true, -10, 100, 1},
        {"disabled", 100, false, true, 10, 100, 0},
        {"inactive", 100, true, false, 10, 100, 0},
        {"already at zero", 0, true, true, 10, 0, 0},
        {"already below zero", -1, true, true, 10, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One handler serves all cases, so everything an earlier case set or changed, including
        // the counter, is set again before the hit.
        h.health = c.health;
        h.maxHealth = 100;
        h.enabled = c.enabled;
        officer.setActive(c.active);
        h.after = 0;
        h.ApplyDamage(c.amount);
        EXPECT_FLOAT_EQ(h.health, c.healthAfter);
        EXPECT_EQ(h.after, c.afterSteps);
    }
}
