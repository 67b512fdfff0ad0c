#pragma once
// Resumable tasks as C++20 coroutines, hosted by a component (the engine's StartCoroutine).
//
//   engine::Routine Panel::Blink() {
//       co_await engine::WaitSeconds(0.5f);   // scaled game time
//       co_await engine::NextFrame();
//       engine::WaitWhile busy([this] { return loading; });  // a named awaiter, see below
//       co_await busy;
//       co_await otherHandle;                 // another task's end
//   }
//   auto h = StartCoroutine(Blink());        // on this component: stops when it goes
//
// Rules: StartCoroutine runs the routine at once up to its first suspension. A task suspended in
// frame N resumes no earlier than frame N+1, in the task phase of the frame (after Updates).
// A task stops when stopped by handle, by routine or all at once, and when its host component is
// destroyed or its object deactivated. Stopping destroys the coroutine frame (locals unwind).
// An exception escaping the routine ends that task and is logged.
// Details: StartCoroutine on a destroyed host or an inactive object logs an error and runs
// nothing. Waits are checked in start order each frame; WaitSeconds(t) started at game time T
// resumes in the first later frame whose time reaches T + t - Time::kEpsilon (so 0.5 s at
// 1/60 s steps is 30 frames; a 0 s wait still takes one frame). A task stopped while it runs
// (by itself, by another routine it started, or by its host going away) stops at its next
// suspension. A routine that is never started is freed with its last Routine copy.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class Component;
struct RoutineState;

// The coroutine type. Copies share one routine; Stop by routine uses any copy.
class Routine {
public:
    struct promise_type;
    using handle_type = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(std::shared_ptr<RoutineState> s);
    bool valid() const { return state_ != nullptr; }
    const std::shared_ptr<RoutineState>& state() const { return state_; }

private:
    std::shared_ptr<RoutineState> state_;
    std::shared_ptr<void> owner_;  // frees the frame of a routine that was never started
};

// Handle of a running task; empty when the routine ended during StartCoroutine.
class CoroutineHandle {
public:
    CoroutineHandle() = default;
    explicit CoroutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool running() const;
    explicit operator bool() const { return state_ != nullptr; }
    bool operator==(const CoroutineHandle& o) const { return state_ == o.state_; }
    const std::shared_ptr<RoutineState>& state() const { return state_; }

private:
    std::shared_ptr<RoutineState> state_;
};

// What a suspended task waits for.
struct WaitCondition {
    enum Kind { Frame, Seconds, SecondsRealtime, While, Task } kind = Frame;
    double until = 0;                  // game time (or unscaled time) at which it may go on
    std::function<bool()> predicate;   // While: wait while it returns true
    std::shared_ptr<RoutineState> task;
    int64_t suspendedFrame = 0;
};

struct RoutineState {
    std::coroutine_handle<> handle;
    WaitCondition wait;
    Component* host = nullptr;
    bool started = false;
    bool finished = false;
    bool stopped = false;
    bool resuming = false;  // its code is running now (stops then take effect at its suspension)
    ~RoutineState();
};

struct Routine::promise_type {
    std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();
    Routine get_return_object() {
        state->handle = handle_type::from_promise(*this);
        return Routine(state);
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();  // logs and ends the task
};

// Awaitables.
//
// Rule: never co_await a WaitWhile / WaitUntil temporary built, in the co_await expression itself,
// from a capturing lambda. g++ 12 destroys such a temporary twice when the
// task is stopped while it waits (the captures are destroyed twice: a crash or a double release).
// Name the awaiter and await the name. A test scans the sources for the pattern.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};
struct WaitSeconds {
    double seconds;
    explicit WaitSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};
struct WaitSecondsRealtime {
    double seconds;
    explicit WaitSecondsRealtime(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};
struct WaitWhile {
    std::function<bool()> predicate;
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};
// co_await on a handle waits for that task's end (or its stop).
struct WaitTask {
    std::shared_ptr<RoutineState> task;
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};
inline WaitTask operator co_await(const CoroutineHandle& h) { return WaitTask{h.state()}; }

// Scheduling, hosted by components.
class Coroutines {
public:
    static CoroutineHandle Start(Component* host, Routine routine);
    static void Stop(const CoroutineHandle& handle);
    static void Stop(Component* host, const Routine& routine);
    static void StopAll(Component* host);
    static size_t RunningCount(const Component* host = nullptr);
    // Engine use: resume every task whose wait is over (once per frame, task phase).
    static void ResumeAll();
    // Engine use: the host goes away or is deactivated.
    static void OnHostGone(Component* host);
    static void Clear();
};

}  // namespace engine
