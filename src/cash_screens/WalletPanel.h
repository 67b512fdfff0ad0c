#pragma once
// A wallet panel: its pages and items are laid out in its template; the close button closes it.
#include "platform/ui/Button.h"
#include "services/UIMonoBehaviour.h"

class WalletPanel : public UIMonoBehaviour {
public:
    engine::Ref<engine::Button> closeBtn;

    void Awake() override;
};
