/*
 * Keeps one process-wide queue of owned work, which callers fill under a mutex and the live
 * dispatcher empties on its own thread. Awake makes a dispatcher live and records its thread;
 * until then work only collects in the queue. Update drains the queue, and OnDestroy gives up the
 * live role but leaves queued items for a later dispatcher. Coroutine tasks use the same queue,
 * unless the caller is on the main thread with a live dispatcher, where they start directly.
 */
#include "ad_sdk/front/MainThreadDispatcher.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace LumenSDKNS {

namespace {

struct Item {
    engine::Owner owner;
    std::function<void()> action;
};

struct Queue {
    std::mutex mutex;
    std::deque<Item> items;
    MainThreadDispatcher* live = nullptr;  // main thread only
    // The default id equals no running thread's id, so IsMainThread is false until the first Awake
    // stores a real one.
    std::atomic<std::thread::id> mainThread{};
};

Queue& MainQueue() {
    // Never destroyed: a worker thread may still post while the process exits.
    static Queue* q = new Queue();
    return *q;
}

engine::Routine NextFrameTask(engine::Owner owner, std::function<void()> action) {
    co_await engine::NextFrame();
    auto keep = owner.pin();
    if (action && owner.alive()) action();
}

// Runs beside a task of the dispatcher and stops it once its owner is gone. Started before the
// task, so each frame it is checked first: the task never resumes after its owner went.
engine::Routine StopWithOwner(engine::Owner owner, std::shared_ptr<engine::CoroutineHandle> task) {
    // The handle is shared because this watcher starts before the task exists; StartOwned fills it
    // in afterwards.
    engine::WaitWhile running([owner, task] { return owner.alive() && task->running(); });
    co_await running;
    if (task->running()) engine::Coroutines::Stop(*task);
}

void StartOwned(MainThreadDispatcher& d, engine::Owner owner, const std::function<engine::Routine()>& make) {
    if (!owner.alive() || !make) return;
    auto task = std::make_shared<engine::CoroutineHandle>();
    if (!owner.process()) d.StartCoroutine(StopWithOwner(std::move(owner), task));
    *task = d.StartCoroutine(make());
}

}  // namespace

MainThreadDispatcher* MainThreadDispatcher::Instance() {
    return IsMainThread() ? MainQueue().live : nullptr;
}

void MainThreadDispatcher::Post(engine::Owner owner, std::function<void()> action) {
    std::lock_guard<std::mutex> lock(MainQueue().mutex);
    MainQueue().items.push_back({std::move(owner), std::move(action)});
}

void MainThreadDispatcher::Enqueue(engine::Owner owner, std::function<engine::Routine()> make) {
    // Instance is null off the main thread, and also on it while no dispatcher is live; both cases
    // fall through to the queue.
    if (MainThreadDispatcher* d = Instance()) {
        StartOwned(*d, std::move(owner), make);
        return;
    }
    // A separate copy for the queue item: moving owner both into Post's argument and into the
    // closure would leave one of them empty.
    engine::Owner held = owner;
    Post(std::move(held), [owner = std::move(owner), make = std::move(make)] {
        if (MainThreadDispatcher* d = Instance()) StartOwned(*d, owner, make);
    });
}

void MainThreadDispatcher::RunNextFrame(engine::Owner owner, std::function<void()> action) {
    Enqueue(owner, [owner, action = std::move(action)] { return NextFrameTask(owner, action); });
}

bool MainThreadDispatcher::IsMainThread() { return MainQueue().mainThread.load() == std::this_thread::get_id(); }

size_t MainThreadDispatcher::PendingCount() {
    std::lock_guard<std::mutex> lock(MainQueue().mutex);
    return MainQueue().items.size();
}

void MainThreadDispatcher::Reset() {
    // Declared before the lock, so the dropped actions are destroyed after the mutex is released;
    // a destructor that posts again would otherwise block on it.
    std::deque<Item> dropped;
    std::lock_guard<std::mutex> lock(MainQueue().mutex);
    std::swap(dropped, MainQueue().items);
}

void MainThreadDispatcher::Awake() {
    if (MainQueue().live && MainQueue().live != this) {
        engine::Log::Warning("MainThreadDispatcher: a second dispatcher is idle; the first one runs the queue");
        return;
    }
    MainQueue().mainThread.store(std::this_thread::get_id());
    MainQueue().live = this;
}

void MainThreadDispatcher::Update() {
    if (MainQueue().live == this) Drain();
}

void MainThreadDispatcher::OnDestroy() {
    if (MainQueue().live == this) MainQueue().live = nullptr;
}

void MainThreadDispatcher::Drain() {
    // The queue is swapped out under the lock and run without it, so an action may call Post. If A
    // and B are queued and A posts C, this pass runs A and B, and C waits in the shared queue.
    std::deque<Item> items;
    {
        std::lock_guard<std::mutex> lock(MainQueue().mutex);
        std::swap(items, MainQueue().items);
    }
    // Work posted while these run waits for the next frame.
    for (Item& item : items) {
        auto keep = item.owner.pin();
        if (item.action && item.owner.alive()) engine::Guard("MainThreadDispatcher", item.action);
    }
}

}  // namespace LumenSDKNS

REGISTER_COMPONENT_AS(MainThreadDispatcher, LumenSDKNS::MainThreadDispatcher, "MainThreadDispatcher")
