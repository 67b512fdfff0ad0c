#include "cash_screens/wallet/GetCutDownTime.h"

#include <algorithm>
#include <cmath>

#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPUtility.h"
#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/CashScreenKit.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"

using PPSDK::PPWidgetConfig;

namespace {

engine::Ref<GetCutDownTime>& Live() {
    static engine::Ref<GetCutDownTime> live;
    return live;
}

}  // namespace

GetCutDownTime* GetCutDownTime::Instance() { return Live().get(); }

bool GetCutDownTime::Running() {
    GetCutDownTime* live = Instance();
    return live && live->canCut;
}

int GetCutDownTime::LeftSeconds() {
    GetCutDownTime* live = Instance();
    return live ? live->leaveTime : 0;
}

std::optional<UtcDateTime> GetCutDownTime::ReadStart(const std::string& text) { return UtcDateTime::Parse(text); }

void GetCutDownTime::Awake() {
    if (Instance()) return;  // a later copy stays passive
    // Kept across scenes as a root of its own.
    if (gameObject()->parent()) transform().SetParent(nullptr, true);
    engine::GameObject::DontDestroyOnLoad(gameObject());
    Live() = engine::Ref<GetCutDownTime>(this);
    Check();
}

void GetCutDownTime::Check() {
    if (PPSDK::PPSDKHub::Instance().CurStatus() != PPSDK::KovStatus::KOV_OPEN) return;
    asked_ = true;
    StartCoroutine(PPSDK::PPUtility::GetSeverTime(
        [this](PPSDK::PPUtility::TimePoint now) { OnServerTime(UtcDateTime::FromTimePoint(now)); }));
}

void GetCutDownTime::OnServerTime(UtcDateTime now) {
    const std::string stored = engine::Settings::GetString(PPWidgetConfig::startWalletDateKey);
    if (stored.empty()) {
        leaveTime = PPWidgetConfig::TotalTipBindTime;
        canCut = true;
        engine::Settings::SetString(PPWidgetConfig::startWalletDateKey, now.ToString());
        cash_screens::OpenPanel(PPWidgetConfig::PPTipCash, {}, cash_screens::Asked::Automatic);
        return;
    }
    const std::optional<UtcDateTime> start = ReadStart(stored);
    if (!start) {
        // Kept as it is; the wallet is simply not held back by a start nobody can read.
        // Only its length: stored text is not ours to echo into the log.
        engine::Log::Warning("GetCutDownTime: unreadable wallet start (" + std::to_string(stored.size()) +
                             " characters); the countdown counts as over");
        leaveTime = 0;
        canCut = false;
        return;
    }
    // A start after now (a clock set back) counts as now: the lock is never longer than its length.
    // One decades ago is long over; bounded, the seconds fit an int.
    const double elapsed = std::clamp(now.SecondsSince(*start), 0.0, 1073741824.0);
    leaveTime = PPWidgetConfig::TotalTipBindTime - static_cast<int>(std::lround(elapsed));
    if (leaveTime >= 1) {
        canCut = true;
        if (cash_screens::TargetReached() && !cash_screens::RequestPending()) ShowCashOut();
    } else {
        ShowCashOut();
    }
}

void GetCutDownTime::ShowCashOut() {
    if (engine::Settings::GetInt(PPWidgetConfig::HadShowCashOutKey) != 0) return;
    // Counted as shown only once it opened: a build without the panel still owes the prompt.
    if (cash_screens::OpenPanel(PPWidgetConfig::PPCashOut, {}, cash_screens::Asked::Automatic))
        engine::Settings::SetInt(PPWidgetConfig::HadShowCashOutKey, 1);
}

void GetCutDownTime::CutDownTime() {
    leaveTime -= 1;
    if (leaveTime < 0) canCut = false;
}

void GetCutDownTime::Update() {
    if (!canCut) return;
    count += engine::Time::deltaTime();
    if (count >= 1.0f) {
        // The remainder carries over, so a frame step that does not divide a second adds no drift.
        count -= 1.0f;
        CutDownTime();
    }
}

void GetCutDownTime::OnDestroy() { canCut = false; }

REGISTER_COMPONENT(GetCutDownTime)
