/*
 * Runs one timed action from its start to completion or kill. InnerRun starts it, Update adds
 * frame time until the block time is reached, and both finish through Complete. Run only hands the
 * action to the current controller. Fades and scales come from functions held in one process-wide
 * seam, so Install has to come before an action starts for that action to get a tween.
 */
#include "framework/sequences/Clown.h"

#include "framework/sequences/ClownController.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace Vorelle {
namespace {

struct TweenSeam {
    ClownTweens::FadeFn fade;
    ClownTweens::ScaleFn scale;
};
TweenSeam& Seam() {
    static TweenSeam s;
    return s;
}

}  // namespace

void ClownTweens::Install(FadeFn fade, ScaleFn scale) {
    Seam().fade = std::move(fade);
    Seam().scale = std::move(scale);
}

std::shared_ptr<IClownTween> ClownTweens::Fade(engine::Owner owner, engine::Component& image, float alpha, float duration) {
    return Seam().fade ? Seam().fade(std::move(owner), image, alpha, duration) : nullptr;
}

std::shared_ptr<IClownTween> ClownTweens::Scale(engine::Owner owner, engine::GameObject& obj, float scale, float duration) {
    return Seam().scale ? Seam().scale(std::move(owner), obj, scale, duration) : nullptr;
}

bool Clown::OwnerGone() {
    if (m_owner.alive()) return false;
    if (!m_isCompleted) Kill();
    // Dropping the callback also releases whatever it captured.
    onComplete = nullptr;
    return true;
}

void Clown::Update() {
    if (!m_started || m_isCompleted || OwnerGone()) return;
    m_time += engine::Time::deltaTime();
    if (m_blockTime <= m_time + engine::Time::kEpsilon) Complete();
}

void Clown::Complete() {
    // Set before the callbacks, so they see a completed action and a later Update cannot complete
    // it twice.
    m_isCompleted = true;
    OnCompleted();
    // The owner is tested again because OnCompleted may have ended it.
    if (onComplete && m_owner.alive()) onComplete();
}

void Clown::InnerRun() {
    m_started = true;
    if (OwnerGone()) return;
    Excute();
    if (m_blockTime == 0) Complete();
}

void Clown::Kill() {
    OnKill();
    m_isCompleted = true;
}

void Clown::Run() {
    if (!ClownController::Instance) {
        engine::Log::Error("Clown.Run: the current scene has no ClownController");
        return;
    }
    ClownController::Instance->PostClown(SceneRef<IClown>(std::dynamic_pointer_cast<IClown>(shared_from_this())));
}

void Clown::Destroy() {
    if (ClownController::Instance) ClownController::Instance->RemoveClown(this);
    SceneObject::Destroy(this);
}

void AlphaClown::Excute() {
    // A destroyed image only skips the tween; the block time still runs.
    if (engine::Component* img = image.get()) tween = ClownTweens::Fade(owner(), *img, alpha, BlockTime());
}

void AlphaClown::OnKill() {
    if (tween) tween->Kill();
    tween.reset();
}

void ScaleClown::Excute() {
    if (engine::GameObject* go = trans.get()) tween = ClownTweens::Scale(owner(), *go, scale, BlockTime());
}

void ScaleClown::OnKill() {
    if (tween) tween->Kill();
    tween.reset();
}

}  // namespace Vorelle
