// The paths a recording writes for the controls a tap reached: every name content may hold reads back.
#include "harness/object_path.h"

#include <gtest/gtest.h>

#include "engine/core/object_store.h"
#include "engine/core/registry.h"
#include "engine/platform/dev_log.h"

namespace {

TEST(RecordedPaths, EveryNameReadsBackAndABrokenPathIsRefused) {
    engine::Registry registry;
    engine::DevLog log;
    engine::ObjectStore world(registry, log);
    const std::string names[] = {"Plain", "With/Slash",  "Line\nBreak",  "@Reference",
                                 "A@B",   "Back\\slash", "Tab\tand\x01", "Spaces and \"quotes\""};
    for (const std::string& root : names)
        for (const std::string& child : names) {
            engine::GameObject r = world.createObject(root);
            engine::GameObject c = world.createObject(child);
            c.transform().setParent(r);
            const std::string path = patrol::recordedPath(c);
            EXPECT_EQ(path.find('\n'), std::string::npos) << path;
            auto back = patrol::recordedNames(path);
            ASSERT_TRUE(back) << path;
            EXPECT_EQ(*back, (std::vector<std::string>{root, child})) << path;
        }
    // A name without anything to escape is the scenario language's own path.
    engine::GameObject a = world.createObject("Level1");
    engine::GameObject b = world.createObject("CartGetOn");
    b.transform().setParent(a);
    EXPECT_EQ(patrol::recordedPath(b), "Level1/CartGetOn");
    for (const char* bad : {"A\\", "A\\q", "A//B", "/A", "A/", "A\\x4"})
        EXPECT_FALSE(patrol::recordedNames(bad)) << bad;
}

}  // namespace
