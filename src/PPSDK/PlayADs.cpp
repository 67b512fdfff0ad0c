/*
 * Holds back one game action while a reward panel or an ad is on screen, then lets it run.
 * PlayNewAD and PlayRewarded store the action in curAction and start a flow through the hub; the
 * ad and panel callbacks end that flow through RunAction. There is a single slot, so starting a
 * new flow replaces an action still waiting. The two free-reward flags are read from the settings
 * in Awake, which therefore has to run before PlayNewAD.
 */
#include "PPSDK/PlayADs.h"

#include "PPSDK/PPSDKHub.h"
#include "ad_sdk/mediation/AdTypes.h"
#include "framework/boot/GI.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Settings.h"
#include "framework/ports/IUIManager.h"

namespace PPSDK {
namespace {

void Say(const char* name) { engine::Log::Info(std::string("----") + name + "----"); }

}  // namespace

// Null both when no object carries the tag and when the tagged object lacks this component, so
// callers must check.
PlayADs* PlayADs::Find() {
    engine::GameObject* go = engine::GameObject::FindWithTag(kTag);
    return go ? go->GetComponent<PlayADs>() : nullptr;
}

void PlayADs::Awake() {
    // Only the key's presence counts, not the number stored under it.
    hadFreePP = engine::Settings::HasKey(kHadFreePP);
    hadFreeAM = engine::Settings::HasKey(kHadFreeAM);
    PPSDKHub::Instance().bannerAds->ShowBanner(nullptr, LumenSDKNS::BannerPos::BOTTOM);
}

void PlayADs::OnDestroy() {
    // Late ad callbacks must not reach a destroyed controller.
    if (!PPSDKHub::Exists()) return;
    // Instance() is also what starts the hub at boot, so it is reached only after Exists();
    // otherwise teardown could bring up a new hub.
    PPSDKHub& hub = PPSDKHub::Instance();
    hub.rewordAds->Forget(this);
    hub.intersAds->Forget(this);
    hub.bannerAds->Forget(this);
}

void PlayADs::RunAction() {
    // The flow that held the action is over: a late or repeated callback finds nothing to run.
    std::function<void()> action = std::move(curAction);
    // A moved-from std::function has no guaranteed content, so it is emptied explicitly. This
    // happens before the call because the action may itself start a flow and fill curAction again.
    curAction = nullptr;
    if (action) action();
}

void PlayADs::PlayNewAD(PPType type, std::function<void()> action) {
    curAction = std::move(action);
    PPSDKHub& hub = PPSDKHub::Instance();
    // With the hub closed the action runs at once, and the free reward is not used up because the
    // flags are touched only further down.
    if (!hub.IsOpen()) {
        RunAction();
        return;
    }
    std::string currency, eventName;
    if (type == PPType::PP_Am) {
        currency = PPCurrencyCofig::amazon;
        if (hadFreeAM) {
            eventName = "AmPuzzle";
        } else {
            eventName = "FreeAm";
            // The setting marks the free event as used for later Awake calls, the field for the
            // rest of this object's life. The first PP_Am call with an open hub sends "FreeAm",
            // the next one "AmPuzzle".
            engine::Settings::SetInt(kHadFreeAM, 1);
            hadFreeAM = true;
        }
    } else if (type == PPType::PP_PP) {
        currency = PPCurrencyCofig::coin;
        if (hadFreePP) {
            eventName = "PPPuzzle";
        } else {
            eventName = "FreePP";
            engine::Settings::SetInt(kHadFreePP, 1);
            hadFreePP = true;
        }
    } else {
        return;
    }
    if (!hub.PPAds) {
        engine::Log::Warning("PlayADs: no cash facade for \"" + eventName + "\"; going on");
        RunAction();
        return;
    }
    const KovNS::CanShowResult result = hub.PPAds->SendEvent(this, this, currency, eventName);
    // Only a collect panel ends the flow later. "double" opens nothing and this controller does not
    // animate "nopop" answers, so no callback would ever come: play goes on at once.
    const bool panel = result.pickCondition == KovNS::PickCondition::ad ||
                       result.pickCondition == KovNS::PickCondition::direct;
    // With canShow true, a pick of ad or direct leaves the action waiting for OnCollectAdFinish or
    // OnNoThanks; any other pick, or canShow false, runs it here.
    if (!result.canShow || !panel) RunAction();
}

void PlayADs::PlayRewarded(std::function<void()> action) {
    OroLumenRewardAds& ads = *PPSDKHub::Instance().rewordAds;
    if (ads.HasReward()) {
        // Stored only once a video is known to be ready, so a refused request leaves an action
        // that was already waiting untouched.
        curAction = std::move(action);
        ads.ShowReward(this, kRewardEntry);
        return;
    }
    if (IUIManager* ui = GI::UIMgr()) ui->Alert("No ads!");
}

void PlayADs::IsTimeToAction() { RunAction(); }

// The result is ignored: the game goes on whether or not the collect succeeded.
void PlayADs::OnCollectAdFinish(bool) {
    Say("OnCollectAdFinish");
    RunAction();
}

// Declining may still show an interstitial; the action then waits for onInterstitialAdClose. With
// none ready it runs straight away.
void PlayADs::OnNoThanks() {
    OroLumenIntersAds& ads = *PPSDKHub::Instance().intersAds;
    if (ads.HasInterstitial()) {
        Say("ShowInterstitial");
        ads.ShowInterstitial(this, kInterEntry);
        return;
    }
    Say("cannotShowInterstitial");
    RunAction();
}

void PlayADs::ShowNopop(const std::string&, float, std::function<void()>) { Say("ShowNopop"); }

void PlayADs::onRewardedVideoAdPlayStart(const std::string&) {
    Say("onRewardedVideoAdPlayStart");
}

void PlayADs::onRewardedVideoAdPlayFail(const std::string&, const std::string&, const std::string&) {
    Say("onRewardedVideoAdPlayFail");
}

void PlayADs::onRewardedVideoAdPlayClosed(const std::string&, bool isReward) {
    Say("onRewardedVideoAdPlayClosed");
    // Closing the video early reports isReward false and does not run the action, which keeps
    // PlayRewarded's promise.
    if (isReward) RunAction();
}

void PlayADs::onRewardedVideoAdPlayClicked(const std::string&) {
    Say("onRewardedVideoAdPlayClicked");
}

void PlayADs::onInterstitialAdShow(const std::string&) {
    Say("onInterstitialAdShow");
}

void PlayADs::onInterstitialAdClose(const std::string&) {
    Say("onInterstitialAdClose");
    RunAction();
}

void PlayADs::onInterstitialAdClick(const std::string&) {
    Say("onInterstitialAdClick");
}

void PlayADs::onAdImpress(const std::string&) { Say("onAdImpress"); }
void PlayADs::onAdClick(const std::string&) { Say("onAdClick"); }

}  // namespace PPSDK

REGISTER_COMPONENT_AS(PlayADs, PPSDK::PlayADs, "PlayADs")
