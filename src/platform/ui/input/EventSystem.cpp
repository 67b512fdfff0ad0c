/*
 * Takes the queued input once a frame and turns it into calls on UI components. A pointer event
 * looks for the frontmost graphic under it, then climbs the parents to the nearest object with a
 * matching handler. One shared event record carries a press through moves and drag to its release,
 * and one press is followed at a time. Text and keys skip the hit test and go to the selected
 * object. Handlers may change the record or the selection, so both are read again between calls.
 */
#include "platform/ui/input/EventSystem.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/render/Graphic.h"
#include "platform/ui/render/detail/Draw.h"

namespace engine {

// The label names the component's class, so a logged error shows which handler it came from.
void ExecuteEvents::Invoke(Component* c, const std::function<void()>& fn) {
    std::string where = "UI event handler of " + c->className();
    Guard(where.c_str(), fn);
}

EventSystem& EventSystem::current() {
    static EventSystem es;
    return es;
}

namespace {
// All four edges count as inside.
bool Inside(Rect r, Vec2 p) { return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.width && p.y <= r.y + r.height; }

// Searches back to front in reverse: children before their parent and the last child first, since
// what is drawn later lies on top. The first hit ends the search.
GameObject* RaycastNode(GameObject* go, Vec2 p, Graphic** hit) {
    if (!go->activeSelf() || go->destroyed()) return nullptr;
    Rect clip;
    // A point outside the clip rectangle rules out the children only; the object's own graphics
    // are still tested below.
    bool childrenVisible = !detail::ClipRectOf(go, clip) || Inside(clip, p);
    if (childrenVisible) {
        const auto& ch = go->children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it)
            if (GameObject* r = RaycastNode(it->get(), p, hit)) return r;
    }
    if (!detail::DrawsOwnGraphics(go)) return nullptr;
    const auto& comps = go->components();
    for (auto it = comps.rbegin(); it != comps.rend(); ++it) {
        auto* g = dynamic_cast<Graphic*>(it->get());
        if (!g || g->destroyed() || !g->enabled() || !g->raycastTarget) continue;
        if (g->IsRaycastHit(p)) {
            if (hit) *hit = g;
            return go;
        }
    }
    return nullptr;
}
}  // namespace

// The canvas list is walked from its end. On a miss `hit` is set to null, so callers need not
// clear it.
GameObject* EventSystem::Raycast(Vec2 screen, Graphic** hit) const {
    auto canvases = Canvas::RootCanvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        if (GameObject* r = RaycastNode((*it)->gameObject(), screen, hit)) return r;
    if (hit) *hit = nullptr;
    return nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    GameObject* old = selected_.get();
    if (old == go) return;
    // Stored before any handler runs, so OnDeselect already sees the new selection.
    selected_ = go;
    if (old) ExecuteEvents::Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    // OnDeselect may itself have selected something else; the object asked for here is then out of
    // date and gets no OnSelect.
    if (go && selected_.get() == go) ExecuteEvents::Execute<ISelectHandler>(go, [](ISelectHandler& h) { h.OnSelect(); });
}

// Drops a press or selection silently: no up, end-drag or deselect handler is called.
void EventSystem::Reset() {
    pointer_ = PointerEventData{};
    pressed_ = false;
    selected_ = nullptr;
}

void EventSystem::Process() {
    auto events = Input::TakeQueued();
    if (events.empty()) return;
    for (const InputEvent& e : events) {
        switch (e.kind) {
            case InputEvent::PointerDown: Down(e); break;
            case InputEvent::PointerMove: Move(e); break;
            case InputEvent::PointerUp: Up(e); break;
            case InputEvent::Scroll: Scroll(e); break;
            case InputEvent::Text:
                // Looked up for each event, because an earlier one in the same batch may have
                // moved the selection.
                if (GameObject* s = selected_.get())
                    ExecuteEvents::Execute<ITextInputHandler>(s, [&](ITextInputHandler& h) { h.OnTextInput(e.text); });
                break;
            case InputEvent::Key:
                // Escape is reported as a back press and never reaches the selected object.
                if (e.key == KeyCode::Escape) {
                    Input::PressBack();
                    break;
                }
                if (GameObject* s = selected_.get())
                    ExecuteEvents::Execute<ITextInputHandler>(s, [&](ITextInputHandler& h) { h.OnKey(e.key); });
                break;
        }
    }
}

