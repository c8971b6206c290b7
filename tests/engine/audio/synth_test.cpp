// The synthesiser: the content's clips are made from their recipes, sound (not silent, not clipped),
// cover every clip the scenes name, loop without a seam, and the engine hum rises with the vehicle's
// speed. Broken recipes are refused with the file and the place.
#include "engine/audio/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/audio/engine_hum.h"
#include "engine/audio/voice_mixer.h"

using namespace engine;

namespace {

const std::string kContent = PATROL_TEST_DIR "/../content";

// Loaded on first use and shared by the tests in this process. A load failure is reported in
// whichever test calls first; later callers just get the bank as that load left it.
const ClipBank& contentClips() {
    static ClipBank bank = [] {
        ClipBank b;
        std::string error;
        EXPECT_TRUE(b.load(ClipBank::fileIn(kContent), error)) << error;
        return b;
    }();
    return bank;
}

// Root mean square of samples from up to, but not including, to. The end is cut back to the sample
// count, and an empty or reversed range gives 0 instead of dividing by zero.
double rms(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, s.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// Every AudioSource in the content's scenes and prefabs: its clip name and authored clip length.
void collectSources(const nlohmann::json& j, std::map<std::string, float>& out) {
    if (j.is_object()) {
        // A clip named by several sources keeps the length of the one visited last. A source
        // without clipLength records 0, which the caller takes as "no length to check".
        if (j.value("type", "") == "AudioSource" && j.contains("clip"))
            out[j["clip"].get<std::string>()] = j.value("clipLength", 0.f);
        // The walk also goes into a source that has just been recorded, so objects nested at any
        // depth are reached.
        for (auto& [k, v] : j.items()) collectSources(v, out);
    } else if (j.is_array()) {
        for (auto& v : j) collectSources(v, out);
    }
}

// The fundamental of a steady sound, in Hz: the shortest lag that repeats it nearly as well as the best.
double fundamental(const std::vector<float>& s, int rate, double lowest, double highest) {
    // A period in samples is rate / frequency, so the highest pitch sets the shortest lag: at 8000
    // Hz, 200 to 1000 Hz means lags 40 down to 8.
    const size_t minLag = size_t(rate / highest), maxLag = size_t(rate / lowest);
    // Each lag is compared over the same n samples, which keeps s[i + lag] in bounds up to maxLag.
    // The sound must be longer than maxLag, or this unsigned subtraction wraps.
    const size_t n = s.size() - maxLag;
    // energy[b] - energy[a] is the sum of squares over samples a to b - 1, so each lag's
    // normalisation below needs no second loop.
    std::vector<double> energy(s.size() + 1, 0.0);  // running sums of squares
    for (size_t i = 0; i < s.size(); ++i) energy[i + 1] = energy[i] + double(s[i]) * s[i];
    std::vector<double> corr(maxLag + 1, 0.0);
    double best = 0;
    for (size_t lag = minLag; lag <= maxLag; ++lag) {
        double c = 0;
        for (size_t i = 0; i < n; ++i) c += double(s[i]) * s[i + lag];
        // Dividing by the energy of both windows makes the score independent of loudness, with
        // about 1 for a perfect repeat. The tiny constant avoids 0 / 0 on silence.
        corr[lag] = c / std::sqrt(energy[n] * (energy[n + lag] - energy[lag]) + 1e-12);
        best = std::max(best, corr[lag]);
    }
    // Multiples of the period score nearly as high as the period itself, so the first local peak
    // within 90% of the best is taken; picking the best outright could land an octave low. The two
    // end lags are skipped because a peak needs a neighbour on each side.
    for (size_t lag = minLag + 1; lag < maxLag; ++lag) {
        const double c = corr[lag];
        // Lags are whole samples, so the answer is coarse: 440 Hz at rate 8000 has a period of
        // 18.18 samples, is found at lag 18, and comes back as 444.4 Hz.
        if (c >= 0.9 * best && c >= corr[lag - 1] && c >= corr[lag + 1]) return double(rate) / double(lag);
    }
    return 0;
}

// Expects the parse to fail and hands back its message; the rate and recipes are thrown away.
std::string refusal(const std::string& text) {
    int rate = 0;
    std::vector<ClipRecipe> out;
    std::string error;
    EXPECT_FALSE(parseClipRecipes(text, "clips.json", rate, out, error)) << text;
    return error;
}

}  // namespace

TEST(Synth, EveryContentClipSoundsAndNoneClips) {
    const ClipBank& bank = contentClips();
    for (const std::string& name : bank.names()) {
        SCOPED_TRACE(name);
        const Clip& c = *bank.find(name);
        float peak = 0;
        for (float s : c.samples) {
            // std::max(peak, NaN) returns peak, so a NaN sample would not show in the peak without
            // this check.
            ASSERT_TRUE(std::isfinite(s));
            peak = std::max(peak, std::abs(s));
        }
        EXPECT_GT(rms(c.samples), 0.02) << "silent";
        EXPECT_LE(peak, 1.f) << "clips: lower the clip's gain";
    }
}

TEST(Synth, TheContentHasEveryClipTheGameNames) {
    std::map<std::string, float> named;
    // Only the top level of each folder is read, and each entry is parsed as JSON, so a file of
    // another kind there makes the parse throw.
    for (const char* dir : {"scenes", "prefabs"})
        for (auto& f : std::filesystem::directory_iterator(kContent + "/" + dir)) {
            std::ifstream in(f.path());
            collectSources(nlohmann::json::parse(in), named);
        }
    // emplace leaves an existing entry alone, so a length already collected from the content is
    // not replaced by 0.
    for (const char* clip :
         {"engine_hum", "truck_engine", "police_siren", "horn", "crash", "gunfire", "button_click",
          "level_complete", "level_fail", "main_menu_music", "gameplay_music"})
        named.emplace(clip, 0.f);
    // The list above supplies 11 names by itself, so a larger count proves that the scan found at
    // least one more.
    ASSERT_GT(named.size(), 11u) << "no AudioSource found in the content";
    for (auto& [name, length] : named) {
        SCOPED_TRACE(name);
        const Clip* c = contentClips().find(name);
        ASSERT_NE(c, nullptr) << "no recipe in content/audio/clips.json";
        // A source that knows its clip's length stops when the player stops hearing it.
        if (length > 0) {
            EXPECT_NEAR(c->length(), length, 0.001);
        }
    }
}

TEST(Synth, LoopingClipsRepeatWithoutASeam) {
    for (const std::string& name : contentClips().names()) {
        const Clip& c = *contentClips().find(name);
        if (!c.loop) continue;
        SCOPED_TRACE(name);
        // The step from the last sample round to the first is no bigger than steps inside the clip.
        std::vector<float> steps;
        for (size_t i = 1; i < c.samples.size(); ++i)
            steps.push_back(std::abs(c.samples[i] - c.samples[i - 1]));
        // Sorted so that the limit can be read by rank. With 8000 samples there are 7999 steps and
        // the limit is index 7991, leaving the 7 largest out: a few sharp jumps inside the clip
        // cannot excuse a jump at the seam.
        std::sort(steps.begin(), steps.end());
        const float wrap = std::abs(c.samples.front() - c.samples.back());
        EXPECT_LE(wrap, steps[steps.size() * 999 / 1000]);
    }
}

TEST(Synth, TheEngineHumRisesWithTheVehiclesSpeed) {
    // The vehicle's engine source, heard through the device's mixer at the pitch its speed gives.
    for (const char* clip : {"engine_hum", "truck_engine"}) {
        SCOPED_TRACE(clip);
        const int rate = contentClips().sampleRate();
        std::vector<double> heard;
        uint32_t play = 1;
        for (float speed : {0.f, 30.f, 60.f, 120.f}) {
            // A new mixer for each speed, so no earlier voice or fade is left in the sound being
            // measured.
            VoiceMixer mixer(contentClips(), rate);
            // The pitch runs from 0.8 at rest to 1.8 at top speed, and the volume from 0.3 to 1.
            const EngineHum hum = engineHumAt(speed, 0.8f, 1.8f, 0.3f, 1.f);
            Voice v;
            v.clip = clip;
            v.loop = true;
            v.pitch = hum.pitch;
            v.play = play++;
            mixer.submit(std::span(&v, 1), {});
            // A fifth of a second holds three periods of 15 Hz, the lowest pitch searched, so the
            // longest lag still leaves samples to compare.
            std::vector<float> out(size_t(rate) / 5);
            // The next call writes over these 256 samples, so the fade never reaches the
            // measurement.
            mixer.render(out.data(), 256, 1);  // the fade-in
            mixer.render(out.data(), int(out.size()), 1);
            heard.push_back(fundamental(out, rate, 15, 150));
        }
        for (size_t i = 1; i < heard.size(); ++i)
            EXPECT_GT(heard[i], heard[i - 1] * 1.05) << "speed step " << i;
        // The last speed, 120, is top speed and the first is rest, so the heard pitches should
        // differ by 1.8 / 0.8 = 2.25 times.
        EXPECT_NEAR(heard.back() / heard.front(), 1.8 / 0.8, 0.1);
    }
    // Only the size of the speed counts: 60 is half of the top speed 120, so the pitch is 0.8 +
    // 0.5 * (1.8 - 0.8) = 1.3.
    EXPECT_FLOAT_EQ(engineHumAt(-60.f, 0.8f, 1.8f, 0.3f, 1.f).pitch, 1.3f) << "reversing sounds as driving";
    EXPECT_FLOAT_EQ(engineHumAt(500.f, 0.8f, 1.8f, 0.3f, 1.f).volume, 1.f)
        << "held at the top past top speed";
    // Under load the engine works harder than its speed says, and never past the top.
    EXPECT_FLOAT_EQ(engineHumAt(0.f, 0.8f, 1.8f, 0.3f, 1.f, 120.f, 1.f).volume, 0.3f + 0.7f * kLoadShare);
    // Same speed with and without full load: load raises the pitch as well as the volume.
    EXPECT_GT(engineHumAt(60.f, 0.8f, 1.8f, 0.3f, 1.f, 120.f, 1.f).pitch,
              engineHumAt(60.f, 0.8f, 1.8f, 0.3f, 1.f).pitch);
    EXPECT_FLOAT_EQ(engineHumAt(500.f, 0.8f, 1.8f, 0.3f, 1.f, 120.f, 1.f).volume, 1.f);
    // NaN load counts as no load, leaving the volume at its resting 0.3.
    EXPECT_FLOAT_EQ(engineHumAt(0.f, 0.8f, 1.8f, 0.3f, 1.f, 120.f, NAN).volume, 0.3f)
        << "a load that is no number";
}

TEST(Synth, RecipesRenderWhatTheySay) {
    int rate = 0;
    std::vector<ClipRecipe> recipes;
    std::string error;
    ASSERT_TRUE(parseClipRecipes(R"({ "sampleRate": 8000, "clips": {
        "a440": { "length": 1, "loop": true, "tones": [ { "wave": "sine", "pitch": 440 } ] },
        "beep": { "length": 1, "tones": [ { "wave": "square", "pitch": 1000, "start": 0.25, "length": 0.25,
                                            "envelope": { "attack": 0, "release": 0 } } ] },
        "tune": { "length": 1, "tones": [ { "wave": "sine", "step": 0.25, "notes": "A4 - . A5",
                                            "envelope": { "attack": 0, "release": 0 } } ] } } })",
                                 "clips.json", rate, recipes, error))
        << error;
    ASSERT_EQ(rate, 8000);
    std::map<std::string, Clip> c;
    for (auto& r : recipes) c[r.name] = renderClip(r, rate);

    EXPECT_EQ(c["a440"].samples.size(), 8000u);
    EXPECT_NEAR(fundamental(c["a440"].samples, rate, 200, 1000), 440, 5);
    // A sine of amplitude 1 has an RMS of sqrt(0.5), about 0.707, so this also pins the tone's
    // default loudness.
    EXPECT_NEAR(rms(c["a440"].samples), std::sqrt(0.5), 0.01);

    // The beep sounds from 0.25 s to 0.5 s only.
    EXPECT_LT(rms(c["beep"].samples, 0, 1990), 1e-6);
    // At 8000 Hz the beep covers samples 2000 to 4000; the windows stay 10 samples clear of both
    // edges. The bound of 0.8 is more than a full-scale sine's 0.707, so a sine in place of the
    // square would fail.
    EXPECT_GT(rms(c["beep"].samples, 2010, 3990), 0.8);
    EXPECT_LT(rms(c["beep"].samples, 4010, 8000), 1e-6);

    // A4 held two steps, a rest, A5.
    const auto& t = c["tune"].samples;
    // Four tokens of 0.25 s are 2000 samples each: A4 and its hold fill 0 to 4000, the rest 4000
    // to 6000, and A5 runs from 6000 to the end.
    std::vector<float> first(t.begin(), t.begin() + 4000), last(t.begin() + 6000, t.end());
    EXPECT_NEAR(fundamental(first, rate, 200, 1000), 440, 5);
    EXPECT_LT(rms(t, 4010, 5990), 1e-6);
    // The period of 880 Hz is 9.09 samples, found as lag 9, or 888.9 Hz; hence the wider
    // tolerance.
    EXPECT_NEAR(fundamental(last, rate, 600, 2000), 880, 10);

    // The same recipe gives the same samples.
    EXPECT_EQ(renderClip(recipes[1], rate).samples, c["beep"].samples);
}

