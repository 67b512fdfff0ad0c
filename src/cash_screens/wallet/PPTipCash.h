#pragma once
// The tip panel of the wallet countdown: it shows the time left until the wallet can be used and
// offers to bind a mail address (the mail panel), and tells by its account label whether one is bound.
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/core/Coroutine.h"
#include "platform/core/Object.h"
#include "framework/panels/UIMonoBehaviour.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class PPTipCash : public UIMonoBehaviour {
public:
    static constexpr const char* kTimeFormat = "Time left:{0:D2}:{1:D2}:{2:D2}";

    // Seconds left while a countdown runs, none while it does not; nothing installed: the
    // wallet countdown (GetCutDownTime). Lasts one engine run.
    using Countdown = std::function<std::optional<int64_t>()>;
    static void InstallCountdown(Countdown countdown);

    engine::Ref<engine::Text> cutTimeText;
    engine::Ref<engine::Button> accountBtn;
    engine::Ref<engine::Button> closeBtn;
    bool binded = false;
    engine::CoroutineHandle coroutine;  // never started by the panel itself

    void Awake() override;
    void Start() override;
    void Update() override;

    void UpdateBtnText();
    void ClickAccount();
    void ClickClose();
};
