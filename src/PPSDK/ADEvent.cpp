/*
 * ADEvent reads the hub's hidden flag in Start, for a goal reached earlier, and again on each
 * ADEventBase, for one reached while the object is alive; the handler added in Awake is taken off
 * that same scene in OnDestroy.
 */
#include "PPSDK/ADEvent.h"

#include "PPSDK/AdPlayers.h"
#include "PPSDK/PPSDKHub.h"
#include "framework/boot/GI.h"
#include "platform/core/Registry.h"

namespace PPSDK {

void ADEvent::Awake() {
    scene_ = GI::EventCtrl();
    // Without a current scene nothing is registered, but Start still does its check.
    if (!scene_) return;
    handler_ = Vorelle::EventHandler::Bind(this, &ADEvent::OnAdEvent, "OnAdEvent");
    scene_->AddEvent<ADEventBase>(handler_);
}

void ADEvent::Start() { HideWhenDone(); }

void ADEvent::OnAdEvent(ADEventBase&) { HideWhenDone(); }

void ADEvent::HideWhenDone() {
    if (PPSDKHub::IsHide()) gameObject()->SetActive(false);
}

void ADEvent::OnDestroy() {
    // A scene that is no longer current went with its handlers.
    if (scene_ && GI::Initialized() && GI::EventCtrl() == scene_) scene_->RemoveEvent<ADEventBase>(handler_);
    scene_ = nullptr;
}

void CheckSDK::Awake() {
    gameObject()->SetActive(false);
    if (PPSDKHub::Instance().IsOpen()) gameObject()->SetActive(true);
}

}  // namespace PPSDK

REGISTER_COMPONENT_AS(ADEvent, PPSDK::ADEvent, "ADEvent")
REGISTER_COMPONENT_AS(CheckSDK, PPSDK::CheckSDK, "CheckSDK")
