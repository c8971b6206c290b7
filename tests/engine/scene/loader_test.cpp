// Scene files into worlds: validation with pointers, prefabs, references, creation order.
#include "engine/scene/loader.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/object_store_internal.h"
#include "test_world.h"

using namespace engine;

namespace {

// Feeds scene text, scene files and prefabs to the loader and checks either the error (file,
// pointer, message) or the objects that result. LoaderTest registers the component types below,
// then makes a world on the test content folder. Its parse() stops at a SceneDef and touches no
// world, while load() goes on to create the objects and flush their awakes. Recorder's awake
// writes through the global journal pointer into a vector the fixture owns, so the pointer is set
// before each test and cleared after it.
enum class Mood { Calm, Angry };

}  // namespace

template <>
struct engine::EnumNames<Mood> {
    // Listed in the order of the enumerators. A file's "Angry" is expected to come back as
    // Mood::Angry, and "Sad", which is not here, to be refused as an unknown member.
    static constexpr std::string_view names[] = {"Calm", "Angry"};
};

namespace {

// Prefab paths in the scenes below, such as "prefabs/lamp.json", are relative to this folder.
// PATROL_TEST_DIR has to be a string literal, as it is joined to the next one at compile time.
const std::string contentDir = PATROL_TEST_DIR "/engine/data/content";
// Null except between SetUp and TearDown. Recorder::awake dereferences it without a check, so
// awakes of a Recorder must run inside that span.
std::vector<std::string>* journal = nullptr;

struct Marker : Component {
    int count = 0;
    float speed = 0;
    std::string label;
    Mood mood = Mood::Calm;
    glm::vec3 offset{0.f};
    // Registered through prop() with a getter and no setter, which makes it read-only: a scene
    // that gives "twice" a value is refused at that key.
    int twice() const { return count * 2; }
    static void describe(Describe<Marker>& d) {
        d.field("count", &Marker::count)
            .field("speed", &Marker::speed)
            .field("label", &Marker::label)
            .field("mood", &Marker::mood)
            .field("offset", &Marker::offset)
            .prop("twice", &Marker::twice);
    }
};

struct Extra : Component {};

struct Listener : Behaviour {
    std::string label;
    static void describe(Describe<Listener>& d) { d.field("label", &Listener::label); }
};

// Covers both shapes of reference, a single object and an array. A file writes each as "#id" or
// null, and null leaves an empty GameObject.
struct Needy : Behaviour {
    GameObject target;
    std::vector<GameObject> list;
    static void describe(Describe<Needy>& d) { d.ref("target", &Needy::target).ref("list", &Needy::list); }
};

// Journals its awake, with what it can see of the scene at that moment.
struct Recorder : Behaviour {
    GameObject target;
    void awake() override {
        // The dash stands for an unset target as well as one that is not alive, so a name in the
        // journal proves the target existed when this awake ran.
        std::string seen = target.alive() ? target.name() : "-";
        journal->push_back(gameObject().name() + " sees " + seen);
    }
    static void describe(Describe<Recorder>& d) { d.ref("target", &Recorder::target); }
};

class LoaderTest : public ::testing::Test {
protected:
    // The types go in before any scene is parsed, because parse() looks them up in this same
    // registry and an unknown type is an error.
    void SetUp() override {
        journal = &events;
        tw.registry.add<Marker>("Marker");
        tw.registry.add<Extra>("Extra");
        tw.registry.add<Listener>("Listener");
        tw.registry.add<Needy>("Needy");
        tw.registry.add<Recorder>("Recorder");
        tw.makeWorld(contentDir);
    }
    // The journal points into this fixture, which is destroyed after the test, so the pointer must
    // not outlive it.
    void TearDown() override { journal = nullptr; }

    // Errors in the text carry the made-up file name "inline.json", while prefabs it uses are
    // still read from contentDir. On failure the result is empty and `error` holds the reason.
    std::optional<SceneDef> parse(const std::string& text, LoadError& error) {
        return parseSceneText(text, "inline.json", tw.registry, contentDir, error);
    }
    // Parses and instantiates; fails the test on a load error.
    std::vector<GameObject> load(const std::string& text) {
        LoadError error;
        auto def = parse(text, error);
        // EXPECT and a separate return, because ASSERT returns no value and would not compile in a
        // function that returns a vector. A caller gets an empty list after a load error.
        EXPECT_TRUE(def) << error.text();
        if (!def) return {};
        auto roots = instantiate(tw.world->objects(), *def);
        // Called once the whole scene has been made, so an awake run here can see objects that
        // stand later in the file.
        tw.world->objects().flushAwake();
        return roots;
    }

