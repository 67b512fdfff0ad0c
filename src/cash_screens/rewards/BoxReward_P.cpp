/*
 * Deals totalKey boxes and trades keys for openings. Awake wires and deals the boxes, Init sets
 * the keys and the headline, Start flies the keys in, and the last landing lets boxes be tapped.
 * Each opening calls ClickItem, which moves one from keyCount to useKey; those two counters decide
 * whether play goes on, a video is offered or the final event is due. The video callbacks refill
 * the keys or bring the offer back, and the leave button, the collect panel's answer or
 * SendFinalEvent closes the panel.
 */
#include "cash_screens/rewards/BoxReward_P.h"

#include <algorithm>
#include <utility>
#include <map>
#include <stdexcept>

#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/rewards/BoxRewardItem_P.h"
#include "framework/boot/GI.h"
#include "framework/tasks/ICoroutineManager.h"
#include "framework/util/Utility.h"
#include "platform/core/Log.h"
#include "platform/core/Owner.h"
#include "platform/core/Registry.h"
#include "platform/ui/runtime/Tween.h"
#include "framework/ports/IAudioManager.h"
#include "framework/ports/ISpriteManager.h"
#include "framework/ports/IUIManager.h"

namespace {

void SetActive(engine::Component* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}

engine::GameObject* ChildOf(engine::GameObject* parent, int32_t k) {
    // A missing parent or an index outside the children gives null, so callers can ask for slots
    // that may not exist.
    if (!parent || k < 0 || k >= parent->transform().childCount()) return nullptr;
    return parent->transform().GetChild(k)->gameObject();
}

}  // namespace

void BoxReward_P::PlaySound(const char* clip) {
    if (IAudioManager* audio = GI::AudioMgr()) audio->PlayOneShot(clip);
}

void BoxReward_P::Awake() {
    if (getKeyBtn) getKeyBtn->onClick.AddListener(this, [this] { ClickGetKey(); });
    if (noThanksBtn) noThanksBtn->onClick.AddListener(this, [this] { ClickThanks(); });
    SetActive(getKeyBtn.get(), false);
    SetActive(noThanksBtn.get(), false);
    // The two rows are told apart only by child order, so the prefab must keep the markers first.
    // Both are needed before Init, which lights the keys.
    keyDis = ChildOf(keyNode.get(), 0);
    keyNor = ChildOf(keyNode.get(), 1);
    if (ISpriteManager* sprites = GI::Sprite()) {
        try {
            sprites->Add(kAtlas);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("BoxReward_P: ") + e.what());
        }
    }
    // Dealing gives each box its card sprite, so the atlas has to be added before this.
    GenData();
}

void BoxReward_P::GenData() {
    data.clear();
    for (int32_t i = 0; i < totalKey; ++i) {
        BoxData box;
        box.index = i;
        // With nine boxes, indexes 0 to 2 become gift cards and 3 to 8 cash cards.
        const bool amazon = i < 3;
        box.type = amazon ? WalletType::Amazon : WalletType::PayPal;
        box.PPEvent = amazon ? PPSDK::PPWidgetConfig::ChestAm : PPSDK::PPWidgetConfig::ChestPP;
        box.currency = amazon ? PPSDK::PPCurrencyCofig::amazon : PPSDK::PPCurrencyCofig::coin;
        data.push_back(std::move(box));
    }
    // Shuffled after building: index keeps the generation order, while the position in data
    // becomes the grid slot.
    ShuffleData();
    engine::GameObject* grid = items.get();
    const int32_t slots = grid ? grid->transform().childCount() : 0;
    if (slots < totalKey)
        engine::Log::Error("BoxReward_P: the box grid holds " + std::to_string(slots) + " boxes for " +
                           std::to_string(totalKey) + " rewards; the missing ones cannot be opened");
    for (size_t k = 0; k < data.size(); ++k) {
        engine::GameObject* child = ChildOf(grid, static_cast<int32_t>(k));
        auto* item = child ? child->GetComponent<BoxRewardItem_P>() : nullptr;
        if (!item) continue;
        item->SetScrpitData(data[k], this);
        // The boxes hold these callbacks; Owned keeps them from running once the panel is gone.
        item->SetClickCallback(engine::Owned(this, [this](const BoxData& box) { ClickItem(box); }));
        item->SetCollectEndCallBack(engine::Owned(this, [this] { CollectEnd(); }));
    }
}

