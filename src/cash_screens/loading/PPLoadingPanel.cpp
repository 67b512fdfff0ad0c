/*
 * Holds the first scene until the cash layer has an outcome, then loads StartScene. The outcome
 * can come from the hub's callbacks, from a status already settled when Start runs, or from the
 * timeout coroutine. These routes all pass through Decide, which lets one through, so the scene is
 * loaded once. Until then Update only maintains the wait note.
 */
#include "cash_screens/loading/PPLoadingPanel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "PPSDK/AdPlayer.h"
#include "PPSDK/PPSDKHub.h"
#include "framework/boot/GI.h"
#include "framework/scenes/SceneController.h"
#include "framework/scenes/StartScene.h"
#include "platform/core/Log.h"
#include "platform/core/Owner.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/ui/widgets/Text.h"
#include "platform/net/NetConfig.h"
#include "framework/ports/IAudioManager.h"

void PPLoadingPanel::Awake() {
    PPSDK::PPSDKHub& hub = PPSDK::PPSDKHub::Instance();
    // The hub outlives this screen: its callbacks run only while the screen lives and are
    // cleared on leaving.
    hub.InitPPComplated = engine::Owned(this, [this] { OnInitPPComplated(); });
    hub.InitFailed = engine::Owned(this, [this] { OnInitFailed(); });
}

void PPLoadingPanel::Start() {
    shownAt_ = engine::Time::time();
    if (IAudioManager* audio = GI::AudioMgr()) audio->PlayBGM(kBgm, true);
    // An outcome that came before this screen (a second visit) is not raised again.
    switch (PPSDK::PPSDKHub::Instance().CurStatus()) {
        case PPSDK::KovStatus::KOV_OPEN:
            OnInitPPComplated();
            return;
        case PPSDK::KovStatus::KOV_CLOSE:
            OnInitFailed();
            return;
        default:
            break;
    }
    const double wait = engine::NetConfig::CashWaitSeconds();
    // The note counts down to this moment and the coroutine gives up after the same wait, so both
    // must come from one value.
    giveUpAt_ = shownAt_ + wait;
    StartCoroutine(WaitForStart(wait));
}

std::string PPLoadingPanel::WaitNote(int secondsLeft) {
    std::string note = "Connecting ...\n";
    // Zero still counts as a known end and prints "0 s"; only a negative number selects the
    // open-ended text.
    if (secondsLeft >= 0)
        return note + "No answer yet: the puzzle starts\nwithout cash rewards in " + std::to_string(secondsLeft) + " s";
    return note + "If no answer comes, the puzzle starts\nwithout cash rewards";
}

void PPLoadingPanel::Update() {
    if (decided_) return;
    // The threshold matters only for the first showing; after that the note is refreshed on every
    // update. The epsilon keeps rounding from delaying it when exactly 3 seconds have passed.
    if (!noteShown_ && engine::Time::time() - shownAt_ + engine::Time::kEpsilon < kNoteAfterSeconds) return;
    RefreshNote();
}

void PPLoadingPanel::RefreshNote() {
    engine::GameObject* go = engine::GameObject::Find(kNoteObject);
    engine::Text* text = go ? go->GetComponent<engine::Text>() : nullptr;
    // noteShown_ stays false here, so the lookup is tried again on the next update.
    if (!text) return;
    noteShown_ = true;
    // Only a cash layer that never started has a known end; a loading one ends on its own passes.
    int left = -1;
    if (giveUpAt_ > 0 && PPSDK::PPSDKHub::Instance().CurStatus() == PPSDK::KovStatus::NOT_INIT)
        left = static_cast<int>(std::max(0.0, std::ceil(giveUpAt_ - engine::Time::time() - engine::Time::kEpsilon)));
    text->text = WaitNote(left);
}

void PPLoadingPanel::OnDestroy() {
    if (!PPSDK::PPSDKHub::Exists()) return;
    PPSDK::PPSDKHub& hub = PPSDK::PPSDKHub::Instance();
    hub.InitPPComplated = nullptr;
    hub.InitFailed = nullptr;
}

engine::Routine PPLoadingPanel::WaitForStart(double seconds) {
    co_await engine::WaitSeconds(static_cast<float>(seconds));
    // Once the redeem SDK is loading, its own passes decide; only one never started is given up.
    if (decided_ || PPSDK::PPSDKHub::Instance().CurStatus() != PPSDK::KovStatus::NOT_INIT) co_return;
    engine::Log::Warning("PPLoadingPanel: the cash layer did not start within " +
                         std::to_string(static_cast<int>(std::lround(seconds))) + " s; going on without it");
    OnInitFailed();
}

bool PPLoadingPanel::Decide() {
    // The flag is never reset, so a callback arriving after the timeout, or the reverse, gets
    // false and does nothing.
    if (decided_) return false;
    decided_ = true;
    return true;
}

void PPLoadingPanel::OnInitPPComplated() {
    if (!Decide()) return;
    engine::Log::Info("PPLoadingPanel: the cash layer is open");
    if (!PPSDK::PPSDKHub::IsHide() && PPSDK::PPSDKHub::PhonePrizeReached()) {
        // Set before the event is posted, so that a handler asking IsHide finds the new state.
        PPSDK::PPSDKHub::SetHide();
        if (Vorelle::IEventOperation* scene = GI::EventCtrl()) scene->PostEvent(std::make_shared<PPSDK::ADEventBase>());
    }
    LoadSuccess();
}

void PPLoadingPanel::OnInitFailed() {
    if (!Decide()) return;
    engine::Log::Warning("++++OnInitFailed+++");
    LoadSuccess();
}

void PPLoadingPanel::LoadSuccess() { GI::SceneCtrl().LoadScene<StartScene>(); }

REGISTER_COMPONENT(PPLoadingPanel)