    // Members are destroyed in reverse order, events before tw, so nothing that runs while the
    // world is torn down may write to the journal.
    enginetest::TestWorld tw;
    std::vector<std::string> events;
};

// One faulty scene and where its error must point. File and message are matched in part, the
// pointer in full. An empty pointer is an expectation too: a syntax error has no place in the
// tree, and a missing "scene" belongs to the root.
struct BadCase {
    const char* what;
    const char* json;
    const char* file;  // "" for inline.json; else a suffix of the file in the error
    // A JSON Pointer: array entries go by index from 0, and in a key "~" is written ~0 and "/" is
    // written ~1, so "x/y~" becomes x~1y~0.
    const char* pointer;
    const char* message;  // a part of the message
};

// Columns count from 1 and name where the token starts: the second "name" key opens at column 45,
// the unclosed string at 12. A duplicate id names the value of the first one, at column 51. The
// numbers 1e39 and -4e38 fit a double but pass the largest float, about 3.4e38, so they are
// refused like 1e999. The limit on copies applies to count times rows: 5000 in 3 rows is refused
// as 15000, although a count of 5000 is within 1 to 10000.
const BadCase badCases[] = {
    {"syntax error names line and column", "{ \"scene\": \"S\",\n  \"objects\": [ { \"name\": \"a\", } ] }",
     "", "", "line 2, column"},
    {"duplicate key", R"({ "scene": "S", "objects": [ { "name": "a", "name": "b" } ] })", "", "",
     "line 1, column 45: duplicate key \"name\""},
    {"text after the document", R"({ "scene": "S" } x)", "", "", "unexpected text after the end"},
    {"unterminated string", "{ \"scene\": \"S", "", "", "line 1, column 12: unterminated string"},
    {"bad escape", R"({ "scene": "S\q" })", "", "", "invalid escape \\q"},
    {"scene without a name", R"({ "objects": [] })", "", "", "missing \"scene\""},
    {"unknown key at the top", R"({ "scene": "S", "objcts": [] })", "", "/objcts",
     "did you mean \"objects\""},
    {"unknown object key", R"({ "scene": "S", "objects": [ { "name": "a", "postion": [0, 0, 0] } ] })", "",
     "/objects/0/postion", "did you mean \"position\""},
    {"key needing escape in the pointer", R"({ "scene": "S", "objects": [ { "name": "a", "x/y~": 1 } ] })",
     "", "/objects/0/x~1y~0", "unknown key"},
    {"object without a name", R"({ "scene": "S", "objects": [ { "tag": "t" } ] })", "", "/objects/0",
     "missing \"name\""},
    {"unknown component type",
     R"({ "scene": "S", "objects": [ { "name": "a", "components": [ { "type": "Markr" } ] } ] })", "",
     "/objects/0/components/0/type", "unknown component type \"Markr\" (did you mean \"Marker\"?)"},
    {"component without a type",
     R"({ "scene": "S", "objects": [ { "name": "a", "components": [ { "count": 1 } ] } ] })", "",
     "/objects/0/components/0", "missing \"type\""},
    {"unknown field",
     R"({ "scene": "S", "objects": [ { "name": "a", "components": [ { "type": "Marker", "cont": 1 } ] } ] })",
     "", "/objects/0/components/0/cont", "Marker has no field \"cont\" (did you mean \"count\"?)"},
    {"read-only property",
     R"({ "scene": "S", "objects": [ { "name": "a", "components": [ { "type": "Marker", "twice": 4 } ] } ] })",
     "", "/objects/0/components/0/twice", "read-only"},
    {"wrong type of field",
     R"({ "scene": "S", "objects": [ { "name": "a", "components": [ { "type": "Marker", "count": "3" } ] } ] })",
     "", "/objects/0/components/0/count", "expected an integer"},
    {"fraction for an integer",
     R"({ "scene": "S", "objects": [ { "name": "a", "components": [ { "type": "Marker", "count": 1.5 } ] } ] })",
     "", "/objects/0/components/0/count", "fraction"},
    {"unknown enum member",
     R"({ "scene": "S", "objects": [ { "name": "a", "components": [ { "type": "Marker", "mood": "Sad" } ] } ] })",
     "", "/objects/0/components/0/mood", "unknown member \"Sad\""},
    {"non-finite field",
     R"({ "scene": "S", "objects": [ { "name": "a", "components": [ { "type": "Marker", "speed": 1e999 } ] } ] })",
     "", "/objects/0/components/0/speed", "not finite"},
    {"non-finite integer field",
     R"({ "scene": "S", "objects": [ { "name": "a", "components": [ { "type": "Marker", "count": -1e999 } ] } ] })",
     "", "/objects/0/components/0/count", "not finite"},
    {"non-finite position", R"({ "scene": "S", "objects": [ { "name": "a", "position": [0, 1e999, 0] } ] })",
     "", "/objects/0/position/1", "not finite as a float (line 1, column"},
    {"finite as a double, not as a float: a rotation",
     R"({ "scene": "S", "objects": [ { "name": "a", "rotation": [0, 1e39, 0] } ] })", "",
     "/objects/0/rotation/1", "not finite as a float"},
    {"finite as a double, not as a float: a field",
     R"({ "scene": "S", "objects": [ { "name": "a", "components": [ { "type": "Marker", "speed": -4e38 } ] } ] })",
     "", "/objects/0/components/0/speed", "not finite as a float"},
    {"short vector", R"({ "scene": "S", "objects": [ { "name": "a", "scale": [1, 2] } ] })", "",
     "/objects/0/scale", "3 numbers"},
    {"wrong type of active", R"({ "scene": "S", "objects": [ { "name": "a", "active": "no" } ] })", "",
     "/objects/0/active", "true or false"},
    {"deep pointer into children",
     R"({ "scene": "S", "objects": [ { "name": "a", "children": [ { "name": "b" },
        { "name": "c", "components": [ { "type": "Marker", "count": true } ] } ] } ] })",
     "", "/objects/0/children/1/components/0/count", "expected an integer"},
    {"duplicate id",
     R"({ "scene": "S", "objects": [ { "name": "a", "id": "x" }, { "name": "b", "id": "x" } ] })", "",
     "/objects/1/id", "duplicate id \"x\" (first used at line 1, column 51)"},
    {"dangling reference",
     R"({ "scene": "S", "objects": [ { "id": "player", "name": "P" },
        { "name": "a", "components": [ { "type": "Needy", "target": "#playr" } ] } ] })",
     "", "/objects/1/components/0/target", "dangling reference \"#playr\""},
    {"dangling entry of an array reference",
     R"({ "scene": "S", "objects": [ { "id": "p", "name": "P" },
        { "name": "a", "components": [ { "type": "Needy", "list": ["#p", "#q"] } ] } ] })",
     "", "/objects/1/components/0/list/1", "dangling reference \"#q\""},
    {"reference without #",
     R"({ "scene": "S", "objects": [ { "id": "p", "name": "P" },
        { "name": "a", "components": [ { "type": "Needy", "target": "p" } ] } ] })",
     "", "/objects/1/components/0/target", "(write \"#p\")"},
    {"missing prefab", R"({ "scene": "S", "objects": [ { "use": "prefabs/nope.json" } ] })", "",
     "/objects/0/use", "cannot read prefab"},
    {"prefab with a syntax error", R"({ "scene": "S", "objects": [ { "use": "prefabs/broken.json" } ] })",
     "prefabs/broken.json", "", "in the prefab used by inline.json at /objects/0/use"},
    {"bad field inside a prefab", R"({ "scene": "S", "objects": [ { "use": "prefabs/bad_field.json" } ] })",
     "prefabs/bad_field.json", "/components/0/count", "expected an integer"},
    {"prefab cycle", R"({ "scene": "S", "objects": [ { "use": "prefabs/cycle_a.json" } ] })",
     "prefabs/cycle_b.json", "/children/0/use", "prefab cycle"},
    {"repeat without a count",
     R"({ "scene": "S", "objects": [ { "name": "a", "repeat": { "step": [1, 0, 0] } } ] })", "",
     "/objects/0/repeat", "missing \"count\""},
    {"repeat of no copies",
     R"({ "scene": "S", "objects": [ { "name": "a", "repeat": { "count": 0, "step": [1, 0, 0] } } ] })", "",
     "/objects/0/repeat/count", "from 1 to 10000"},
    {"repeat without a step", R"({ "scene": "S", "objects": [ { "name": "a", "repeat": { "count": 2 } } ] })",
     "", "/objects/0/repeat", "missing \"step\""},
    {"repeat with an unknown key",
     R"({ "scene": "S", "objects": [ { "name": "a", "repeat": { "count": 2, "step": [1, 0, 0], "row": 2 } } ] })",
     "", "/objects/0/repeat/row", "did you mean \"rows\""},
    {"repeat of too many copies",
     R"({ "scene": "S", "objects": [ { "name": "a", "repeat": { "count": 5000, "rows": 3, "step": [1, 0, 0] } } ] })",
     "", "/objects/0/repeat", "15000 copies"},
    {"repeated object with an id",
     R"({ "scene": "S", "objects": [ { "name": "a", "id": "x", "repeat": { "count": 2, "step": [1, 0, 0] } } ] })",
     "", "/objects/0/id", "cannot carry an \"id\""},
    {"prefab root that repeats", R"({ "scene": "S", "objects": [ { "use": "prefabs/repeating.json" } ] })",
     "prefabs/repeating.json", "/repeat", "put \"repeat\" on the instance"},
    {"ids inside a prefab are not the file's",
     R"({ "scene": "S", "objects": [ { "use": "prefabs/lamp.json" },
        { "name": "a", "components": [ { "type": "Needy", "target": "#bulb" } ] } ] })",
     "", "/objects/1/components/0/target", "dangling reference \"#bulb\""},
};

