/*
 * Runs coroutine tasks on behalf of components, one step at a time. Start runs a routine up to its
 * first wait, each awaiter stores a WaitCondition in the task's state, and ResumeAll later
 * continues the tasks whose condition holds. All tasks share one list in start order. Frames may
 * be destroyed while that list is being walked, so loops that stop or resume tasks work on a copy,
 * and a running frame is destroyed only after it has suspended.
 */
#include "platform/core/Coroutine.h"

#include <algorithm>
#include <vector>

#include "platform/core/EngineInternals.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"

namespace engine {

namespace {
struct Scheduler {
    std::vector<std::shared_ptr<RoutineState>> tasks;  // start order
};
Scheduler& TaskScheduler() {
    static Scheduler* s = new Scheduler;
    return *s;
}

void Untrack(const RoutineState* st) {
    auto& t = TaskScheduler().tasks;
    auto it = std::find_if(t.begin(), t.end(), [st](auto& p) { return p.get() == st; });
    if (it != t.end()) t.erase(it);
}

// Destroys the frame (its locals unwind); what they run may start or stop other tasks.
void DestroyFrame(const std::shared_ptr<RoutineState>& st) {
    // The state is cleared and untracked before destroy, because destructors in the frame can call
    // back into this scheduler. They then find a null handle and cannot destroy the frame twice.
    std::coroutine_handle<> h = st->handle;
    st->handle = nullptr;
    st->wait = WaitCondition{};
    Untrack(st.get());
    if (h) h.destroy();
}

// Does nothing for a task that was not started or has already ended, so repeated stops are
// harmless.
void StopState(const std::shared_ptr<RoutineState>& st) {
    if (!st || !st->started || st->finished || st->stopped) return;
    st->stopped = true;
    // A task that stops itself is still executing in its frame. It is only marked here, and
    // ResumeOnce destroys the frame when control comes back.
    if (!st->resuming && st->handle) DestroyFrame(st);
}

std::string HostText(const RoutineState& st) {
    if (!st.host) return "a task";
    std::string obj = st.host->gameObject() ? st.host->gameObject()->name() : std::string("?");
    return "a task of " + st.host->className() + " on \"" + obj + "\"";
}

void ResumeOnce(const std::shared_ptr<RoutineState>& st) {
    // Cleared before resuming, because the body's next co_await writes its new condition into the
    // same field.
    st->wait = WaitCondition{};
    st->resuming = true;
    st->handle.resume();
    st->resuming = false;
    // An exception has already set finished in unhandled_exception; this covers a normal end.
    if (st->handle && st->handle.done()) st->finished = true;
    if (st->finished || st->stopped) DestroyFrame(st);
}

bool Ready(RoutineState& st) {
    const WaitCondition& w = st.wait;
    // A task continues in a later frame at the earliest: one suspended in frame 10 is not ready
    // before frame 11, even for a wait of 0 seconds. Predicates are not called before then either.
    if (Time::frameCount() <= w.suspendedFrame) return false;
    switch (w.kind) {
        case WaitCondition::Frame: return true;
        // The epsilon keeps a clock that lands just short of the target through rounding from
        // costing one more frame.
        case WaitCondition::Seconds: return Time::time() + Time::kEpsilon >= w.until;
        case WaitCondition::SecondsRealtime: return Time::unscaledTime() + Time::kEpsilon >= w.until;
        case WaitCondition::While: return !w.predicate || !w.predicate();
        // A missing or ended task counts as ready, so its waiter cannot hang. The handle is null
        // once the frame is destroyed.
        case WaitCondition::Task: return !w.task || w.task->finished || w.task->stopped || !w.task->handle;
    }
    return true;
}

void Suspend(std::coroutine_handle<Routine::promise_type> h, WaitCondition w) {
    // Stamps the frame that Ready compares against, so awaiters need not set it themselves.
    w.suspendedFrame = Time::frameCount();
    h.promise().state->wait = std::move(w);
}

// The parameters are taken by value because they must live in the frame across the wait.
Routine DelayRoutine(double seconds, std::function<void()> fn) {
    co_await WaitSeconds(seconds);
    if (fn) fn();
}
}  // namespace

CoroutineHandle Component::Delay(double seconds, std::function<void()> fn) {
    return StartCoroutine(DelayRoutine(seconds, std::move(fn)));
}

Routine::Routine(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {
    if (!state_) return;
    std::weak_ptr<RoutineState> weak = state_;
    // Copies of a Routine share this owner, whose deleter runs when the last copy goes. It frees a
    // frame that was never started; after a start the scheduler does that. The weak pointer keeps
    // the owner from prolonging the state's life.
    owner_ = std::shared_ptr<void>(static_cast<void*>(nullptr), [weak](void*) {
        auto st = weak.lock();
        if (st && !st->started && st->handle) {
            std::coroutine_handle<> h = st->handle;
            st->handle = nullptr;
            h.destroy();
        }
    });
}

RoutineState::~RoutineState() = default;

bool CoroutineHandle::running() const {
    return state_ && state_->started && !state_->finished && !state_->stopped && state_->handle;
}

// Ends only this task: the exception is logged and does not pass through resume into the scheduler
// loop.
void Routine::promise_type::unhandled_exception() {
    state->finished = true;
    Log::Error("Exception in " + HostText(*state) + ": " + ExceptionText(std::current_exception()));
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    Suspend(h, WaitCondition{});
}

void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    WaitCondition w;
    w.kind = WaitCondition::Seconds;
    w.until = Time::time() + seconds;
    Suspend(h, std::move(w));
}

void WaitSecondsRealtime::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    WaitCondition w;
    w.kind = WaitCondition::SecondsRealtime;
    w.until = Time::unscaledTime() + seconds;
    Suspend(h, std::move(w));
}

