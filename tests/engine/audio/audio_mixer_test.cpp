// The sound device's mix, without a device: a world plays through a VoiceMixer and the test renders
// what the audio thread would. Levels are read off clips of known shape: "level" holds 0.5 throughout,
// "ramp" rises by one step a sample (its value says where in the clip the mixer is).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/audio_source.h"
#include "engine/audio/listener.h"
#include "engine/audio/mixer.h"
#include "engine/audio/sdl/sdl_audio.h"
#include "engine/audio/synth.h"
#include "engine/audio/voice_mixer.h"
#include "engine/kits/builtin.h"
#include "engine/platform/prefs.h"
#include "engine/render/camera.h"
#include "engine/runtime/world.h"

using namespace engine;

namespace {

// The clips and the mixer run at the same rate, so at pitch 1 an output sample moves one clip
// sample ahead and positions can be counted in samples.
constexpr int kRate = 8000;
constexpr size_t kRampSamples = 8000;  // one second
// Dividing a heard value by this step gives the place in the ramp; the last sample is 7999/16000,
// just under 0.5.
constexpr float kRampStep = 1.f / 16000.f;

// level and ramp last one second, or 20 frames of 400 samples; blip lasts a tenth of a second, or
// two frames.
ClipBank testClips() {
    ClipBank bank;
    Clip level{"level", kRate, true, std::vector<float>(kRate, 0.5f)};
    Clip ramp{"ramp", kRate, false, {}};
    for (size_t i = 0; i < kRampSamples; ++i) ramp.samples.push_back(float(i) * kRampStep);
    Clip blip{"blip", kRate, false, std::vector<float>(800, 0.25f)};
    bank.add(level);
    bank.add(ramp);
    bank.add(blip);
    return bank;
}

// Member order matters: the mixer is built with clips and log, and the world with a pointer to the
// mixer. Members are destroyed in reverse, so the world goes first, while the mixer, preferences,
// log and registry it was given are still there.
class AudioMixerTest : public ::testing::Test {
protected:
    AudioMixerTest() : mixer(clips, kRate, &log) {
        log.addSink(&lines);
        registerBuiltins(registry);
        WorldServices services{registry, log, prefs, PATROL_TEST_DIR "/fixture/content"};
        services.audio = &mixer;
        world = std::make_unique<World>(services);
    }
    AudioSource& source(const std::string& name, const std::string& clip) {
        auto& s = world->objects().createObject(name).add<AudioSource>();
        s.clip = clip;
        return s;
    }
    // One frame of the world, then what the audio thread plays until the next: the first 256 samples
    // carry the ramps, the last one is what is heard after them.
    float frame(int samples = 400) {
        world->frame();
        // 9 lies outside what the tests' mixes reach, so a sample that render left unwritten, or
        // added to instead of replacing, would show.
        out.assign(size_t(samples) * 2, 9.f);
        mixer.render(out.data(), samples, 2);
        EXPECT_EQ(out[out.size() - 1], out[out.size() - 2]) << "both channels alike";
        return out.back();
    }

    ClipBank clips = testClips();
    Registry registry;
    DevLog log;
    MemorySink lines;
    MemoryPrefs prefs;
    VoiceMixer mixer;
    std::unique_ptr<World> world;
    std::vector<float> out;
};

}  // namespace

