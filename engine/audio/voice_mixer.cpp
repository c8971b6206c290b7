/*
 * Carries voices and one-shots from submit to render without a lock and mixes them into
 * interleaved samples. The list of voices goes through three tables whose indices are swapped
 * atomically, so render takes the newest list and an overtaken one is never heard. One-shots go
 * through a ring instead, so skipping a list does not lose them. render calls takeTable once to
 * update the channels, then mixChunk piece by piece. submit belongs to one thread and render to
 * one other, each keeping its own table index.
 */
#include "engine/audio/voice_mixer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/synth.h"
#include "engine/platform/dev_log.h"

namespace engine {

VoiceMixer::VoiceMixer(const ClipBank& clips, int outputRate, DevLog* log)
    : clips_(clips), outputRate_(std::max(outputRate, 1)), log_(log) {}

const Clip* VoiceMixer::clipNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    const Clip* c = clips_.find(name);
    // The insert succeeds once per name, so a source that asks for a lacking clip every frame is
    // logged a single time.
    if (!c && log_ && reported_.insert(name).second)
        log_->warning(
            fmt::format("sound: no clip named \"{}\" in the clip recipes; its sources are silent", name));
    return c;
}

void VoiceMixer::submit(std::span<const Voice> voices, std::span<const OneShot> oneShots) {
    Table& t = tables_[back_];
    t.count = 0;
    for (const Voice& v : voices) {
        if (t.count == kMaxVoices) break;
        const Clip* clip = clipNamed(v.clip);
        if (!clip) continue;
        t.entries[size_t(t.count++)] = Entry{
            v.play, clip, std::max(v.volume * v.attenuation, 0.f), std::max(v.pitch, 0.f), v.time, v.loop};
    }
    // Publishes the filled table and takes back whichever one lay in the middle, to be overwritten
    // next time. The mask strips the fresh flag from the index. The release half makes the entries
    // visible to render before the index is.
    back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & 3;

    for (const OneShot& s : oneShots) {
        const Clip* clip = clipNamed(s.clip);
        if (!clip) continue;
        const uint32_t head = ringHead_.load(std::memory_order_relaxed);
        // The counters run on and are reduced only for indexing; unsigned subtraction gives the
        // number waiting even after one wraps.
        if (head - ringTail_.load(std::memory_order_acquire) >= kRing) break;  // full: dropped
        ring_[head % kRing] = Shot{clip, std::max(s.volume * s.attenuation, 0.f), std::max(s.pitch, 0.f)};
        ringHead_.store(head + 1, std::memory_order_release);
    }
}

void VoiceMixer::takeTable() {
    // Without a fresh table the last one is applied again, so voices go on when render is called
    // more often than submit.
    if (middle_.load(std::memory_order_acquire) & kFresh)
        front_ = middle_.exchange(front_, std::memory_order_acq_rel) & 3;
    ++renders_;
    const Table& t = tables_[front_];
    for (int i = 0; i < t.count; ++i) {
        const Entry& e = t.entries[size_t(i)];
        Channel* ch = nullptr;
        for (Channel& c : channels_)
            if (c.play == e.play && c.clip == e.clip) {
                ch = &c;
                break;
            }
        if (!ch) {
            // A free place, else the silent one not heard for longest.
            for (Channel& c : channels_) {
                if (c.play == 0) {
                    ch = &c;
                    break;
                }
                if (c.seen < renders_ && c.gain == 0.f && (!ch || c.seen < ch->seen)) ch = &c;
            }
            if (!ch) continue;
            *ch = Channel{};
            ch->play = e.play;
            ch->clip = e.clip;
            ch->pos = std::clamp(double(e.start) * e.clip->sampleRate, 0.0, double(e.clip->samples.size()));
        }
        ch->target = e.gain;
        ch->pitch = e.pitch;
        ch->loop = e.loop;
        ch->seen = renders_;
    }
    // A playing voice that left the list fades out over the next chunk, since cutting it at once
    // would click.
    for (Channel& c : channels_)
        if (c.play != 0 && c.seen != renders_) c.target = 0.f;

    for (uint32_t tail = ringTail_.load(std::memory_order_relaxed);
         tail != ringHead_.load(std::memory_order_acquire); ++tail) {
        const Shot& s = ring_[tail % kRing];
        for (Sounding& p : sounding_)
            if (!p.clip) {
                p = Sounding{s.clip, 0.0, s.gain, s.pitch};
                break;
            }
        // Moves on even when no place was free, which drops the shot. The store comes after the
        // copy, because it lets submit overwrite the slot.
        ringTail_.store(tail + 1, std::memory_order_release);
    }
}

namespace {

// The clip's sample at a fractional place; past the end: the start again when it loops, else silence.
float sampleAt(const Clip& clip, double pos, bool loop) {
    const size_t n = clip.samples.size();
    const size_t i = size_t(pos);
    const float frac = float(pos - double(i));
    const float a = i < n ? clip.samples[i] : 0.f;
    const float b = i + 1 < n ? clip.samples[i + 1] : (loop ? clip.samples[0] : 0.f);
    return a + (b - a) * frac;
}

}  // namespace

void VoiceMixer::mixChunk(float* acc, int frames) {
    std::fill(acc, acc + frames, 0.f);
    for (Channel& c : channels_) {
        if (c.play == 0 || c.finished || (c.gain == 0.f && c.target == 0.f)) continue;
        const Clip& clip = *c.clip;
        const double n = double(clip.samples.size());
        // Clip samples per output frame: a 44100 clip at pitch 1 on a 48000 device moves 0.91875 a
        // frame.
        const double step = double(c.pitch) * clip.sampleRate / outputRate_;
        const float g0 = c.gain, dg = (c.target - c.gain) / float(frames);
        for (int f = 0; f < frames; ++f) {
            // The gain reaches its target on the last frame: from 0 to 0.5 over 4 frames it goes
            // 0.125, 0.25, 0.375, 0.5.
            acc[f] += (g0 + dg * float(f + 1)) * sampleAt(clip, c.pos, c.loop);
            c.pos += step;
            if (c.pos >= n) {
                if (!c.loop) {
                    c.finished = true;
                    break;
                }
                // Keeps the fraction past the end, so the loop stays in time, and copes with a
                // step longer than the clip.
                c.pos = std::fmod(c.pos, n);
            }
        }
        c.gain = c.target;
    }
    for (Sounding& s : sounding_) {
        if (!s.clip) continue;
        const double n = double(s.clip->samples.size());
        const double step = double(s.pitch) * s.clip->sampleRate / outputRate_;
        for (int f = 0; f < frames; ++f) {
            acc[f] += s.gain * sampleAt(*s.clip, s.pos, false);
            s.pos += step;
            if (s.pos >= n) {
                s.clip = nullptr;
                break;
            }
        }
    }
}

void VoiceMixer::render(float* out, int frames, int channels) {
    takeTable();
    float acc[kChunk];
    while (frames > 0) {
        const int n = std::min(frames, kChunk);
        mixChunk(acc, n);
        for (int f = 0; f < n; ++f) {
            const float v = std::clamp(acc[f], -1.f, 1.f);
            for (int k = 0; k < channels; ++k) *out++ = v;
        }
        frames -= n;
    }
}

}  // namespace engine
