/*
 * Moves a button round a closed path. Start reads the points and launches the flight, and Fly
 * rebuilds the tween from the first point whenever the component is enabled again. Update and
 * OnDisable only pause or resume that tween.
 */
#include "cash_screens/rewards/FlyGift.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ui/input/EventSystem.h"
#include "platform/ui/widgets/Button.h"

void FlyGift::Start() {
    started_ = true;
    if (!target) {
        engine::Log::Warning("FlyGift: no gift button to fly");
        return;
    }
    target->onClick.AddListener(this, [this] { OnGiftBtnClick(); });
    points.clear();
    // The positions are copied once, so moving the nodes after Start does not change the path.
    if (pointsNode)
        for (int i = 0; i < pointsNode->transform().childCount(); ++i)
            points.push_back(pointsNode->transform().GetChild(i)->localPosition());
    Fly();
}

void FlyGift::Fly() {
    // The old lap loops without end; left alive, it would pull the same button against the new
    // one.
    tween.Kill();
    tween = {};
    if (!target || points.empty()) return;
    target->transform().SetLocalPosition(points.front());
    if (points.size() < 2) return;
    // Closed: the lap ends where it began, so the restart of the next lap does not jump.
    std::vector<engine::Vec3> lap(points.begin() + 1, points.end());
    // With points A, B and C the button stands at A and the path runs B, C, A.
    lap.push_back(points.front());
    tween = engine::Tweens::LocalPath(this, target->transform(), std::move(lap), speed, engine::PathType::CatmullRom)
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1, engine::LoopType::Restart);
}

void FlyGift::OnEnable() {
    // The first flight starts with Start, once the path is read.
    if (started_) Fly();
}

void FlyGift::Update() {
    const engine::EventSystem& events = engine::EventSystem::current();
    const bool dragging = events.pressed() && events.pointer().dragging;
    // Acts only when the drag state changes, not on each frame.
    if (dragging == heldByDrag_) return;
    heldByDrag_ = dragging;
    if (dragging) tween.Pause();
    else tween.Play();
}

void FlyGift::OnDisable() {
    // If a drag is still on when the gift returns, the next Update sees a change and pauses the
    // new lap.
    heldByDrag_ = false;
    tween.Pause();
}

void FlyGift::OnDestroy() { tween.Kill(); }

void FlyGift::OnGiftBtnClick() { gameObject()->SetActive(false); }

REGISTER_COMPONENT(FlyGift, FIELD(speed), FIELD(pointsNode), FIELD(target))
