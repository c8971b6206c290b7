// The engine's built-in components: on-screen controls reaching behaviours, sound states as a player
// hears them, animation clips in scaled time, and what each type exposes by name.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/listener.h"
#include "engine/kits/builtin.h"
#include "engine/kits/ui/button.h"
#include "engine/kits/ui/image.h"
#include "engine/kits/ui/slider.h"
#include "engine/kits/ui/toggle.h"
#include "engine/render/animation.h"
#include "engine/render/mesh_renderer.h"
#include "test_world.h"

using namespace engine;

namespace {

// Points at the running test's list from SetUp until TearDown and is null otherwise. The
// operations below use it unchecked, so they may run only in between.
std::vector<std::string>* journal = nullptr;

// Receives what the controls send: operations with no argument, a boolean, a number and a string.
struct Panel : Behaviour {
    // Carries the object's name, so a test can tell which of several panels was reached.
    void OkBtn() { journal->push_back(gameObject().name() + ".OkBtn"); }
    void SoundController(bool on) { journal->push_back(fmt::format("SoundController({})", on)); }
    void SetMusicLevel(float v) { journal->push_back(fmt::format("SetMusicLevel({:.2f})", v)); }
    void SetLabel(std::string s) { journal->push_back("SetLabel(" + s + ")"); }
    static void describe(Describe<Panel>& d) {
        // Controls find an operation by these names at the moment they send, so a control's
        // message has to match one of them exactly.
        d.op("OkBtn", &Panel::OkBtn)
            .op("SoundController", &Panel::SoundController)
            .op("SetMusicLevel", &Panel::SetMusicLevel)
            .op("SetLabel", &Panel::SetLabel);
    }
};

// A second receiver of the same message on the same object, which also hides that object.
struct Closer : Behaviour {
    void OkBtn() {
        journal->push_back("Closer.OkBtn");
        gameObject().setActive(false);
    }
    static void describe(Describe<Closer>& d) { d.op("OkBtn", &Closer::OkBtn); }
};

class ComponentsTest : public ::testing::Test {
protected:
    // The types are registered before the world is made, and the list is in place before any
    // behaviour can write to it.
    void SetUp() override {
        journal = &calls;
        registerBuiltins(tw.registry);
        tw.registry.add<Panel>("Panel");
        tw.registry.add<Closer>("Closer");
        tw.makeWorld();
    }
    void TearDown() override { journal = nullptr; }
    World& w() { return *tw.world; }
    template <class T>
    T& make(const std::string& name) {
        // Awake has been flushed by the time the component is returned, so a test can use it
        // straight away. The object belongs to the world; the reference is only borrowed.
        GameObject o = w().objects().createObject(name);
        T& c = o.add<T>();
        w().objects().flushAwake();
        return c;
    }
    std::vector<std::string> calls;
    enginetest::TestWorld tw;
};

}  // namespace

TEST_F(ComponentsTest, ButtonPressReachesItsTargetOnlyWhenActiveAndEnabled) {
    GameObject dialog = w().objects().createObject("Dialog");
    dialog.add<Panel>();
    Button& ok = make<Button>("OkButton");
    ok.target = dialog;
    ok.message = "OkBtn";

    // press returns how many receivers took the message.
    EXPECT_EQ(ok.press(), 1);
    EXPECT_EQ(calls, std::vector<std::string>{"Dialog.OkBtn"});

    // The press is stopped in three separate ways: a disabled button, a button on an inactive
    // object and, further down, an inactive target. Each is undone before the next, so only one is
    // in force at a time.
    ok.enabled = false;
    EXPECT_EQ(ok.press(), 0);
    ok.enabled = true;
    ok.gameObject().setActive(false);
    EXPECT_EQ(ok.press(), 0);
    ok.gameObject().setActive(true);
    dialog.setActive(false);
    EXPECT_EQ(ok.press(), 0) << "an inactive target receives nothing";
    EXPECT_EQ(calls.size(), 1u);
    // A press that is held back in one of these ways is normal and writes no error, unlike a
    // message nobody has an operation for.
    EXPECT_TRUE(tw.lines.lines().empty());

    // No target: the button's own object. One tap is one message: a receiver that hides the object does
    // not keep it from the receivers after it.
    GameObject self = ok.gameObject();
    // Closer is added before Panel so that it receives first and hides the object while the
    // message is still on its way.
    self.add<Closer>();
    self.add<Panel>();
    w().objects().flushAwake();
    ok.target = {};
    EXPECT_EQ(ok.press(), 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"Dialog.OkBtn", "Closer.OkBtn", "OkButton.OkBtn"}));
    // The object was hidden by the press before, so the button on it no longer sends.
    EXPECT_EQ(ok.press(), 0);
}

