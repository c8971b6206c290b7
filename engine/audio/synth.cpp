/*
 * Turns recipe text into checked ClipRecipe values, then into sample buffers kept by name in a
 * ClipBank. Reading goes down from parseClipRecipes through readClip and readTone to readPattern;
 * a bad value found on the way throws Failed, which parseClipRecipes turns into the error text.
 * Single tones and patterns both end up as ToneNote entries, so rendering has one path: renderClip
 * calls renderNote for each note, and the notes add up in one shared buffer. ClipBank::load reads
 * the complete file before it touches the bank, while check stops after the reading.
 */
#include "engine/audio/synth.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "engine/platform/input_file.h"
#include "engine/platform/json_reader.h"

namespace engine {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// ---- reading recipes -----------------------------------------------------------------------------

std::string escapePointer(std::string_view key) {
    std::string out;
    json::appendPointerToken(out, key);
    return out;
}

// Carries the JSON pointer of the bad value up to parseClipRecipes, which adds the file name. It
// does not derive from std::exception, so a reader called outside that try block needs its own
// catch of this type.
struct Failed {
    std::string pointer, message;
};

// Checked access to JSON values: a helper returns a usable value or throws Failed, so its callers
// need no error branches. `at` is the pointer of the value's place in the file, extended with the
// key where a member is read, so that the message names the exact spot.
class Reader {
public:
    // Refuses keys of `j` that are not in `known`, naming the closest one.
    static void onlyKeys(json::Value j, const std::string& at,
                         std::initializer_list<std::string_view> known) {
        for (json::Value member : j) {
            const std::string_view key = member.key();
            if (std::find(known.begin(), known.end(), key) != known.end()) continue;
            std::string hint = json::suggestion(key, known);
            if (hint.empty()) hint = fmt::format("; known keys: {}", fmt::join(known, ", "));
            throw Failed{at + "/" + escapePointer(key), fmt::format("unknown key \"{}\"{}", key, hint)};
        }
    }

    static json::Value object(json::Value j, const std::string& at) {
        if (!j.isObject()) throw Failed{at, "expected an object"};
        return j;
    }

    // A finite number within [lo, hi]; `fallback` when absent.
    static float number(json::Value parent, std::string_view key, const std::string& at, float fallback,
                        float lo, float hi) {
        // Only a value that is present is held to lo and hi; the fallback comes back unchecked.
        // `lowpass` relies on this: its fallback 0 means no filter, although a written value must
        // be at least 1.
        const json::Value v = parent.find(key);
        if (!v) return fallback;
        return numberValue(v, at + "/" + std::string(key), lo, hi);
    }

    static float numberValue(json::Value j, const std::string& at, float lo, float hi) {
        if (!j.isNumber()) throw Failed{at, "expected a number"};
        double v = j.asNumber();
        // Needs its own test: a NaN compares false with both limits and would pass the range check
        // below.
        if (!std::isfinite(v)) throw Failed{at, "expected a finite number"};
        if (v < lo || v > hi) throw Failed{at, fmt::format("{} is out of range; use {} … {}", v, lo, hi)};
        return float(v);
    }

