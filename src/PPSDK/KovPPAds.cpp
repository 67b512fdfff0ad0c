/*
 * Connects the cash screens to the redeem SDK. Start-up runs as a chain: Init listens for the ad
 * SDK's attribution, its arrival starts the redeem SDK, and the first success or failure answer
 * raises the matching hub callback. A reward event is remembered with its sender and put to the
 * SDK; the answer may open a collect panel or go to the sender's ShowNopop, and both routes carry
 * a closure that books the cash once. A panel that does not open ends as OnNoThanks. Most other
 * calls pass straight to the SDK.
 */
#include "PPSDK/KovPPAds.h"

#include <any>

#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPUtility.h"
#include "PPSDK/PPWidgetConfig.h"
#include "ad_sdk/front/LumenSDK.h"
#include "ad_sdk/front/LumenSDKConfig.h"
#include "framework/boot/GI.h"
#include "platform/core/Log.h"
#include "redeem_sdk/KovApi.h"
#include "redeem_sdk/KovBase.h"
#include "framework/ports/IUIManager.h"

namespace PPSDK {
namespace {

std::string WrongCurrency(const std::string& currency) { return "你传的货币类型有误 _currency:" + currency; }

// One frame later, as a panel would answer; the task belongs to the player's own component.
engine::Routine DeclineNextFrame(RewardSender player) {
    // The sender is taken by value, so the coroutine frame keeps its own copy while suspended.
    // get() is asked after the wait because the owner may go away during that frame.
    co_await engine::NextFrame();
    if (IKovPPAdsPlayer* p = player.get()) p->OnNoThanks();
}

}  // namespace

KovPPAds::KovPPAds(PPSDKHub* owner) : hub(owner) {}

void KovPPAds::Init() {
    // The ad SDK keeps the listener for the run; a facade replaced or dropped meanwhile is not called.
    LumenSDKNS::LumenSDK::SetAttributionInfoListener(
        this, [this](const LumenSDKNS::AttributionInfo& info) { GetAttribution(info); });
    LumenSDKNS::LumenSDKConfig::SetLumenSDKConfigLoader(&KovPPAds::loader);
}

LumenSDKNS::LumenSDKConfigPtr KovPPAds::loader(LumenSDKNS::LumenSDKConfigPtr fileConfig) {
    engine::Log::Info("run into the loader");
    return fileConfig;
}

KovNS::InitInfo KovPPAds::BuildInitInfo(const LumenSDKNS::AttributionInfo& info) {
    KovNS::InitInfo init;
    std::shared_ptr<const LumenSDKNS::StaticInfo> device = LumenSDKNS::LumenSDK::GetStaticInfo();
    if (device) {
        init.gameId = device->gameName;
        init.idfa = device->idfa;
        init.gameVersion = device->appVersion;
        init.deviceId = device->deviceid;
        init.packageName = device->pn;
    } else {
        // The five device fields keep their InitInfo defaults here; system and channel are filled
        // on both paths.
        engine::Log::Warning("KovPPAds: the ad SDK has no device information yet; the redeem SDK starts without it");
    }
    init.system = "android";
    init.channel = info.network.value_or("");
    return init;
}

void KovPPAds::GetAttribution(const LumenSDKNS::AttributionInfo& info) {
    if (started_) return;  // attribution arrives once; a second answer starts nothing
    // Set before KovApi::Init and never reset, so this facade asks for one start only, even if
    // that start fails.
    started_ = true;
    KovNS::KovApi::Init(
        this, BuildInitInfo(info), [this](const KovNS::KovConfig& config) { KovInitSuccess(config); },
        [this](const std::string& msg) { KovInitFail(msg); });
}

// Shares reported_ with KovInitFail: whichever answer comes first is the one reported. The flag is
// set even when no hub callback is installed, so one installed later is not called for that
// answer.
void KovPPAds::KovInitSuccess(const KovNS::KovConfig&) {
    if (reported_) return;
    reported_ = true;
    if (hub && hub->InitPPComplated) hub->InitPPComplated();
}

void KovPPAds::KovInitFail(const std::string&) {
    if (reported_) return;
    reported_ = true;
    if (hub && hub->InitFailed) hub->InitFailed();
}

KovNS::KovStatus KovPPAds::CurStatus() const { return KovNS::KovApi::GetKovStatus(); }

namespace {
// An offer and its booking name the cents the total takes, so a report adds up to the total.
std::string OfferCentsText(const KovNS::CanShowResult& result) {
    const auto cents = engine::Cents::FromFloat(result.value);
    return cents ? cents->Text() : KovNS::KovBase::FloatToStirng(result.value);
}
}  // namespace

std::function<void()> KovPPAds::MakeCollect(const KovNS::CanShowResult& result, const std::string& currency) {
    // The flag is on the heap because copying a std::function copies its closure: all copies share
    // this one flag. A plain captured bool would be copied too, and each copy could then book
    // once.
    auto booked = std::make_shared<bool>(false);
    return [result, currency, booked] {
        if (*booked) {
            engine::Log::Warning("KovPPAds: " + currency + " " + OfferCentsText(result) +
                                 " was booked already; not again");
            return;
        }
        *booked = true;
        // The flag is already set here, so a nested call during the booking returns at the check
        // above. The refresh event is posted after the booking call; without a scene controller
        // the cash is booked all the same.
        KovNS::KovApi::CollectCash(result);
        // One line per booking: what a player's report and the tests add up.
        engine::Log::Info("KovPPAds: booked " + currency + " " + OfferCentsText(result));
        if (Vorelle::IEventOperation* scene = GI::EventCtrl())
            scene->PostEvent(std::make_shared<PPDLREvent::RefreshCashProgress>(currency));
    };
}

KovNS::CanShowResult KovPPAds::SendEvent(engine::Owner owner, IKovPPAdsPlayer* player, const std::string& currency,
                                         const std::string& eventName) {
    // Replaced before the SDK is asked, so a refused event also changes the latest sender.
    curPlayer = RewardSender{std::move(owner), player};
    KovNS::CanShowResult result = KovNS::KovApi::ShowCollectWithEvent(currency, eventName);
    if (!result.canShow) {
        engine::Log::Warning("show pp faild _eventName:" + eventName + " reason:" + result.reason);
        return result;
    }
    engine::Log::Info("KovPPAds: event " + eventName + " offers " + currency + " " + OfferCentsText(result) + " (" +
                      KovNS::PickConditionName(result.pickCondition) + ")");
    switch (result.pickCondition) {
        case KovNS::PickCondition::ad:
        case KovNS::PickCondition::direct:
            if (currency == PPCurrencyCofig::coin)
                OpenCollectPanel(PPWidgetConfig::PPConllectPanel, result, eventName);
            else if (currency == PPCurrencyCofig::amazon)
                OpenCollectPanel(PPWidgetConfig::PPCollectAmazon, result, eventName);
            else
                engine::Log::Warning("show ppAd _eventName:" + eventName +
                                     " pickCondition:" + KovNS::PickConditionName(result.pickCondition));
            break;
        case KovNS::PickCondition::nopop:
            // Nothing is booked yet: the screen gets the closure and books by calling it. A sender
            // whose owner has gone is skipped, and then nothing is booked.
            if (IKovPPAdsPlayer* p = curPlayer.get()) p->ShowNopop(currency, result.value, MakeCollect(result, currency));
            break;
        case KovNS::PickCondition::doubleRule:
            engine::Log::Warning(std::string("pick condition ") + KovNS::PickConditionName(result.pickCondition));
            break;
    }
    // This is the SDK's offer, not the outcome: canShow stays true even when the panel did not
    // open and the sender is told OnNoThanks.
    return result;
}

void KovPPAds::OpenCollectPanel(const std::string& path, const KovNS::CanShowResult& result,
                                const std::string& eventName) {
    // Copies curPlayer at this moment; a later SendEvent overwrites the field but not this panel's
    // sender. std::any takes a copy of param below, so param.player is still there for Decline.
    CollectPanelParam param{result, curPlayer, MakeCollect(result, result.currency)};
    IUIManager* ui = GI::UIMgr();
    if (!PPUtility::HasPrefab(path)) {
        engine::Log::Warning("KovPPAds: no collect panel \"" + path + "\" for \"" + eventName +
                             "\"; the reward counts as declined");
        Decline(param.player);
        return;
    }
    auto prefab = PPUtility::LoadPrefab(path);
    UIMonoBehaviour* panel =
        prefab && ui ? ui->Create(prefab, std::any(param), PanelMaskMode::Block) : nullptr;
    if (!panel) {
        engine::Log::Warning("KovPPAds: the collect panel \"" + path + "\" did not open for \"" + eventName +
                             "\"; the reward counts as declined");
        Decline(param.player);
    }
}

void KovPPAds::Decline(const RewardSender& player) {
    // A cross cast from the player interface: a screen that is not a Component gives null, as does
    // a sender whose owner has gone. The delayed answer is used only with an active object and an
    // enabled component to host it; otherwise OnNoThanks runs at once, before SendEvent returns.
    auto* host = dynamic_cast<engine::Component*>(player.get());
    if (host && host->gameObject()->activeInHierarchy() && host->enabled()) {
        host->StartCoroutine(DeclineNextFrame(player));
        return;
    }
    if (IKovPPAdsPlayer* p = player.get()) p->OnNoThanks();
}

float KovPPAds::GetCash(const std::string& currency) { return KovNS::KovApi::GetCash(currency); }
engine::Cents KovPPAds::GetCashCents(const std::string& currency) { return KovNS::KovApi::GetCashCents(currency); }

// Default for facades that know just the float balance: GetCash is virtual, so the derived class's
// answer is converted. A balance with no cents form reads as zero.
engine::Cents IKovPPAds::GetCashCents(const std::string& currency) {
    return engine::Cents::FromFloat(GetCash(currency)).value_or(engine::Cents());
}

std::optional<std::vector<KovNS::KovItem>> KovPPAds::GetAllItems(const std::string& currency) {
    return KovNS::KovApi::GetAllItems(currency);
}

std::optional<KovNS::KovItem> KovPPAds::GetKovItemByIndex(const std::string& currency, int index) {
    return KovNS::KovApi::GetKovItemByIndex(currency, index);
}

std::optional<std::vector<std::string>> KovPPAds::GetAllCurrency() { return KovNS::KovApi::GetAllCurrency(); }

engine::Cents KovPPAds::GetTargetValue(const std::string& currency) {
    std::optional<KovNS::KovItem> item = GetKovItemByIndex(currency, 0);
    if (!item) {
        engine::Log::Warning(WrongCurrency(currency));
        return engine::Cents();
    }
    return item->price;
}

void KovPPAds::SetLevel(int level) { KovNS::KovApi::SetLevel(level); }

// Searches by the item's own currency field, while GetTargetValue takes index 0. An absent list
// and a list without a match both end in the warning and a default item.
KovNS::KovItem KovPPAds::GetTargetItem(const std::string& currency) {
    if (auto items = GetAllItems(currency))
        for (const KovNS::KovItem& item : *items)
            if (item.currency == currency) return item;
    engine::Log::Warning(WrongCurrency(currency));
    return KovNS::KovItem{};
}

bool KovPPAds::CheckEmail(const std::string& mail) { return KovNS::KovBase::CheckEmail(mail); }

void KovPPAds::SendReviewWithAllAmount(engine::Owner owner, const std::string& email, const std::string& account,
                                       const std::string& currency, KovNS::ReviewSuccessDelegate success,
                                       KovNS::ReviewFailDelegate fail) {
    // The owner and both delegates are handed on by move; the facade keeps no state about a
    // review.
    KovNS::KovApi::SendReviewWithAllAmount(std::move(owner), email, account, currency, std::move(success),
                                           std::move(fail));
}

void KovPPAds::SendReviewByItem(engine::Owner owner, const std::string& email, const std::string& account,
                                const KovNS::KovItem& item, KovNS::ReviewSuccessDelegate success,
                                KovNS::ReviewFailDelegate fail) {
    KovNS::KovApi::SendReviewByItem(std::move(owner), email, account, item, std::move(success), std::move(fail));
}

bool KovPPAds::CanBuy(const KovNS::KovItem& item) { return item.CanBuy(); }
int KovPPAds::GetNowValue(const KovNS::KovItemCondition& condition) { return condition.GetNowValue(); }

std::optional<KovNS::SettledCashOut> KovPPAds::GetSettledCashOut(const std::string& currency) {
    return KovNS::KovApi::GetSettledCashOut(currency);
}

void KovPPAds::AskReviewStatus() { KovNS::KovApi::AskReviewStatus(); }

std::optional<KovNS::PendingCashOut> KovPPAds::GetPendingCashOut(const std::string& currency) {
    return KovNS::KovApi::GetPendingCashOut(currency);
}

}  // namespace PPSDK
