#pragma once
// The frame loop. One frame, in this order (tests rely on it):
//   0. a pending scene load is performed;
//   1. input and pointer events (the input hook);
//   2. fixed steps (FixedUpdate) for the time accumulated;
//   3. component Starts (creation order), then Updates (creation order);
//   4. task resumption (Coroutines::ResumeAll);
//   5. tweens and other late hooks (the late hooks, in registration order);
//   6. deferred destruction (and delayed destroys that came due);
//   7. drawing (the draw hook), only when a frame must be shown.
// Each phase catches and logs errors escaping program code.
#include <functional>
#include <string>

namespace engine {

class Engine {
public:
    using Hook = std::function<void()>;
    // Installs a hook for a phase; returns an id for RemoveHook.
    static int AddInputHook(Hook h);
    static int AddLateHook(Hook h);
    static int AddDrawHook(Hook h);
    static void RemoveHook(int id);

    // Runs one frame of `dt` unscaled seconds.
    static void Step(double dt);
    // Runs frames until Application::Quit or `maxFrames` (0 = no limit). With fixedDt > 0 every
    // frame advances that much; else the wall clock paced to the target frame rate.
    static int Run(int64_t maxFrames = 0, double fixedDt = 0);
    // Destroys every object (persistent ones too), stops every task, clears caches. Tests call
    // this between cases.
    static void Shutdown();
    // True while the engine is inside a frame's program phases.
    static bool inFrame();
};

// Runs `fn`, catching and logging what escapes it with `where` as context. True if it returned.
bool Guard(const char* where, const std::function<void()>& fn);

}  // namespace engine
