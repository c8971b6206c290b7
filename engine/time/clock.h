#pragma once
// Frame time. Headless runs advance by a fixed frame step (60 frames per second unless told).
#include <cstdint>

namespace engine {

class Clock {
public:
    // Starts a frame of `unscaledDelta` real seconds.
    void beginFrame(double unscaledDelta) {
        unscaledDelta_ = unscaledDelta;
        delta_ = unscaledDelta * timeScale_;
        time_ += delta_;
        realtime_ += unscaledDelta;
        ++frameCount_;
    }

    float deltaTime() const { return static_cast<float>(delta_); }
    float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
    double time() const { return time_; }                      // scaled seconds since start
    double realtimeSinceStartup() const { return realtime_; }  // unscaled seconds since start
    uint64_t frameCount() const { return frameCount_; }

    // 0 freezes scaled time (and with it physics, delayed calls, scaled waits and scaled tweens).
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }

    // The physics step, in scaled seconds.
    float fixedDeltaTime() const { return fixedDelta_; }
    void setFixedDeltaTime(float s) { fixedDelta_ = s > 0 ? s : fixedDelta_; }

    // Frames per second of the headless frame loop.
    int frameRate() const { return fps_; }
    void setFrameRate(int fps) { fps_ = fps > 0 ? fps : fps_; }
    double frameStep() const { return 1.0 / fps_; }

private:
    double unscaledDelta_ = 0, delta_ = 0, time_ = 0, realtime_ = 0;
    uint64_t frameCount_ = 0;
    float timeScale_ = 1.f;
    float fixedDelta_ = 0.02f;
    int fps_ = 60;
};

}  // namespace engine