TEST_F(LoaderTest, RefusesBadFilesWithFilePointerAndMessageAndCreatesNothing) {
    for (const BadCase& c : badCases) {
        // All rows run through the same lines, so a failure needs the row's name to be traced
        // back.
        SCOPED_TRACE(c.what);
        // Made anew for each row, so that what an earlier row left cannot satisfy a later one.
        LoadError error;
        EXPECT_FALSE(parse(c.json, error));
        // A fault inside a prefab is reported against the prefab's own file, whose path begins
        // with the content folder, hence a match on the ending. For the cycle that is cycle_b.json
        // although the scene names cycle_a.json, as the "use" that closes the loop stands there.
        if (*c.file)
            EXPECT_TRUE(error.file.ends_with(c.file)) << error.file;
        else
            EXPECT_EQ(error.file, "inline.json");
        EXPECT_EQ(error.pointer, c.pointer) << error.text();
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.text();
    }
    // One count serves the whole table, since all rows share this world.
    EXPECT_EQ(tw.world->objects().objectCount(), 0u);
}

TEST_F(LoaderTest, DeepNestingIsRefusedNotOverflowed) {
    // The brackets are balanced, so depth is what the parser meets first. Recursing once per
    // bracket with no bound could exhaust the stack before any error was made.
    std::string text =
        "{ \"scene\": \"S\", \"objects\": " + std::string(100000, '[') + std::string(100000, ']') + " }";
    LoadError error;
    EXPECT_FALSE(parse(text, error));
    EXPECT_NE(error.message.find("nested too deeply"), std::string::npos) << error.text();
}

