#pragma once
// The idle hint's hand: it moves in a loop from a tray piece to that piece's home until the next
// press. It shows itself in the hand object and the loop tween of the board's hints, which it is
// bound to.
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/resources/TemplateRef.h"
#include "platform/ui/runtime/Tween.h"

class HintHand {
public:
    HintHand(engine::Ref<engine::GameObject>& hand, engine::Tween& loop) : hand_(hand), loop_(loop) {}
    HintHand(const HintHand&) = delete;
    HintHand& operator=(const HintHand&) = delete;

    static constexpr float kLoopSeconds = 2.0f;

    bool shown() const { return static_cast<bool>(loop_); }
    // A hand from `from` to `to` (both in the local space of `layer`), looping; false when the
    // template gives none.
    bool Show(const engine::TemplateRef& hand, engine::GameObject* layer, engine::Vec2 from, engine::Vec3 to);
    // Stops the loop and removes the hand; false when none was shown.
    bool Hide();

private:
    engine::Ref<engine::GameObject>& hand_;
    engine::Tween& loop_;
};
