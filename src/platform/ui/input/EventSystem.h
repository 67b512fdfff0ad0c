#pragma once
// The UI event system: one pointer, hit testing against the topmost raycast target, and the
// pointer event sequence of the reference UI toolkit.
//
// Per input event, in order (the input phase of the frame):
// - down: the topmost raycast target under the point is hit (graphics of active root canvases in
//   drawing order, the last drawn wins; clipping by Mask/RectMask2D applies; images test their
//   sprite's alpha, see Image.h). The first object from the hit up its parents that handles
//   pointer-down gets it and becomes pointerPress (else the first that handles click); the first
//   that handles drag becomes pointerDrag and gets initialize-potential-drag. Selection moves to
//   the pressed selectable (input fields take keyboard text while selected).
// - move while pressed: once the pointer has moved pixelDragThreshold screen pixels from the press
//   (10 by default), pointerDrag gets begin-drag; if it is not pointerPress, pointerPress gets
//   pointer-up at once and the click is cancelled (a scroll view behind a button takes the drag).
//   Every later move sends drag.
// - up: pointerPress gets pointer-up, then click if the object under the pointer would take the
//   click of pointerPress and the press was not cancelled; the object under the pointer gets drop
//   and pointerDrag gets end-drag if a drag was going on.
// - scroll (mouse wheel): the first scroll handler up from the hit.
// - key: Escape is the back button (Input::PressBack); other keys go to the selected object.
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/input/EventHandlers.h"

namespace engine {

class Graphic;

class EventSystem {
public:
    static EventSystem& current();

    float pixelDragThreshold = 10;
    bool sendNavigationEvents = true;

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* go);
    // True while the pointer is over a raycast target.
    bool IsPointerOverGameObject() const { return static_cast<bool>(pointer_.pointerCurrentRaycast); }
    const PointerEventData& pointer() const { return pointer_; }
    bool pressed() const { return pressed_; }

    // The topmost raycast target at a screen point; `hit` receives its graphic.
    GameObject* Raycast(Vec2 screen, Graphic** hit = nullptr) const;

    // Engine use: drains the input queue (input phase, after Canvas::UpdateCanvases).
    void Process();
    // Drops pointer and selection state (tests; scene changes do not need it).
    void Reset();

private:
    void Down(const InputEvent& e);
    void Move(const InputEvent& e);
    void Up(const InputEvent& e);
    void Scroll(const InputEvent& e);
    PointerEventData pointer_;
    Ref<GameObject> selected_;
    bool pressed_ = false;
};

}  // namespace engine
