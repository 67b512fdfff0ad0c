/*
 * Keeps a row of page toggles and a PageViewCtrl in step, in both directions. Awake wires each
 * child toggle to pageTo and subscribes ChangePage to the pager's page changes. `following_` is
 * raised while the code itself switches a toggle, so that the toggle's own event does not go back
 * to the pager.
 */
#include "cash_screens/wallet/PageNum.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ui/widgets/Text.h"

void PageNum::Awake() {
    if (pageView) listener_ = pageView->OnPageChanged.AddListener(this, [this](int index) { ChangePage(index); });
    group = GetComponent<engine::ToggleGroup>();
    toggles.clear();
    const int count = transform().childCount();
    for (int i = 0; i < count; ++i) {
        engine::GameObject* child = transform().GetChild(i)->gameObject();
        auto* toggle = child->GetComponent<engine::Toggle>();
        if (!toggle) continue;
        if (group) toggle->SetGroup(group.get());
        toggle->onValueChanged.AddListener(this, [this, i](bool on) {
            // Events with `on` false are ignored: a toggle going off is not a choice of page.
            if (on && !following_ && pageView) pageView->pageTo(i);
        });
        if (child->transform().childCount() > 1) {
            engine::GameObject* label = child->transform().GetChild(1)->gameObject();
            if (showPageText) {
                if (auto* text = label->GetComponent<engine::Text>()) text->text = std::to_string(i + 1);
            } else {
                label->SetActive(false);
            }
        }
        toggles.emplace_back(toggle);
    }
    // Marks the first page without turning to it; unguarded, this would call pageTo while the row
    // is still being set up.
    following_ = true;
    if (!toggles.empty() && toggles.front()) toggles.front()->SetIsOn(true);
    following_ = false;
}

void PageNum::OnDestroy() {
    // A `listener_` of 0 stands for no subscription.
    if (pageView && listener_) pageView->OnPageChanged.RemoveListener(listener_);
    listener_ = 0;
}

void PageNum::ChangePage(int index) {
    if (index < 0 || static_cast<size_t>(index) >= toggles.size()) {
        engine::Log::Warning("页码不存在：" + std::to_string(index));
        return;
    }
    // Without the guard the toggle would call pageTo in the middle of the pager's OnEndDrag, and
    // the page would jump to its place instead of gliding there.
    following_ = true;
    if (toggles[static_cast<size_t>(index)]) toggles[static_cast<size_t>(index)]->SetIsOn(true);
    following_ = false;
}

REGISTER_COMPONENT(PageNum, FIELD(pageView), FIELD(showPageText))
