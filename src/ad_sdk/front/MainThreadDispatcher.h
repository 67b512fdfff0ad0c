#pragma once
// The main-thread dispatcher: a component on the SDK front's object that runs, in its Update,
// what other threads handed to it, and hosts the SDK's short tasks (one-frame hand-offs, retry
// delays). Work posted before a dispatcher exists waits for the first one. All work belongs to an
// owner: work whose owner is gone when it is due is dropped unrun, and a task stops once its
// owner is gone. Work posted from another thread is given a shared owner (a shared object's
// `this` or a token), never an engine object; the owner is kept alive while its work runs.
#include <functional>

#include "platform/core/Coroutine.h"
#include "platform/core/Object.h"
#include "platform/core/Owner.h"

namespace LumenSDKNS {

class MainThreadDispatcher : public engine::Component {
public:
    // The live dispatcher, or null.
    static MainThreadDispatcher* Instance();

    // Any thread: `action` runs on the main thread in the dispatcher's next Update, in the order posted.
    static void Post(engine::Owner owner, std::function<void()> action);
    // Starts the task made by `make` on the dispatcher: at once on the main thread, else through Post.
    static void Enqueue(engine::Owner owner, std::function<engine::Routine()> make);
    // A task that waits one frame and then runs `action`.
    static void RunNextFrame(engine::Owner owner, std::function<void()> action);
    // Any thread: whether this is the thread the dispatcher runs on.
    static bool IsMainThread();
    static size_t PendingCount();
    // Drops pending work (engine shutdown, tests).
    static void Reset();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Drain();
};

}  // namespace LumenSDKNS
