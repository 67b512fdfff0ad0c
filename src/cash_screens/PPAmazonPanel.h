#pragma once
// A wallet panel: its pages and items are laid out in its template; the close button closes it.
#include "platform/ui/Button.h"
#include "services/UIMonoBehaviour.h"

class PPAmazonPanel : public UIMonoBehaviour {
public:
    engine::Ref<engine::Button> CloseBtn;

    void Awake() override;
};
