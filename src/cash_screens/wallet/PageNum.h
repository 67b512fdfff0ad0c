#pragma once
// The page toggles of a pager: one toggle per child of the toggle group on this object, the one
// of the current page switched on; each toggle's child 1 shows its page number when asked to.
// Tapping a toggle turns to its page.
#include <vector>

#include "cash_screens/wallet/PageViewCtrl.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Toggle.h"
#include "platform/ui/widgets/ToggleGroup.h"

class PageNum : public engine::Component {
public:
    engine::Ref<PageViewCtrl> pageView;
    bool showPageText = false;
    engine::Ref<engine::ToggleGroup> group;
    std::vector<engine::Ref<engine::Toggle>> toggles;

    void Awake() override;
    void OnDestroy() override;
    void ChangePage(int index);

private:
    int listener_ = 0;
    bool following_ = false;  // the pager is switching a toggle, not the player
};
