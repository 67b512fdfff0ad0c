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
    std::atomic<std::thread::id> mainThread{};
};

Queue& Q() {
    // Never destroyed: a worker thread may still post while the process exits.
    static Queue* q = new Queue();
    return *q;
}

engine::Routine NextFrameTask(std::function<void()> action) {
    co_await engine::NextFrame();
    if (action) action();
}

}  // namespace

MainThreadDispatcher* MainThreadDispatcher::Instance() {
    return IsMainThread() ? Q().live : nullptr;
}

void MainThreadDispatcher::Post(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(Q().mutex);
    Q().items.push_back(std::move(action));
}

void MainThreadDispatcher::Enqueue(std::function<engine::Routine()> make) {
    if (MainThreadDispatcher* d = Instance()) {
        d->StartCoroutine(make());
        return;
    }
    Post([make = std::move(make)] {
        if (MainThreadDispatcher* d = Instance()) d->StartCoroutine(make());
    });
}

void MainThreadDispatcher::RunNextFrame(std::function<void()> action) {
    Enqueue([action = std::move(action)] { return NextFrameTask(action); });
}

bool MainThreadDispatcher::IsMainThread() { return Q().mainThread.load() == std::this_thread::get_id(); }

size_t MainThreadDispatcher::PendingCount() {
    std::lock_guard<std::mutex> lock(Q().mutex);
    return Q().items.size();
}

void MainThreadDispatcher::Reset() {
    std::deque<std::function<void()>> dropped;
    std::lock_guard<std::mutex> lock(Q().mutex);
    std::swap(dropped, Q().items);
}

void MainThreadDispatcher::Awake() {
    if (Q().live && Q().live != this) {
        engine::Log::Warning("MainThreadDispatcher: a second dispatcher is idle; the first one runs the queue");
        return;
    }
    Q().mainThread.store(std::this_thread::get_id());
    Q().live = this;
}

void MainThreadDispatcher::Update() {
    if (Q().live == this) Drain();
}

void MainThreadDispatcher::OnDestroy() {
    if (Q().live == this) Q().live = nullptr;
}

void MainThreadDispatcher::Drain() {
    std::deque<std::function<void()>> items;
    {
        std::lock_guard<std::mutex> lock(Q().mutex);
        std::swap(items, Q().items);
    }
    // Work posted while these run waits for the next frame.
    for (auto& item : items) engine::Guard("MainThreadDispatcher", item);
}

}  // namespace LumenSDKNS

REGISTER_COMPONENT_AS(MainThreadDispatcher, LumenSDKNS::MainThreadDispatcher, "MainThreadDispatcher")
