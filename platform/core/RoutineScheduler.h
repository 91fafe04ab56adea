#pragma once
// Runs routines: slots with generations (so stale handles and queue entries are harmless),
// a next-frame list, two time-ordered queues (game and real time), condition waits, waits on
// other routines, and delayed calls by name.
//
// Cost model: a frame with nothing due touches only the heads of the queues; resuming a
// routine is one heap pop plus the resume. Waits allocate nothing once the queues have grown.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace heist {

class ScriptComponent;

class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Takes the routine, runs its first step, returns its handle (which may already read as
    /// finished).
    RoutineHandle start(Routine routine, ScriptComponent* owner, std::string name);
    /// Stops a routine; safe on finished or stale handles and from inside the routine itself
    /// (then it ends at its next suspension).
    void stop(RoutineHandle h);
    [[nodiscard]] bool alive(RoutineHandle h) const;
    const std::string& name(RoutineHandle h) const;

    /// Phase 5 of a frame: resumes what is due. `gameTime`/`realTime` are the frame's clock.
    void resume(double gameTime, double realTime, bool gamePaused, unsigned long long frame);

    // Called by the awaitables.
    void waitNextFrame(RoutineHandle h);
    void waitGame(RoutineHandle h, double seconds);
    void waitReal(RoutineHandle h, double seconds);
    void waitUntil(RoutineHandle h, std::function<bool()> pred);
    void waitRoutine(RoutineHandle h, RoutineHandle other);

    /// Delayed call by name of `op` on `target` after `seconds` of game time.
    void invokeLater(Ref<ScriptComponent> target, std::string op, double seconds);
    void cancelInvoke(const ScriptComponent* target, std::string_view op);

    std::size_t liveCount() const { return live_; }
    /// Clock as of the current frame (set by resume and by the engine each frame).
    void setClock(double gameTime, double realTime, unsigned long long frame) {
        gameNow_ = gameTime;
        realNow_ = realTime;
        frame_ = frame;
    }

private:
    struct Slot {
        Routine::Handle h;
        std::uint32_t generation = 1;
        bool live = false;
        bool running = false;
        bool stopRequested = false;
        std::string name;
        std::vector<RoutineHandle> waiters;
    };
    struct Timed {
        double due;
        std::uint64_t seq;
        RoutineHandle h;
        unsigned long long frame;  // frame on which the wait began
        bool operator>(const Timed& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    struct Until {
        RoutineHandle h;
        std::function<bool()> pred;
        unsigned long long frame;  // frame on which the wait began: tested from the next one on
    };
    struct Delayed {
        double due;
        std::uint64_t seq;
        Ref<ScriptComponent> target;
        std::string op;
        bool operator>(const Delayed& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    using TimedQueue = std::priority_queue<Timed, std::vector<Timed>, std::greater<Timed>>;

    Slot* slot(RoutineHandle h);
    const Slot* slot(RoutineHandle h) const;
    void run(RoutineHandle h);
    void finish(RoutineHandle h);
    void drainTimed(TimedQueue& q, double now);

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::vector<RoutineHandle> nextFrame_, thisFrame_, ready_;
    TimedQueue game_, real_;
    std::vector<Timed> deferred_;
    std::vector<Until> until_, untilScratch_;
    std::priority_queue<Delayed, std::vector<Delayed>, std::greater<Delayed>> delayed_;
    std::uint64_t seq_ = 0;
    std::size_t live_ = 0;
    double gameNow_ = 0, realNow_ = 0;
    unsigned long long frame_ = 0;
};

}  // namespace heist
