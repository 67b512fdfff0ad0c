#include "cash_screens/cashout/RulePanel.h"

#include "PPSDK/PPUtility.h"
#include "platform/core/Registry.h"

void RulePanel::Awake() {
    if (closeBtn) closeBtn->onClick.AddListener(this, [this] { engine::GameObject::Destroy(gameObject()); });
}

void RulePanel::SetContent(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            shown += '\n';
            ++i;
        } else {
            shown += text[i];
        }
    }
    if (!contentText) return;
    contentText->text = shown;
    if (scrollContent) PPSDK::PPUtility::SetHeight(&scrollContent->transform(), contentText->preferredHeight());
}

REGISTER_COMPONENT(RulePanel, FIELD(contentText), FIELD(scrollContent), FIELD(closeBtn), FIELD(goodsRule),
                   FIELD(walletRult))