TEST_F(LoaderTest, ErrorTextNamesFileAndPointer) {
    // With a pointer the text reads "file at pointer: message". With an empty one the " at " goes
    // too, as the second case shows.
    LoadError e{"scenes/x.json", "/objects/3/components/0/Player", "dangling reference \"#p\""};
    EXPECT_EQ(e.text(), "scenes/x.json at /objects/3/components/0/Player: dangling reference \"#p\"");
    EXPECT_EQ((LoadError{"scenes/x.json", "", "invalid JSON"}).text(), "scenes/x.json: invalid JSON");
}

TEST_F(LoaderTest, BadFileOnDiskLeavesTheWorldUntouched) {
    // A first object gives a count of 1 to hold on to: objects left over from the bad file would
    // raise it, and a world cleared before loading would lower it.
    load(R"({ "scene": "S", "objects": [ { "name": "Existing" } ] })");
    // Its first object is fine; the fault (a dangling reference) is only found at its end.
    auto error =
        loadSceneFile(tw.world->objects(), contentDir + "/scenes/broken.json", tw.world->contentDir());
    // A set result means failure here, the reverse of parse(), where it means the scene was read.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->pointer, "/objects/1/components/0/target");
    EXPECT_EQ(tw.world->objects().objectCount(), 1u);
    // Finding "Early" would mean that creation had begun before the file was checked to its end.
    EXPECT_TRUE(tw.world->objects().find("Early").empty());

    auto missing =
        loadSceneFile(tw.world->objects(), contentDir + "/scenes/none.json", tw.world->contentDir());
    ASSERT_TRUE(missing);
    EXPECT_NE(missing->text().find("none.json: cannot read the scene file"), std::string::npos)
        << missing->text();
}

