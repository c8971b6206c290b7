#pragma once
// VoiceMixer: turns what the audio system says each frame into samples, for a sound device's audio
// thread (engine/audio/sdl). It needs no device: a test hands it to a world as the backend and calls
// render() itself.
//
// Threads. submit() runs on the main thread once per frame; render() runs on the audio thread, as often
// as the device asks. They share two things, neither behind a lock:
//   - the voice table, triple-buffered: submit() fills a table of its own and swaps it in; render()
//     takes the newest whole table when it starts (older ones it never saw are simply skipped: only
//     the newest frame's voices matter);
//   - the one-shots, through a small single-producer, single-consumer ring (none is skipped; when the
//     ring is full a new one is dropped).
// render() allocates nothing and waits on nothing.
//
// What is heard. Each voice plays its clip (looked up by name in the clip bank; a name the bank does not
// have is silent, reported once in the log) at volume × attenuation, its pitch (the clip read that much
// faster, linearly interpolated) and its loop flag (a clip that does not loop ends; it stays silent
// until the next play()). The mixer keeps its own place in each clip: a voice that drops out of the
// table (paused, held, stopped) fades out within a few milliseconds and keeps its place; when it comes back
// with the same play number it fades in and goes on from there; a new play number starts the clip at
// the voice's time (the old one fading out). Volume changes ramp over the first 256 samples of a render
// call, so nothing clicks. A one-shot plays its
// clip once at its volume × attenuation and pitch, over everything else.
//
// The sum is clamped to -1 … 1 and written the same to every output channel (sound is not panned).
#include <array>
#include <atomic>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/backend.h"

namespace engine {

class ClipBank;
struct Clip;
class DevLog;

class VoiceMixer final : public AudioBackend {
public:
    static constexpr int kMaxVoices = 64;             // voices of one frame beyond this are not heard
    static constexpr int kMaxOneShots = 32;           // one-shots sounding at once
    static constexpr int kChannels = 2 * kMaxVoices;  // places kept (for paused voices too)

    // `clips` and `log` (may be null) outlive the mixer.
    VoiceMixer(const ClipBank& clips, int outputRate, DevLog* log = nullptr);

    // Main thread.
    void submit(std::span<const Voice> voices, std::span<const OneShot> oneShots) override;

    // Audio thread: writes `frames` frames of `channels` interleaved samples.
    void render(float* out, int frames, int channels);

    int outputRate() const { return outputRate_; }

private:
    struct Entry {
        uint32_t play = 0;
        const Clip* clip = nullptr;
        float gain = 0.f, pitch = 1.f, start = 0.f;
        bool loop = false;
    };
    struct Table {
        std::array<Entry, kMaxVoices> entries;
        int count = 0;
    };
    struct Shot {
        const Clip* clip = nullptr;
        float gain = 0.f, pitch = 1.f;
    };
    struct Channel {
        uint32_t play = 0;  // 0: unused
        const Clip* clip = nullptr;
        double pos = 0.0;  // in the clip's samples
        float gain = 0.f, target = 0.f, pitch = 1.f;
        bool loop = false, finished = false;
        uint64_t seen = 0;  // the render call that last found it in the table
    };
    struct Sounding {
        const Clip* clip = nullptr;
        double pos = 0.0;
        float gain = 0.f, pitch = 1.f;
    };
    static constexpr int kRing = 64;
    static constexpr int kFresh = 4;
    static constexpr int kChunk = 256;

    const Clip* clipNamed(const std::string& name);
    void takeTable();
    void mixChunk(float* acc, int frames);

    const ClipBank& clips_;
    const int outputRate_;
    DevLog* log_;
    std::set<std::string, std::less<>> reported_;  // main thread

    Table tables_[3];
    int back_ = 0;                // main thread's
    std::atomic<int> middle_{1};  // the one handed over, | kFresh when render() has not taken it
    int front_ = 2;               // audio thread's

    std::array<Shot, kRing> ring_;
    std::atomic<uint32_t> ringHead_{0}, ringTail_{0};  // written by submit() / by render()

    std::array<Channel, kChannels> channels_;  // audio thread's
    std::array<Sounding, kMaxOneShots> sounding_;
    uint64_t renders_ = 0;
};

}  // namespace engine