TEST_F(ComponentsTest, ButtonWhoseMessageNobodyTakesWritesOneErrorLine) {
    // No target is set, so the message goes to the button's own object, where nothing has that
    // operation.
    Button& b = make<Button>("PauseBtn");
    b.message = "PauseBtnUp";
    EXPECT_EQ(b.press(), 0);
    EXPECT_TRUE(
        tw.logged("PauseBtn: Button.press: no behaviour on \"PauseBtn\" has the operation PauseBtnUp"));
}

TEST_F(ComponentsTest, ToggleAndSliderAdaptTheirValueToTheReceivingOperation) {
    GameObject panel = w().objects().createObject("Settings");
    panel.add<Panel>();
    Toggle& t = make<Toggle>("SoundToggle");
    t.target = panel;
    Slider& s = make<Slider>("MusicSlider");
    s.target = panel;
    // Set directly, which sends nothing. It gives the first set below a value to differ from.
    s.value = 0.5f;

    struct Case {
        std::string message;
        bool on;
        std::vector<std::string> expected;
        bool error;
    };
    // A new toggle is on, and the cases go off, on, off. Each one has to be a real change, because
    // setting the same value again sends nothing.
    const Case toggles[] = {
        {"SoundController", false, {"SoundController(false)"}, false},  // takes a boolean: gets it
        {"OkBtn", true, {"Settings.OkBtn"}, false},                     // takes nothing: called without
        {"SetMusicLevel", false, {}, true},                             // takes a number: refused
    };
    for (const Case& c : toggles) {
        calls.clear();
        tw.lines.clear();
        t.message = c.message;
        t.set(c.on);
        // The toggle keeps its new value even when the receiver refuses it; the refusal costs only
        // the message.
        EXPECT_EQ(t.isOn, c.on);
        EXPECT_EQ(calls, c.expected) << c.message;
        EXPECT_EQ(!tw.lines.lines().empty(), c.error) << c.message;
    }
    calls.clear();
    EXPECT_EQ(t.set(false), 0) << "no change, no handler";
    // Changes the value, since the toggle was off, and still sends nothing.
    t.setWithoutNotify(true);
    EXPECT_TRUE(calls.empty());

    s.message = "SetMusicLevel";
    // From 0.5 this sends 0.25. Then 7 is clamped and sends 1.00, after which 1 is no change. The
    // -3 is clamped as well but still moves the value, so OkBtn is called, without an argument.
    s.set(0.25f);
    s.set(7.f);  // clamped to the maximum
    s.set(1.f);  // no change
    s.message = "OkBtn";
    s.set(-3.f);
    s.message = "SetLabel";
    tw.lines.clear();
    // A number is not turned into text for an operation that takes a string: the call is refused
    // with an error line, while the slider itself moves to 0.5.
    s.set(0.5f);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"SetMusicLevel(0.25)", "SetMusicLevel(1.00)", "Settings.OkBtn"}));
    EXPECT_FLOAT_EQ(s.value, 0.5f);
    EXPECT_TRUE(tw.logged("Settings: Panel.SetLabel: takes a string, but the control sends a number"));
}

TEST_F(ComponentsTest, AudioSourceStatesFollowWhatThePlayerHears) {
    AudioSource& music = make<AudioSource>("Music");
    AudioSource& click = make<AudioSource>("Click");
    music.ignoreListenerPause = true;
    AudioListener& listener = w().audioListener();
    // Reads both sources together, so each check also shows that the listener's pause leaves the
    // music alone.
    auto states = [&] { return std::pair(music.state(), click.state()); };

    EXPECT_EQ(states(), std::pair(AudioState::Stopped, AudioState::Stopped));
    music.play();
    click.play();
    EXPECT_TRUE(click.isPlaying());

    listener.pause = true;
    EXPECT_EQ(states(), std::pair(AudioState::Playing, AudioState::Paused));
    EXPECT_FALSE(click.isPlaying());
    // The source's own pause and the listener's are separate. Lifting the first leaves the second
    // in force, and the click is heard again only when the listener's pause ends.
    click.pause();
    click.unPause();
    EXPECT_FALSE(click.isPlaying()) << "un-pausing the source does not lift the listener's pause";
    listener.pause = false;
    EXPECT_TRUE(click.isPlaying());

    music.pause();
    EXPECT_EQ(music.state(), AudioState::Paused);
    music.unPause();
    music.stop();
    music.unPause();
    EXPECT_EQ(music.state(), AudioState::Stopped) << "only a paused source un-pauses";

    // A disabled source, or one on a hidden object, is silent too, and goes on when shown again.
    click.enabled = false;
    // Paused and not stopped, which is why it goes on below without another play().
    EXPECT_EQ(click.state(), AudioState::Paused);
    click.enabled = true;
    click.gameObject().setActive(false);
    EXPECT_FALSE(click.isPlaying());
    click.gameObject().setActive(true);
    EXPECT_TRUE(click.isPlaying());

    // Read by name, as the scenario runner and tests do.
    const FieldInfo* f = click.typeInfo().field("state");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(toString(f->get(&click), f->enumNames), "playing");
}

