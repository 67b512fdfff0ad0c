/*
 * Redraws the icons and restarts the countdown in Awake and on TimeEvent, while Update only polls
 * the label text. A flight takes two calls: SetFlyTarget stores the target, callback and owner,
 * then StartFly reads them. Each way out of StartFly leads to RunCallback, which is where the
 * owner's life is checked.
 */
#include "game/screens/PowCtrl.h"

#include "framework/boot/GI.h"
#include "game/data/DataManager.h"
#include "game/data/TimeEvent.h"
#include "game/screens/TimeMove.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ui/render/Canvas.h"

void PowCtrl::Awake() {
    if (Vorelle::IEventOperation* scene = GI::EventCtrl()) {
        // UpdateImage is overloaded, so the typed pointer picks the version that takes an event.
        void (PowCtrl::*handler)(Vorelle::BaseEvent&) = &PowCtrl::UpdateImage;
        timeHandler_ = Vorelle::EventHandler::Bind(this, handler, "UpdateImage");
        scene->AddEvent<TimeEvent>(timeHandler_);
        registered_ = true;
    }
    if (engine::GameObject* tagged = engine::GameObject::FindWithTag(TimeMove::kTag))
        sceneTime = tagged->GetComponent<TimeMove>();
    if (!sceneTime) sceneTime = TimeMove::Ensure();
    UpdateImage();
}

void PowCtrl::Update() {
    if (!NextInText) return;
    const std::string label = sceneTime ? sceneTime->NextInText() : std::string();
    // Assigned only on change, so an unchanged countdown does not touch the text each frame.
    if (NextInText->text != label) NextInText->text = label;
}

void PowCtrl::OnDestroy() {
    // GI may already be gone at teardown, so EventCtrl is asked only while it is initialised.
    if (registered_ && GI::Initialized())
        if (Vorelle::IEventOperation* scene = GI::EventCtrl()) scene->RemoveEvent<TimeEvent>(timeHandler_);
    registered_ = false;
}

void PowCtrl::UpdateImage(Vorelle::BaseEvent&) { UpdateImage(); }

void PowCtrl::UpdateImage() {
    if (sceneTime) sceneTime->StartMove();
    const int pow = DataManager::Instance().CurPow;
    // With CurPow 3, icons 0 to 2 get OnPow and the rest OffPow.
    for (size_t i = 0; i < PowImages.size(); ++i)
        if (PowImages[i]) PowImages[i]->sprite = static_cast<int>(i) < pow ? OnPow : OffPow;
}

void PowCtrl::SetFlyTarget(engine::Owner owner, engine::Vec3 position, std::function<void()> callback) {
    // Cleared so that StartFly keeps this fixed position instead of re-reading an earlier target.
    moveTarget_ = nullptr;
    moveTargetPos = position;
    curCallBack = std::move(callback);
    curCallBackOwner = std::move(owner);
}

void PowCtrl::SetFlyTarget(engine::Owner owner, engine::GameObject* target, std::function<void()> callback) {
    moveTarget_ = target;
    if (target) moveTargetPos = target->transform().position();
    curCallBack = std::move(callback);
    curCallBackOwner = std::move(owner);
}

void PowCtrl::StartFly() {
    // The point must be deducted before this call: going from 4 to 3 points darkens slot 3, which
    // is where the icon starts.
    const int slot = DataManager::Instance().CurPow;
    if (slot < 0 || slot >= static_cast<int>(PowImages.size()) || !PowImages[static_cast<size_t>(slot)]) {
        engine::Log::Warning("PowCtrl: no energy icon " + std::to_string(slot) + " to fly from");
        RunCallback();
        return;
    }
    engine::GameObject* icon = engine::Instantiate(kPowImage, PowImages[static_cast<size_t>(slot)]->gameObject());
    if (!icon) {
        RunCallback();
        return;
    }
    icon->transform().SetLocalPosition({0, 0, 0});
    flying_ = icon;
    if (moveTarget_) {
        engine::Canvas::UpdateCanvases();
        moveTargetPos = moveTarget_->transform().position();
    }
    // The icon is the target: should it die first, the caller still goes on.
    engine::Tweens::Move(this, icon->transform(), moveTargetPos, kFlySeconds)
        .OnComplete([this, icon] {
            engine::GameObject::Destroy(icon);
            RunCallback();
        })
        .OnKill([this] { RunCallback(); });
}

void PowCtrl::RunCallback() {
    if (curCallBack && curCallBackOwner.alive()) curCallBack();
}

REGISTER_COMPONENT(PowCtrl, FIELD(PowImages), FIELD(OnPow), FIELD(OffPow), FIELD(NextInText))
