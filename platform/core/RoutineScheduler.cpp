/*
 * Owns started coroutines in reusable slots and resumes them as their waits come due. start() runs
 * the first step at once; when a step suspends, the awaitable files the routine's handle in the
 * list or queue for its kind of wait. Each frame resume() works through these in a fixed order and
 * passes due handles to run(), which calls finish() once the routine is done or asked to stop.
 * Queues hold handles, not pointers, so entries of an ended routine stay behind until slot()
 * rejects them.
 */
#include "platform/core/RoutineScheduler.h"

#include <exception>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"
#include "platform/core/UnhandledException.h"

namespace heist {

namespace {
constexpr double kTimeEpsilon = 1e-9;  // absorbs float drift: 3 x (1/60) must reach 0.05
const std::string kNoName;
}  // namespace

// Returning normally lets the coroutine reach its final suspend point, so run() sees done() and
// finishes it like any other, releasing its waiters.
void Routine::promise_type::unhandled_exception() noexcept {
    reportUnhandledException("routine stopped by an exception");
}

RoutineScheduler::RoutineScheduler() {
    slots_.reserve(64);
    nextFrame_.reserve(64);
    thisFrame_.reserve(64);
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& s : slots_)
        if (s.live && s.h) s.h.destroy();
}

RoutineScheduler::Slot* RoutineScheduler::slot(RoutineHandle h) {
    if (!h || h.index >= slots_.size()) return nullptr;
    Slot& s = slots_[h.index];
    // A reused slot has a newer generation: after the routine with handle {3, 1} ends, slot 3
    // holds generation 2 and an old queue entry {3, 1} yields null.
    return (s.live && s.generation == h.generation) ? &s : nullptr;
}

const RoutineScheduler::Slot* RoutineScheduler::slot(RoutineHandle h) const {
    if (!h || h.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[h.index];
    return (s.live && s.generation == h.generation) ? &s : nullptr;
}

bool RoutineScheduler::alive(RoutineHandle h) const {
    const Slot* s = slot(h);
    return s && !s->stopRequested;
}

const std::string& RoutineScheduler::name(RoutineHandle h) const {
    const Slot* s = slot(h);
    return s ? s->name : kNoName;
}

RoutineHandle RoutineScheduler::start(Routine routine, ScriptComponent* owner, std::string name) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.h = h;
    s.live = true;
    s.running = false;
    s.stopRequested = false;
    s.name = std::move(name);
    s.waiters.clear();
    RoutineHandle handle{index, s.generation};
    // The awaitables read both promise fields on suspension, so they must be set before the first
    // step runs.
    h.promise().scheduler = this;
    h.promise().self = handle;
    ++live_;
    if (owner) {
        auto& list = owner->routines_;
        if (list.size() >= 8 && list.size() == list.capacity())
            std::erase_if(list, [this](RoutineHandle r) { return !alive(r); });
        list.push_back(handle);
    }
    run(handle);
    return handle;
}

void RoutineScheduler::run(RoutineHandle h) {
    Slot* s = slot(h);
    if (!s || s->stopRequested) return;
    Routine::Handle coro = s->h;
    s->running = true;
    coro.resume();
    s = &slots_[h.index];  // the slot vector may have grown during the step
    s->running = false;
    if (coro.done() || s->stopRequested) finish(h);
}

void RoutineScheduler::finish(RoutineHandle h) {
    Slot* s = slot(h);
    if (!s) return;
    Routine::Handle coro = s->h;
    s->h = {};
    s->live = false;
    s->stopRequested = false;
    ++s->generation;
    // Generation 0 means no routine, so wrap-around skips it.
    if (s->generation == 0) s->generation = 1;
    std::vector<RoutineHandle> waiters = std::move(s->waiters);
    s->waiters.clear();
    s->name.clear();
    free_.push_back(h.index);
    --live_;
    // Destroyed only after the slot is fully released, because destructors of the coroutine's
    // locals may call back into the scheduler and could even reuse or move this slot.
    if (coro) coro.destroy();
    // Waiters are queued for resume() to drain, so ending a routine does not run others from
    // inside stop().
    for (RoutineHandle w : waiters) ready_.push_back(w);
}

void RoutineScheduler::stop(RoutineHandle h) {
    Slot* s = slot(h);
    if (!s) return;
    if (s->running) {
        s->stopRequested = true;  // ends when its current step suspends
        return;
    }
    finish(h);
}

void RoutineScheduler::waitNextFrame(RoutineHandle h) {
    nextFrame_.push_back(h);
}

void RoutineScheduler::waitGame(RoutineHandle h, double seconds) {
    // A negative or NaN duration counts as 0; the sequence number keeps waits with equal due times
    // in the order they began.
    game_.push({gameNow_ + (seconds > 0 ? seconds : 0), seq_++, h, frame_});
}

void RoutineScheduler::waitReal(RoutineHandle h, double seconds) {
    real_.push({realNow_ + (seconds > 0 ? seconds : 0), seq_++, h, frame_});
}

