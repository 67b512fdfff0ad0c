#pragma once
// The picture list scene's own buttons.
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"

class PlaySceneCtrl : public engine::Component {
public:
    static constexpr const char* kPiecesPath = "Prefabs/Jigsaw";  // the board's piece template

    engine::Ref<engine::Button> SetBtn;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OpenSet();

    // Time per frame spent on the piece masks while the player chooses.
    static constexpr double kMaskBudgetSeconds = 0.002;
    // Shapes whose masks are still to be made.
    size_t pendingMasks() const { return shapes_.size() - nextShape_; }

private:
    std::vector<std::string> shapes_;
    size_t nextShape_ = 0;
    bool starved_ = false;  // the last frame made no mask
};
