#pragma once
// Timed actions. A Clown is a scene object that does something when it starts (Excute) and then
// blocks for BlockTime seconds of its own clock; BlockTime 0 completes at once. Completion sets
// IsCompleted, calls OnCompleted() and then the completion callback. Kill() calls OnKill() and marks
// the action completed without any callback. Destroy() takes it out of the scene's ClownController
// and destroys it as a scene object; it does not kill a tween the action started.
// Owner: an action (or sequence) belongs to the owner it is made with. Once the owner is gone the
// action is killed at its next step: nothing more of it starts and no callback of it runs.
#include <functional>
#include <memory>

#include "framework/scenes/SceneObject.h"
#include "platform/core/Object.h"
#include "platform/core/Owner.h"

namespace Vorelle {

class IClown {
public:
    virtual ~IClown() = default;
    virtual bool Started() const = 0;
    virtual float SequenceStartTime() const = 0;
    virtual void SetSequenceStartTime(float t) = 0;
    virtual float SequenceEndTime() const = 0;
    virtual void SetSequenceEndTime(float t) = 0;
    virtual float BlockTime() const = 0;
    virtual bool IsCompleted() const = 0;
    // Posts the action to the scene's ClownController; it starts at the controller's next update.
    virtual void Run() = 0;
    virtual void OnComplete(std::function<void()> callback) = 0;
    virtual void Kill() = 0;
};

class IInnerClown {
public:
    virtual ~IInnerClown() = default;
    virtual void Destroy() = 0;
    virtual void InnerRun() = 0;
};

class Clown : public SceneObject, public IClown, public IInnerClown {
public:
    explicit Clown(engine::Owner owner, float blockTime = 0) : m_owner(std::move(owner)), m_blockTime(blockTime) {}

    void Update() override;
    void Destroy() override;

    bool Started() const override { return m_started; }
    float SequenceStartTime() const override { return m_sequenceStartTime; }
    void SetSequenceStartTime(float t) override { m_sequenceStartTime = t; }
    float SequenceEndTime() const override { return m_sequenceEndTime; }
    void SetSequenceEndTime(float t) override { m_sequenceEndTime = t; }
    float BlockTime() const override { return m_blockTime; }
    bool IsCompleted() const override { return m_isCompleted; }
    void Run() override;
    void OnComplete(std::function<void()> callback) override { onComplete = std::move(callback); }
    void Kill() override;
    void InnerRun() override;

protected:
    virtual void Excute() {}
    virtual void OnCompleted() {}
    virtual void OnKill() {}
    const engine::Owner& owner() const { return m_owner; }

private:
    void Complete();
    bool OwnerGone();  // kills the action when its owner is gone

    engine::Owner m_owner;
    bool m_started = false;
    double m_time = 0;
    bool m_isCompleted = false;
    float m_sequenceStartTime = 0;
    float m_sequenceEndTime = 0;
    float m_blockTime = 0;
    std::function<void()> onComplete;
};

// Calls a function when it starts; takes no time.
class CallbackClown : public Clown {
public:
    CallbackClown(engine::Owner owner, std::function<void()> callback)
        : Clown(std::move(owner), 0), _callback(std::move(callback)) {}

protected:
    void Excute() override { if (_callback) _callback(); }

private:
    std::function<void()> _callback;
};

// A running tween started by an action.
class IClownTween {
public:
    virtual ~IClownTween() = default;
    // Stops the tween where it is, without completing it.
    virtual void Kill() = 0;
};

// Seam to the tween engine, installed by the layer that owns tweens. Until then AlphaClown and
// ScaleClown start no tween but still block for their duration.
//   fade(image, alpha, duration): tween the image component's alpha to `alpha`, default ease, no loop.
//   scale(object, scale, duration): tween the object's uniform local scale to `scale`.
class ClownTweens {
public:
    using FadeFn = std::function<std::shared_ptr<IClownTween>(engine::Owner owner, engine::Component& image, float alpha, float duration)>;
    using ScaleFn = std::function<std::shared_ptr<IClownTween>(engine::Owner owner, engine::GameObject& obj, float scale, float duration)>;
    static void Install(FadeFn fade, ScaleFn scale);
    static std::shared_ptr<IClownTween> Fade(engine::Owner owner, engine::Component& image, float alpha, float duration);
    static std::shared_ptr<IClownTween> Scale(engine::Owner owner, engine::GameObject& obj, float scale, float duration);
};

class AlphaClown : public Clown {
public:
    AlphaClown(engine::Owner owner, engine::Component* image_, float duration, float alpha_)
        : Clown(std::move(owner), duration), image(image_), alpha(alpha_) {}
    const std::shared_ptr<IClownTween>& Tween() const { return tween; }

protected:
    void Excute() override;
    void OnKill() override;

private:
    engine::Ref<engine::Component> image;
    float alpha;
    std::shared_ptr<IClownTween> tween;
};

class ScaleClown : public Clown {
public:
    ScaleClown(engine::Owner owner, engine::Transform* trans_, float duration, float scale_)
        : Clown(std::move(owner), duration), trans(trans_ ? trans_->gameObject() : nullptr), scale(scale_) {}
    const std::shared_ptr<IClownTween>& Tween() const { return tween; }

protected:
    void Excute() override;
    void OnKill() override;

private:
    engine::Ref<engine::GameObject> trans;  // the transform's object: transforms have no handle of their own
    float scale;
    std::shared_ptr<IClownTween> tween;
};

}  // namespace Vorelle
