#pragma once
// The engine's object model: GameObject (a node of the scene tree, GameObject.h), Component
// (behaviour attached to a node, GameObject.h), their Transform (Transform.h) and, here, what they
// share: the Object base (identity and the destroyed mark) and Ref<T> (a weak handle that tests
// false once its object is destroyed). Object.h includes them all.
//
// The object model, scenes, tasks and the frame loop belong to the main thread (only the log,
// clocks, settings and Application::Quit may be used from other threads).
//
// Ownership: the scene tree owns its nodes, a node owns its components and children (shared_ptr
// inside the engine only). Everything outside holds Ref<T>; never keep raw pointers across frames.
//
// Call-in rules (decided once, here):
// - Awake and OnEnable run when an object is first active in the hierarchy: at once for an object
//   created or instantiated active, on first activation for one created inactive. Instantiate
//   binds template fields for the whole tree before any Awake of the tree runs.
// - Start runs before the component's first Update, in creation order of the components.
// - Update runs every frame for enabled components of active objects, in creation order.
// - Deactivation calls OnDisable. Destroy is deferred to the end of the frame; then every
//   component of the object and of its descendants gets OnDisable (if it was enabled) and
//   OnDestroy, and handles to them test false. From the first OnDisable of a destruction the
//   objects count as inactive: what OnDestroy adds under them is never awoken and goes with them.
// - An exception escaping a call-in, a handler or a task is caught at that boundary and logged.
// - Components of an object being destroyed get OnDisable (those enabled) first, then OnDestroy
//   (only those whose Awake ran); a component never awoken gets neither.
// - Start waits while the component is disabled or its object inactive; components created by a
//   Start are started in the same frame, those created later in the frame start in the next one.
// - FixedUpdate and Update only reach components whose Start has run.
// - The memory of a destroyed object is released at the end of the frame (or at Shutdown), so a
//   call-in that destroys its own object with DestroyImmediate may still return safely.
// - Template instances keep their template's names (no "(Clone)" suffix).
#include <cstdint>
#include <memory>
#include <type_traits>
#include <cstddef>
#include <typeinfo>

namespace engine {

class GameObject;
class Component;

// Base of GameObject and Component: identity and the destroyed mark.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // True once Destroy has taken effect (end of frame) or the object was torn down.
    bool destroyed() const { return destroyed_; }
    // Destroy was called; the object still exists until the end of the frame.
    bool destroyPending() const { return destroyPending_; }
    uint64_t instanceId() const { return id_; }

protected:
    Object();

private:
    friend class EngineInternals;
    friend class GameObject;
    friend class Component;
    bool destroyed_ = false;
    bool destroyPending_ = false;
    bool destroying_ = false;  // OnDisable/OnDestroy in progress
    uint64_t id_;
};

// Weak handle. Tests false once the object is destroyed, like a destroyed engine object compares
// equal to null. Dereferencing an empty handle is a caller error: it is logged and thrown as
// std::logic_error, which the call-in boundary catches and logs (the frame goes on).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : weak_(o.weak_), ptr_(o.ptr_) {}

    T* get() const { return alive() ? ptr_ : nullptr; }
    T* operator->() const { return checked(); }
    T& operator*() const { return *checked(); }
    explicit operator bool() const { return alive(); }
    bool alive() const { return ptr_ && !weak_.expired() && !static_cast<const Object*>(ptr_)->destroyed(); }
    void reset(T* p = nullptr) {
        ptr_ = p;
        if (p) weak_ = static_cast<Object*>(p)->weak_from_this(); else weak_.reset();
    }
    // Equality follows the engine rule: two dead handles are equal; a dead one equals null.
    template <class U>
    bool operator==(const Ref<U>& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return !alive(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    template <class U> friend class Ref;
    T* checked() const;
    std::weak_ptr<Object> weak_;
    T* ptr_ = nullptr;
};

[[noreturn]] void RefNullAccess(const char* typeName);

template <class T>
T* Ref<T>::checked() const {
    if (!alive()) RefNullAccess(typeid(T).name());
    return ptr_;
}

}  // namespace engine
