#include "game/screens/PlaySceneCtrl.h"

#include <chrono>

#include "framework/boot/GI.h"
#include "game/board/PieceCutter.h"
#include "game/screens/SetPanelCtrl.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "services/GameUtility.h"
#include "framework/ports/IUIManager.h"

void PlaySceneCtrl::Awake() {
    if (SetBtn) SetBtn->onClick.AddListener(this, [this] { OpenSet(); });
}

void PlaySceneCtrl::Start() {
    // The shapes' masks are made while the player chooses, not when the first board is cut; a
    // few per frame, as reading all 42 shapes at once would stall the list's first frame.
    shapes_ = PieceCutter::ShapeSpritesOf(kPiecesPath);
    nextShape_ = 0;
}

void PlaySceneCtrl::Update() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    if (nextShape_ >= shapes_.size()) return;
    size_t made = 0;
    // As the list's copies: a frame too busy for any shape is followed by one that makes one.
    while (nextShape_ < shapes_.size() &&
           ((std::chrono::duration<double>(Clock::now() - start).count() < kMaskBudgetSeconds &&
             engine::Time::realtimeSinceFrameStart() < engine::Time::kBusyFrameSeconds) ||
            (starved_ && made == 0))) {
        PieceCutter::KeepMaskOfSprite(shapes_[nextShape_++]);  // a missing shape is logged by the loader
        ++made;
    }
    starved_ = made == 0;
}

void PlaySceneCtrl::OpenSet() {
    IUIManager* ui = GI::UIMgr();
    if (!ui) return;
    if (PanelTemplate t = GameUtility::LoadPrefab(SetPanelCtrl::kPath))
        ui->Create(t, std::any(), PanelMaskMode::Block);
}

REGISTER_COMPONENT(PlaySceneCtrl, FIELD(SetBtn))
