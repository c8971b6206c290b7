// The flashing lamp: one chain of 0.2 s cycles in game time, writing only 0 and 1.5, at any frame rate.
#include "game/missions/light.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/kits/builtin.h"
#include "engine/platform/prefs.h"
#include "engine/render/light.h"
#include "engine/runtime/world.h"
#include "game/registry.h"
#include "game_world.h"

namespace {

struct Lamp : ::testing::Test, gametest::GameWorld {
    engine::Light* lamp = nullptr;

    void SetUp() override { make(); }
    void make() {
        world.reset();
        makeWorld(".");
        engine::GameObject o = world->objects().createObject("StopLight");
        lamp = &world->objects().addComponent<engine::Light>(o);
        lamp->intensity = 0.8f;
        world->objects().addComponent<game::light>(o).RedLight = o;
    }
};

TEST_F(Lamp, FlashesEveryTenthOfASecondWithOnlyZeroAndOneAndAHalf) {
    for (int fps : {60, 37, 24}) {
        make();
        world->clock().setFrameRate(fps);
        std::vector<double> changes;
        float last = lamp->intensity;
        for (int f = 0; f < fps * 3; ++f) {
            world->frame();
            const float now = lamp->intensity;
            if (now == last) continue;
            EXPECT_TRUE(now == 0.f || now == 1.5f) << fps << " fps: " << now;
            EXPECT_EQ(now == 0.f, changes.size() % 2 == 0) << fps << " fps: dark and lit alternate";
            changes.push_back(world->clock().time());
            last = now;
        }
        // Authored for the first 0.1 s, then a change every 0.1 s, up to the frame that ends each wait: a
        // second chain would make shorter gaps.
        ASSERT_GE(changes.size(), 20u) << fps;
        EXPECT_GE(changes[0], 0.1 - 1e-4) << fps;
        for (size_t k = 1; k < changes.size(); ++k) {
            const double gap = changes[k] - changes[k - 1];
            EXPECT_GE(gap, 0.1 - 1e-4) << fps << " fps, change " << k;
            EXPECT_LE(gap, 0.1 + 1.0 / fps + 1e-4) << fps << " fps, change " << k;
        }
    }
}

TEST_F(Lamp, HoldsWhileTheGameIsPaused) {
    for (int f = 0; f < 15; ++f) world->frame();
    const float held = lamp->intensity;
    world->clock().setTimeScale(0);
    for (int f = 0; f < 120; ++f) world->frame();
    EXPECT_EQ(lamp->intensity, held);
    world->clock().setTimeScale(1);
    for (int f = 0; f < 6; ++f) world->frame();
    EXPECT_NE(lamp->intensity, held);
}

}  // namespace
