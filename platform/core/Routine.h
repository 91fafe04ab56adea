#pragma once
// TimedRoutine: C++20 coroutines that run in steps between frames.
//
//   Routine MyComp::fadeOut() {
//       for (int i = 0; i < 10; ++i) { setAlpha(1 - i / 10.f); co_await waitGame(0.1); }
//   }
//   startRoutine(fadeOut(), "fade");
//
// A routine belongs to the component that started it and ends with that component's object
// (deactivation or destruction). The first step runs inside the starting call. Each wait is an
// awaitable held in the coroutine frame: waiting allocates nothing; waits on time sit in a
// time-ordered queue.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace heist {

class RoutineScheduler;
class AsyncLoad;

/// Identifies a started routine; stays valid (and reads as finished) after the routine ends.
struct RoutineHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  ///< 0 means "no routine"
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        RoutineHandle self;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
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

    /// Gives up ownership (to the scheduler).
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

// ---- Waits -------------------------------------------------------------------------------

/// Resume on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Resume on the first frame by which `seconds` of game time have passed since the wait began.
/// Never resumes while the time scale is 0.
struct WaitGame {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Like WaitGame, but in real (unscaled) time.
struct WaitReal {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Resume on the first frame (from the next one on) on which `pred()` is true; tested once a
/// frame. The predicate moves into the scheduler when the routine suspends (captures up to two
/// pointers in size allocate nothing).
template <class F>
struct WaitUntil {
    F pred;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

/// Resume once another routine has ended (at once if it already has).
struct WaitRoutine {
    RoutineHandle other;
    bool await_ready() const noexcept;
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Resume once an asynchronous scene load has finished.
struct WaitLoad {
    std::shared_ptr<AsyncLoad> load;
    bool await_ready() const noexcept;
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline NextFrame nextFrame() {
    return {};
}
inline WaitGame waitGame(double seconds) {
    return {seconds};
}
inline WaitReal waitReal(double seconds) {
    return {seconds};
}
template <class F>
WaitUntil<F> waitUntil(F pred) {
    // g++ 12 destroys a closure written inside a co_await expression twice when it owns
    // resources (a captured std::string or shared_ptr is freed twice). Conditions therefore
    // capture only pointers, references and plain values: `[this] { return done; }`.
    static_assert(std::is_trivially_destructible_v<F>,
                  "waitUntil: capture only pointers, references and plain values in the condition");
    return {std::move(pred)};
}
inline WaitRoutine waitRoutine(RoutineHandle h) {
    return {h};
}
inline WaitLoad waitLoad(std::shared_ptr<AsyncLoad> load) {
    return {std::move(load)};
}

namespace detail {
void suspendUntil(Routine::Handle h, std::function<bool()> pred);
}

template <class F>
void WaitUntil<F>::await_suspend(Routine::Handle h) {
    // Moved out now: the awaiter itself is not relied on to outlive the suspension.
    detail::suspendUntil(h, std::function<bool()>(std::move(pred)));
}

}  // namespace heist