    static Wave wave(json::Value parent, std::string_view key, const std::string& at, Wave fallback,
                     bool noiseAllowed) {
        const json::Value it = parent.find(key);
        if (!it) return fallback;
        const std::string here = at + "/" + std::string(key);
        if (!it.isString()) throw Failed{here, "expected the name of a wave"};
        static constexpr std::pair<std::string_view, Wave> names[] = {{"sine", Wave::Sine},
                                                                      {"square", Wave::Square},
                                                                      {"saw", Wave::Saw},
                                                                      {"triangle", Wave::Triangle},
                                                                      {"noise", Wave::Noise}};
        const std::string name(it.asString());
        // Noise is refused for an lfo, because shape() gives 0 for it and the pitch would not
        // swing.
        for (auto& [n, w] : names)
            if (n == name && (noiseAllowed || w != Wave::Noise)) return w;
        throw Failed{here, fmt::format("unknown wave \"{}\"; use sine, square, saw, triangle{}", name,
                                       noiseAllowed ? " or noise" : "")};
    }
};

// A note name (C4, F#3, Bb2) in Hz, or 0 when `token` is not one.
float noteHz(std::string_view token) {
    if (token.size() < 2 || token.size() > 4) return 0.f;
    static constexpr int semitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    char letter = token[0];
    if (letter < 'A' || letter > 'G') return 0.f;
    int s = semitone[letter - 'A'];
    size_t i = 1;
    if (token[i] == '#')
        ++s, ++i;
    else if (token[i] == 'b')
        --s, ++i;
    // Exactly one octave digit must be left. For "C#" i is 2 and i + 1 differs from the size 2, so
    // the test ends before token[2] is read.
    if (i + 1 != token.size() || !std::isdigit(static_cast<unsigned char>(token[i]))) return 0.f;
    int octave = token[i] - '0';
    // MIDI numbering: A4 gives 12 * 5 + 9 = 69 and so 440 Hz, C4 gives 60 and about 261.6 Hz. An
    // accidental may cross the octave: Cb4 gives 59, the same as B3.
    int midi = 12 * (octave + 1) + s;
    return float(440.0 * std::pow(2.0, (midi - 69) / 12.0));
}

// Lays the tokens out on a grid of `step` seconds from `start` and appends the sounding ones to
// tone.notes. `from` and `to` are the tone's pitch, used by "x". tone.wave must be set before the
// call, since it decides whether "x" may do without a pitch.
void readPattern(json::Value t, const std::string& at, float start, float from, float to, Tone& tone) {
    const std::string here = at + "/notes";
    const json::Value notes = t.find("notes");
    if (!notes.isString()) throw Failed{here, "expected a string of notes (\"C4 E4 - . x\")"};
    if (!t.find("step")) throw Failed{at, "a tone with notes needs a \"step\" (seconds per token)"};
    const float step = Reader::number(t, "step", at, 0.f, 0.001f, 60.f);
    const int repeat = int(Reader::number(t, "repeat", at, 1.f, 1.f, 1000.f));
    // The conversion to int cuts 2.5 down to 2, so comparing with the value as written catches a
    // fraction.
    if (const json::Value r = t.find("repeat"); r && float(repeat) != static_cast<float>(r.asNumber()))
        throw Failed{at + "/repeat", "expected a whole number"};

    std::vector<std::string_view> tokens;
    std::string_view rest = notes.asString();
    while (!rest.empty()) {
        size_t b = rest.find_first_not_of(' ');
        if (b == std::string_view::npos) break;
        rest.remove_prefix(b);
        size_t e = std::min(rest.find(' '), rest.size());
        // Bars are dropped before anything is counted: they take no time, and the token numbers in
        // error messages skip them.
        if (rest.substr(0, e) != "|") tokens.push_back(rest.substr(0, e));
        rest.remove_prefix(e);
    }
    if (tokens.empty()) throw Failed{here, "the pattern has no notes"};

    for (int r = 0; r < repeat; ++r) {
        // The note that "-" lengthens. It starts empty in each repeat, so a pattern cannot open
        // with "-" to hold the last note of the repeat before.
        ToneNote* held = nullptr;
        for (size_t k = 0; k < tokens.size(); ++k) {
            std::string_view tok = tokens[k];
            // Worked out from the index instead of by adding step after step, so rounding errors
            // do not pile up. With 4 tokens, step 0.5 and start 1, the third token of the second
            // repeat (r = 1, k = 2) begins at 1 + 6 * 0.5 = 4 s.
            const float at0 = start + float(size_t(r) * tokens.size() + k) * step;
            if (tok == "-") {
                if (!held)
                    throw Failed{here, fmt::format("token {} \"-\" holds nothing: no note before it", k + 1)};
                held->length += step;
                continue;
            }
            if (tok == ".") {
                held = nullptr;
                continue;
            }
            float hz = 0.f, hzTo = 0.f;
            if (tok == "x") {
                if (from <= 0.f && tone.wave != Wave::Noise)
                    throw Failed{
                        here,
                        fmt::format("token {} \"x\" hits at the tone's pitch: give the tone a \"pitch\"",
                                    k + 1)};
                // For a noise tone without a pitch this is 0, which renderNote plays as white
                // noise.
                hz = from;
                hzTo = to;
            } else if ((hz = hzTo = noteHz(tok)) == 0.f) {
                throw Failed{here, fmt::format("token {} \"{}\" is not a note; use names like C4, F#3, Bb2, "
                                               "\"-\" to hold, \".\" to rest, \"x\" to hit",
                                               k + 1, tok)};
            }
            tone.notes.push_back(ToneNote{at0, step, hz, hzTo});
            // push_back may move the notes in memory, so the pointer is taken afresh after each
            // one. A hold appends nothing and leaves it valid.
            held = &tone.notes.back();
        }
    }
    if (tone.notes.empty()) throw Failed{here, "the pattern has only rests: give it at least one note"};
}

// Reads one tone. clip.length must already be set, because the default length and the limits on
// the times come from it; the clip's other fields are not used.
Tone readTone(json::Value t, const std::string& at, const ClipRecipe& clip) {
    Reader::object(t, at);
    Reader::onlyKeys(t, at,
                     {"wave", "gain", "pitch", "start", "length", "envelope", "lfo", "lowpass", "notes",
                      "step", "repeat"});
    Tone tone;
    if (!t.find("wave")) throw Failed{at, "a tone needs a \"wave\" (sine, square, saw, triangle or noise)"};
    tone.wave = Reader::wave(t, "wave", at, Wave::Sine, true);
    tone.gain = Reader::number(t, "gain", at, 1.f, 0.f, 10.f);
    tone.lowpass = Reader::number(t, "lowpass", at, 0.f, 1.f, 100000.f);

    float from = 0.f, to = 0.f;
    if (const json::Value it = t.find("pitch")) {
        const std::string here = at + "/pitch";
        if (it.isArray()) {
            if (it.size() != 2) throw Failed{here, "expected a pitch in Hz or [from, to]"};
            json::Value::Iterator pair = it.begin();
            from = Reader::numberValue(*pair, here + "/0", 1.f, 20000.f);
            to = Reader::numberValue(*++pair, here + "/1", 1.f, 20000.f);
        } else {
            from = to = Reader::numberValue(it, here, 1.f, 20000.f);
        }
    } else if (tone.wave != Wave::Noise && !t.find("notes")) {
        throw Failed{at, "a tone needs a \"pitch\" in Hz, or \"notes\""};
    }

    const float start = Reader::number(t, "start", at, 0.f, 0.f, clip.length);
    const float length = Reader::number(t, "length", at, clip.length - start, 0.001f, 3600.f);
    // The small margin lets through a start and length that add up to the clip's length on paper
    // but land just past it in float.
    if (start + length > clip.length + 1e-4f)
        throw Failed{at + "/length",
                     fmt::format("the tone ends at {} s, past the clip's {} s", start + length, clip.length)};

    if (const json::Value it = t.find("envelope")) {
        const std::string here = at + "/envelope";
        Reader::object(it, here);
        Reader::onlyKeys(it, here, {"attack", "decay", "sustain", "release"});
        tone.envelope.attack = Reader::number(it, "attack", here, tone.envelope.attack, 0.f, 60.f);
        tone.envelope.decay = Reader::number(it, "decay", here, tone.envelope.decay, 0.f, 60.f);
        tone.envelope.sustain = Reader::number(it, "sustain", here, tone.envelope.sustain, 0.f, 1.f);
        tone.envelope.release = Reader::number(it, "release", here, tone.envelope.release, 0.f, 60.f);
    }
    if (const json::Value it = t.find("lfo")) {
        const std::string here = at + "/lfo";
        Reader::object(it, here);
        Reader::onlyKeys(it, here, {"rate", "semitones", "shape"});
        if (!it.find("rate")) throw Failed{here, "an lfo needs a \"rate\" in Hz"};
        tone.lfoRate = Reader::number(it, "rate", here, 0.f, 0.f, 1000.f);
        tone.lfoSemitones = Reader::number(it, "semitones", here, 1.f, 0.f, 48.f);
        tone.lfoShape = Reader::wave(it, "shape", here, Wave::Sine, false);
    }

    if (t.find("notes")) {
        readPattern(t, at, start, from, to, tone);
        // Notes are appended in time order, so the last one ends latest. Rests after it do not
        // count: "C4 ." from 0 with step 1 ends at 1 s and fits a clip of 1 s.
        const ToneNote& last = tone.notes.back();
        if (last.start + last.length > clip.length + 1e-4f)
            throw Failed{at + "/notes", fmt::format("the pattern ends at {} s, past the clip's {} s",
                                                    last.start + last.length, clip.length)};
    } else {
        if (t.find("step") || t.find("repeat"))
            throw Failed{at, "\"step\" and \"repeat\" belong to a tone with \"notes\""};
        // Goes by presence, not by value: writing "start": 0 makes this an ordinary tone with an
        // envelope, even in a looping clip.
        tone.whole = !t.find("start") && !t.find("length");
        tone.notes.push_back(ToneNote{start, length, from, to});
    }
    return tone;
}

ClipRecipe readClip(const std::string& name, json::Value c, const std::string& at) {
    Reader::object(c, at);
    Reader::onlyKeys(c, at, {"length", "gain", "loop", "tones"});
    ClipRecipe clip;
    clip.name = name;
    if (!c.find("length")) throw Failed{at, "a clip needs a \"length\" in seconds"};
    // Has to come before the tones, which readTone measures against it.
    clip.length = Reader::number(c, "length", at, 1.f, 0.001f, 600.f);
    clip.gain = Reader::number(c, "gain", at, 1.f, 0.f, 10.f);
    if (const json::Value it = c.find("loop")) {
        if (!it.isBool()) throw Failed{at + "/loop", "expected true or false"};
        clip.loop = it.asBool();
    }
    const json::Value tones = c.find("tones");
    if (!tones || !tones.isArray() || tones.size() == 0)
        throw Failed{at + (!tones ? "" : "/tones"), "a clip needs \"tones\": a list of at least one tone"};
    size_t i = 0;
    for (json::Value tone : tones)
        clip.tones.push_back(readTone(tone, fmt::format("{}/tones/{}", at, i++), clip));
    return clip;
}

// ---- rendering -----------------------------------------------------------------------------------

// The same noise every time a tone starts over.
struct Noise {
    // Must not be 0, since shifts and xors of 0 give 0 for ever; the constructor puts 1 in its
    // place.
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed ? seed : 1u) {}
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.f - 1.f;
    }
};