void WaitWhile::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    WaitCondition w;
    w.kind = WaitCondition::While;
    w.predicate = std::move(predicate);
    Suspend(h, std::move(w));
}

void WaitUntil::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    WaitCondition w;
    w.kind = WaitCondition::While;
    // Waiting until p is stored as waiting while not p: when p() turns true, the lambda returns
    // false and Ready lets the task go on.
    w.predicate = [p = std::move(predicate)] { return !p || !p(); };
    Suspend(h, std::move(w));
}

// A task that has already ended is passed without suspending, so no frame is lost.
bool WaitTask::await_ready() const noexcept {
    return !task || task->finished || task->stopped || !task->handle;
}

void WaitTask::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    WaitCondition w;
    w.kind = WaitCondition::Task;
    w.task = task;
    Suspend(h, std::move(w));
}

// Refuses a used-up or running routine and a host that is gone or inactive, each with a log line
// and an empty handle.
CoroutineHandle Coroutines::Start(Component* host, Routine routine) {
    auto st = routine.state();
    if (!st || !st->handle) {
        Log::Error("StartCoroutine: the routine is empty or was already run");
        return {};
    }
    if (st->started) {
        Log::Error("StartCoroutine: this routine is already running");
        return {};
    }
    if (!host || host->destroyed() || !host->gameObject()) {
        Log::Error("StartCoroutine: the host component is destroyed");
        return {};
    }
    if (!host->gameObject()->activeInHierarchy()) {
        Log::Error("StartCoroutine: " + host->className() + " on \"" + host->gameObject()->name() +
                   "\" cannot start a task while its object is inactive");
        return {};
    }
    st->started = true;
    st->host = host;
    // Listed before its first step, so the body can already be found by StopAll and RunningCount.
    TaskScheduler().tasks.push_back(st);
    ResumeOnce(st);
    // The task ended or was stopped within its first step, so there is nothing left to control.
    if (!st->handle) return {};
    return CoroutineHandle(st);
}

void Coroutines::Stop(const CoroutineHandle& handle) { StopState(handle.state()); }

void Coroutines::Stop(Component* host, const Routine& routine) {
    auto& st = routine.state();
    // A routine started by another component is left alone.
    if (st && st->host == host) StopState(st);
}

void Coroutines::StopAll(Component* host) {
    // Copied because StopState removes entries from the list and destructors in the frames may add
    // some.
    auto tasks = TaskScheduler().tasks;
    for (auto& st : tasks)
        if (st->host == host) StopState(st);
}

size_t Coroutines::RunningCount(const Component* host) {
    // A null host counts the live tasks of all components.
    size_t n = 0;
    for (auto& st : TaskScheduler().tasks)
        if ((!host || st->host == host) && st->handle && !st->finished && !st->stopped) ++n;
    return n;
}

void Coroutines::ResumeAll() {
    auto& s = TaskScheduler();
    if (s.tasks.empty()) return;
    // Tasks started during this pass are not in the copy and wait for the next one. The shared
    // pointers keep each state valid even if an earlier task stops it.
    auto snapshot = s.tasks;
    for (auto& st : snapshot) {
        // Checked at each task's turn, since earlier tasks may have stopped it. The resuming test
        // keeps a nested call from re-entering a frame that is executing.
        if (!st->handle || st->finished || st->stopped || st->resuming) continue;
        bool ready = false;
        try {
            ready = Ready(*st);
        } catch (...) {
            Log::Error("Exception in the wait condition of " + HostText(*st) + ": " +
                       ExceptionText(std::current_exception()));
            // A throwing condition ends its own task; the others still get their turn.
            StopState(st);
            continue;
        }
        if (ready) ResumeOnce(st);
    }
}

// Stops the host's tasks so that none is resumed after it. If one of them is executing right now,
// its frame goes at its next suspension.
void Coroutines::OnHostGone(Component* host) {
    auto& s = TaskScheduler();
    if (s.tasks.empty()) return;
    auto tasks = s.tasks;
    for (auto& st : tasks)
        if (st->host == host) StopState(st);
}

void Coroutines::Clear() {
    // Destructors may start new tasks, so the list is emptied again, up to 8 times so that tasks
    // that keep starting others cannot loop forever.
    for (int pass = 0; pass < 8 && !TaskScheduler().tasks.empty(); ++pass) {
        // Moved out first, so removals and additions during the destruction touch the shared list
        // and not the one being walked.
        auto tasks = std::move(TaskScheduler().tasks);
        TaskScheduler().tasks.clear();
        for (auto& st : tasks) {
            st->stopped = true;
            if (st->handle && !st->resuming) DestroyFrame(st);
        }
    }
}

}  // namespace engine
