/*
 * Passes a tap on a star, with its index, to the Appraise64 that holds it.
 */
#include "game/screens/AppraiseStar.h"

#include "game/screens/Appraise64.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ui/widgets/Button.h"

void AppraiseStar::Awake() {
    if (auto* button = GetComponent<engine::Button>()) button->onClick.AddListener(this, [this] { ClickBtn(); });
}

void AppraiseStar::ClickBtn() {
    // The panel is expected exactly two levels up, as panel, container, star; at another depth the
    // tap only logs a warning.
    engine::GameObject* container = gameObject()->parent();
    engine::GameObject* root = container ? container->parent() : nullptr;
    auto* panel = root ? root->GetComponent<Appraise64>() : nullptr;
    if (!panel) {
        engine::Log::Warning("AppraiseStar: no rating panel above " + gameObject()->name());
        return;
    }
    panel->ClickStar(index);
}

REGISTER_COMPONENT(AppraiseStar, FIELD(index))
