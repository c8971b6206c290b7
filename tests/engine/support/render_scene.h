#pragma once
// Render tests build their worlds from scene text, as the game's scenes are written.
#include <gtest/gtest.h>

#include "engine/kits/builtin.h"
#include "engine/scene/loader.h"
#include "test_world.h"

namespace enginetest {

struct RenderFixture : ::testing::Test {
    TestWorld tw;
    void SetUp() override {
        engine::registerBuiltins(tw.registry);
        tw.makeWorld();
    }
    engine::ObjectStore& store() { return tw.world->objects(); }
    // Adds the objects of `objectsJson` (the inside of a scene's "objects" list).
    void load(const std::string& objectsJson) {
        engine::LoadError error;
        auto def =
            engine::parseSceneText("{ \"scene\": \"Test\", \"objects\": [" + objectsJson + "] }", "test.json",
                                   tw.registry, PATROL_TEST_DIR "/fixture/content", error);
        ASSERT_TRUE(def) << error.text();
        engine::instantiate(store(), *def);
        store().flushAwake();
    }
    engine::GameObject named(std::string_view name) { return store().findAny(name); }
};

}  // namespace enginetest
