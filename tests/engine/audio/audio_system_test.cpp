// What the sound device is told each frame: the sources heard, with their effective volume, and the
// one-shots fired since the last frame.
#include "engine/audio/audio_system.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/listener.h"
#include "engine/kits/builtin.h"
#include "engine/render/camera.h"
#include "test_world.h"

using namespace engine;

namespace {

class AudioSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerBuiltins(tw.registry);
        tw.makeWorld();
    }
    // The tests keep several of these references while creating further objects, so a component
    // has to stay at its address as the store grows.
    AudioSource& source(const std::string& name, const std::string& clip) {
        auto& s = tw.world->objects().createObject(name).add<AudioSource>();
        s.clip = clip;
        return s;
    }
    // The cast is unchecked: it relies on the test world being built with a HeadlessAudio backend.
    const HeadlessAudio& device() { return static_cast<HeadlessAudio&>(tw.world->audio().backend()); }
    std::vector<std::string> heard() {
        std::vector<std::string> out;
        for (const Voice& v : device().voices()) out.push_back(v.clip);
        return out;
    }
    enginetest::TestWorld tw;
};

}  // namespace

TEST_F(AudioSystemTest, TheDeviceHearsPlayingSourcesThatAreNotHeld) {
    AudioSource& music = source("Music", "menu_theme");
    AudioSource& horn = source("Horn", "horn");
    AudioSource& idle = source("Idle", "engine_idle");
    music.play();
    horn.play();
    idle.stop();
    music.volume = 0.5f;
    tw.world->frame();
    EXPECT_EQ(heard(), (std::vector<std::string>{"menu_theme", "horn"}));
    EXPECT_FLOAT_EQ(device().voices()[0].volume, 0.5f);

    horn.gameObject().setActive(false);  // held: silent until it is active again
    tw.world->audioListener().volume = 0.5f;
    tw.world->frame();
    EXPECT_EQ(heard(), (std::vector<std::string>{"menu_theme"}));
    // Source volume 0.5 times listener volume 0.5 gives 0.25.
    EXPECT_FLOAT_EQ(device().voices()[0].volume, 0.25f);

    tw.world->audioListener().pause = true;
    music.ignoreListenerPause = false;
    tw.world->frame();
    EXPECT_TRUE(heard().empty());

    tw.world->audioListener().pause = false;
    // The listener is running again before the source goes, so the silence below comes from the
    // destruction and not from the pause. Horn is still inactive and Idle still stopped.
    tw.world->objects().destroy(music.gameObject());
    // A destroy is carried out at the end of a frame, so the first frame may still report the
    // source; the second cannot.
    tw.world->frame();
    tw.world->frame();
    EXPECT_TRUE(heard().empty());
}

TEST_F(AudioSystemTest, OneShotsReachTheDeviceOnceAndOnlyFromLiveSources) {
    AudioSource& cues = source("Cues", "");
    AudioSource& off = source("Off", "");
    tw.world->frame();
    cues.playOneShot("click");
    cues.playOneShot("coin");
    off.enabled = false;
    off.playOneShot("lost");
    tw.world->frame();
    // Nothing new is fired before this frame. A one-shot handed over twice would raise the count
    // above 2.
    tw.world->frame();
    ASSERT_EQ(device().oneShots().size(), 2u);
    EXPECT_EQ(device().oneShots()[0].clip, "click");
    EXPECT_EQ(device().oneShots()[1].clip, "coin");
    EXPECT_EQ(cues.oneShotCount(), 2) << "the source still counts what it was asked to play";
}

TEST_F(AudioSystemTest, TheListenerStandsAtTheWorldCameraNotAtTheInterfaceCamera) {
    ObjectStore& store = tw.world->objects();
    GameObject eye = store.createObject("Eye");
    eye.transform().setPosition({10.f, 2.f, -5.f});
    eye.add<Camera>().depth = 0.f;
    GameObject hud = store.createObject("HudCamera");
    hud.transform().setPosition({0.f, 500.f, 0.f});
    Camera& ui = hud.add<Camera>();
    ui.depth = 5.f;  // drawn last, over the world
    // With only the interface layer in its mask this camera draws no world, so its greater depth
    // does not win it the listener.
    ui.cullingMask = 1 << kUiLayer;
    tw.world->frame();
    ASSERT_TRUE(tw.world->audioListener().position.has_value());
    EXPECT_EQ(*tw.world->audioListener().position, glm::vec3(10.f, 2.f, -5.f));

    // -1 sets every mask bit. Both cameras now draw the world and depth 5 beats depth 0, so the
    // listener moves to the HUD camera's position.
    ui.cullingMask = -1;  // a camera that draws the world too is heard from
    tw.world->frame();
    EXPECT_EQ(*tw.world->audioListener().position, glm::vec3(0.f, 500.f, 0.f));
}
