// The fixed callback order, the error boundary and calls by name.
#include <gtest/gtest.h>

#include "test_world.h"

using namespace engine;

namespace {

// Behaviours are made by add() without arguments, so they reach the running test's log through
// this pointer. It is null outside a test, and a callback then would dereference null.
std::vector<std::string>* journal = nullptr;

struct Recorder : Behaviour {
    std::string label = "?";
    int count = 0;
    GameObject target;
    void awake() override { journal->push_back(label + ".awake"); }
    void start() override { journal->push_back(label + ".start"); }
    void update() override { journal->push_back(label + ".update"); }
    void Ping() { journal->push_back(label + ".Ping"); }
    void Add(int n) { count += n; }
    // Fails halfway on purpose: the entry before the fault must stay in the journal and the one
    // after it must never appear.
    void Fault() {
        journal->push_back(label + ".Fault");
        target.setActive(true);  // empty handle: a scene-authoring fault
        journal->push_back("not reached");
    }
    // Makes members reachable by name, for callOperation, sendMessage and the type info; one left
    // out here cannot be found that way.
    static void describe(Describe<Recorder>& d) {
        d.field("label", &Recorder::label)
            .field("count", &Recorder::count)
            .ref("target", &Recorder::target)
            .op("Ping", &Recorder::Ping)
            .op("Add", &Recorder::Add)
            .op("Fault", &Recorder::Fault);
    }
};

// Creates an object with a Recorder during its own update.
struct Spawner : Behaviour {
    void update() override {
        if (done) return;
        done = true;
        GameObject o = world().objects().createObject("Spawned");
        // The label can still be set after add(), because awake does not run until the next frame.
        o.add<Recorder>().label = "spawned";
        journal->push_back("spawner.update");
    }
    bool done = false;
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal = &log;
        tw.registry.add<Recorder>("Recorder");
        tw.registry.add<Spawner>("Spawner");
        tw.makeWorld();
    }
    void TearDown() override { journal = nullptr; }
    // Returns before awake has run, so a test can still change the component, for instance disable
    // it.
    Recorder& recorder(std::string name, std::string label, GameObject parent = {}) {
        GameObject o = tw.world->objects().createObject(std::move(name), parent);
        auto& r = o.add<Recorder>();
        r.label = std::move(label);
        return r;
    }
    World& w() { return *tw.world; }
    // Declared before tw, so the world is destroyed first and the log outlives every behaviour
    // that may write to it.
    std::vector<std::string> log;
    enginetest::TestWorld tw;
};

}  // namespace

TEST_F(LifecycleTest, AwakeThenStartThenUpdateInCreationOrder) {
    recorder("A", "a");
    recorder("B", "b");
    // Runs the waiting awakes without a frame, which shows them apart from start. The frames after
    // it must not awake anything again, and every start comes before the first update.
    w().objects().flushAwake();
    EXPECT_EQ(log, (std::vector<std::string>{"a.awake", "b.awake"}));
    w().frame();
    w().frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a.awake", "b.awake", "a.start", "b.start", "a.update",
                                             "b.update", "a.update", "b.update"}));
}

TEST_F(LifecycleTest, InactiveObjectsAwakeWhenFirstActivated) {
    GameObject dialog = w().objects().createObject("Dialog");
    dialog.setActive(false);
    recorder("Button", "button", dialog);
    w().objects().flushAwake();
    w().frame();
    EXPECT_TRUE(log.empty());

    dialog.setActive(true);
    // No frame has run since the activation, so the awake must have happened inside setActive
    // itself; start and update still wait for the frame.
    EXPECT_EQ(log, (std::vector<std::string>{"button.awake"})) << "creation runs during setActive";
    w().frame();
    EXPECT_EQ(log.back(), "button.update");

    dialog.setActive(false);
    size_t before = log.size();
    w().frame();
    EXPECT_EQ(log.size(), before) << "no frame callbacks while inactive";
    dialog.setActive(true);
    EXPECT_EQ(log.size(), before) << "awake runs once";
}

TEST_F(LifecycleTest, DisabledBehavioursGetNoFrameCallbacks) {
    auto& r = recorder("A", "a");
    r.enabled = false;
    w().frame();
    // Being disabled holds back start and update but not awake. Start is only postponed and runs
    // in the first frame after enabling.
    EXPECT_EQ(log, (std::vector<std::string>{"a.awake"}));
    r.enabled = true;
    w().frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a.awake", "a.start", "a.update"}));
}

