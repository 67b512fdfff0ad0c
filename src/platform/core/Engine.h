#pragma once
// The frame loop. One frame, in this order (tests rely on it):
//   0. a pending scene load is performed;
//   1. input and pointer events (the input hook);
//   2. fixed steps (FixedUpdate) for the time accumulated;
//   3. component Starts (creation order), then Updates (creation order);
//   4. task resumption (Coroutines::ResumeAll);
//   5. the late steps, in the order of Engine::LateStep (tweens, canvas layout, the scripted
//      player, HTTP answers), then late hooks added with AddLateHook in the order they were added;
//   6. deferred destruction (and delayed destroys that came due);
//   7. drawing (the draw hook), only when a frame must be shown.
// Each phase catches and logs errors escaping program code. Step always runs the draw hooks;
// a draw hook decides itself whether a frame must be shown (headless runs skip most).
// Fixed steps: scaled time accumulates and every whole 0.02 s (with Time::kEpsilon slack) runs
// one FixedUpdate pass, at most 10 per frame. Run with the wall clock caps a frame at 0.25 s.
#include <functional>
#include <string>

#include "platform/core/Owner.h"

namespace engine {

class Engine {
public:
    using Hook = std::function<void()>;
    // The late phase's fixed steps, run in this order whichever layer filled them first. Each
    // layer's register call fills its own step; an empty step is skipped.
    enum class LateStep {
        Tweens,   // tweens advance on game time (the UI)
        Layout,   // canvases lay out what tweens and updates moved (the UI)
        Driver,   // a scripted player reads the settled frame (the app's autoplay)
        Http,     // finished transfers deliver their answers (the network part)
        Count
    };
    static const char* LateStepName(LateStep step);
    // Fills (or with an empty hook, clears) a step; kept across Shutdown. Filling it again replaces it.
    // The step empties unrun once its owner is gone.
    static void SetLateStep(Owner owner, LateStep step, Hook h);
    static bool HasLateStep(LateStep step);
    // Installs a hook for a phase; returns an id for RemoveHook. The hook is removed unrun once
    // its owner is gone (a component hooking a phase passes itself).
    static int AddInputHook(Owner owner, Hook h);
    static int AddLateHook(Owner owner, Hook h);
    static int AddDrawHook(Owner owner, Hook h);
    static void RemoveHook(int id);
    // Hooks added above are removed by Shutdown. A layer that installs its hooks once per process
    // (a static registration) passes Owner::Process() and keepOnShutdown = true.
    enum class Phase { Input, Late, Draw };
    static int AddHook(Owner owner, Phase phase, Hook h, bool keepOnShutdown);
    // Runs inside Shutdown after every object is destroyed and before the settings store closes:
    // layers reset their own singletons and caches here. Kept across Shutdown; dropped unrun once
    // its owner is gone (a layer's reset passes Owner::Process()).
    static int AddShutdownHook(Owner owner, Hook h);
    // Runs for every engine object as its destruction takes effect: after its OnDestroy, when it
    // already tests destroyed and its memory is still there. Layers that keep work for objects
    // (tweens) end it here. Kept across Shutdown; dropped unrun once its owner is gone.
    using GoneHook = std::function<void(const Object& gone)>;
    static int AddObjectGoneHook(Owner owner, GoneHook h);

    // Runs one frame of `dt` unscaled seconds.
    static void Step(double dt);
    // Runs frames until Application::Quit or `maxFrames` (0 = no limit). With fixedDt > 0 every
    // frame advances that much; else the wall clock paced to the target frame rate.
    static int Run(int64_t maxFrames = 0, double fixedDt = 0);
    // Idle pacing of the wall-clock loop (Run without a fixed step; fixed-step runs never idle, so
    // tests and the self-player see the same frames either way). Once no activity probe has
    // reported activity for `afterSeconds`, frames come at `fps` (0 = never idle) and between
    // them the idle waiter may wake the loop for input; the first active frame brings back the
    // target rate. Defaults (again after Shutdown): 15 fps after 1 s.
    static void SetIdlePacing(int fps, double afterSeconds);
    // A probe answers true while something needs the full frame rate (input came, an animation
    // runs). Probed after every wall-clock frame. Kept across Shutdown; dropped once its owner is gone.
    static void AddActivityProbe(Owner owner, std::function<bool()> probe);
    // Waits at most `seconds`; true when it returned early because input is waiting. Kept across
    // Shutdown; without one (or once its owner is gone) the idle loop sleeps.
    static void SetIdleWaiter(Owner owner, std::function<bool(double seconds)> wait);
    // True while the wall-clock loop runs at the idle rate.
    static bool idle();
    // Destroys every object (persistent ones too), stops every task, clears caches. Tests call
    // this between cases. In order: every task stopped; every object destroyed (OnDisable,
    // OnDestroy); shutdown hooks; scene state and scene listeners, template cache, frame hooks
    // (except kept ones), time and quit flag reset; settings store closed (memory cleared).
    // The component registry, kept hooks, unload-assets hooks and log listeners stay.
    static void Shutdown();
    // True while the engine is inside a frame's program phases.
    static bool inFrame();
};

// Runs `fn`, catching and logging what escapes it with `where` as context. True if it returned.
bool Guard(const char* where, const std::function<void()>& fn);

}  // namespace engine
