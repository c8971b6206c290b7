// Sound: making the content's clips at load, and one audio-thread callback's mix.
#include <benchmark/benchmark.h>

#include "engine/audio/synth.h"
#include "engine/audio/voice_mixer.h"

using namespace engine;

namespace {

const std::string kClips = PATROL_SOURCE_DIR "/content/audio/clips.json";

// Every clip of the content, from its recipe: what the sound device does once when it opens.
void MakeContentClips(benchmark::State& state) {
    for (auto _ : state) {
        ClipBank bank;
        std::string error;
        if (!bank.load(kClips, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(bank.find("gameplay_music"));
    }
}
BENCHMARK(MakeContentClips)->Unit(benchmark::kMillisecond);

// One callback of 512 stereo frames at 44.1 kHz (11.6 ms of sound) with N voices at odd pitches.
void MixOneCallback(benchmark::State& state) {
    static ClipBank bank = [] {
        ClipBank b;
        std::string error;
        b.load(kClips, error);
        return b;
    }();
    VoiceMixer mixer(bank, 44100);
    std::vector<Voice> voices(size_t(state.range(0)));
    const auto names = bank.names();
    for (size_t i = 0; i < voices.size(); ++i) {
        voices[i].clip = names[i % names.size()];
        voices[i].loop = true;
        voices[i].pitch = 0.8f + 0.01f * float(i);
        voices[i].volume = 0.1f;
        voices[i].play = uint32_t(i + 1);
    }
    std::vector<float> out(1024);
    for (auto _ : state) {
        mixer.submit(voices, {});
        mixer.render(out.data(), 512, 2);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(MixOneCallback)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