TEST_F(ComponentsTest, AudioClipsRunInRealTimeAndHoldDuringListenerPause) {
    AudioSource& jingle = make<AudioSource>("Jingle");
    AudioSource& looped = make<AudioSource>("Engine");
    // 0.5 s is 30 frames at 60 per second; the frame counts below add up to that.
    jingle.clipLength = 0.5f;
    looped.clipLength = 0.5f;
    looped.loop = true;
    w().clock().setTimeScale(0.f);  // a paused game still plays its sounds
    jingle.play();
    looped.play();

    for (int i = 0; i < 15; ++i) w().frame();  // 0.25 s
    w().audioListener().pause = true;
    // A full second, twice the clip's length. If the pause did not hold the clip, it would have
    // ended here.
    for (int i = 0; i < 60; ++i) w().frame();
    EXPECT_NEAR(jingle.time(), 0.25f, 1e-3f) << "held where it was";
    w().audioListener().pause = false;
    // 15 frames before the pause and 14 after make 29 of 30, so the clip still plays; the next
    // frame ends it. The looped source passes the same point and starts over near 0.
    for (int i = 0; i < 14; ++i) w().frame();
    EXPECT_TRUE(jingle.isPlaying());
    w().frame();
    EXPECT_EQ(jingle.state(), AudioState::Stopped);
    EXPECT_TRUE(looped.isPlaying());
    EXPECT_LT(looped.time(), 0.01f) << "the loop went round";

    jingle.ignoreListenerPause = true;
    // Playing a source that has ended starts it from the beginning, so it needs all 30 frames
    // again, this time with the listener paused.
    jingle.play();
    w().audioListener().pause = true;
    for (int i = 0; i < 30; ++i) w().frame();
    EXPECT_EQ(jingle.state(), AudioState::Stopped) << "a source ignoring the pause plays to its end";
}

TEST_F(ComponentsTest, EffectiveVolumeAndPlayOnAwake) {
    struct Case {
        float volume;
        bool mute, ignoreVolume;
        float listenerVolume, heard;
    };
    // What is heard is the source's volume times the listener's: 0.8 × 0.5 = 0.4. Ignoring the
    // listener drops the second factor, and mute gives 0 whatever the rest says.
    const Case cases[] = {
        {0.8f, false, false, 0.5f, 0.4f},
        {0.8f, false, true, 0.f, 0.8f},  // music ignores the sound switch
        {0.8f, true, true, 1.f, 0.f},
        {1.f, false, false, 0.f, 0.f},
    };
    AudioSource& s = make<AudioSource>("S");
    // One source serves all the cases, so each of them writes every setting and none is left from
    // the one before.
    for (const Case& c : cases) {
        s.volume = c.volume;
        s.mute = c.mute;
        s.ignoreListenerVolume = c.ignoreVolume;
        w().audioListener().volume = c.listenerVolume;
        EXPECT_FLOAT_EQ(s.effectiveVolume(), c.heard);
    }

    // playOnAwake starts the source when its object is first active, not before.
    GameObject o = w().objects().createObject("Music");
    o.setActive(false);
    auto& music = o.add<AudioSource>();
    music.playOnAwake = true;
    // Awake is flushed while the object is inactive, and that must not start the sound. Activating
    // the object then starts it with no further flush.
    w().objects().flushAwake();
    EXPECT_EQ(music.requestedState(), AudioState::Stopped);
    o.setActive(true);
    EXPECT_TRUE(music.isPlaying());
}