void BoxReward_P::ShuffleData() {
    // The framework's list shuffle (a swap of two drawn positions per entry), with unsigned
    // positions: its template does not build clean under the sign-conversion warning.
    const int32_t n = static_cast<int32_t>(data.size());
    for (int32_t i = 0; i < n; ++i) {
        // Both draws index data, so they must stay within 0 to n - 1. Two equal draws simply
        // change nothing in that round.
        const auto a = static_cast<size_t>(Vorelle::Utility::Random::GetRandom(0, n));
        const auto b = static_cast<size_t>(Vorelle::Utility::Random::GetRandom(0, n));
        std::swap(data[a], data[b]);
    }
}

void BoxReward_P::Init(const std::any& param) {
    UIMonoBehaviour::Init(param);
    int32_t displayLevel = 1;
    if (const auto* map = std::any_cast<std::map<std::string, int>>(&param)) {
        // Never more keys than boxes: 12 becomes 9 with the default totalKey. Without the entry
        // keyCount keeps its value.
        if (auto it = map->find("keyCount"); it != map->end()) keyCount = std::clamp(it->second, 0, totalKey);
        // curLevel counts finished pictures, so 4 finished means display level 5.
        if (auto it = map->find("curLevel"); it != map->end()) displayLevel = it->second + 1;
    } else if (param.has_value()) {
        engine::Log::Warning("BoxReward_P: the parameter is no key and level map; three keys, level 1");
    }
    moneyIndex = GiveMoneyIndex(displayLevel);
    if (moneyText) moneyText->text = Headline();
    if (progressSlider) progressSlider->SetValue(0);
    ShowLitKeys();
}

int32_t BoxReward_P::GiveMoneyIndex(int32_t curLevel) {
    // Level 5 gives index 0, level 6 already gives 1 (threshold 20), and level 501 falls through
    // to the last index, 5.
    for (size_t i = 0; i < kLevelThresholds.size(); ++i)
        if (kLevelThresholds[i] >= curLevel) return static_cast<int32_t>(i);
    return static_cast<int32_t>(kLevelThresholds.size()) - 1;
}

std::string BoxReward_P::FinalEvent(int32_t index) { return "OpenPP" + std::to_string(index + 1); }

std::string BoxReward_P::Headline() const {
    // The clamp keeps a stray moneyIndex inside the table; index 0 reads "$20" and index 5 reads
    // "$2".
    const size_t i = static_cast<size_t>(std::clamp(moneyIndex, 0, static_cast<int32_t>(moneys.size()) - 1));
    return Vorelle::Utility::String::Format(kHeadline, moneys[i]);
}

void BoxReward_P::Start() { StartFlyKeyTween(); }

void BoxReward_P::OnDestroy() {
    if (ISpriteManager* sprites = GI::Sprite()) sprites->Remove(kAtlas);
    // The player was handed this panel in ShowReward, so it has to forget it before the panel
    // goes. Exists is asked first because the hub may already be gone at shutdown.
    if (PPSDK::PPSDKHub::Exists())
        if (auto& player = PPSDK::PPSDKHub::Instance().rewordAds) player->Forget(this);
}

// ---- keys ----

void BoxReward_P::ShowLitKeys() {
    engine::GameObject* lit = keyNor.get();
    const int32_t n = lit ? lit->transform().childCount() : 0;
    // Keys are lit from the left: with keyCount 2 the first two children show, with 0 none does.
    for (int32_t k = 0; k < n; ++k) ChildOf(lit, k)->SetActive(k < keyCount);
}

void BoxReward_P::StartFlyKeyTween() {
    // With no key there is no landing to wait for, so the video offer comes at once and canClick
    // stays false.
    if (keyCount <= 0) {
        OutOfKeys();
        SetKeyPos();
        return;
    }
    // Three keys start at 0.2, 0.5 and 0.8 s and, with a flight of 0.8 s, land at about 1.0, 1.3
    // and 1.6 s.
    for (int32_t k = 0; k < keyCount; ++k)
        GI::CoroutineMgr().Delay(this, kFirstKeyDelay + kKeyInterval * static_cast<float>(k),
                                 [this, k](const std::any&) { FlyKeyTweenOver(k); });
}

