#pragma once
// The reward boxes after a finished picture ("PPPrefabs/PPBoxReward"): nine shuffled boxes (three
// gift cards, six cash cards), three keys that fly into their slots, one key per box, a rewarded
// video for three more keys, and after the ninth box a final cash reward whose headline amount
// depends on the level. The panel closes when the final reward's collect panel reports back, or
// at once when that reward opens no collect panel, so the game never stays under its mask.
#include <any>
#include <array>
#include <string>
#include <vector>

#include "PPSDK/AdPlayer.h"
#include "PPSDK/IKovPPAds.h"
#include "cash_screens/wallet/WalletType.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Slider.h"
#include "platform/ui/resources/TemplateRef.h"
#include "platform/ui/widgets/Text.h"
#include "framework/panels/UIMonoBehaviour.h"

class BoxRewardItem_P;

// One box: its place in generation order, its card and the reward event it sends.
struct BoxData {
    int32_t index = 0;
    WalletType type = WalletType::PayPal;
    std::string PPEvent;  // empty: the box sends nothing
    std::string currency;
};

class BoxReward_P : public UIMonoBehaviour, public PPSDK::IRewardedAdsPlayer, public PPSDK::IKovPPAdsPlayer {
public:
    static constexpr const char* kAtlas = "PPAtlas/PPBoxRewardAtlas";
    static constexpr const char* kAdEntry = "PPBoxReward";
    static constexpr const char* kHeadline = "Open 9 boxes to get ${0} paypal";
    static constexpr std::array<int32_t, 6> kLevelThresholds{5, 20, 50, 100, 200, 500};
    static constexpr float kFirstKeyDelay = 0.2f;
    static constexpr float kKeyInterval = 0.3f;
    static constexpr float kKeyFlight = 0.8f;
    static constexpr float kLeaveDelay = 1.0f;   // the leave button follows the video button
    static constexpr float kFinalDelay = 2.5f;   // from the ninth box to the final reward
    static constexpr int32_t kVideoKeys = 3;

    engine::Ref<engine::Slider> progressSlider;
    engine::Ref<engine::GameObject> items;  // the nine boxes, in grid order
    engine::Ref<engine::Button> getKeyBtn;
    engine::Ref<engine::Button> noThanksBtn;
    engine::Ref<engine::GameObject> keyNode;  // child 0: slot markers, child 1: lit keys
    engine::Ref<engine::Text> moneyText;
    engine::TemplateRef animObj;  // the icon burst (BoxReward_PTween)
    engine::Ref<engine::GameObject> amazonIcon;
    engine::Ref<engine::GameObject> paypalIcon;
    engine::Ref<engine::GameObject> keyNor;
    engine::Ref<engine::GameObject> keyDis;
    bool canClick = false;
    int32_t keyCount = 3;
    int32_t totalKey = 9;
    int32_t useKey = 0;
    int32_t moneyIndex = 0;
    std::vector<BoxData> data;
    std::array<std::string, 7> moneys{"20", "15", "10", "5", "3", "2", "1"};

    void Awake() override;
    // param: std::map<std::string, int> with "keyCount" and "curLevel" (pictures finished).
    void Init(const std::any& param) override;
    void Start() override;
    void OnDestroy() override;

    void ClickItem(const BoxData& box);
    void CollectEnd();
    void ClickGetKey();
    void ClickThanks();

    // The headline index for a display level: the first threshold at or above it; levels past
    // the last threshold keep the last one.
    static int32_t GiveMoneyIndex(int32_t curLevel);
    // The final reward event for a headline index: "OpenPP1" .. "OpenPP6".
    static std::string FinalEvent(int32_t index);
    std::string Headline() const;

    // Rewarded video for keys.
    void onRewardedVideoAdPlayStart(const std::string&) override {}
    void onRewardedVideoAdPlayFail(const std::string& unitId, const std::string& code,
                                   const std::string& message) override;
    void onRewardedVideoAdPlayClosed(const std::string& unitId, bool isReward) override;
    void onRewardedVideoAdPlayClicked(const std::string&) override {}

    // The final reward's collect panel reports here.
    void OnCollectAdFinish(bool bSuc) override;
    void OnNoThanks() override;
    void ShowNopop(const std::string& currency, float value, std::function<void()> animEndCallback) override;

    std::vector<BoxRewardItem_P*> Boxes() const;
    // A video for keys is playing (asked for and not yet answered).
    bool waitingForVideo() const { return videoPending_; }
    bool finalSent() const { return finalSent_; }

private:
    void GenData();
    void ShuffleData();
    void StartFlyKeyTween();
    void FlyKeyTweenOver(int32_t k);
    void KeyLanded(int32_t k);
    void SetKeyPos();
    void ShowLitKeys();
    void OutOfKeys();
    void ShowChoice();  // key row hidden, video button now, leave button a moment later
    void RefreshKeyAll();
    void SendFinalEvent();
    static void PlaySound(const char* clip);

    bool videoPending_ = false;
    bool finalSent_ = false;
    engine::CoroutineHandle leaveShow_;
};
