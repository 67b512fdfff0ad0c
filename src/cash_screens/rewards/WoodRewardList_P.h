#pragma once
// The phone prize's reward list: one condition row per condition of the prize's first item. The
// prize cannot be redeemed from here.
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/resources/TemplateRef.h"
#include "framework/panels/UIMonoBehaviour.h"

class WoodRewardList_P : public UIMonoBehaviour {
public:
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::Button> redeemBtn;
    engine::Ref<engine::GameObject> conditonNode;
    engine::TemplateRef conditonItemObj;

    void Awake() override;
    void ClickGet();
    void ClickClose();
};
