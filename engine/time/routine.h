#pragma once
// Delayed routines as C++20 coroutines.
//
//   engine::Routine GameController::AdsDelay() {
//       co_await engine::seconds(1.f);      // scaled game time; frozen while the time scale is 0
//       co_await engine::realSeconds(5.f);  // real time, whatever the time scale
//       co_await engine::nextFrame();
//   }
//   startRoutine(AdsDelay(), "AdsDelay");
//
// A routine does nothing until it is started; Behaviour::startRoutine runs its first step at once, up to
// its first co_await. The scheduler owns a started routine and resumes it when its wait is over, in due
// order with the other scheduled work. A routine stops for good when its behaviour or object is
// destroyed (which includes its scene being unloaded). A wait of 0 seconds resumes in the next frame.
// A routine goes on while its behaviour is disabled or its object inactive. A step that throws writes one
// error line naming the routine and ends it. See scheduler.h for the order of scheduled work.
#include <coroutine>
#include <exception>
#include <utility>

namespace engine {

struct RoutineWait {
    enum class Clock { Scaled, Real, Frame };
    Clock clock = Clock::Frame;
    double seconds = 0;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;          // what the routine waits for after its last step
        std::exception_ptr error;  // a step that threw; the scheduler reports it and ends the routine

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    bool valid() const { return static_cast<bool>(h_); }
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

struct RoutineAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = wait; }
    void await_resume() const noexcept {}
};

inline RoutineAwaiter seconds(float s) {
    return {{RoutineWait::Clock::Scaled, s}};
}
inline RoutineAwaiter realSeconds(float s) {
    return {{RoutineWait::Clock::Real, s}};
}
inline RoutineAwaiter nextFrame() {
    return {{RoutineWait::Clock::Frame, 0}};
}

}  // namespace engine
