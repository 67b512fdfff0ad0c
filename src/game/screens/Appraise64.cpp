/*
 * Collects a rating: each star reports through ClickStar, which stores the score, enables
 * AppraiseBtn and repaints the row, and ClosePanel hands the score over as the result.
 */
#include "game/screens/Appraise64.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ui/widgets/Image.h"

void Appraise64::Awake() {
    if (CloseBtn) CloseBtn->onClick.AddListener(this, [this] { ClosePanel(); });
    if (AppraiseBtn) {
        AppraiseBtn->interactable = false;
        AppraiseBtn->onClick.AddListener(this, [this] { ClosePanel(); });
    }
}

void Appraise64::ClickStar(int index) {
    if (AppraiseBtn) AppraiseBtn->interactable = true;
    score = index;
    if (starSprites.size() < 2) {
        engine::Log::Warning("Appraise64: needs an empty and a full star sprite");
        return;
    }
    // A score of 3 fills stars 0, 1 and 2 and empties the rest.
    for (size_t i = 0; i < stars.size(); ++i)
        if (auto* image = stars[i] ? stars[i]->GetComponent<engine::Image>() : nullptr)
            image->sprite = static_cast<int>(i) < score ? starSprites[1] : starSprites[0];
}

// Both buttons end here, so CloseBtn also reports a star already tapped.
void Appraise64::ClosePanel() {
    Result = score;
    Close();
}

REGISTER_COMPONENT(Appraise64, FIELD(CloseBtn), FIELD(AppraiseBtn), FIELD(stars), FIELD(starSprites))
