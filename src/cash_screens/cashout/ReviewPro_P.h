#pragma once
// The review countdown: 72 hours from the stored acceptance time (UTC text), ticking once a
// second; "review completed" once they are over. While the redeem SDK still resends an
// unanswered request the panel says the request is on its way.
#include <string>

#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"
#include "framework/panels/UIMonoBehaviour.h"

class ReviewPro_P : public UIMonoBehaviour {
public:
    static constexpr const char* kCompleted = "review completed";
    static constexpr const char* kWithin = "review completed within {0:D2}:{1:D2}:{2:D2}";

    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::GameObject> progressNode;
    engine::Ref<engine::Image> progressImage;
    engine::Ref<engine::Text> progressText;
    engine::Ref<engine::Text> NeedColor;
    engine::Ref<engine::Text> MoneyUnitText;
    int leaveTimeReview = 0;
    int curTime = 0;
    float timer = 1;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Shows the state for the current leaveTimeReview / curTime.
    void Refresh();
    // The countdown runs (the start time has arrived).
    bool counting() const { return counting_; }
    bool onItsWay() const { return onItsWay_; }

private:
    void Begin();
    bool counting_ = false;
    bool onItsWay_ = false;
    float pendingCheck_ = 0;
};