TEST_F(ComponentsTest, AnimationClipEndsAfterItsLengthInScaledTime) {
    Animation& a = make<Animation>("Milk Animation");
    a.clip = "Milk";
    // The length belongs to the clip set just above; clips added with addClip bring their own.
    a.clipLength = 0.5f;
    a.addClip("Spin", 0.f, false);
    const FieldInfo* playing = a.typeInfo().field("playing");
    auto heard = [&] { return toString(playing->get(&a)); };

    EXPECT_EQ(heard(), "");
    EXPECT_TRUE(a.play("Milk"));
    w().clock().setTimeScale(0.f);
    // A second of frames, twice the clip's length, to show that frames alone do not advance it.
    for (int i = 0; i < 60; ++i) w().frame();
    EXPECT_EQ(heard(), "Milk") << "time scale 0 freezes the clip";
    w().clock().setTimeScale(2.f);
    // 14 frames × 1/60 × 2 is about 0.467 s, so the clip is still playing until the frame after
    // these.
    for (int i = 0; i < 14; ++i) w().frame();
    EXPECT_TRUE(a.isPlaying("Milk"));
    w().frame();  // 15 frames × 1/60 × 2 = 0.5 s
    EXPECT_EQ(heard(), "");

    EXPECT_TRUE(a.play("Spin"));
    // The time scale is still 2, so this is four seconds of clip time.
    for (int i = 0; i < 120; ++i) w().frame();
    EXPECT_EQ(a.playing(), "Spin") << "length 0 plays without end";

    // An unknown clip is refused with one log line, and the clip already playing is not
    // interrupted.
    EXPECT_FALSE(a.play("Walk"));
    EXPECT_EQ(a.playing(), "Spin");
    EXPECT_TRUE(tw.logged("Milk Animation: Animation: no clip \"Walk\""));

    Animator& anim = make<Animator>("Driver");
    // A parameter that was never set reads as false; it is no error.
    EXPECT_FALSE(anim.getBool("Runing"));
    anim.setBool("Runing", true);
    anim.setBool("Idle", false);
    EXPECT_TRUE(anim.getBool("Runing"));
    // Idle is listed first although it was set second: the order is not that of the calls.
    EXPECT_EQ(anim.parameters(), "Idle=false,Runing=true");
}

TEST_F(ComponentsTest, BuiltinsExposeTheirPropertiesByName) {
    // type, property, value written as a scenario word (empty: only read the default), value read back
    struct Case {
        const char *type, *prop, *write, *read;
    };
    const Case cases[] = {
        {"Camera", "farClipPlane", "", "1000"},
        {"Camera", "fieldOfView", "", "60"},
        {"Light", "intensity", "", "1"},
        {"Rigidbody", "isKinematic", "yes", "true"},
        {"BoxCollider", "isTrigger", "on", "true"},
        {"BoxCollider", "size", "", "1,1,1"},
        {"SphereCollider", "radius", "2", "2"},
        {"MeshRenderer", "materials", "", "[1,1,1,1]"},
        {"TextMesh", "text", "0:59", "0:59"},
        {"Sprite", "sortingOrder", "3", "3"},
        {"Image", "fillAmount", "1.5", "1"},
        {"Image", "fillAmount", "0.25", "0.25"},
        {"Toggle", "isOn", "", "true"},
        {"Slider", "value", "0.75", "0.75"},
        {"AudioSource", "state", "", "stopped"},
        {"Animation", "playing", "", ""},
        {"Canvas", "enabled", "no", "false"},
    };
    // One object carries all the components, so values written by one case are still there for
    // later cases on the same type.
    GameObject o = w().objects().createObject("Everything");
    for (const Case& c : cases) {
        const TypeInfo* info = tw.registry.find(c.type);
        ASSERT_NE(info, nullptr) << c.type;
        Component* comp = nullptr;
        // Reuses a component the object already has. The second Image case therefore writes 0.25
        // over the clamped 1 of the first.
        for (Component* x : o.components())
            if (&x->typeInfo() == info) comp = x;
        if (!comp) comp = &w().objects().addComponent(o, *info);
        const FieldInfo* f = info->field(c.prop);
        ASSERT_NE(f, nullptr) << c.type << "." << c.prop;
        if (*c.write) {
            std::string error;
            // The word is read according to the field's kind, so yes, on and no all work for a
            // boolean. The result is empty when the word does not fit, and error then says why.
            auto v = valueFromWord(f->kind, c.write, f->enumNames, error);
            ASSERT_TRUE(v) << error;
            // A field without a setter is read-only. This is checked first because calling an
            // empty one would throw.
            ASSERT_TRUE(f->set) << c.type << "." << c.prop << " is read-only";
            f->set(comp, *v);
        }
        // Read back through the component and not from the word written: 1.5 for fillAmount comes
        // back as 1, so a write by name is held to the same limits.
        EXPECT_EQ(toString(f->get(comp), f->enumNames), c.read) << c.type << "." << c.prop;
    }
    for (const char* name : {"Animator", "Button", "AudioSource"}) EXPECT_NE(tw.registry.find(name), nullptr);
    EXPECT_EQ(tw.registry.find("Collider"), nullptr) << "the base is no type of its own";
}
