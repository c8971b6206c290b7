// Loading scenes by build index: end of frame, persistent objects, duplicates, notices, refusals.
#include "engine/scene/scene_manager.h"

#include <gtest/gtest.h>

#include "test_world.h"

using namespace engine;

namespace {

// Checks scene loads by a journal of strings that the behaviours below append to from their
// callbacks, so one vector comparison covers both what ran and in what order. SetUp points the
// file-wide journal at the fixture's events and registers the behaviour types before the world is
// made. A load then runs at once through loadNow or loadFile, or is asked for with requestLoad and
// carried out by world().frame(). Errors of the direct calls come back to the caller, while those
// of requested loads are looked up in the log.
const std::string contentDir = PATROL_TEST_DIR "/engine/data/content";
std::vector<std::string>* journal = nullptr;

// A service that outlives scene loads; a later copy destroys itself, as game code does it.
struct Service : Behaviour {
    struct Slot {
        Handle<Service> instance;
    };
    void awake() override {
        auto& slot = world().runLocal<Slot>();
        // alive() goes first: at the first awake nothing is stored yet, and the short circuit
        // keeps get() from being reached.
        if (slot.instance.alive() && &slot.instance.get() != this) {
            journal->push_back("duplicate destroys itself");
            destroy(gameObject());
            // Leaving here keeps the slot on the first service; going on would hand it to the copy
            // and make the copy persistent too.
            return;
        }
        slot.instance = *this;
        dontDestroyOnLoad(gameObject());
    }
    void sceneLoaded(const SceneInfo& scene) override {
        journal->push_back(fmt::format("service sees {} {}", scene.name, scene.buildIndex));
    }
};

struct Listener : Behaviour {
    std::string label;
    void awake() override { journal->push_back(label + " awake"); }
    void sceneLoaded(const SceneInfo& scene) override {
        journal->push_back(label + " sees " + scene.name);
        // Thrown after the journal line, so the notice still shows as delivered. start(1) expects
        // loadNow to succeed all the same.
        if (label == "second") throw MissingObject("object \"Gone\" is missing");
    }
    static void describe(Describe<Listener>& d) { d.field("label", &Listener::label); }
};

struct Needy : Behaviour {
    // Declared as a reference, so the loader has to resolve it; when the file names an object that
    // does not exist, the whole load is refused.
    GameObject target;
    static void describe(Describe<Needy>& d) { d.ref("target", &Needy::target); }
};

// Asks for a scene load from its update, as game code would.
struct Loader : Behaviour {
    int index = 1;
    void update() override {
        world().scenes().requestLoad(index);
        // Written after the request: if requestLoad loaded on the spot, "second awake" would come
        // before "requested".
        journal->push_back("requested");
    }
};

class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal = &events;
        tw.registry.add<Service>("Service");
        tw.registry.add<Listener>("Listener");
        tw.registry.add<Needy>("Needy");
        tw.registry.add<Loader>("Loader");
        tw.makeWorld(contentDir);
    }
    void TearDown() override { journal = nullptr; }

    World& world() { return *tw.world; }
    SceneManager& scenes() { return tw.world->scenes(); }
    void start(int index) {
        std::string error;
        ASSERT_TRUE(scenes().loadNow(index, error)) << error;
    }
    // Walks the whole tree, because find() gives one object and cannot show a duplicate. Each
    // match adds 1 through the bool; std::function lets the lambda call itself.
    int count(std::string_view name) {
        int n = 0;
        std::function<void(GameObject)> walk = [&](GameObject o) {
            n += o.name() == name;
            for (GameObject c : o.children()) walk(c);
        };
        for (GameObject r : world().objects().roots()) walk(r);
        return n;
    }
    bool loggedPart(std::string_view part) const {
        for (auto& l : tw.lines.lines())
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }

    enginetest::TestWorld tw;
    std::vector<std::string> events;
};

TEST_F(SceneManagerTest, LoadNowAwakesThenNotifiesAndNamesTheScene) {
    start(0);
    EXPECT_EQ(scenes().active().name, "First");
    EXPECT_EQ(scenes().active().buildIndex, 0);
    EXPECT_TRUE(scenes().active().file.ends_with("scenes/first.json"));
    EXPECT_EQ(events, (std::vector<std::string>{"first awake", "service sees First 0", "first sees First"}));
    EXPECT_EQ(scenes().sceneCount(), 3);
}