// Band-limits the jumps of square and saw waves (polynomial step).
double polyBlep(double p, double dp) {
    // `p` is the phase in cycles and `dp` the phase step of one sample. In the sample after a jump
    // the correction climbs from -1 to 0, in the one before it from 0 to 1, and elsewhere it is 0.
    if (p < dp) {
        p /= dp;
        return p + p - p * p - 1.0;
    }
    if (p > 1.0 - dp) {
        p = (p - 1.0) / dp;
        return p * p + p + p + 1.0;
    }
    return 0.0;
}

// One cycle of the plain wave, with p from 0 to 1. It serves the oscillator and also the lfo,
// which uses it without smoothing.
double shape(Wave w, double p) {
    switch (w) {
        case Wave::Sine:
            return std::sin(kTwoPi * p);
        case Wave::Square:
            return p < 0.5 ? 1.0 : -1.0;
        case Wave::Saw:
            return 2.0 * p - 1.0;
        case Wave::Triangle:
            return 1.0 - 4.0 * std::abs(p - 0.5);
        case Wave::Noise:
            return 0.0;
    }
    return 0.0;
}

// A saw falls at phase 0, so the correction is subtracted: its -1 there becomes 0, the middle of
// the jump. A square rises at 0 and falls at 0.5, so it takes one correction of each sign, the
// second with the phase shifted by half a cycle. Sine and triangle have no jumps.
double oscillator(Wave w, double p, double dp) {
    double v = shape(w, p);
    if (w == Wave::Saw) v -= polyBlep(p, dp);
    if (w == Wave::Square) {
        v += polyBlep(p, dp);
        v -= polyBlep(std::fmod(p + 0.5, 1.0), dp);
    }
    return v;
}