void BoxReward_P::FlyKeyTweenOver(int32_t k) {
    PlaySound("key.mp3");
    engine::GameObject* key = ChildOf(keyNor.get(), k);
    engine::GameObject* slot = ChildOf(keyDis.get(), k);
    if (!key || !slot) {
        KeyLanded(k);  // more keys than the row shows: nothing to fly
        return;
    }
    engine::Tweens::Move(this, key->transform(), slot->transform().position(), kKeyFlight)
        .OnComplete([this, k] { KeyLanded(k); });
}

void BoxReward_P::KeyLanded(int32_t k) {
    // Only the last key lets boxes be tapped: k is 2 for three keys. Box taps need canClick, so
    // they cannot change keyCount during the flight.
    if (keyCount != k + 1) return;
    canClick = true;
    SetKeyPos();
}

void BoxReward_P::SetKeyPos() {
    engine::GameObject* lit = keyNor.get();
    const int32_t n = lit ? lit->transform().childCount() : 0;
    // Puts every lit key straight onto its marker, including the hidden ones, so that keys won
    // later appear in place without flying. A key without a marker stays where it is.
    for (int32_t k = 0; k < n; ++k)
        if (engine::GameObject* slot = ChildOf(keyDis.get(), k))
            ChildOf(lit, k)->transform().SetPosition(slot->transform().position());
}

void BoxReward_P::ShowChoice() {
    if (keyNode) keyNode->SetActive(false);
    SetActive(getKeyBtn.get(), true);
    // A leave timer still pending from an earlier offer is stopped, so at most one is running.
    GI::CoroutineMgr().StopCoroutine(leaveShow_);
    leaveShow_ = GI::CoroutineMgr().Delay(this, kLeaveDelay,
                                          [this](const std::any&) { SetActive(noThanksBtn.get(), true); });
}

void BoxReward_P::OutOfKeys() { ShowChoice(); }

// ---- boxes ----

void BoxReward_P::ClickItem(const BoxData&) {
    if (useKey >= totalKey || keyCount < 1) return;  // a box checks this before it calls
    PlaySound("duang.mp3");
    keyCount -= 1;
    useKey += 1;
    ShowLitKeys();
    // After the third of three keys useKey is 3 and keyCount 0, so the video is offered. After the
    // last box this branch is skipped, and no offer appears even though the keys are used up.
    if (useKey < totalKey) {
        if (keyCount == 0) OutOfKeys();
        return;
    }
    // Keys may be left over at this point, so tapping is shut off explicitly while the final event
    // waits.
    canClick = false;
    GI::CoroutineMgr().Delay(this, kFinalDelay, [this](const std::any&) { SendFinalEvent(); });
}

void BoxReward_P::CollectEnd() {
    if (!progressSlider) return;
    // Runs when a box's reward has been shown, not at the tap, so useKey may already include boxes
    // opened since. Three of nine gives about 0.33; the last box sets exactly 1.
    progressSlider->SetValue(useKey < totalKey ? static_cast<float>(useKey) / static_cast<float>(totalKey) : 1.0f);
}

void BoxReward_P::SendFinalEvent() {
    if (finalSent_) return;
    // Set before the event goes out, so a second call returns without sending another reward
    // event.
    finalSent_ = true;
    const std::string eventName = FinalEvent(moneyIndex);
    std::shared_ptr<PPSDK::IKovPPAds> ads = PPSDK::PPSDKHub::Instance().PPAds;
    if (!ads) {
        engine::Log::Warning("BoxReward_P: no cash facade for \"" + eventName + "\"; the boxes close");
        Close();
        return;
    }
    const PPSDK::CanShowResult result = ads->SendEvent(this, this, PPSDK::PPCurrencyCofig::coin, eventName);
    // Only a collect panel reports back (and closes these boxes); any other answer leaves them
    // without a way out, so they close now.
    const bool panel = result.canShow && (result.pickCondition == PPSDK::PickCondition::ad ||
                                          result.pickCondition == PPSDK::PickCondition::direct);
    // IsRunning is checked because the panel may already have been closed while SendEvent ran.
    if (!panel && IsRunning()) {
        engine::Log::Info("BoxReward_P: \"" + eventName + "\" opened no collect panel; the boxes close");
        Close();
    }
}

