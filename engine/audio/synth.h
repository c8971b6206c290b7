#pragma once
// The synthesiser: the game has no recorded audio, so every clip is made at load time from a recipe in
// the content (content/audio/clips.json). A clip is a mono buffer of samples in -1 … 1.
//
// The recipe file:
//   { "sampleRate": 44100,
//     "clips": {
//       "police_siren": { "length": 4, "loop": true, "gain": 0.5,
//                         "tones": [ { "wave": "square", "pitch": 900, "lowpass": 2500,
//                                      "lfo": { "rate": 0.5, "semitones": 5, "shape": "triangle" } } ] },
//       "horn": { "length": 0.6, "tones": [ { "wave": "saw", "pitch": 415, "length": 0.55 } ] },
//       "level_complete": { "length": 3,
//                           "tones": [ { "wave": "triangle", "step": 0.15, "notes": "C5 E5 G5 C6 - - ." } ] }
//                           } }
//
// A clip: `length` seconds (> 0), `gain` (default 1) over the sum of its tones, `loop` (default false):
// a looping clip is made to repeat without a seam (below). Each tone, added into the clip:
//   wave       sine | square | saw | triangle | noise
//   gain       default 1
//   pitch      Hz, or [from, to]: a glide (exponential) over the tone. Noise with a pitch is stepped noise
//              (a new random level every cycle: a rumble); without one, white noise
//   start      seconds into the clip (default 0); length: seconds (default: to the clip's end)
//   envelope   { attack, decay, sustain, release }: seconds, seconds, level 0 … 1, seconds after the tone
//              ends (defaults 0.005, 0, 1, 0.02)
//   lfo        { rate (Hz), semitones (the swing either way), shape: sine | square | saw | triangle }
//   lowpass    cut-off in Hz of a one-pole filter (default none)
//   notes      instead of a pitch, a pattern: tokens separated by spaces, one per `step` seconds: a note
//              name (C4, F#3, Bb2; A4 is 440 Hz), "-" holds the note before one step longer, "." rests,
//              "x" a hit at the tone's pitch, gliding if it does (drums); "|" is ignored (bars). `repeat`
//              plays the pattern that many times (default 1); the pattern must end within the clip.
// What a tone plays past the clip's end is cut, or, in a looping clip, wraps round to its beginning. In a
// looping clip, a tone that lasts the whole clip (no start, no length, no notes) holds steady (no
// envelope) and its pitch is tuned by a hair so that it ends on a whole cycle; the clip then repeats
// without a click.
//
// Rendering is deterministic: the same recipe gives the same samples (noise from a fixed seed).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Wave { Sine, Square, Saw, Triangle, Noise };

struct Envelope {
    float attack = 0.005f, decay = 0.f, sustain = 1.f, release = 0.02f;
};

// One note of a tone: when, how long and how high.
struct ToneNote {
    float start = 0.f, length = 0.f;  // seconds into the clip
    float from = 0.f, to = 0.f;       // Hz (equal: no glide); 0 for white noise
};

struct Tone {
    Wave wave = Wave::Sine;
    float gain = 1.f;
    Envelope envelope;
    float lfoRate = 0.f, lfoSemitones = 0.f;
    Wave lfoShape = Wave::Sine;
    float lowpass = 0.f;  // Hz; 0: none
    bool whole = false;   // lasts the whole clip (holds steady in a looping clip)
    std::vector<ToneNote> notes;
};

struct ClipRecipe {
    std::string name;
    float length = 1.f;
    float gain = 1.f;
    bool loop = false;
    std::vector<Tone> tones;
};

struct Clip {
    std::string name;
    int sampleRate = 44100;
    bool loop = false;  // made to repeat without a seam
    std::vector<float> samples;
    float length() const { return float(samples.size()) / float(sampleRate); }
};

// Renders one recipe at `sampleRate` samples a second.
Clip renderClip(const ClipRecipe& recipe, int sampleRate);

// The clips of the content, made once and never changed: safe to read from the audio thread.
class ClipBank {
public:
    // Reads and renders the recipes of `file`. False with `error` = "<file> at <JSON pointer>: <what to
    // change>" when the file is missing or broken; the bank is then unchanged.
    bool load(const std::string& file, std::string& error);
    // The recipe file of a content folder.
    static std::string fileIn(const std::string& contentDir);
    // Reads the recipes of `file` without making the clips (`patrol check`); a folder without the file
    // passes (it has no sound).
    static bool check(const std::string& file, std::string& error);

    void add(Clip clip);
    const Clip* find(std::string_view name) const;
    std::vector<std::string> names() const;
    int sampleRate() const { return sampleRate_; }

private:
    std::map<std::string, Clip, std::less<>> clips_;
    int sampleRate_ = 44100;
};

// Reads the recipes of a file's text without rendering them (`file` names it in errors).
bool parseClipRecipes(std::string_view text, const std::string& file, int& sampleRate,
                      std::vector<ClipRecipe>& out, std::string& error);

}  // namespace engine
