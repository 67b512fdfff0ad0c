/*
 * Starts and stops the hint's endless hand movement through the hand and tween references it
 * shares with the board.
 */
#include "game/board/HintHand.h"

bool HintHand::Show(const engine::TemplateRef& hand, engine::GameObject* layer, engine::Vec2 from, engine::Vec3 to) {
    engine::GameObject* h = layer ? hand.Instantiate(layer) : nullptr;
    if (!h) return false;
    h->transform().SetLocalPosition({from.x, from.y, 0});
    hand_ = h;
    loop_ = engine::Tweens::LocalMove(h, h->transform(), to, kLoopSeconds)
                .SetLoops(-1, engine::LoopType::Restart)
                .SetEase(engine::Ease::Linear);
    return true;
}

bool HintHand::Hide() {
    if (!loop_) return false;
    loop_.Kill();
    // An empty tween is what shown() and a second Hide read as no hand.
    loop_ = {};
    if (hand_) engine::GameObject::Destroy(hand_.get());
    hand_ = nullptr;
    return true;
}
