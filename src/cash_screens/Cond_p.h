#pragma once
// One condition row of a store item: the player's count against the target, and what the
// condition asks for (the first three rows only; later rows keep the template's text).
#include <string>

#include "platform/core/Object.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "PPSDK/IKovPPAds.h"

class Cond_p : public engine::Component {
public:
    static constexpr const char* kLogin = "Continuous login {0} days";
    static constexpr const char* kPuzzles = "Complete {0} puzzles";
    static constexpr const char* kVideos = "Receive {0} video rewards";

    engine::Ref<engine::Slider> progressSlider;
    engine::Ref<engine::Text> contentText;
    engine::Ref<engine::Text> progressText;

    void SetItemData(int i, const KovNS::KovItemCondition& condition);
    // The same with the player's count given.
    void Show(int i, const std::string& name, int now, int target);
};
