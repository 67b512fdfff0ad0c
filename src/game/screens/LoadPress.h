#pragma once
// One picture button of the picture list: shows the picture's best progress and opens it (free)
// behind the shared transition overlay.
#include "platform/core/Object.h"
#include "platform/ui/resources/TemplateRef.h"

class LoadPress : public engine::Component {
public:
    static constexpr const char* kOverlayTag = "StartLoadTween";
    static constexpr float kFadeSeconds = 0.5f;

    engine::TemplateRef loadTweenPrefab{"Prefabs/TweenCanvas"};
    engine::Ref<engine::GameObject> GenLoadTween;

    void Awake() override;

    // Child 1 (completed mark) at 100 %, child 2 (badge, label = its child 0) in between.
    void SetProgress();
    void ToNextScene();
    // The picture index: the name of the sprite of child 0's image; -1 (logged) when unreadable.
    int PictureIndex() const;
};