// The level `t` seconds into a note whose length is `gate`. The release starts from the level
// reached at the gate, so a note shorter than its attack does not leap to full level: attack 0.1,
// gate 0.05 and release 0.02 give 0.5 at the gate and 0.25 at 0.06 s.
float envelopeAt(const Envelope& e, double t, double gate) {
    auto held = [&](double u) {
        // With an attack or decay of 0 the matching test cannot succeed, so there is no division
        // by zero.
        if (u < e.attack) return u / e.attack;
        if (u < e.attack + e.decay) return 1.0 + (e.sustain - 1.0) * (u - e.attack) / e.decay;
        return double(e.sustain);
    };
    if (t < gate) return float(held(t));
    if (e.release <= 0.f) return 0.f;
    return float(std::max(0.0, held(gate) * (1.0 - (t - gate) / e.release)));
}

// Adds one note of a tone into the clip.
void renderNote(const Tone& tone, const ToneNote& note, const ClipRecipe& recipe, double lfoRate,
                int sampleRate, uint32_t seed, std::vector<float>& out) {
    const double sr = sampleRate;
    const size_t clipSamples = out.size();
    const bool steady = tone.whole && recipe.loop;
    const double gate = note.length;
    const double total = steady ? recipe.length : gate + tone.envelope.release;
    const size_t count = steady ? clipSamples : size_t(std::lround(total * sr));
    const size_t first = size_t(std::lround(note.start * sr));
    // The share of the distance to the input that the filter covers in one sample: 2500 Hz at
    // 44100 samples a second gives about 0.30. At 1 the level follows the input, so a tone without
    // a filter needs no separate path.
    const double filter = tone.lowpass > 0.f ? 1.0 - std::exp(-kTwoPi * tone.lowpass / sr) : 1.0;

    auto frequency = [&](size_t k, double tune) {
        const double t = double(k) / sr;
        double f = note.from;
        // The glide is even in ratio, not in Hz: from 400 to 100 Hz it passes 200 halfway. The cap
        // at 1 holds the final pitch through the release.
        if (note.to != note.from)
            f = note.from * std::pow(double(note.to) / note.from, std::min(t / gate, 1.0));
        if (lfoRate > 0.0 && tone.lfoSemitones > 0.f) {
            // Counted from the clip's start and not the note's, so the notes of a pattern share
            // one continuous swing.
            double lp = std::fmod((note.start + t) * lfoRate, 1.0);
            f *= std::pow(2.0, tone.lfoSemitones * shape(tone.lfoShape, lp) / 12.0);
        }
        return f * tune;
    };

    // A steady tone of a looping clip ends on a whole cycle.
    double tune = 1.0;
    // Adds up the cycles sample by sample, because a glide or lfo changes the pitch on the way.
    // 440.3 cycles give a tune of 440 / 440.3, about 0.9993. Below half a cycle the rounded count
    // is 0, which would stop the tone, so the pitch is then left alone.
    if (steady && note.from > 0.f) {
        double cycles = 0.0;
        for (size_t k = 0; k < count; ++k) cycles += frequency(k, 1.0) / sr;
        if (std::round(cycles) >= 1.0) tune = std::round(cycles) / cycles;
    }

    // A steady tone runs twice and keeps the second pass: its filter starts where it ends.
    double level = 0.0;  // the filter's
    for (int pass = steady && tone.lowpass > 0.f ? 0 : 1; pass < 2; ++pass) {
        // Noise and phase start over in both passes, so the second hears the same input as the
        // first and only `level` carries over.
        Noise noise(seed);
        double phase = 0.0, held = noise.next();
        for (size_t k = 0; k < count; ++k) {
            const double f = frequency(k, tune);
            const double dp = f / sr;
            double v;
            if (tone.wave != Wave::Noise) {
                // Above half a cycle per sample the two ranges in polyBlep would overlap, hence
                // the cap.
                v = oscillator(tone.wave, phase, std::min(dp, 0.5));
            } else if (f > 0.0) {
                // Takes a new level when this step completes a cycle: 100 Hz at 44100 samples a
                // second holds a level for about 441 samples.
                if (phase + dp >= 1.0) held = noise.next();
                v = held;
            } else {
                v = noise.next();
            }
            phase += dp;
            phase -= std::floor(phase);
            level += filter * (v - level);
            if (pass == 0) continue;
            size_t i = first + k;
            // A release can run past the end of the buffer. The modulo also covers a tail longer
            // than the whole clip, which wraps more than once.
            if (i >= clipSamples) {
                if (!recipe.loop) break;
                i %= clipSamples;
            }
            const float env = steady ? 1.f : envelopeAt(tone.envelope, double(k) / sr, gate);
            out[i] += float(level) * env * tone.gain;
        }
    }
}

}  // namespace

