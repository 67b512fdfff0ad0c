#pragma once
// The review panel: what the redeem SDK's record of the "coin" cash-out says. On its way: the
// request is being sent. Under review: 72 hours from the server's acceptance time, ticking once a
// second ("review completed" once they are over, unless the server has said it is still open).
// Approved: the day, the masked account it was paid to, the "Payment" step ticked. Not approved: the reason
// and what went back to the balance. Opening it asks the server for the verdict; the record is
// read again every second, so a verdict arriving meanwhile shows at once.
#include <string>

#include "cash_screens/CashScreenKit.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"
#include "framework/panels/UIMonoBehaviour.h"

class ReviewPro_P : public UIMonoBehaviour {
public:
    static constexpr const char* kCompleted = "review completed";
    static constexpr const char* kWithin = "review completed within {0:D2}:{1:D2}:{2:D2}";
    static constexpr const char* kStillOpen = "still under review";
    static constexpr const char* kApprovedOn = "Approved on {0}";
    static constexpr const char* kApproved = "approved";
    static constexpr const char* kPaidTo = "Paid to {0}";
    static constexpr const char* kRejected = "Not approved: {0}";
    static constexpr const char* kReturned = "{0} back in your balance";
    static constexpr const char* kForfeited = "Nothing went back to your balance";
    static constexpr const char* kOnItsWayDone = "Payment on its way";
    static constexpr const char* kPaidStep = "\xE2\x9C\x93 Payment";
    static constexpr const char* kPaymentStep = "\xE2\x97\x8B Payment";

    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::GameObject> progressNode;
    engine::Ref<engine::Image> progressImage;
    engine::Ref<engine::Text> progressText;
    engine::Ref<engine::Text> NeedColor;
    engine::Ref<engine::Text> MoneyUnitText;
    engine::Ref<engine::Text> doneText;         // the line beside the tick under the steps
    engine::Ref<engine::GameObject> doneCheck;  // the tick beside it
    int leaveTimeReview = 0;
    int curTime = 0;
    float timer = 1;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Shows the countdown for the current leaveTimeReview / curTime.
    void Refresh();
    // The countdown runs (the start time has arrived).
    bool counting() const { return counting_; }
    bool onItsWay() const { return state_.phase == cash_screens::CashOutState::Phase::OnItsWay; }
    const cash_screens::CashOutState& state() const { return state_; }

private:
    void Show();
    void ShowVerdict();
    void Done(bool shown, const std::string& text, bool tick);
    cash_screens::CashOutState state_;
    engine::Vec2 donePosition_, doneSize_;  // of doneText as the template places it beside the tick
    bool counting_ = false;
    float recheck_ = 0;
};
