/*
 * Turns pointer events on a piece into tray scrolling, lifting and group dragging, while the
 * board's model holds the piece's status, kind and home. A press announces the drag to the board,
 * the drag start stores the reference points, and each drag event measures its offset from them to
 * slide the tray or move the group in selects. The end of the drag returns the positions to the
 * board before asking it to take the drop. SetAwakePos has to link the piece to its controller
 * first; without that the status is GS_None and nothing moves.
 */
#include "game/board/GirdItem.h"

#include "game/board/BoardDrag.h"
#include "game/board/BoardUtil.h"
#include "game/board/BoardWin.h"
#include "game/board/GameCtrl.h"
#include "game/data/DataManager.h"
#include "platform/core/Registry.h"
#include "platform/ui/render/Canvas.h"

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;


void GirdItem::Start() {
    if (auto* canvas = gameObject()->GetComponentInParent<engine::Canvas>()) canvasRec = canvas->gameObject();
}

GameCtrl* GirdItem::Ctrl() const { return GameCtrlObj ? GameCtrlObj->GetComponent<GameCtrl>() : nullptr; }

bool GirdItem::IgnoresInput() const {
    return status() == GirdStatus::GS_Over || DataManager::Instance().gameStatu != GameStaus::GS_Play;
}

Vec2 GirdItem::CanvasPoint(Vec2 screen) const {
    GameObject* canvas = canvasRec.get();
    // Covers calls made while canvasRec is empty, such as before Start has run; the canvas is then
    // looked up for each call.
    if (!canvas)
        if (auto* c = gameObject()->GetComponentInParent<engine::Canvas>()) canvas = c->gameObject();
    return board::ScreenToLocalInRect(screen, canvas);
}

void GirdItem::ShowLastFpx(bool on) {
    if (GameObject* glow = gameObject()->FindChild(board::kLastFxName)) glow->SetActive(on);
}

void GirdItem::OnPointerDown(engine::PointerEventData& /*e*/) {
    if (IgnoresInput()) return;
    GameCtrl* ctrl = Ctrl();
    if (!ctrl) return;
    ctrl->drag().GirdBeginDrag(curPos);
    isLastOne = ctrl->win().WillGenLastFpx(curPos);
    if (isLastOne) {
        // WillGenLastFpx creates the glow only once, so a glow hidden by an earlier release has to
        // be switched on again.
        ShowLastFpx(true);
        board::PlayEffect("lastone.mp3");
    }
}

void GirdItem::OnPointerUp(engine::PointerEventData& /*e*/) {
    // Input state is not checked here, so the glow goes out even if the board was locked between
    // press and release.
    if (isLastOne) ShowLastFpx(false);
}

void GirdItem::OnBeginDrag(engine::PointerEventData& e) {
    if (IgnoresInput()) return;
    mousePos = CanvasPoint(e.position);
    // A tray piece sits in a slot and the slot in the tray, so the tray is two levels up. Its
    // position now is the base for scrolling.
    if (status() == GirdStatus::GS_Scroll) {
        GameObject* slot = gameObject()->parent();
        if (GameObject* tray = slot ? slot->parent() : nullptr) ParentPos = tray->transform().anchoredPosition();
    }
}

void GirdItem::OnDrag(engine::PointerEventData& e) {
    if (IgnoresInput()) return;
    GameCtrl* ctrl = Ctrl();
    if (!ctrl) return;
    const Vec2 p = CanvasPoint(e.position);
    const Vec3 offset{p.x - mousePos.x, p.y - mousePos.y, 0};
    if (!selects) return;
    if (!selects->empty()) {
        // With the drag started at y = 100, a pointer at 150 still scrolls and one at 151 lifts.
        if (status() == GirdStatus::GS_Scroll && offset.y > kLiftThreshold) {
            // GetPosInParent measures against the parent the piece has at that moment, so it is
            // called after ChildToUp. Resetting anchoredPositions[0] and mousePos makes later
            // events measure from the lift point.
            ctrl->drag().ChildToUp(curPos);
            const Vec2 at = GetPosInParent(e.position);
            transform().SetAnchoredPosition(at);
            if (!anchoredPositions.empty()) anchoredPositions[0] = Vec3(at);
            mousePos = p;
        }
        if (status() == GirdStatus::GS_Move) {
            // Members and start positions are paired by index, so lists of different length cannot
            // be used.
            if (selects->size() != anchoredPositions.size()) return;
            for (size_t i = 0; i < selects->size(); ++i)
                if (GameObject* member = (*selects)[i].get())
                    member->transform().SetAnchoredPosition((anchoredPositions[i] + offset).xy());
        }
        if (status() == GirdStatus::GS_Scroll) {
            GameObject* slot = gameObject()->parent();
            if (GameObject* tray = slot ? slot->parent() : nullptr)
                tray->transform().SetAnchoredPosition(ParentPos + Vec2{offset.x, 0});
        }
    }
    if (status() == GirdStatus::GS_Move) {
        const float d = Vec3::Distance(transform().localPosition(), home());
        // With distance 100, a piece 80 from home passes true, one at 150 passes false, and one at
        // 250 makes no call.
        if (d <= 2 * distance) ctrl->drag().ShowMoveImageTarget(curPos, d <= distance);
    }
}

void GirdItem::OnEndDrag(engine::PointerEventData& /*e*/) {
    GameCtrl* ctrl = Ctrl();
    if (!ctrl) return;
    // Where the drag left the pieces is the board's, whether or not it takes the drop.
    if (selects && status() == GirdStatus::GS_Move) ctrl->TakePositions(*selects);
    if (IgnoresInput()) return;
    if (status() != GirdStatus::GS_Move) return;
    // The outline is hidden before the drop is handed over.
    ctrl->drag().ShowMoveImageTarget(curPos, false);
    if (isLastOne) ShowLastFpx(false);
    ctrl->drag().GirdOnEndDrag(curPos);
}

GirdStatus GirdItem::status() const {
    const GameCtrl* ctrl = Ctrl();
    // The InGrid test keeps a cell outside the board from reaching the model's lookup.
    return ctrl && ctrl->model().InGrid(curPos) ? ctrl->model().status(curPos) : GirdStatus::GS_None;
}

GirdType GirdItem::kind() const {
    const GameCtrl* ctrl = Ctrl();
    return ctrl && ctrl->model().InGrid(curPos) ? ctrl->model().kind(curPos) : GirdType::GT_None;
}

Vec3 GirdItem::home() const {
    const GameCtrl* ctrl = Ctrl();
    return ctrl && ctrl->model().InGrid(curPos) ? ctrl->model().home(curPos) : Vec3{};
}

void GirdItem::SetStatus(GirdStatus status) {
    if (GameCtrl* ctrl = Ctrl()) ctrl->SetStatus(curPos, status);
}

void GirdItem::SetAwakePos(GameObject* controller, GirdCell cell) {
    GameCtrlObj = controller;
    curPos = cell;
}

Vec2 GirdItem::GetPosInParent(Vec2 screenPoint) const {
    return board::ScreenToLocalInRect(screenPoint, gameObject()->parent());
}

// Records where each member stands now, as the base for OnDrag's offsets. A null member still gets
// an entry, so the indices of both lists stay aligned.
void GirdItem::SetLists(const std::vector<engine::Ref<GameObject>>& list) {
    selects = list;
    anchoredPositions.clear();
    anchoredPositions.reserve(list.size());
    for (const auto& member : list)
        anchoredPositions.push_back(member ? Vec3(member->transform().anchoredPosition()) : Vec3{});
}

REGISTER_COMPONENT(GirdItem, FIELD(distance))
