#pragma once
// Shown after an accepted cash-out of a store item; either button closes it.
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "framework/panels/UIMonoBehaviour.h"

class CashSuccess_P : public UIMonoBehaviour {
public:
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::Button> okBtn;
    void Awake() override;
};
