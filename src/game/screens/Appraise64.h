#pragma once
// The five-star rating panel. Its result is the chosen number of stars (int32_t), 0 when it is
// closed before a star was tapped.
#include <cstdint>
#include <vector>

#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/resources/Sprite.h"
#include "framework/panels/UIMonoBehaviour.h"

class Appraise64 : public UIMonoBehaviour {
public:
    static constexpr const char* kPath = "Prefabs/Appraise64";

    engine::Ref<engine::Button> CloseBtn;
    engine::Ref<engine::Button> AppraiseBtn;  // enabled once a star was chosen
    std::vector<engine::Ref<engine::GameObject>> stars;
    int32_t score = 0;
    std::vector<engine::SpritePtr> starSprites;  // [0] empty, [1] full

    void Awake() override;
    void ClickStar(int index);
    void ClosePanel();
};