void RoutineScheduler::waitUntil(RoutineHandle h, std::function<bool()> pred) {
    until_.push_back({h, std::move(pred), frame_});
}

void RoutineScheduler::waitRoutine(RoutineHandle h, RoutineHandle other) {
    if (Slot* o = slot(other))
        o->waiters.push_back(h);
    else
        ready_.push_back(h);
}

void RoutineScheduler::invokeLater(Ref<ScriptComponent> target, std::string op, double seconds) {
    delayed_.push(
        {gameNow_ + (seconds > 0 ? seconds : 0), seq_++, std::move(target), std::move(op)});
}

void RoutineScheduler::cancelInvoke(const ScriptComponent* target, std::string_view op) {
    std::vector<Delayed> keep;
    // A priority queue can't be searched, so it is emptied and rebuilt. Kept entries retain due
    // time and sequence number, hence their order; an empty `op` cancels all calls on the target,
    // and entries whose target is gone are dropped.
    while (!delayed_.empty()) {
        Delayed d = delayed_.top();
        delayed_.pop();
        ScriptComponent* t = d.target.get();
        if (t == target && (op.empty() || d.op == op)) continue;
        if (t) keep.push_back(std::move(d));
    }
    for (auto& d : keep) delayed_.push(std::move(d));
}

void RoutineScheduler::drainTimed(TimedQueue& q, double now) {
    while (!q.empty() && q.top().due <= now + kTimeEpsilon) {
        Timed t = q.top();
        q.pop();
        if (t.frame == frame_) {
            deferred_.push_back(t);  // never resume in the frame the wait began
            continue;
        }
        run(t.h);
    }
    // Pushed back only now: inside the loop a zero-length wait would come to the top again and be
    // popped without end.
    for (const Timed& t : deferred_) q.push(t);
    deferred_.clear();
}

void RoutineScheduler::resume(double gameTime, double realTime, bool gamePaused,
                              unsigned long long frame) {
    // Set first, since waits begun by routines resumed below are measured from this clock and
    // stamped with this frame.
    setClock(gameTime, realTime, frame);

    thisFrame_.clear();
    // Swapped out so that a routine awaiting the next frame again lands in the other list and is
    // not resumed twice here.
    thisFrame_.swap(nextFrame_);
    for (RoutineHandle h : thisFrame_) run(h);

    if (!gamePaused) drainTimed(game_, gameTime);
    drainTimed(real_, realTime);

    if (!until_.empty()) {
        untilScratch_.clear();
        untilScratch_.swap(until_);
        for (std::size_t i = 0; i < untilScratch_.size(); ++i) {
            Until& u = untilScratch_[i];
            if (!alive(u.h)) continue;
            bool due = false;
            if (u.frame != frame_) {
                try {
                    due = u.pred();
                } catch (...) {
                    reportUnhandledException("routine wait condition");
                    stop(u.h);
                    continue;
                }
            }
            if (due) {
                RoutineHandle h = u.h;
                run(h);
            } else {
                until_.push_back(std::move(u));
            }
        }
    }

    // Repeats until nothing new is ready, so chains unwind within one frame: if A waits on B and B
    // on C, C's end resumes B in one batch, and B's end then puts A in the next.
    while (!ready_.empty()) {
        std::vector<RoutineHandle> batch;
        batch.swap(ready_);
        for (RoutineHandle h : batch) run(h);
    }

    if (!gamePaused) {
        while (!delayed_.empty() && delayed_.top().due <= gameTime + kTimeEpsilon) {
            Delayed d = delayed_.top();
            delayed_.pop();
            ScriptComponent* t = d.target.get();
            // A call that comes due while its object is inactive is dropped, not postponed.
            if (!t || !t->object().activeInHierarchy()) continue;
            const OpInfo* op = t->type().op(d.op);
            if (!op) {
                Log::error("delayed call: " + t->type().name + " has no operation '" + d.op + "'");
                continue;
            }
            try {
                op->call(*t, Value());
            } catch (...) {
                reportUnhandledException("delayed call " + t->type().name + "." + d.op);
            }
        }
    }
}

// ---- Awaitables ----

void NextFrame::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->waitNextFrame(h.promise().self);
}
void WaitGame::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->waitGame(h.promise().self, seconds);
}
void WaitReal::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->waitReal(h.promise().self, seconds);
}
bool WaitRoutine::await_ready() const noexcept {
    Engine* e = Engine::current();
    return !e || !e->routines().alive(other);
}
void WaitRoutine::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->waitRoutine(h.promise().self, other);
}
bool WaitLoad::await_ready() const noexcept {
    return !load || load->isDone();
}
void WaitLoad::await_suspend(Routine::Handle h) const {
    // The captured pointer keeps the load alive while it is polled, and await_ready has already
    // ruled out null.
    h.promise().scheduler->waitUntil(h.promise().self, [l = load] { return l->isDone(); });
}

namespace detail {
void suspendUntil(Routine::Handle h, std::function<bool()> pred) {
    h.promise().scheduler->waitUntil(h.promise().self, std::move(pred));
}
}  // namespace detail

}  // namespace heist
