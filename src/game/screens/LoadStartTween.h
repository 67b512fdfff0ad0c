#pragma once
// Loading animation: the children fly in one after another from the four corners to their rest
// positions, fading in, and the cycle repeats.
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

class LoadStartTween : public engine::Component {
public:
    static constexpr float kMoveSeconds = 0.8f;
    static constexpr float kFadeSeconds = 0.5f;

    std::vector<engine::Vec3> curPosList;
    int index = 0;

    void Awake() override;
    void GenTween();
    static engine::Vec3 SavePos(int index);
};
