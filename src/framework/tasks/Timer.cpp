/*
 * Advances a repeating timer by frame time and calls back when its duration is reached.
 */
#include "framework/tasks/Timer.h"

#include "platform/core/Time.h"

namespace Vorelle {

Timer::Timer(engine::Owner owner_, Callback callback_, float duration_, std::any param_)
    : duration(duration_), callback(std::move(callback_)), param(std::move(param_)), owner(std::move(owner_)) {}

void Timer::Restart() {
    time = 0;
    allTime = 0;
    count = 0;
    running = true;
}

void Timer::Update() {
    if (!owner.alive()) {
        running = false;
        callback = nullptr;
        Stop();
        return;
    }
    if (!running) return;
    const double dt = engine::Time::deltaTime();
    time += dt;
    allTime += dt;
    if (time + engine::Time::kEpsilon >= duration) {
        // Reset before the callback. With duration 1 and 0.4 s frames it fires at 1.2 s, then at
        // 2.4 s.
        time = 0;
        ++count;
        if (callback) callback(*this);
    }
}

}  // namespace Vorelle
