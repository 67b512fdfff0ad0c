#pragma once
// A scrolling rule text; "\n" written as two characters in the text becomes a line break.
#include <string>

#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Text.h"

class RulePanel : public engine::Component {
public:
    engine::Ref<engine::Text> contentText;
    engine::Ref<engine::GameObject> scrollContent;
    engine::Ref<engine::Button> closeBtn;
    std::string goodsRule;
    std::string walletRult;

    void Awake() override;
    void SetContent(const std::string& text);
};
