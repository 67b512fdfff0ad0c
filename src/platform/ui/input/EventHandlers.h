#pragma once
// Pointer event data and the handler interfaces a component implements to receive UI events:
//
//   class GirdItem : public engine::Component, public engine::IPointerDownHandler,
//                    public engine::IBeginDragHandler, public engine::IDragHandler, ... {
//       void OnPointerDown(engine::PointerEventData& e) override;
//   };
//
// Every enabled component of the receiving object that implements an interface gets the event.
#include <functional>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/input/Input.h"

namespace engine {

class Graphic;

struct PointerEventData {
    Vec2 position;       // screen pixels, y up
    Vec2 delta;          // since the previous pointer event
    Vec2 pressPosition;  // where the button went down
    Vec2 scrollDelta;
    int button = 0;      // 0 left, 1 right, 2 middle
    Ref<GameObject> pointerPress;     // got the down (or takes the click)
    Ref<GameObject> rawPointerPress;  // the object hit at the down
    Ref<GameObject> pointerDrag;      // receives the drag
    Ref<GameObject> pointerCurrentRaycast;  // object hit now
    Ref<GameObject> pointerEnter;
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    bool used = false;
    void Use() { used = true; }
};

struct IEventSystemHandler {
    virtual ~IEventSystemHandler() = default;
};
struct IPointerDownHandler : virtual IEventSystemHandler {
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler : virtual IEventSystemHandler {
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler : virtual IEventSystemHandler {
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IPointerEnterHandler : virtual IEventSystemHandler {
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler : virtual IEventSystemHandler {
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IInitializePotentialDragHandler : virtual IEventSystemHandler {
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler : virtual IEventSystemHandler {
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler : virtual IEventSystemHandler {
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler : virtual IEventSystemHandler {
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IDropHandler : virtual IEventSystemHandler {
    virtual void OnDrop(PointerEventData& e) = 0;
};
struct IScrollHandler : virtual IEventSystemHandler {
    virtual void OnScroll(PointerEventData& e) = 0;
};
struct ISelectHandler : virtual IEventSystemHandler {
    virtual void OnSelect() = 0;
};
struct IDeselectHandler : virtual IEventSystemHandler {
    virtual void OnDeselect() = 0;
};
// Keyboard text for the selected object (input fields).
struct ITextInputHandler : virtual IEventSystemHandler {
    virtual void OnTextInput(const std::string& utf8) = 0;
    virtual void OnKey(KeyCode key) = 0;
};

// Delivery helpers.
class ExecuteEvents {
public:
    // Calls `fn` on every enabled component of `go` (active in the hierarchy) implementing H;
    // true if there was one. Errors escaping a handler are logged.
    template <class H>
    static bool Execute(GameObject* go, const std::function<void(H&)>& fn) {
        if (!go || go->destroyed() || !go->activeInHierarchy()) return false;
        bool any = false;
        // Handlers may add components; walk a snapshot.
        auto comps = go->components();
        for (auto& c : comps) {
            if (c->destroyed() || !c->enabled()) continue;
            if (auto* h = dynamic_cast<H*>(c.get())) {
                any = true;
                Invoke(c.get(), [&] { fn(*h); });
            }
        }
        return any;
    }
    // The first object from `go` up its parents with an enabled handler of H.
    template <class H>
    static GameObject* GetEventHandler(GameObject* go) {
        for (GameObject* g = go; g; g = g->parent())
            if (CanHandle<H>(g)) return g;
        return nullptr;
    }
    template <class H>
    static bool CanHandle(GameObject* go) {
        if (!go || go->destroyed() || !go->activeInHierarchy()) return false;
        for (auto& c : go->components())
            if (!c->destroyed() && c->enabled() && dynamic_cast<H*>(c.get())) return true;
        return false;
    }
    // Execute on the first handler up the parents; returns the object that handled it.
    template <class H>
    static GameObject* ExecuteHierarchy(GameObject* go, const std::function<void(H&)>& fn) {
        GameObject* target = GetEventHandler<H>(go);
        if (target) Execute<H>(target, fn);
        return target;
    }

private:
    static void Invoke(Component* c, const std::function<void()>& fn);
};

}  // namespace engine
