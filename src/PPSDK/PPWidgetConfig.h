/*
 * Gives the cash code fixed texts and numbers to look things up by, and two event types that carry
 * news to listeners. The constants hold no state; an event object owns the one value it reports.
 * The texts, not the C++ names, are what settings, templates and event names are matched by.
 */
#pragma once
// The tables every cash screen shares: settings-store keys, panel template paths, reward event
// names and the two countdown lengths; and the events the cash layer sends on the current scene.
#include <string>

#include "framework/scenes/EventLoop.h"

namespace PPSDK {

struct PPWidgetConfig {
    // Changing a key's text leaves any value already saved under the old text unreachable.
    static constexpr const char* PaypalAccountKey = "PaypalAccountKey";
    static constexpr const char* mailAccountKey = "mailAccountKey";
    static constexpr const char* startWalletDateKey = "startWalletDateKey";
    static constexpr const char* SignDataKey = "SignDataKey";
    static constexpr const char* HadShowCashOutKey = "HadShowCashOutKey";
    static constexpr const char* PPAddressListKey = "PPAddressListKey";

    static constexpr const char* PPTipCash = "PPPrefabs/PPTipCash";
    static constexpr const char* PPBindMail = "PPPrefabs/PPBindMail";
    static constexpr const char* PPCashOut = "PPPrefabs/PPCashOut";
    static constexpr const char* PPReviewProgress = "PPPrefabs/PPReviewProgress";
    static constexpr const char* PPAddressPanel = "PPPrefabs/PPAddressPanel";
    // The constant and its path are spelled differently; the template is found by the path.
    static constexpr const char* PPConllectPanel = "PPPrefabs/PPCollectPanel";
    static constexpr const char* PPTruthProgress = "PPPrefabs/PPTruthProgress";
    static constexpr const char* PPWalletPanel = "PPPrefabs/PPWalletPanel";
    static constexpr const char* PPDailyTask = "PPPrefabs/PPDailyTask";
    static constexpr const char* PPTruthRewardList = "PPPrefabs/PPTruthRewardList";
    static constexpr const char* PPCashConditon = "PPPrefabs/PPCashConditon";
    static constexpr const char* PPAmazonPanel = "PPPrefabs/PPAmazonPanel";
    static constexpr const char* PPCashOutSuccess = "PPPrefabs/PPCashOutSuccess";
    static constexpr const char* PPCollectAmazon = "PPPrefabs/PPCollectAmazon";
    static constexpr const char* PPBoxReward = "PPPrefabs/PPBoxReward";
    static constexpr const char* PPCashConditoAmazon = "PPPrefabs/PPCashConditoAmazon";

    static constexpr const char* TaskEvent = "Task";
    static constexpr const char* ChestPP = "ChestPP";
    // PlayADs::PlayNewAD writes this same text as a literal, so a change here does not reach it.
    static constexpr const char* FreeAmEvent = "FreeAm";
    static constexpr const char* ComboAmEvent = "ComboAm";
    static constexpr const char* FlyAmEvent = "FlyAm";
    static constexpr const char* ChestAm = "ChestAm";

    // Counted in seconds: 72 * 60 * 60 = 259200. A span in milliseconds must be divided by 1000
    // before it is compared with this.
    static constexpr int TotalReviewTime = 259200;  // 72 hours
    static constexpr int TotalTipBindTime = 86400;  // 24 hours
};

struct PPDLREvent {
    // Cash of `currency` was just booked: balance labels and progress bars refresh.
    class RefreshCashProgress : public Vorelle::BaseEvent {
    public:
        explicit RefreshCashProgress(std::string cur) : currency(std::move(cur)) {}
        std::string currency;
    };
    // The wallet countdown's seconds left.
    class CutDownTime : public Vorelle::BaseEvent {
    public:
        // The count is stored unclamped, so a listener may receive zero or less;
        // PPUtility::GetCutDownTimeStr shows those as all zeros.
        explicit CutDownTime(int seconds) : leftTime(seconds) {}
        int leftTime = 0;
    };
};

}  // namespace PPSDK