TEST_F(LoaderTest, ObjectKeysAndFieldsAreApplied) {
    load(R"({ "scene": "S", "objects": [
        { "name": "a", "tag": "Enemy", "layer": 3, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
          "components": [ { "type": "Marker", "enabled": false, "count": 7, "speed": 2.5, "label": "h\"i\u00e9\ud83d\ude93",
                            "mood": "Angry", "offset": [0, 1, 0] } ] },
        { "name": "off", "active": false, "children": [ { "name": "under" } ] } ] })");
    GameObject a = tw.world->objects().find("a");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.tag(), "Enemy");
    EXPECT_EQ(a.layer(), 3);
    EXPECT_EQ(a.transform().localPosition(), glm::vec3(1, 2, 3));
    EXPECT_NEAR(a.transform().localEulerAngles().y, 90.f, 1e-3);
    EXPECT_EQ(a.transform().localScale(), glm::vec3(2));
    auto& m = a.get<Marker>();
    // "enabled" is accepted next to the described fields although Marker::describe does not list
    // it, and a disabled component is still found by get().
    EXPECT_FALSE(m.enabled);
    EXPECT_EQ(m.count, 7);
    EXPECT_FLOAT_EQ(m.speed, 2.5f);
    // The scene is a raw string, so the escapes reach the JSON parser untouched. The surrogate
    // pair D83D DE93 must join into one character: in hex, 10000 + 3D * 400 + 293 = 1F693.
    EXPECT_EQ(m.label, "h\"i\u00e9\U0001F693");
    EXPECT_EQ(m.mood, Mood::Angry);
    EXPECT_EQ(m.offset, glm::vec3(0, 1, 0));

    // findAny is needed because find skips inactive objects, as the last check on "off" shows.
    // "under" is active itself, but its inactive parent makes it inactive in the hierarchy.
    GameObject under = tw.world->objects().findAny("under");
    ASSERT_FALSE(under.empty());
    EXPECT_TRUE(under.activeSelf());
    EXPECT_FALSE(under.activeInHierarchy());
    EXPECT_TRUE(tw.world->objects().find("off").empty());
}

TEST_F(LoaderTest, ReferencesResolveForwardAndBackwardSingleAndArray) {
    load(R"({ "scene": "S", "objects": [
        { "id": "first", "name": "First" },
        { "name": "user", "components": [ { "type": "Needy", "target": "#last", "list": ["#first", null, "#last"] } ] },
        { "name": "empty", "components": [ { "type": "Needy", "target": null } ] },
        { "id": "last", "name": "Last" } ] })");
    // "#last" stands after the object that uses it and "#first" before it, so a reference cannot
    // be settled at the point where it is read.
    auto& n = tw.world->objects().find("user").get<Needy>();
    EXPECT_EQ(n.target, tw.world->objects().find("Last"));
    // The null entry keeps its slot, so the entries after it do not shift: three in the file,
    // three in the list.
    ASSERT_EQ(n.list.size(), 3u);
    EXPECT_EQ(n.list[0], tw.world->objects().find("First"));
    EXPECT_TRUE(n.list[1].empty());
    EXPECT_EQ(n.list[2], tw.world->objects().find("Last"));
    EXPECT_TRUE(tw.world->objects().find("empty").get<Needy>().target.empty());
}

