#pragma once
// The toast: shows a message and closes itself 2 seconds (game time) after it first updates.
#include "platform/core/Object.h"
#include "platform/ui/widgets/Text.h"
#include "framework/panels/UIMonoBehaviour.h"

class Alert : public UIMonoBehaviour {
public:
    static constexpr float kShowSeconds = 2.0f;

    engine::Ref<engine::GameObject> bg;
    engine::Ref<engine::Text> info;

    // param: the message (std::string or const char*).
    void Init(const std::any& param) override;
    void Start() override;
};
