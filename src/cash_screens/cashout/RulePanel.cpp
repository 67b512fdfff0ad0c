#include "cash_screens/cashout/RulePanel.h"

#include <algorithm>

#include "PPSDK/PPUtility.h"
#include "cash_screens/CashScreenKit.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

void RulePanel::Awake() {
    if (closeBtn) closeBtn->onClick.AddListener(this, [this] { Close(); });
}

void RulePanel::SetContent(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            shown += '\n';
            ++i;
        } else if (text[i] != '\r') {
            shown += text[i];
        }
    }
    if (!contentText) return;
    contentText->text = shown;
    if (scrollContent) PPSDK::PPUtility::SetHeight(&scrollContent->transform(), contentText->preferredHeight());
}

bool RulePanel::ReadRules(std::string& out) {
    const std::string path = engine::Application::FindAsset("StreamingAssets/legal/rules.txt");
    if (path.empty() || !engine::ReadFile(path, out)) {
        engine::Log::Warning("rules: StreamingAssets/legal/rules.txt is missing; the panel keeps its own line");
        return false;
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return true;
}

RulePanel* RulePanel::Open() {
    auto* panel = dynamic_cast<RulePanel*>(cash_screens::OpenPanel(kPath));
    if (!panel) return nullptr;
    if (std::string rules; ReadRules(rules)) panel->SetContent(rules);
    return panel;
}

REGISTER_COMPONENT(RulePanel, FIELD(contentText), FIELD(scrollContent), FIELD(closeBtn), FIELD(goodsRule),
                   FIELD(walletRult))