// Enough ids to make the file's id table grow several times, each object pointing seven ahead.
TEST_F(LoaderTest, ThousandsOfIdsResolveAndASecondUseNamesTheFirst) {
    auto scene = [](int count, std::string extra) {
        std::string text = R"({ "scene": "S", "objects": [)";
        for (int i = 0; i < count; ++i)
            text += fmt::format(
                R"({}{{ "id": "n{}", "name": "N{}", "components": [ {{ "type": "Needy", "target": "#n{}" }} ] }})",
                i ? ",\n" : "\n", i, i, (i + 7) % count);
        return text + extra + "] }";
    };
    load(scene(3000, ""));
    for (int i : {0, 1, 63, 64, 1999, 2999}) {
        GameObject o = tw.world->objects().find(fmt::format("N{}", i));
        ASSERT_FALSE(o.empty());
        EXPECT_EQ(o.get<Needy>().target, tw.world->objects().find(fmt::format("N{}", (i + 7) % 3000))) << i;
    }

    LoadError error;
    EXPECT_FALSE(parse(scene(3000, R"(, { "id": "n2500", "name": "Again" })"), error));
    EXPECT_EQ(error.pointer, "/objects/3000/id");
    EXPECT_NE(error.message.find("duplicate id \"n2500\" (first used at line 2502, column 9)"),
              std::string::npos)
        << error.text();
}

TEST_F(LoaderTest, CreatesDepthFirstAndAwakesOnlyOnceEverythingExists) {
    load(R"({ "scene": "S", "objects": [
        { "name": "A", "components": [ { "type": "Recorder", "target": "#z" } ], "children": [
            { "name": "A1", "components": [ { "type": "Recorder" } ], "children": [
                { "name": "A1a", "components": [ { "type": "Recorder", "target": "#a2" } ] } ] },
            { "id": "a2", "name": "A2", "components": [ { "type": "Recorder" } ] } ] },
        { "id": "z", "name": "Z", "components": [ { "type": "Recorder" } ] },
        { "name": "Off", "active": false, "components": [ { "type": "Recorder" } ] } ] })");
    // A parent comes before its children, and they come before its next sibling. A is first to
    // awake and still sees Z, the last active object, so no awake ran while objects were being
    // made. Off is inactive and leaves no entry.
    EXPECT_EQ(events,
              (std::vector<std::string>{"A sees Z", "A1 sees -", "A1a sees A2", "A2 sees -", "Z sees -"}));
    std::vector<std::string> order;
    // behaviours() follows creation order and includes the Recorder on Off, although it has not
    // awoken.
    for (BehaviourBase* b : tw.world->objects().behaviours()) order.push_back(b->gameObject().name());
    EXPECT_EQ(order, (std::vector<std::string>{"A", "A1", "A1a", "A2", "Z", "Off"}));
}

TEST_F(LoaderTest, PrefabOverridesMergeAndKeepIdsLocal) {
    load(R"({ "scene": "S", "objects": [
        { "use": "prefabs/lamp.json", "id": "a", "name": "LampA", "position": [9, 0, 0],
          "components": [ { "type": "Marker", "count": 5 }, { "type": "Extra" } ],
          "children": [ { "name": "Shade" } ] },
        { "use": "prefabs/lamp.json" },
        { "name": "user", "components": [ { "type": "Needy", "target": "#a" } ] } ] })");
    GameObject a = tw.world->objects().find("LampA");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.tag(), "Light");  // from the prefab
    EXPECT_EQ(a.layer(), 2);
    EXPECT_EQ(a.transform().localPosition(), glm::vec3(9, 0, 0));  // overridden
    // The instance's Marker is merged into the prefab's at its old place, not added as a second
    // one. Extra has no counterpart there, so it goes after the prefab's components.
    auto comps = a.components();
    ASSERT_EQ(comps.size(), 3u);
    EXPECT_EQ(comps[0]->typeInfo().name, "Marker");
    EXPECT_EQ(comps[1]->typeInfo().name, "Needy");
    EXPECT_EQ(comps[2]->typeInfo().name, "Extra");
    EXPECT_EQ(a.get<Marker>().count, 5);       // merged field
    EXPECT_EQ(a.get<Marker>().label, "lamp");  // kept from the prefab
    // Children are added, not merged: the prefab's Bulb stays first and the instance's Shade
    // follows.
    ASSERT_EQ(a.children().size(), 2u);
    EXPECT_EQ(a.children()[0].name(), "Bulb");
    EXPECT_EQ(a.children()[1].name(), "Shade");

    // The second instance overrides nothing. Its name and position are the prefab's, so the
    // changes made for LampA did not reach it.
    GameObject b = tw.world->objects().find("Lamp");
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.transform().localPosition(), glm::vec3(1, 2, 3));
    // Each instance's references point inside that instance.
    EXPECT_EQ(a.get<Needy>().target, a.child("Bulb"));
    EXPECT_EQ(b.get<Needy>().target, b.child("Bulb"));
    // A reference inside a prefab may also name the prefab's own root, which is here the instance
    // itself.
    EXPECT_EQ(b.get<Needy>().list, (std::vector<GameObject>{b, b.child("Bulb")}));
    // The id "a" was given in the scene, on the instance, so the rest of the scene can use it. Ids
    // from within the prefab cannot be used there, as the "#bulb" row of badCases shows.
    EXPECT_EQ(tw.world->objects().find("user").get<Needy>().target, a);
}

