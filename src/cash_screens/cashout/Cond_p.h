#pragma once
// One condition row of a store item: the count against the target on a bar, and what the
// condition asks for (the first three conditions only; later rows keep their template text). The
// item's value is a row as well: the balance against it.
#include <string>

#include "PPSDK/IKovPPAds.h"
#include "platform/net/Cents.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Slider.h"
#include "platform/ui/widgets/Text.h"

class Cond_p : public engine::Component {
public:
    static constexpr const char* kLoginFormat = "Continuous login {0} days";
    static constexpr const char* kPuzzleFormat = "Complete {0} puzzles";
    static constexpr const char* kVideoFormat = "Receive {0} video rewards";

    engine::Ref<engine::Slider> progressSlider;
    engine::Ref<engine::Text> contentText;
    engine::Ref<engine::Text> progressText;

    static constexpr const char* kBalanceText = "Balance";

    void SetItemData(int index, const PPSDK::KovItemCondition& condition);
    // The balance against the item's value: "$0.00 / $25.00".
    void SetBalanceData(engine::Cents balance, engine::Cents target);
    bool met() const { return met_; }

private:
    bool met_ = false;
};
