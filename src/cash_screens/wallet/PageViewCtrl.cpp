/*
 * Makes a pager out of a ScrollRect by giving each page a normalised scroll position. MeasurePages
 * fills `posList`; a drag pauses Update, and its release chooses the nearest page and arms a glide
 * that Update carries out. pageTo sets the position at once instead. Both report through SetIndex,
 * which tells the listeners about a page when it differs from the current one.
 */
#include "cash_screens/wallet/PageViewCtrl.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/ui/render/Canvas.h"

void PageViewCtrl::Awake() {
    rect = GetComponent<engine::ScrollRect>();
    MeasurePages();
}

// Laid-out content may only have its final width once the canvas ran its first layout.
void PageViewCtrl::Start() { MeasurePages(); }

int PageViewCtrl::PageCount() const {
    if (!rect || !rect->content) return 0;
    return rect->content->transform().childCount();
}

void PageViewCtrl::MeasurePages() {
    const int pages = PageCount();
    const float content = rect && rect->content ? rect->content->transform().rect().width : 0.0f;
    const float view = transform().rect().width;
    const float room = content - view;
    posList.assign(1, 0.0f);
    // Four pages of width 100 in a view of 100 leave room 300, so the positions are 0, 1/3, 2/3
    // and 1. The first and last entries are added outside the loop, so the list is never empty and
    // OnEndDrag can index it.
    for (int i = 1; i <= pages - 2; ++i) posList.push_back(room > 0 ? view * static_cast<float>(i) / room : 0.0f);
    posList.push_back(room > 0 ? 1.0f : 0.0f);
}

float PageViewCtrl::Position() { return rect ? rect->horizontalNormalizedPosition() : 0.0f; }

void PageViewCtrl::Update() {
    if (isDrag || stopMove || !rect) return;
    startTime += engine::Time::deltaTime();
    const float t = std::clamp(startTime * smooting, 0.0f, 1.0f);
    const float now = Position();
    // Each step closes the share `t` of the gap that is left, starting from the current position:
    // at 0.5 it halves the gap, and at 1 it lands on the target.
    rect->SetHorizontalNormalizedPosition(now + (targethorizontal - now) * t);
    if (t >= 1.0f) stopMove = true;
}

void PageViewCtrl::OnBeginDrag(engine::PointerEventData&) {
    isDrag = true;
    startDragHorizontal = Position();
}

int PageViewCtrl::NearestPage(float position) const {
    // Page 0 wins unless another is strictly nearer, so content that cannot scroll, with all
    // positions 0, yields page 0.
    int page = 0;
    for (size_t i = 1; i < posList.size(); ++i)
        if (std::fabs(posList[i] - position) < std::fabs(posList[static_cast<size_t>(page)] - position))
            page = static_cast<int>(i);
    return page;
}

void PageViewCtrl::OnEndDrag(engine::PointerEventData&) {
    const float p = Position();
    // Dragging from 0.2 to 0.3 with a sensitivity of 0.5 projects to 0.35; a sensitivity of 0 uses
    // the release point itself.
    const float projected = std::clamp(p + (p - startDragHorizontal) * sensitivity, 0.0f, 1.0f);
    const int page = NearestPage(projected);
    SetIndex(page);
    isDrag = false;
    startTime = 0;
    stopMove = false;
    targethorizontal = posList[static_cast<size_t>(page)];
    // The snap owns the motion from here: no inertia fighting it.
    if (rect) rect->StopMovement();
}

void PageViewCtrl::pageTo(int index) {
    if (index < 0 || static_cast<size_t>(index) >= posList.size()) {
        engine::Log::Warning("页码不存在");
        return;
    }
    // Ends a glide under way, as the position is set directly below.
    stopMove = true;
    targethorizontal = posList[static_cast<size_t>(index)];
    if (rect) rect->SetHorizontalNormalizedPosition(targethorizontal);
    SetIndex(index);
}

void PageViewCtrl::SetIndex(int index) {
    // The start value -1 lets the first report of page 0 through. Storing the index before the
    // call stops a listener that sets the same page again from looping.
    if (index == currentPageIndex) return;
    currentPageIndex = index;
    OnPageChanged.Invoke(index);
}

REGISTER_COMPONENT(PageViewCtrl, FIELD(smooting), FIELD(sensitivity))