TEST_F(AudioMixerTest, ASourceIsMixedAtTheVolumeTheMixerAndTheListenerGiveIt) {
    GameObject mixerObject = world->objects().createObject("Audio_Mixer");
    auto& m = mixerObject.add<AudioMixer>();
    m.parameters = {"BG_Sound", "Music"};
    AudioSource& music = source("Music", "level");
    music.mixer = mixerObject;
    music.mixerGroup = "Music";
    music.loop = true;
    music.volume = 0.8f;
    music.play();
    EXPECT_FLOAT_EQ(frame(), 0.5f * 0.8f);
    for (float f : out) EXPECT_LE(std::abs(f), 0.4f + 1e-6f) << "the start ramps up to the level";
    EXPECT_LT(out[0], 0.01f) << "fades in, no click";

    struct Case {
        const char* what;
        float groupDb, listenerVolume;
        bool mute, ignoreListenerVolume;
        float heard;  // × 0.5 × 0.8
    };
    // -6 dB is a factor of 10^(-6/20) = 0.501187, and half the listener volume makes it 0.250594.
    // -80 dB must come out as silence: as a plain factor of 0.0001 it would leave 0.4 × 0.0001 =
    // 0.00004, more than the tolerance of 0.00001.
    const Case cases[] = {
        {"the group at -6 dB", -6.f, 1.f, false, false, 0.501187f},
        {"the group and the listener at half", -6.f, 0.5f, false, false, 0.250594f},
        {"ignoring the listener's volume", -6.f, 0.f, false, true, 0.501187f},
        {"the listener silent", 0.f, 0.f, false, false, 0.f},
        {"the group at -80 dB", -80.f, 1.f, false, false, 0.f},
        {"muted", 0.f, 1.f, true, false, 0.f},
        {"as authored", 0.f, 1.f, false, false, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.setFloat("Music", c.groupDb);
        world->audioListener().volume = c.listenerVolume;
        music.mute = c.mute;
        music.ignoreListenerVolume = c.ignoreListenerVolume;
        EXPECT_NEAR(frame(), 0.4f * c.heard, 1e-5f);
    }
}

TEST_F(AudioMixerTest, APausedSourceIsSilentAndGoesOnWhereItWas) {
    AudioSource& cue = source("Cue", "ramp");
    AudioSource& button = source("ButtonSound", "level");
    button.loop = true;
    button.ignoreListenerPause = true;
    cue.play();
    button.play();
    frame(256);  // the fade-ins
    cue.stop();  // heard alone from here
    cue.play();
    frame(256);
    button.stop();
    // The restarted clip played samples 0 to 255 in the last frame and plays 256 to 655 in this
    // one. The button has faded out by then, so the last sample is the cue's alone, at 655 steps.
    const float before = frame();
    EXPECT_NEAR(before, 655 * kRampStep, kRampStep) << "a new play starts the clip over";

    world->audioListener().pause = true;  // the pause cue
    button.play();
    // The cue fades out over the first 256 samples of the pause and moves on meanwhile, from 656
    // to 912. There it waits; after the pause the next 400 samples end at 1311, which is 655 +
    // 656.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_FLOAT_EQ(out.back(), 0.5f) << "only the source that ignores the pause is heard";
    button.stop();
    world->audioListener().pause = false;
    const float after = frame();
    // It went on from its place: 400 samples on, plus the 256 it played while fading out.
    EXPECT_NEAR(after, before + 656 * kRampStep, 2 * kRampStep);

    cue.pause();
    EXPECT_EQ(frame(), 0.f);
    cue.unPause();
    EXPECT_NEAR(frame(), after + 656 * kRampStep, 2 * kRampStep);

    cue.gameObject().setActive(false);  // held: as paused
    EXPECT_EQ(frame(), 0.f);
    cue.gameObject().setActive(true);
    cue.pitch = 2.f;
    // While inactive the clip ran on by the 256 samples of its fade-out; then 400 output samples
    // at pitch 2 cover 800 clip samples. The tolerance is wider here because neighbouring reads
    // lie two steps apart.
    const float fast = frame();
    EXPECT_NEAR(fast, after + (656 + 256 + 800) * kRampStep, 3 * kRampStep) << "pitch 2 reads twice as fast";
}

TEST_F(AudioMixerTest, ClipsLoopOrEndAsTheSourceSays) {
    AudioSource& once = source("Once", "ramp");
    once.play();
    for (int i = 0; i < 20; ++i) frame();  // 8000 samples: the clip's end
    EXPECT_EQ(frame(), 0.f) << "a clip that does not loop ends";
    EXPECT_TRUE(once.isPlaying()) << "the source has no length: it still plays, silent";

    once.loop = true;
    once.play();
    for (int i = 0; i < 20; ++i) frame();
    // By the end of this frame 8400 samples have been read since the restart, so the last one is
    // number 8399, which in a clip of 8000 is 399.
    EXPECT_NEAR(frame(), (8400 - 8000 - 1) * kRampStep, kRampStep) << "a looping one starts over";
}

TEST_F(AudioMixerTest, SpatialSourcesFadeWithDistanceToTheCamera) {
    GameObject near = world->objects().createObject("Far camera");
    near.add<Camera>().depth = -1;
    near.transform().setPosition({500, 0, 0});
    GameObject eye = world->objects().createObject("Drv camera");
    eye.add<Camera>();
    eye.transform().setPosition({0, 0, 0});
    AudioSource& siren = source("Siren", "level");
    siren.loop = true;
    siren.spatial = true;
    siren.minDistance = 5;
    siren.maxDistance = 100;
    siren.play();

    struct Case {
        glm::vec3 at;
        float heard;
    };
    // Up to minDistance 5 the gain is 1, beyond it 5 / distance: 5/20 = 0.25 and 5/50 = 0.1. Past
    // maxDistance 100 it is cut to 0, where the division would still give about 0.05.
    for (const Case& c :
         {Case{{3, 0, 0}, 1.f}, Case{{0, 20, 0}, 0.25f}, Case{{0, 0, 50}, 0.1f}, Case{{101, 0, 0}, 0.f}}) {
        siren.transform().setPosition(c.at);
        EXPECT_NEAR(frame(), 0.5f * c.heard, 1e-5f) << c.at.x << " " << c.at.y << " " << c.at.z;
        EXPECT_NEAR(siren.distanceGain(), c.heard, 1e-6f);
    }

    siren.spatial = false;  // music and interface sounds: heard alike anywhere
    EXPECT_NEAR(frame(), 0.5f, 1e-5f);
    siren.spatial = true;
    eye.get<Camera>().enabled = false;  // the far camera is the one seen through now
    // This is 20 units from the camera at 500, so the gain is 5/20 = 0.25; measured from the
    // disabled eye it would be 0.
    siren.transform().setPosition({480, 0, 0});
    EXPECT_NEAR(frame(), 0.5f * 0.25f, 1e-5f);
    near.setActive(false);  // no camera: nothing to fade to
    EXPECT_NEAR(frame(), 0.5f, 1e-5f);
}

TEST_F(AudioMixerTest, OneShotsPlayOnceOverTheSources) {
    AudioSource& cues = source("Cues", "level");
    cues.loop = true;
    cues.volume = 0.5f;
    cues.play();
    frame();
    cues.playOneShot("blip");
    cues.playOneShot("blip");
    // One-shots are scaled by the volume of the source that plays them: 0.25 from the loop plus
    // twice 0.5 × 0.25 makes 0.5. The second blip overlaps the first and does not cut it off.
    EXPECT_NEAR(frame(), 0.25f + 2 * 0.5f * 0.25f, 1e-5f);
    frame();
    EXPECT_NEAR(frame(), 0.25f, 1e-5f) << "the blips are over (800 samples)";
}

TEST_F(AudioMixerTest, TheAudioThreadAlwaysMixesTheNewestWholeFrame) {
    AudioSource& a = source("A", "level");
    a.loop = true;
    a.play();
    world->frame();
    a.volume = 0.5f;
    world->frame();  // two frames before the audio thread runs: the newest counts
    out.assign(800, 0.f);
    mixer.render(out.data(), 400, 2);
    EXPECT_NEAR(out.back(), 0.25f, 1e-6f);
    mixer.render(out.data(), 400, 2);  // no new frame: the same voices go on
    EXPECT_NEAR(out.back(), 0.25f, 1e-6f);

    // The main thread submitting while the audio thread renders.
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread audio([&] {
        std::vector<float> buf(512);
        while (!done)
            for (int i = 0; i < 20; ++i) {
                mixer.render(buf.data(), 256, 2);
                // The negated form counts NaN as bad too, since a comparison with NaN is false.
                for (float f : buf)
                    if (!(f >= 0.f && f <= 1.f)) ++bad;  // the level and blips, clamped
            }
    });
    for (int i = 0; i < 300; ++i) {
        a.volume = float(i % 3) * 0.5f;
        if (i % 7 == 0) a.playOneShot("blip");
        world->frame();
    }
    done = true;
    audio.join();
    EXPECT_EQ(bad, 0);
}

TEST_F(AudioMixerTest, AClipTheRecipesLackIsSilentAndReportedOnce) {
    source("Horn", "hron").play();
    EXPECT_EQ(frame(), 0.f);
    frame();
    int reports = 0;
    // The whole text is compared, and two frames have run, so a report per frame would count 2.
    for (auto& l : lines.lines())
        if (l.text == "sound: no clip named \"hron\" in the clip recipes; its sources are silent") ++reports;
    EXPECT_EQ(reports, 1);
}

TEST(SdlAudio, TheDeviceOpensAndPlaysTheContentsClips) {
    // SDL's disk driver writes what the device plays to a file: no sound card needed.
    const std::string raw = (std::filesystem::temp_directory_path() / "patrol_sdl_audio_test.raw").string();
    std::filesystem::remove(raw);
    // SDL picks its driver from the environment when the device opens, so the variables are set
    // first. If the disk driver fails the dummy one is tried, and if that fails as well the test
    // is skipped.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    DevLog log;
    std::string error;
    std::unique_ptr<SdlAudio> sound = openSdlAudio(PATROL_TEST_DIR "/../content", &log, error);
    if (!sound) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        sound = openSdlAudio(PATROL_TEST_DIR "/../content", &log, error);
    }
    unsetenv("SDL_AUDIODRIVER");
    if (!sound) GTEST_SKIP() << "no SDL audio driver here: " << error;
    EXPECT_GT(sound->outputRate(), 0);
    EXPECT_NE(sound->clips().find("police_siren"), nullptr);
    {
        // The world has a block of its own because it is given a plain pointer to the sound and
        // must be gone before sound.reset().
        Registry registry;
        registerBuiltins(registry);
        MemoryPrefs prefs;
        WorldServices services{registry, log, prefs, PATROL_TEST_DIR "/fixture/content"};
        services.audio = sound.get();
        World world(services);
        auto& siren = world.objects().createObject("Siren").add<AudioSource>();
        siren.clip = "police_siren";
        siren.loop = true;
        siren.play();
        // The device plays on its own clock, so the loop sleeps: 30 frames of at least 5 ms give
        // it 150 ms or more to write.
        for (int i = 0; i < 30; ++i) {
            world.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // The name is copied before reset destroys the sound, and reset comes before the file is read
    // so that the device is done with it. With a driver other than disk there is no file to read
    // and the test ends early.
    const std::string driver = sound->driver();
    sound.reset();
    if (driver != "disk") return;
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> played;
    float f;
    while (in.read(reinterpret_cast<char*>(&f), sizeof f)) played.push_back(f);
    std::filesystem::remove(raw);
    // A mean square above 0.0001 is an RMS level above 0.01; silence would give 0.
    double energy = 0;
    for (float s : played) energy += double(s) * s;
    ASSERT_FALSE(played.empty());
    EXPECT_GT(energy / double(played.size()), 1e-4) << "the siren was heard";
}

TEST(SdlAudio, BrokenRecipesKeepTheDeviceShut) {
    const auto dir = std::filesystem::temp_directory_path() / "patrol_sdl_audio_broken";
    std::filesystem::create_directories(dir / "audio");
    std::ofstream(dir / "audio" / "clips.json") << R"({ "clips": { "horn": { "length": 1 } } })";
    const std::string expected = (dir / "audio" / "clips.json").string() +
                                 " at /clips/horn: a clip needs \"tones\": a list of at least one tone";
    std::string error;
    EXPECT_EQ(openSdlAudio(dir.string(), nullptr, error), nullptr);
    EXPECT_EQ(error, expected);
    // Emptied so that the second comparison sees what check wrote, not the text left by
    // openSdlAudio.
    error.clear();
    EXPECT_FALSE(ClipBank::check(ClipBank::fileIn(dir.string()), error)) << "patrol check finds it too";
    EXPECT_EQ(error, expected);
    EXPECT_TRUE(ClipBank::check(ClipBank::fileIn((dir / "elsewhere").string()), error))
        << "no recipes: no sound";
    std::filesystem::remove_all(dir);
}
