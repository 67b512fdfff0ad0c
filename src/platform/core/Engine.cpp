/*
 * Runs the frame loop and keeps the callbacks that other layers plug into it. One process-wide
 * EngineState holds them, each with an Owner, and a callback whose owner is no longer alive is
 * skipped or dropped unrun. Run paces the frames and calls Step, which drives the phases and
 * reaches these callbacks through Guard, so an exception in one is logged and the others still
 * run. Shutdown takes down objects and tasks and resets the per-run state, so that Run can start
 * again.
 */
#include "platform/core/Engine.h"

#include "platform/core/FrameStats.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Coroutine.h"
#include "platform/core/EngineInternals.h"
#include "platform/core/GlobalSlot.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"

namespace engine {

namespace {
enum class HookKind { Input, Late, Draw, Shutdown };

struct HookEntry {
    int id;
    HookKind kind;
    Engine::Hook fn;
    bool keep;
    Owner owner;
    // Set before the entry leaves the list: a RunHooks pass under way walks its own copy and can
    // learn of a removal only through this flag.
    bool removed = false;
};

struct EngineState {
    // Shared by hooks and gone hooks, so RemoveHook can search both lists with one id. Shutdown
    // does not reset it, so ids from an earlier run are not handed out again.
    int nextId = 0;
    std::vector<std::shared_ptr<HookEntry>> hooks;
    struct GoneEntry {
        int id;
        std::shared_ptr<Engine::GoneHook> fn;
        Owner owner;
    };
    std::vector<GoneEntry> goneHooks;
    bool shuttingDown = false;  // Shutdown drops everything unrun: no gone hooks then
    struct LateStepEntry {
        Engine::Hook fn;
        Owner owner;
    };
    std::shared_ptr<LateStepEntry> lateSteps[static_cast<size_t>(Engine::LateStep::Count)];
    double fixedAccumulator = 0;
    struct Probe {
        std::function<bool()> fn;
        Owner owner;
    };
    std::vector<Probe> activityProbes;
    std::function<bool(double)> idleWaiter;
    Owner idleWaiterOwner;
    int idleFps = 15;  // the defaults again after Shutdown
    double idleAfter = 1.0;
    bool idle = false;
};
EngineState& TheEngine() {
    // Allocated once and not freed, so code running during static destruction at exit still finds
    // it.
    static EngineState* s = new EngineState;
    return *s;
}

int AddHookOf(HookKind kind, Engine::Hook h, bool keep, Owner owner) {
    auto& e = TheEngine();
    int id = 1000000 + ++e.nextId;
    e.hooks.push_back(std::make_shared<HookEntry>(HookEntry{id, kind, std::move(h), keep, std::move(owner)}));
    return id;
}

void RunLateSteps() {
    for (size_t i = 0; i < static_cast<size_t>(Engine::LateStep::Count); ++i) {
        // A copy: a step may replace itself while it runs.
        auto step = TheEngine().lateSteps[i];
        if (!step) continue;
        if (!step->owner.alive()) {
            // Its owner is gone: the step empties, unrun.
            if (TheEngine().lateSteps[i] == step) TheEngine().lateSteps[i] = nullptr;
            continue;
        }
        if (step->fn) Guard(Engine::LateStepName(static_cast<Engine::LateStep>(i)), step->fn);
    }
}

void RunHooks(HookKind kind, const char* where) {
    // Copying the shared_ptrs fixes the set for this pass: a hook added by a hook first runs in
    // the next pass, and an entry erased meanwhile stays valid here.
    auto hooks = TheEngine().hooks;
    bool dropped = false;
    for (auto& h : hooks) {
        if (h->kind != kind || h->removed) continue;
        if (!h->owner.alive()) {
            h->removed = true;
            dropped = true;
            continue;
        }
        if (h->fn) Guard(where, h->fn);
    }
    if (dropped) std::erase_if(TheEngine().hooks, [](auto& h) { return h->removed; });
}

HookKind KindOf(Engine::Phase p) {
    switch (p) {
        case Engine::Phase::Input: return HookKind::Input;
        case Engine::Phase::Late: return HookKind::Late;
        case Engine::Phase::Draw: return HookKind::Draw;
    }
    // Reached only by a value outside the three phases, which then counts as Late.
    return HookKind::Late;
}
}  // namespace

// Catches any thrown type, not just std::exception. An empty fn would throw std::bad_function_call
// and be logged as an error, so callers test optional callbacks first.
bool Guard(const char* where, const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (...) {
        Log::Error(std::string("Exception in ") + where + ": " + ExceptionText(std::current_exception()));
        return false;
    }
}

int Engine::AddInputHook(Owner owner, Hook h) { return AddHookOf(HookKind::Input, std::move(h), false, std::move(owner)); }
int Engine::AddLateHook(Owner owner, Hook h) { return AddHookOf(HookKind::Late, std::move(h), false, std::move(owner)); }
int Engine::AddDrawHook(Owner owner, Hook h) { return AddHookOf(HookKind::Draw, std::move(h), false, std::move(owner)); }
int Engine::AddHook(Owner owner, Phase phase, Hook h, bool keepOnShutdown) {
    return AddHookOf(KindOf(phase), std::move(h), keepOnShutdown, std::move(owner));
}
int Engine::AddShutdownHook(Owner owner, Hook h) {
    return AddHookOf(HookKind::Shutdown, std::move(h), true, std::move(owner));
}

const char* Engine::LateStepName(LateStep step) {
    switch (step) {
        case LateStep::Tweens: return "late step tweens";
        case LateStep::Layout: return "late step layout";
        case LateStep::Driver: return "late step driver";
        case LateStep::Http: return "late step http";
        case LateStep::Count: break;
    }
    return "late step";
}

// Swaps in a new entry instead of editing the old one, so a step that replaces itself goes on
// running in the entry RunLateSteps still holds.
void Engine::SetLateStep(Owner owner, LateStep step, Hook h) {
    if (step >= LateStep::Count) return;
    TheEngine().lateSteps[static_cast<size_t>(step)] =
        h ? std::make_shared<EngineState::LateStepEntry>(EngineState::LateStepEntry{std::move(h), std::move(owner)})
          : nullptr;
}

bool Engine::HasLateStep(LateStep step) {
    if (step >= LateStep::Count) return false;
    auto& entry = TheEngine().lateSteps[static_cast<size_t>(step)];
    return entry != nullptr && entry->owner.alive();
}

void Engine::RemoveHook(int id) {
    auto& hooks = TheEngine().hooks;
    for (auto& h : hooks)
        if (h->id == id) h->removed = true;
    std::erase_if(hooks, [](auto& h) { return h->removed; });
    std::erase_if(TheEngine().goneHooks, [id](auto& g) { return g.id == id; });
}

int Engine::AddObjectGoneHook(Owner owner, GoneHook h) {
    auto& e = TheEngine();
    int id = 1000000 + ++e.nextId;
    e.goneHooks.push_back({id, std::make_shared<GoneHook>(std::move(h)), std::move(owner)});
    return id;
}

void EngineInternals::NotifyGone(const Object& gone) {
    auto& hooks = TheEngine().goneHooks;
    if (hooks.empty() || TheEngine().shuttingDown) return;
    // Runs once per destroyed object: no copy of the list; a hook may add or remove hooks.
    bool dropped = false;
    for (size_t i = 0; i < hooks.size(); ++i) {
        if (!hooks[i].owner.alive()) {
            hooks[i].fn = nullptr;
            dropped = true;
            continue;
        }
        // Keeps the function alive if the hook removes itself, and frees the call from hooks[i],
        // which may move when a hook adds another and the vector grows.
        std::shared_ptr<Engine::GoneHook> fn = hooks[i].fn;
        if (fn && *fn) Guard("object gone hook", [&] { (*fn)(gone); });
    }
    if (dropped) std::erase_if(hooks, [](auto& g) { return !g.fn; });
}

bool Engine::inFrame() { return TheWorld().inFrame; }

void Engine::Step(double dt) {
    auto& w = TheWorld();
    if (w.inFrame) {
        Log::Error("Engine::Step called inside a frame; ignored");
        return;
    }
    w.inFrame = true;
    // Read once, so turning statistics on during a frame does not record that frame with a start
    // time of 0.
    const bool timed = FrameStats::enabled();
    const double started = timed ? FrameStats::Now() : 0;
    Time::BeginFrame(dt);

    Guard("scene load", [] { SceneManager::ProcessPendingLoad(); });
    RunHooks(HookKind::Input, "input hook");

    auto& e = TheEngine();
    // With a 0.02 s step, 0.25 s of game time passes the loop 12 times: ten passes run
    // FixedUpdate, two only subtract, and about 0.01 s is carried into the next frame.
    e.fixedAccumulator += Time::deltaTime();
    const double fixed = Time::fixedDeltaTime();
    int steps = 0;
    while (e.fixedAccumulator + Time::kEpsilon >= fixed) {
        e.fixedAccumulator -= fixed;
        if (steps++ >= 10) continue;  // a long frame must not snowball; the time is dropped
        Time::SetInFixedStep(true);
        EngineInternals::RunFixedUpdates();
        Time::SetInFixedStep(false);
    }
    // The epsilon lets a step run slightly early, which can leave a tiny negative remainder.
    if (e.fixedAccumulator < 0) e.fixedAccumulator = 0;

    EngineInternals::RunStarts();
    EngineInternals::RunUpdates();
    Coroutines::ResumeAll();
    RunLateSteps();
    RunHooks(HookKind::Late, "late hook");
    EngineInternals::ProcessDestroys();
    // Cleared before drawing, so draw hooks see inFrame() false. Due destroys are done by now,
    // while destroyed objects keep their memory until EndFrameCleanup, after drawing.
    w.inFrame = false;
    const double updated = timed ? FrameStats::Now() : started;
    RunHooks(HookKind::Draw, "draw hook");
    EngineInternals::EndFrameCleanup();
    if (timed) {
        FrameStats::Record(updated - started, FrameStats::Now() - updated);
    }
}

void Engine::SetIdlePacing(int fps, double afterSeconds) {
    TheEngine().idleFps = std::max(0, fps);
    TheEngine().idleAfter = std::max(0.0, afterSeconds);
}

void Engine::AddActivityProbe(Owner owner, std::function<bool()> probe) {
    TheEngine().activityProbes.push_back({std::move(probe), std::move(owner)});
}

void Engine::SetIdleWaiter(Owner owner, std::function<bool(double)> wait) {
    TheEngine().idleWaiterOwner = std::move(owner);
    TheEngine().idleWaiter = std::move(wait);
}

bool Engine::idle() { return TheEngine().idle; }

namespace {
// True when the last frame saw activity: a scene load on its way, or a probe saying so.
bool AnyActivity() {
    auto& all = TheEngine().activityProbes;
    std::erase_if(all, [](const EngineState::Probe& p) { return !p.owner.alive(); });
    if (SceneManager::HasPendingLoad()) return true;
    const auto probes = all;  // a probe may add another
    for (auto& p : probes) {
        // Stays false if the probe is empty or throws, so a failing probe cannot hold the loop at
        // full rate.
        bool active = false;
        if (p.fn) Guard("activity probe", [&] { active = p.fn(); });
        if (active) return true;
    }
    return false;
}

// Sleeps until `until`; when idle, the waiter may end it early for input (then true).
template <class Clock>
bool SleepUntilFrame(typename Clock::time_point until, bool idle) {
    auto& e = TheEngine();
    const double seconds = std::chrono::duration<double>(until - Clock::now()).count();
    if (idle && e.idleWaiter && e.idleWaiterOwner.alive()) {
        bool woke = false;
        // If the waiter throws or returns false before the deadline, the sleep below covers what
        // is left; past the deadline that sleep returns at once.
        Guard("idle waiter", [&] { woke = e.idleWaiter(seconds); });
        if (woke) return true;
    }
    std::this_thread::sleep_until(until);
    return false;
}
}  // namespace

int Engine::Run(int64_t maxFrames, double fixedDt) {
    using clock = std::chrono::steady_clock;
    int64_t frames = 0;
    auto last = clock::now();
    auto next = last;
    auto lastActive = last;
    while (!Application::quitRequested() && (maxFrames <= 0 || frames < maxFrames)) {
        double dt = fixedDt;
        if (fixedDt <= 0) {
            int fps = Time::targetFrameRate() > 0 ? Time::targetFrameRate() : 60;
            auto now = clock::now();
            auto& e = TheEngine();
            if (frames == 0 || AnyActivity()) lastActive = now;
            // An idle rate at or above the target is not used, as it would slow nothing. With the
            // defaults and a 60 fps target, one second without activity stretches the period from
            // about 16.7 ms to 66.7 ms.
            const bool idle = e.idleFps > 0 && e.idleFps < fps &&
                              std::chrono::duration<double>(now - lastActive).count() >= e.idleAfter;
            if (idle != e.idle) {
                e.idle = idle;
                Log::Debug(idle ? "frame pacing: idle, " + std::to_string(e.idleFps) + " fps" : "frame pacing: active");
            }
            if (idle) fps = e.idleFps;
            auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
            // Back from idle: the next frame is one full-rate period away, not the idle one.
            if (!idle && next - now > period) next = now;
            next += period;
            // Deadlines advance by whole periods, not from the end of a frame, so small overruns
            // are made up by shorter sleeps. At 60 fps, being more than about 66.7 ms late gives
            // up the old schedule; a wake by the waiter also restarts it from the present.
            if (next > now) {
                if (SleepUntilFrame<clock>(next, idle)) next = clock::now();
            } else if (now - next > period * 4) next = now;  // far behind: do not try to catch up
            now = clock::now();
            // Measured after the sleep. A 2 s stall yields 0.25 s, and the rest is lost because
            // last moves to now.
            dt = std::min(0.25, std::chrono::duration<double>(now - last).count());
            last = now;
        }
        Step(dt);
        ++frames;
    }
    return Application::exitCode();
}

void Engine::Shutdown() {
    auto& w = TheWorld();
    // A flag left set would make Step refuse every later frame.
    w.inFrame = false;
    TheEngine().shuttingDown = true;
    Coroutines::Clear();
    EngineInternals::DestroyEverything();
    Coroutines::Clear();  // tasks started by OnDestroy
    RunHooks(HookKind::Shutdown, "shutdown hook");
    // What the run installed ends with it; the next run starts from every default.
    GlobalSlotBase::ClearAll();
    // Shutdown hooks and cleared slots may have created objects or tasks again, so both are swept
    // once more before scenes and caches are reset.
    EngineInternals::DestroyEverything();
    Coroutines::Clear();
    SceneManager::Reset();
    Template::ClearCache();
    std::erase_if(TheEngine().hooks, [](auto& h) { return !h->keep; });
    TheEngine().fixedAccumulator = 0;
    TheEngine().idle = false;
    // These two must match the initialisers in EngineState, so that the first run and later ones
    // pace alike.
    TheEngine().idleFps = 15;
    TheEngine().idleAfter = 1.0;
    // Lowered only after the last DestroyEverything, so no object destroyed in here reaches the
    // gone hooks.
    TheEngine().shuttingDown = false;
    Time::Reset();
    Application::ResetQuit();
    // Comes last so that shutdown hooks and OnDestroy code can still use the settings.
    Settings::Close();
}

}  // namespace engine
