#pragma once
// The cash rules in a scrolling panel, opened from the "?" of either wallet. The text ships as
// StreamingAssets/legal/rules.txt; "\n" written as two characters in a text becomes a line break.
#include <string>

#include "framework/panels/UIMonoBehaviour.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Text.h"

class RulePanel : public UIMonoBehaviour {
public:
    static constexpr const char* kPath = "PPPrefabs/PPRulePanel";

    engine::Ref<engine::Text> contentText;
    engine::Ref<engine::GameObject> scrollContent;
    engine::Ref<engine::Button> closeBtn;
    std::string goodsRule;
    std::string walletRult;

    void Awake() override;
    void SetContent(const std::string& text);

    // Opens the panel over whatever is open, with the shipped rules. Null when it cannot open.
    static RulePanel* Open();
    // The shipped rules; false (and a log line) when the file is missing.
    static bool ReadRules(std::string& out);
};
