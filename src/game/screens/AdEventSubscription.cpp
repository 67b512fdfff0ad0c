/*
 * Ties one handler to the current scene's event loop. A set type_ means subscribed, and Remove
 * relies on it to know whether there is anything to undo.
 */
#include "game/screens/AdEventSubscription.h"

#include "framework/boot/GI.h"
#include "game/ports/CashPort.h"
#include "platform/core/Log.h"

void AdEventSubscription::Add(const void* owner, std::function<void()> handler) {
    // A second Add replaces the first subscription instead of stacking another.
    Remove();
    type_ = CashPort::Get().AdEventType();
    if (!type_) return;
    scene_ = GI::EventCtrl();
    if (!scene_) {
        engine::Log::Warning("AdEventSubscription: no current scene to listen on");
        // Clears the mark again, so a later Remove has nothing to undo.
        type_.reset();
        return;
    }
    handler_ = Vorelle::EventHandler::Bind(owner, "OnAdEvent", [fn = std::move(handler)](Vorelle::BaseEvent&) {
        if (fn) fn();
    });
    scene_->AddEvent(*type_, handler_);
}

void AdEventSubscription::Remove() {
    if (!type_) return;
    // A scene that is no longer current went with its handlers.
    if (scene_ && GI::Initialized() && GI::EventCtrl() == scene_) scene_->RemoveEvent(*type_, handler_);
    type_.reset();
    scene_ = nullptr;
}