// ---- video for keys ----

void BoxReward_P::ClickGetKey() {
    engine::Log::Info("++++++++++++++++ClickGetKey");
    auto& player = PPSDK::PPSDKHub::Instance().rewordAds;
    if (!player || !player->HasReward()) {
        if (IUIManager* ui = GI::UIMgr()) ui->Alert("no ads");
        return;
    }
    engine::Log::Info("++++++++++++++++HasReward == true");
    // Raised before ShowReward, because a close callback is honoured only while this flag is set.
    videoPending_ = true;
    // Otherwise a tap within the first second of the offer would let the leave button pop up
    // during the video.
    GI::CoroutineMgr().StopCoroutine(leaveShow_);
    player->ShowReward(this, kAdEntry);
    if (keyNode) keyNode->SetActive(true);
    SetActive(getKeyBtn.get(), false);
    SetActive(noThanksBtn.get(), false);
}

void BoxReward_P::onRewardedVideoAdPlayFail(const std::string&, const std::string&, const std::string&) {
    engine::Log::Info("++++++++++++++++onRewardedVideoAdPlayFail");
    // Clearing the flag also makes a close that follows the failure count for nothing, so no keys
    // come from it.
    videoPending_ = false;
    if (keyNode) keyNode->SetActive(false);
    SetActive(getKeyBtn.get(), true);
    SetActive(noThanksBtn.get(), true);
}

void BoxReward_P::onRewardedVideoAdPlayClosed(const std::string&, bool isReward) {
    engine::Log::Info(std::string("++++++++++++++++onRewardedVideoAdPlayClosed：") + (isReward ? "True" : "False"));
    // One video, one answer: a repeated close would hand out keys for nothing.
    if (!videoPending_) {
        engine::Log::Warning("BoxReward_P: a video close with no video asked for; ignored");
        return;
    }
    videoPending_ = false;
    if (isReward) {
        RefreshKeyAll();
        return;
    }
    // A video left early earns no keys; the offer returns with the leave button at once, without
    // the usual delay.
    if (keyNode) keyNode->SetActive(false);
    SetActive(getKeyBtn.get(), true);
    SetActive(noThanksBtn.get(), true);
}

void BoxReward_P::RefreshKeyAll() {
    // The count is set, not added to, so a video leaves three keys whatever was there before.
    keyCount = kVideoKeys;
    if (keyNode) keyNode->SetActive(true);
    ShowLitKeys();
    SetKeyPos();
    // These keys do not fly, so KeyLanded is not called and tapping is enabled here, unless all
    // boxes are open.
    canClick = useKey < totalKey;
    PlaySound("get_use_key.mp3");
}

// ---- leaving ----

void BoxReward_P::ClickThanks() { Close(); }
// The result is ignored: the panel closes whether or not the collect video succeeded.
void BoxReward_P::OnCollectAdFinish(bool) { Close(); }
void BoxReward_P::OnNoThanks() { Close(); }
void BoxReward_P::ShowNopop(const std::string&, float, std::function<void()>) {}

// Read from the grid on each call, so the order is that of the slots; children without a box
// component are left out.
std::vector<BoxRewardItem_P*> BoxReward_P::Boxes() const {
    std::vector<BoxRewardItem_P*> out;
    engine::GameObject* grid = items.get();
    const int32_t n = grid ? grid->transform().childCount() : 0;
    for (int32_t k = 0; k < n; ++k)
        if (auto* item = ChildOf(grid, k)->GetComponent<BoxRewardItem_P>()) out.push_back(item);
    return out;
}

REGISTER_COMPONENT(BoxReward_P, FIELD(progressSlider), FIELD(items), FIELD(getKeyBtn), FIELD(noThanksBtn),
                   FIELD(keyNode), FIELD(moneyText), FIELD(animObj), FIELD(amazonIcon), FIELD(paypalIcon),
                   FIELD(totalKey))