TEST_F(LoaderTest, PrefabsMayUsePrefabs) {
    load(R"({ "scene": "S", "objects": [ { "use": "prefabs/red_lamp.json", "scale": [3, 3, 3] } ] })");
    GameObject r = tw.world->objects().find("RedLamp");
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.get<Marker>().label, "red");
    EXPECT_EQ(r.get<Marker>().count, 1);
    // Given by the scene's "use", the outermost level, which has the last word over the prefabs
    // below it.
    EXPECT_EQ(r.transform().localScale(), glm::vec3(3));
    EXPECT_EQ(r.get<Needy>().target, r.child("Bulb"));
}

// A prefab read on its own makes what a "use" of it makes, with its own ids resolved inside it.
TEST_F(LoaderTest, APrefabByItsPathMakesWhatAUseOfItMakes) {
    LoadError error;
    // Takes a path relative to the content folder and returns the prefab's root. An empty object
    // means failure, with the reason in `error`.
    GameObject r = instantiatePrefab(tw.world->objects(), "prefabs/red_lamp.json", contentDir, error);
    ASSERT_FALSE(r.empty()) << error.text();
    tw.world->objects().flushAwake();
    EXPECT_EQ(r.name(), "RedLamp");
    EXPECT_TRUE(r.parent().empty());
    EXPECT_EQ(r.tag(), "Light");
    EXPECT_EQ(r.transform().localPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(r.get<Marker>().label, "red");
    EXPECT_EQ(r.get<Needy>().target, r.child("Bulb"));
    EXPECT_EQ(r.get<Needy>().list, (std::vector<GameObject>{r, r.child("Bulb")}));
    // A second instance is an object of its own.
    GameObject again = instantiatePrefab(tw.world->objects(), "prefabs/red_lamp.json", contentDir, error);
    ASSERT_FALSE(again.empty()) << error.text();
    // Ids are resolved anew for each instance. A reference bound once and shared would point at
    // the first one's Bulb.
    EXPECT_EQ(again.get<Needy>().target, again.child("Bulb"));
    EXPECT_NE(again, r);
}

TEST_F(LoaderTest, APrefabByItsPathIsRefusedAtItsFileAndPlace) {
    struct Case {
        const char* path;
        std::string file;  // the error's file
        const char* pointer;
        const char* message;  // a part of it
    };
    // A fault found inside a prefab names the file under contentDir. A path that cannot be read or
    // is refused has no such file, so the error carries the path just as it was asked for.
    const Case cases[] = {
        {"prefabs/bad_field.json", contentDir + "/prefabs/bad_field.json", "/components/0/count",
         "expected an integer"},
        {"prefabs/broken.json", contentDir + "/prefabs/broken.json", "", "invalid JSON at line 2"},
        {"prefabs/cycle_a.json", contentDir + "/prefabs/cycle_b.json", "/children/0/use", "prefab cycle"},
        {"prefabs/repeating.json", contentDir + "/prefabs/repeating.json", "/repeat", "cannot repeat itself"},
        {"prefabs/none.json", "prefabs/none.json", "", "cannot read prefab"},
        {"../outside.json", "../outside.json", "", "not a path inside the content folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LoadError error;
        // Each path is tried twice, parsed alone here and through instantiatePrefab below, and
        // both must refuse it.
        EXPECT_FALSE(parsePrefabFile(c.path, tw.registry, contentDir, error));
        EXPECT_EQ(error.file, c.file);
        EXPECT_EQ(error.pointer, c.pointer);
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
        // The path was asked for, not used by a file.
        EXPECT_EQ(error.message.find("used by " + std::string(c.path)), std::string::npos) << error.message;
        EXPECT_TRUE(instantiatePrefab(tw.world->objects(), c.path, contentDir, error).empty());
    }
    // instantiatePrefab was given the world's objects for every case, so a count of 0 shows that a
    // refused prefab leaves nothing behind.
    EXPECT_EQ(tw.world->objects().objectCount(), 0u);
}

TEST_F(LoaderTest, RepeatLaysCopiesInRowsWithTheirOwnPrefabIds) {
    auto roots = load(R"({ "scene": "S", "objects": [
        { "name": "first" },
        { "use": "prefabs/lamp.json", "position": [0, 0, 10],
          "repeat": { "count": 3, "step": [0, 0, 5], "rows": 2, "rowStep": [20, 0, 0] } },
        { "name": "street", "position": [100, 0, 0],
          "children": [ { "name": "kerb", "scale": [1, 0.2, 4], "repeat": { "count": 2, "step": [0, 0, 4] },
                          "children": [ { "name": "stud", "repeat": { "count": 2, "step": [0.5, 0, 0] } } ] },
                        { "name": "last" } ] } ] })");
    // 1 for "first", 3 * 2 lamps and 1 for "street" make 8. Repeated objects at the top level are
    // roots of their own, with no parent around them.
    ASSERT_EQ(roots.size(), 8u);  // first, 6 lamps, street: in file order, row by row
    EXPECT_EQ(roots[0].name(), "first");
    // Copy k stands at position + (k % 3) * step + (k / 3) * rowStep. For k = 4 that is (0, 0, 10)
    // + (0, 0, 5) + (20, 0, 0) = (20, 0, 15).
    const glm::vec3 places[] = {{0, 0, 10}, {0, 0, 15}, {0, 0, 20}, {20, 0, 10}, {20, 0, 15}, {20, 0, 20}};
    for (size_t k = 0; k < 6; ++k) {
        GameObject lamp = roots[1 + k];
        // The copies all keep the same name, so they are told apart by their place in roots and
        // not by a lookup.
        EXPECT_EQ(lamp.name(), "Lamp");
        EXPECT_EQ(lamp.transform().localPosition(), places[k]);
        EXPECT_EQ(lamp.get<Needy>().target, lamp.child("Bulb"));  // each copy's own prefab ids
        EXPECT_EQ(lamp.get<Marker>().label, "lamp");
    }
    GameObject street = roots[7];
    auto kids = street.children();
    // Two kerbs and "last": copies take up places among the siblings, and what follows them in the
    // file comes after the last copy.
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(kids[0].transform().localPosition(), glm::vec3(0, 0, 0));
    // Local to the street, so its 100 along x does not appear. The step is not multiplied by the
    // kerb's own scale either: with a z scale of 4 that would give 16.
    EXPECT_EQ(kids[1].transform().localPosition(), glm::vec3(0, 0, 4));
    EXPECT_EQ(kids[1].transform().localScale(), glm::vec3(1, 0.2f, 4));
    EXPECT_EQ(kids[2].name(), "last");
    // The inner repeat is carried out in full for each outer copy, so the second kerb has its own
    // two studs.
    ASSERT_EQ(kids[1].children().size(), 2u);  // a repeat inside a repeat
    EXPECT_EQ(kids[1].children()[1].transform().localPosition(), glm::vec3(0.5f, 0, 0));
}