TEST_F(SceneManagerTest, RequestedLoadHappensAtTheEndOfTheFrame) {
    start(0);
    // Made by code after the load and never marked persistent, so it has to vanish with scene 0's
    // own objects.
    GameObject driver = world().objects().createObject("Driver");
    world().objects().addComponent<Loader>(driver);
    events.clear();
    world().frame();
    // The frame's own work ran before the load, and the notice went to the survivors and the newcomers.
    EXPECT_EQ(events, (std::vector<std::string>{"requested", "second awake", "service sees Second 1",
                                                "second sees Second"}));
    EXPECT_EQ(scenes().active().name, "Second");
    EXPECT_FALSE(scenes().hasPendingLoad());
    EXPECT_TRUE(world().objects().find("FirstOnly").empty());
    EXPECT_TRUE(world().objects().find("Driver").empty());
    EXPECT_FALSE(world().objects().find("SecondOnly").empty());
    // A throwing notice handler is reported like any callback.
    EXPECT_TRUE(tw.logged("SecondOnly: Listener.sceneLoaded: object \"Gone\" is missing"));
}

TEST_F(SceneManagerTest, PersistentObjectsSurviveAndADuplicateServiceDestroysItself) {
    start(0);
    GameObject service = world().objects().find("Service");
    GameObject keeper = world().objects().find("Keeper");
    scenes().requestLoad(1);
    world().frame();
    EXPECT_TRUE(service.alive());
    EXPECT_TRUE(keeper.alive());
    EXPECT_FALSE(world().objects().find("KeeperChild").empty());

    events.clear();
    scenes().requestLoad(0);
    world().frame();
    EXPECT_EQ(scenes().active().name, "First");
    // The copy in the reloaded scene found the original, destroyed itself and got no notice.
    EXPECT_EQ(events, (std::vector<std::string>{"duplicate destroys itself", "first awake",
                                                "service sees First 0", "first sees First"}));
    EXPECT_EQ(count("Service"), 1);
    // The count alone would also pass had the copy replaced the original; comparing handles rules
    // that out.
    EXPECT_EQ(world().objects().find("Service"), service);
    // The file's persistent object is loaded again beside the one that survived.
    EXPECT_EQ(count("Keeper"), 2);
}

TEST_F(SceneManagerTest, BadFileOrIndexKeepsTheCurrentScene) {
    start(1);
    GameObject second = world().objects().find("SecondOnly");
    size_t objects = world().objects().objectCount();

    scenes().requestLoad(2);
    world().frame();
    EXPECT_TRUE(loggedPart("cannot load scene 2: "));
    EXPECT_TRUE(
        loggedPart("scenes/broken.json at /objects/1/components/0/target: dangling reference \"#nobody\""));
    EXPECT_EQ(scenes().active().name, "Second");
    EXPECT_TRUE(second.alive());
    // An equal count shows that the refused file left nothing half built, even though its error
    // sits in the second object.
    EXPECT_EQ(world().objects().objectCount(), objects);
    EXPECT_TRUE(world().objects().find("Early").empty());

    scenes().requestLoad(7);
    world().frame();
    EXPECT_TRUE(loggedPart("cannot load scene 7: "));
    EXPECT_TRUE(loggedPart("no scene with build index 7"));
    std::string error;
    // -1 is what active() reports for a scene loaded by path, so it must be refused as an index.
    EXPECT_FALSE(scenes().loadNow(-1, error));
    EXPECT_NE(error.find("build.json at /scenes: no scene with build index -1"), std::string::npos) << error;
    EXPECT_EQ(scenes().active().name, "Second");
    EXPECT_TRUE(second.alive());
}

TEST_F(SceneManagerTest, MissingBuildTableIsAnError) {
    // Replaces the world from SetUp with one whose content folder has no build table; the test
    // expects the failure from the load that needs it.
    tw.makeWorld(contentDir + "/scenes");
    std::string error;
    EXPECT_FALSE(scenes().loadNow(0, error));
    EXPECT_NE(error.find("build.json: cannot read the build table"), std::string::npos) << error;
}

TEST_F(SceneManagerTest, LoadFileByPathReplacesTheScene) {
    start(1);
    auto error = scenes().loadFile(contentDir + "/scenes/first.json");
    ASSERT_FALSE(error) << error->text();
    EXPECT_EQ(scenes().active().name, "First");
    // The same file has build index 0 in the table, yet a load by path does not report it.
    EXPECT_EQ(scenes().active().buildIndex, -1);
    EXPECT_TRUE(world().objects().find("SecondOnly").empty());
}

}  // namespace
