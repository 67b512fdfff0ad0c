#pragma once
// One condition row of a store item: the count against the target on a bar, and what the
// condition asks for (the first three rows only; later rows keep their template text).
#include <string>

#include "PPSDK/IKovPPAds.h"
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

    void SetItemData(int index, const PPSDK::KovItemCondition& condition);
};
