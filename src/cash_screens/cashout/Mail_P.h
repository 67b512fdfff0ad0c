#pragma once
// Binds the player's mail address: typed twice, checked by the facade, stored on OK.
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/InputField.h"
#include "framework/panels/UIMonoBehaviour.h"

class Mail_P : public UIMonoBehaviour {
public:
    static constexpr const char* kCheckMail = "check your mail";
    static constexpr const char* kMismatch = "mismatching!";

    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::Button> okBtn;
    engine::Ref<engine::InputField> mailInput;
    engine::Ref<engine::InputField> confirmInput;

    void Awake() override;
    void Start() override;
    void OnOk();
};