TEST(Synth, BrokenRecipesAreRefusedWithTheFileAndThePlace) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Messages give the place as a JSON Pointer, in which a "/" inside a key is written "~1", so
    // clip "a/b" appears as a~1b. The timing cases add up by hand: three steps of 0.5 s end at 1.5
    // s, as does a 1 s tone starting at 0.5 s.
    const Case cases[] = {
        {R"({ "clips": { "a": { "length": 1, "tones": [ { "wave": "sqare", "pitch": 440 } ] } } })",
         "clips.json at /clips/a/tones/0/wave: unknown wave \"sqare\"; use sine, square, saw, triangle or "
         "noise"},
        {R"({ "clips": { "a": { "length": 1, "tones": [ { "wave": "sine", "pich": 440 } ] } } })",
         "clips.json at /clips/a/tones/0/pich: unknown key \"pich\" (did you mean \"pitch\"?)"},
        {R"({ "clips": { "a": { "length": 1, "tones": [ { "wave": "sine" } ] } } })",
         "clips.json at /clips/a/tones/0: a tone needs a \"pitch\" in Hz, or \"notes\""},
        {R"({ "clips": { "a": { "length": 0, "tones": [ { "wave": "noise" } ] } } })",
         "clips.json at /clips/a/length: 0 is out of range; use 0.001 … 600"},
        {R"({ "clips": { "a": { "length": 1, "tones": [] } } })",
         "clips.json at /clips/a/tones: a clip needs \"tones\": a list of at least one tone"},
        {R"({ "clips": { "a": { "length": 1, "tones": [ { "wave": "sine", "step": 0.5, "notes": "C4 H4" } ] } } })",
         "clips.json at /clips/a/tones/0/notes: token 2 \"H4\" is not a note; use names like C4, F#3, Bb2, "
         "\"-\" to "
         "hold, \".\" to rest, \"x\" to hit"},
        {R"({ "clips": { "a": { "length": 1, "tones": [ { "wave": "sine", "step": 0.5, "notes": "C4 C4 C4" } ] } } })",
         "clips.json at /clips/a/tones/0/notes: the pattern ends at 1.5 s, past the clip's 1 s"},
        {R"({ "clips": { "a": { "length": 1, "tones": [ { "wave": "sine", "step": 0.5, "notes": "- C4" } ] } } })",
         "clips.json at /clips/a/tones/0/notes: token 1 \"-\" holds nothing: no note before it"},
        {R"({ "clips": { "a": { "length": 1, "tones": [ { "wave": "sine", "pitch": 9e999 } ] } } })",
         "clips.json at /clips/a/tones/0/pitch: expected a finite number"},
        {R"({ "clips": { "a": { "length": 1, "tones": [ { "wave": "sine", "step": 0.1, "notes": " ." } ] } } })",
         "clips.json at /clips/a/tones/0/notes: the pattern has only rests"},  // found by fuzzing
        {R"({ "clips": { "a": { "length": 1 }, "a": { "length": 2 } } })",
         "clips.json: invalid JSON at line 1, column"},  // the second "a" would have won silently
        {R"({ "clips": { "a": { "length": 1, "tones": [ { "wave": "sine", "pitch": 440, "start": 0.5, "length": 1 } ] } } })",
         "clips.json at /clips/a/tones/0/length: the tone ends at 1.5 s, past the clip's 1 s"},
        {R"({ "clips": { "a/b": { "length": 1, "loop": 1, "tones": [ { "wave": "noise" } ] } } })",
         "clips.json at /clips/a~1b/loop: expected true or false"},
        {R"({ "clip": {} })", "clips.json at /clip: unknown key \"clip\" (did you mean \"clips\"?)"},
        {R"({ "clips": { "a": { "length": 1, } } })", "clips.json: invalid JSON at line 1, column"},
    };
    // Only as much of the message as the case spells out is compared, so the invalid JSON cases
    // can stop at "column" and leave the rest open.
    for (const Case& c : cases) EXPECT_EQ(refusal(c.text).substr(0, std::string(c.error).size()), c.error);

    ClipBank bank;
    std::string error;
    EXPECT_FALSE(bank.load("/nonexistent/clips.json", error));
    // The words in brackets are the system's own text for a missing file.
    EXPECT_EQ(error, "/nonexistent/clips.json: cannot be read (No such file or directory)");
}
