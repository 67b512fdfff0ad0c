/*
 * Carries work from other threads to the main thread through a queue under a mutex. Post appends
 * from anywhere, and the live dispatcher's Update takes the whole queue and runs it; Enqueue skips
 * the queue when it is on the main thread with a dispatcher alive. Awake records the live
 * dispatcher and its thread. The queue belongs to the process and not to the component, so waiting
 * work outlasts a destroyed dispatcher.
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

struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> items;
    MainThreadDispatcher* live = nullptr;  // main thread only
    // The default id matches no running thread, so IsMainThread is false everywhere until the
    // first Awake. Atomic because workers read it without the mutex.
    std::atomic<std::thread::id> mainThread{};
};

Queue& MainQueue() {
    // Never destroyed: a worker thread may still post while the process exits.
    static Queue* q = new Queue();
    return *q;
}

// The action is a parameter, so it lives in the coroutine frame across the wait.
engine::Routine NextFrameTask(std::function<void()> action) {
    co_await engine::NextFrame();
    if (action) action();
}

}  // namespace

MainThreadDispatcher* MainThreadDispatcher::Instance() {
    // The thread test comes first, so a worker gets null and does not touch the unguarded live
    // pointer.
    return IsMainThread() ? MainQueue().live : nullptr;
}

void MainThreadDispatcher::Post(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(MainQueue().mutex);
    MainQueue().items.push_back(std::move(action));
}

void MainThreadDispatcher::Enqueue(std::function<engine::Routine()> make) {
    if (MainThreadDispatcher* d = Instance()) {
        d->StartCoroutine(make());
        return;
    }
    // make is not called until the item runs, so the coroutine is created on the main thread. The
    // dispatcher is looked up again then, and without one the task is dropped.
    Post([make = std::move(make)] {
        if (MainThreadDispatcher* d = Instance()) d->StartCoroutine(make());
    });
}

void MainThreadDispatcher::RunNextFrame(std::function<void()> action) {
    Enqueue([action = std::move(action)] { return NextFrameTask(action); });
}

bool MainThreadDispatcher::IsMainThread() { return MainQueue().mainThread.load() == std::this_thread::get_id(); }

size_t MainThreadDispatcher::PendingCount() {
    std::lock_guard<std::mutex> lock(MainQueue().mutex);
    return MainQueue().items.size();
}

void MainThreadDispatcher::Reset() {
    // Declared before the lock, so it is destroyed after the unlock; a captured object whose
    // destructor posts would otherwise lock the same mutex again.
    std::deque<std::function<void()>> dropped;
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
    // The thread id is kept, so Enqueue on the main thread falls back to Post until another
    // dispatcher awakes.
    if (MainQueue().live == this) MainQueue().live = nullptr;
}

void MainThreadDispatcher::Drain() {
    std::deque<std::function<void()>> items;
    {
        std::lock_guard<std::mutex> lock(MainQueue().mutex);
        // Swapped out so that the actions run without the lock and may post themselves.
        std::swap(items, MainQueue().items);
    }
    // Work posted while these run waits for the next frame.
    for (auto& item : items) engine::Guard("MainThreadDispatcher", item);
}

}  // namespace LumenSDKNS

REGISTER_COMPONENT_AS(MainThreadDispatcher, LumenSDKNS::MainThreadDispatcher, "MainThreadDispatcher")