TEST_F(LoaderTest, PersistentMarksTheRoot) {
    load(R"({ "scene": "S", "objects": [ { "name": "keep", "persistent": true }, { "name": "go" } ] })");
    // The flag is read from the store's internal record, which is what object_store_internal.h is
    // included for.
    EXPECT_TRUE(ObjectInternal::data(tw.world->objects().find("keep")).persistent);
    // An object that does not ask for it must not be marked, so the flag has to default to false.
    EXPECT_FALSE(ObjectInternal::data(tw.world->objects().find("go")).persistent);
}

TEST_F(LoaderTest, BuildTable) {
    LoadError error;
    auto table = readBuildTable(contentDir, error);
    ASSERT_TRUE(table) << error.text();
    // The table keeps the file's order. broken.json is listed although it does not load, so
    // reading the table does not parse the scenes it names.
    EXPECT_EQ(table->scenes,
              (std::vector<std::string>{"scenes/first.json", "scenes/second.json", "scenes/broken.json"}));
    // The folder passed is one level too deep to hold build.json. The result is then empty, and
    // the error names the file that was looked for.
    EXPECT_FALSE(readBuildTable(contentDir + "/scenes", error));
    EXPECT_NE(error.text().find("build.json: cannot read the build table"), std::string::npos)
        << error.text();
}

}  // namespace