void EventSystem::Down(const InputEvent& e) {
    if (pressed_) return;  // one pointer: other buttons are ignored while one is held
    Input::NoteDown(e.button, e.position);
    PointerEventData& d = pointer_;
    d.delta = e.position - d.position;
    d.position = e.position;
    d.pressPosition = e.position;
    d.button = e.button;
    d.dragging = false;
    d.eligibleForClick = true;
    // Set again for each press, so a handler that turns the threshold off in
    // OnInitializePotentialDrag does so for this press only.
    d.useDragThreshold = true;
    d.used = false;
    d.scrollDelta = {};
    GameObject* hit = Raycast(e.position);
    d.pointerCurrentRaycast = hit;
    d.rawPointerPress = hit;
    pressed_ = true;

    // Selection follows the press: pressing elsewhere deselects an input field.
    GameObject* selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(hit);
    // This only clears the old selection; selecting the new object is left to its handlers.
    if (selectable != selected_.get()) SetSelectedGameObject(nullptr);

    GameObject* press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        hit, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // When nobody takes the down event, the nearest click handler is remembered instead, so an
    // object with only a click handler can still be clicked.
    if (!press) press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    d.pointerPress = press;
    d.clickCount = 1;
    GameObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
    d.pointerDrag = drag;
    if (drag)
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void EventSystem::Move(const InputEvent& e) {
    Input::NoteMove(e.position);
    PointerEventData& d = pointer_;
    d.delta = e.position - d.position;
    d.position = e.position;
    if (!pressed_) {
        d.pointerCurrentRaycast = Raycast(e.position);
        return;
    }
    d.pointerCurrentRaycast = Raycast(e.position);
    GameObject* drag = d.pointerDrag.get();
    if (!drag) return;
    if (!d.dragging) {
        float moved = Vec2::Distance(d.pressPosition, d.position);
        // Small movements during a press are not yet a drag. With a threshold of 10, a move by (6,
        // 8) is exactly 10 away and starts one.
        if (d.useDragThreshold && moved < pixelDragThreshold) return;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        // Set after the call, so OnBeginDrag still sees `dragging` as false.
        d.dragging = true;
    }
    // The drag belongs to another object than the press, as with a button inside a scrolling list.
    // The pressed object gets its up event now and loses the click; clearing the press keeps Up
    // from sending a second one.
    if (GameObject* press = d.pointerPress.get(); press && press != drag) {
        ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
    }
    // Read again because the begin-drag and up handlers may have changed the drag target.
    if ((drag = d.pointerDrag.get()))
        ExecuteEvents::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::Up(const InputEvent& e) {
    // Only the button that started the press can end it.
    if (!pressed_ || e.button != pointer_.button) return;
    PointerEventData& d = pointer_;
    if (e.position != d.position) {
        // A release away from the last move moves the pointer first.
        InputEvent mv = e;
        mv.kind = InputEvent::PointerMove;
        // This can start the drag too: a press followed by a distant release still sends
        // begin-drag and drag before the drop. The position is then up to date, so the up handlers
        // see a delta of zero.
        Move(mv);
    }
    Input::NoteUp(e.button, e.position);
    d.delta = e.position - d.position;
    d.position = e.position;
    GameObject* hit = Raycast(e.position);
    d.pointerCurrentRaycast = hit;
    GameObject* press = d.pointerPress.get();
    if (press) ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    GameObject* clickTarget = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    // A click needs the release to be over the same handler as the press. If the press went to a
    // child with only a down handler and the click handler is its parent, there is no click.
    if (press && press == clickTarget && d.eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    if (d.dragging) {
        // The drop comes before the end of the drag, so OnEndDrag can already see what the drop
        // target did.
        if (hit) ExecuteEvents::ExecuteHierarchy<IDropHandler>(hit, [&](IDropHandler& h) { h.OnDrop(d); });
        if (GameObject* drag = d.pointerDrag.get())
            ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    }
    // Cleared only now because the handlers above still read these fields; `pressed_` goes last
    // and lets the next press in.
    d.dragging = false;
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
    d.pointerDrag = nullptr;
    pressed_ = false;
}

void EventSystem::Scroll(const InputEvent& e) {
    PointerEventData& d = pointer_;
    d.position = e.position;
    d.scrollDelta = e.scrollDelta;
    GameObject* hit = Raycast(e.position);
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(hit, [&](IScrollHandler& h) { h.OnScroll(d); });
    // The record is shared, so the scroll amount is removed before a later pointer event could
    // carry it.
    d.scrollDelta = {};
}

}  // namespace engine