TEST_F(LifecycleTest, ObjectsCreatedDuringAPassJoinTheNextFrame) {
    w().objects().createObject("S").add<Spawner>();
    w().frame();
    EXPECT_EQ(log, (std::vector<std::string>{"spawner.update"}))
        << "the spawned behaviour joins the next frame";
    w().frame();
    EXPECT_EQ(log, (std::vector<std::string>{"spawner.update", "spawned.awake", "spawned.start",
                                             "spawned.update"}));
}

TEST_F(LifecycleTest, AFaultIsLoggedOnceAndTheNextCallbackRuns) {
    auto& a = recorder("Officer", "a");
    recorder("Other", "b");
    w().frame();
    // Drops the entries of the first frame so that the next comparison sees the faulting call
    // alone.
    log.clear();
    Value none;
    // The call returns true although the operation faulted: the fault ends at this boundary and is
    // reported in the log, as object name, type and operation, then the reason.
    EXPECT_TRUE(w().objects().callOperation(a, "Fault", &none, "Fault"));
    EXPECT_EQ(log, (std::vector<std::string>{"a.Fault"})) << "the steps before the fault stay done";
    EXPECT_TRUE(tw.logged("Officer: Recorder.Fault: empty object handle"));
    w().frame();
    EXPECT_EQ(log.back(), "b.update") << "the world goes on";
}

TEST_F(LifecycleTest, SendMessageReachesEveryBehaviourWithTheOperation) {
    GameObject o = w().objects().createObject("GamePlay");
    auto& r1 = o.add<Recorder>();
    r1.label = "one";
    r1.enabled = false;  // disabled behaviours still receive messages
    auto& r2 = o.add<Recorder>();
    r2.label = "two";
    // The result counts the behaviours reached, here both on the one object, the disabled one
    // included.
    EXPECT_EQ(w().objects().sendMessage(o, "Ping"), 2);
    EXPECT_EQ(w().objects().sendMessage(o, "Missing"), 0);
    Value three = ValueTraits<int>::to(3);
    EXPECT_EQ(w().objects().sendMessage(o, "Add", &three), 2);
    EXPECT_EQ(r2.count, 3);
    o.setActive(false);
    EXPECT_EQ(w().objects().sendMessage(o, "Ping"), 0) << "inactive objects get no messages";
    // The first send left this one entry; a second would mean that the inactive object got the
    // message after all.
    EXPECT_EQ(std::count(log.begin(), log.end(), "two.Ping"), 1);
}

TEST_F(LifecycleTest, DescribeExposesFieldsForToolsAndScenes) {
    auto& r = recorder("A", "a");
    const TypeInfo& info = r.typeInfo();
    ASSERT_NE(info.field("count"), nullptr);
    info.field("count")->set(&r, ValueTraits<int>::to(7));
    EXPECT_EQ(r.count, 7);
    EXPECT_EQ(toString(info.field("label")->get(&r)), "a");
    EXPECT_TRUE(info.field("target")->isReference());
    // Recorder's describe does not list "enabled", yet its type info has it along with the fields
    // it does list.
    EXPECT_EQ(toString(info.field("enabled")->get(&r)), "true");
    std::string err;
    // Text with a fraction is refused for an Int, not cut down to 1.
    EXPECT_FALSE(valueFromWord(ValueKind::Int, "1.5", {}, err));
    // Floats compare with a tolerance: a difference of 0.0005 still counts as equal.
    EXPECT_TRUE(
        valuesEqual(*valueFromWord(ValueKind::Float, "0.9995", {}, err), ValueTraits<float>::to(1.f)));
}

TEST_F(LifecycleTest, RunLocalsAreFreshInEveryWorld) {
    struct Statics {
        int counter = 0;
    };
    w().runLocal<Statics>().counter = 5;
    EXPECT_EQ(w().runLocal<Statics>().counter, 5);
    // Replaces the world, so a reference taken from the old one's run-locals must not be kept. w()
    // reads the current world on each call.
    tw.makeWorld();
    EXPECT_EQ(w().runLocal<Statics>().counter, 0);
}
