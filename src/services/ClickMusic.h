#pragma once
// Gives the button on the same object its click sound ("btn.mp3" as a one-shot).
#include "platform/core/Object.h"

class ClickMusic : public engine::Component {
public:
    void Awake() override;
    // The one click handler every ClickMusic shares.
    static void OnClick();
};
