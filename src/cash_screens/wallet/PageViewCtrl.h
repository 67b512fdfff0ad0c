#pragma once
// A horizontal pager over the scroll view on the same object: the pages are the children of the
// scroll content. A released drag (extrapolated by `sensitivity`) snaps to the nearest page in
// 1 / `smooting` seconds; pageTo jumps. Content no wider than the view has nowhere to scroll:
// every page position is then 0.
#include <vector>

#include "platform/core/Object.h"
#include "platform/ui/input/EventHandlers.h"
#include "platform/ui/widgets/ScrollRect.h"
#include "platform/ui/widgets/UIEvent.h"

class PageViewCtrl : public engine::Component, public engine::IBeginDragHandler, public engine::IEndDragHandler {
public:
    // The new page's index; listeners subscribe with themselves as owner.
    engine::UIEvent<int> OnPageChanged;
    float smooting = 4;
    float sensitivity = 0;
    engine::Ref<engine::ScrollRect> rect;
    float targethorizontal = 0;
    bool isDrag = false;
    std::vector<float> posList;
    int currentPageIndex = -1;
    bool stopMove = true;
    float startTime = 0;
    float startDragHorizontal = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;

    void pageTo(int index);
    void SetIndex(int index);
    int PageCount() const;
    // Recomputes the page positions from the content and view widths (after a layout change).
    void MeasurePages();
    // The page whose position is nearest to a normalised position (ties to the lower page).
    int NearestPage(float position) const;

private:
    float Position();
};