bool parseClipRecipes(std::string_view text, const std::string& file, int& sampleRate,
                      std::vector<ClipRecipe>& out, std::string& error) {
    // Read strictly (a key twice in one object is an error, not the last one winning), then walked.
    json::Document doc;
    json::SyntaxError syntax;
    if (!doc.parse(std::string(text), syntax)) {
        error = fmt::format("{}: {}", file, json::syntaxMessage(syntax));
        return false;
    }
    const json::Value j = doc.root();
    try {
        Reader::object(j, "");
        Reader::onlyKeys(j, "", {"sampleRate", "clips"});
        int rate = int(Reader::number(j, "sampleRate", "", 44100.f, 8000.f, 192000.f));
        const json::Value clips = j.find("clips");
        if (!clips) throw Failed{"", "expected \"clips\": an object of clip recipes by name"};
        Reader::object(clips, "/clips");
        // By name, whatever the file's order.
        std::vector<json::Value> byName;
        for (json::Value c : clips) byName.push_back(c);
        // Sorting makes the first error reported independent of the order in the file when several
        // clips are broken.
        std::sort(byName.begin(), byName.end(),
                  [](json::Value a, json::Value b) { return a.key() < b.key(); });
        std::vector<ClipRecipe> read;
        for (json::Value c : byName) {
            const std::string name(c.key());
            if (name.empty()) throw Failed{"/clips/", "a clip needs a name"};
            read.push_back(readClip(name, c, "/clips/" + escapePointer(name)));
        }
        // Assigned after the last clip has been read, so on failure the caller's values stay as
        // they were.
        sampleRate = rate;
        out = std::move(read);
        return true;
    } catch (const Failed& f) {
        error = fmt::format("{} at {}: {}", file, f.pointer.empty() ? "/" : f.pointer, f.message);
        return false;
    }
}

