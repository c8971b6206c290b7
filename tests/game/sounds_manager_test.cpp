// The audio service across scene loads (one instance, its state kept) and the truck effects of `sound`.
#include "game/frontend/sounds_manager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/audio_source.h"
#include "engine/audio/listener.h"
#include "engine/kits/builtin.h"
#include "engine/kits/ui/toggle.h"
#include "engine/kits/vehicle/vehicle.h"
#include "engine/platform/prefs.h"
#include "engine/runtime/world.h"
#include "engine/scene/scene_manager.h"
#include "game/frontend/sound.h"
#include "game/registry.h"
#include "game_world.h"

namespace {

using gametest::contentDir;

// Every test gets a new world on the real content, with no scene loaded yet. The two helpers count
// exact matches: root objects by name, to catch a second copy of the service, and log lines by
// text, to tell how often something started.
struct AudioRun : ::testing::Test, gametest::GameWorld {
    void SetUp() override { makeWorld(); }
    int roots(const std::string& name) {
        int n = 0;
        for (auto o : world->objects().roots()) n += o.name() == name;
        return n;
    }
    int logged(const std::string& text) {
        int n = 0;
        for (auto& l : lines.lines()) n += l.text == text;
        return n;
    }
};

}  // namespace

TEST_F(AudioRun, OneServiceSurvivesEveryLoadWithItsState) {
    std::string why;
    ASSERT_TRUE(world->scenes().loadNow(0, why)) << why;
    world->frame();
    game::SoundsManager* first = game::SoundsManager::instance();
    ASSERT_NE(first, nullptr);
    // Switching the toggle off mutes the listener. This is the state that has to come through the
    // loads below.
    first->SoundToggle.get<engine::Toggle>().set(false);
    ASSERT_EQ(world->audioListener().volume, 0.f);

    // Scene 0 is where the first instance appeared, so going back to it is the round in which a
    // second copy could show up.
    for (int scene : {2, 0, 2}) {
        // Unlike loadNow, this only asks for the load; the frames that follow carry it out and let
        // the new scene run before the checks.
        world->scenes().requestLoad(scene);
        world->frame();
        world->frame();
        EXPECT_EQ(roots("SoundsManager"), 1) << "after loading scene " << scene;
        EXPECT_EQ(game::SoundsManager::instance(), first);
    }
    // One start line in four loads, two of them of scene 0: the service started once and no copy
    // of it got as far as starting.
    EXPECT_EQ(logged("Start Function   MainMenu"), 1);
    EXPECT_EQ(logged("Start Function   Gameplay"), 0);
    EXPECT_FALSE(first->SoundToggle.get<engine::Toggle>().isOn);
    EXPECT_EQ(world->audioListener().volume, 0.f);
    // The last scene loaded is 2, yet the source is still the menu's, as it was left.
    EXPECT_EQ(first->MusicSource, first->MainMenuMusic);
}

TEST_F(AudioRun, TruckEffectsFromSpeedTen) {
    engine::GameObject truck = world->objects().createObject("Model_Trucks_Flatbed");
    auto& vehicle = truck.add<engine::VehicleController>();
    auto& engineSound = truck.add<engine::AudioSource>();
    engine::GameObject effects = world->objects().createObject("TruckEffects");
    // Nothing here hands the truck to `sound`; it has to find the vehicle by itself.
    auto& s = effects.add<game::sound>();
    s.wa = world->objects().createObject("wa", effects);
    s.wat = world->objects().createObject("wat", effects);

    struct Case {
        float speed;
        bool shown;
    };
    // The limit is inclusive: 9.99 hides the effects and 10 shows them. The closing 9 comes after
    // 42, so it also proves that they go off again when the truck slows down.
    for (Case c :
         {Case{0.f, false}, Case{9.99f, false}, Case{10.f, true}, Case{42.f, true}, Case{9.f, false}}) {
        vehicle.speed = c.speed;
        world->frame();
        EXPECT_EQ(s.wa.activeSelf(), c.shown) << c.speed;
        EXPECT_EQ(s.wat.activeSelf(), c.shown) << c.speed;
    }

    // The sound played and stopped is the truck's own audio source, not one on the effects object.
    s.down();
    EXPECT_EQ(engineSound.state(), engine::AudioState::Playing);
    s.up();
    EXPECT_EQ(engineSound.state(), engine::AudioState::Stopped);

    // A hidden truck is not driving: the effects go off, and nothing is reported.
    vehicle.speed = 20.f;
    // The loop ended at speed 9 with the effects off. This frame at 20 turns them on, so that
    // finding them off below is due to the hidden truck.
    world->frame();
    truck.setActive(false);
    world->frame();
    EXPECT_FALSE(s.wa.activeSelf());
    EXPECT_TRUE(lines.lines().empty());
}
