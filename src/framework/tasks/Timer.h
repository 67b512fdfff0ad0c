#pragma once
// A repeating timer living as a scene object of the scene current at its creation (so it is first
// updated the frame after). While running it adds each frame's delta to its counters; when the
// time since the last firing reaches `duration` it resets that time to 0 (the overshoot is dropped,
// not carried), counts one firing and calls back: at most one firing per frame.
//
// Time is summed in double and compared with the engine's slack, so 60 frames of 1/60 s make 1 s.
// A timer belongs to its owner: once the owner is gone the timer stops (it destroys itself)
// without calling back again.
#include <any>
#include <functional>

#include "framework/scenes/SceneObject.h"
#include "platform/core/Owner.h"

namespace Vorelle {

class ITimer {
public:
    virtual ~ITimer() = default;
    virtual void Pause() = 0;
    virtual void Continue() = 0;
    virtual void Restart() = 0;
    // Destroys the timer as a scene object; Running() keeps its last value.
    virtual void Stop() = 0;
    virtual bool Running() const = 0;
    virtual float GetRunTime() const = 0;
    virtual int GetCount() const = 0;
    virtual const std::any& GetParam() const = 0;
};

class Timer : public SceneObject, public ITimer {
public:
    using Callback = std::function<void(ITimer& timer)>;

    // Create through Vorelle::Create<Timer>(owner, callback, duration, param) or GI::StartTimer.
    Timer(engine::Owner owner, Callback callback, float duration, std::any param = {});

    void Update() override;

    void Pause() override { running = false; }
    void Continue() override { running = true; }
    void Restart() override;
    void Stop() override { SceneObject::Destroy(this); }
    bool Running() const override { return running; }
    float GetRunTime() const override { return static_cast<float>(allTime); }
    int GetCount() const override { return count; }
    const std::any& GetParam() const override { return param; }

private:
    bool running = true;
    double time = 0;
    double allTime = 0;
    int count = 0;
    float duration = 1;
    Callback callback;
    std::any param;
    engine::Owner owner;
};

}  // namespace Vorelle