Clip renderClip(const ClipRecipe& recipe, int sampleRate) {
    Clip clip;
    clip.name = recipe.name;
    clip.sampleRate = sampleRate;
    clip.loop = recipe.loop;
    // At least one sample, because the mixer reads samples[0] when a clip loops and takes the
    // position modulo the sample count.
    clip.samples.assign(std::max<size_t>(1, size_t(std::lround(double(recipe.length) * sampleRate))), 0.f);
    uint32_t seed = 0x9e3779b9u;
    // The name feeds the noise seed, so renaming a clip changes its noise, while the other clips
    // of the file have no influence on it.
    for (char c : recipe.name) seed = (seed ^ uint8_t(c)) * 16777619u;
    for (const Tone& tone : recipe.tones) {
        // A looping clip's lfo makes whole cycles of the clip.
        double lfoRate = tone.lfoRate;
        // Length 4 and rate 0.3 make 1.2 cycles, rounded to 1, so the rate becomes 0.25 Hz. A
        // slower lfo is raised to one cycle per clip rather than stopped.
        if (recipe.loop && lfoRate > 0.0)
            lfoRate = std::max(1.0, std::round(lfoRate * recipe.length)) / recipe.length;
        for (const ToneNote& note : tone.notes) {
            // Moves on with each note, pitched ones included, so the hits of a drum pattern get
            // different noise. Inserting a note changes the seeds of those after it in the clip.
            seed = seed * 1664525u + 1013904223u;
            renderNote(tone, note, recipe, lfoRate, sampleRate, seed, clip.samples);
        }
    }
    // Scales the finished sum, wrapped tails included. The limit to -1 … 1 is applied to the whole
    // mix in VoiceMixer::render.
    for (float& s : clip.samples) s *= recipe.gain;
    return clip;
}

std::string ClipBank::fileIn(const std::string& contentDir) {
    return (std::filesystem::path(contentDir) / "audio" / "clips.json").string();
}

namespace {
bool readRecipes(const std::string& file, int& rate, std::vector<ClipRecipe>& recipes, std::string& error) {
    std::string text, why;
    if (!readInputFile(file, kContentFileLimit, text, why)) {
        error = fmt::format("{}: cannot be read ({})", file, why);
        return false;
    }
    return parseClipRecipes(text, file, rate, recipes, error);
}
}  // namespace

bool ClipBank::check(const std::string& file, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return true;
    int rate = 0;
    std::vector<ClipRecipe> recipes;
    return readRecipes(file, rate, recipes, error);
}

bool ClipBank::load(const std::string& file, std::string& error) {
    int rate = 44100;
    std::vector<ClipRecipe> recipes;
    if (!readRecipes(file, rate, recipes, error)) return false;
    // Reached only when the whole file was read well. Clearing destroys the old clips and with
    // them whatever find() pointed to, so no mixer may still be playing from this bank.
    clips_.clear();
    sampleRate_ = rate;
    for (const ClipRecipe& r : recipes) add(renderClip(r, rate));
    return true;
}

void ClipBank::add(Clip clip) {
    // A separate copy, because the clip that holds the name is itself moved into the map on the
    // next line.
    std::string name = clip.name;
    clips_.insert_or_assign(std::move(name), std::move(clip));
}

const Clip* ClipBank::find(std::string_view name) const {
    // The map's transparent comparison lets a string_view be looked up without building a string.
    // The pointer returned below stays good while clips of other names are added.
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

std::vector<std::string> ClipBank::names() const {
    std::vector<std::string> out;
    for (auto& [name, clip] : clips_) out.push_back(name);
    return out;
}

}  // namespace engine
