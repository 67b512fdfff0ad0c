#pragma once
// SceneObject: the framework's logical object (not an engine object). It belongs to the scene that
// is current when it is created, is started at that scene's next Update, updated every frame in
// slot order, and destroyed once.
//
// Creation: always through Vorelle::Create<T>(args...). It constructs the object and then adds it
// to the current scene, so registration already sees the final class (observer, chain node).
//
// Equality: an object is live when it exists and is not destroyed. Two objects are equal when
// neither is live, or when both are live and the same object; a live object never equals a dead
// one or null. SceneRef<T> (the handle code keeps) applies this rule in ==, != and bool; for plain
// pointers use SceneObject::CompareBase / Vorelle::IsLive. A destroyed object stays readable
// through its handle.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include "framework/containers/LinkContainer.h"
#include "framework/log/VorelleFrameworkException.h"

namespace Vorelle {

class SceneObject : public std::enable_shared_from_this<SceneObject> {
public:
    SceneObject() = default;
    virtual ~SceneObject() = default;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    virtual bool Equals(const SceneObject* other) const { return CompareBase(this, other); }
    virtual size_t GetHashCode() const { return std::hash<const void*>()(this); }
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDestroy() {}
    // Removes the object from the current scene, calls OnDestroy, marks it destroyed; a destroyed
    // object is left alone. Note: the current scene, whichever scene the object was created in.
    virtual void Destroy() { Destroy(this); }
    static void Destroy(SceneObject* obj);

    bool IsDestroyed() const { return m_destroyed; }
    bool IsStarted() const { return m_innerUpdateIndex != -1; }
    int InnerUpdateIndex() const { return m_innerUpdateIndex; }
    int InnerObserverIndex() const { return m_innerObserverIndex; }

    static bool IsLive(const SceneObject* obj) { return obj != nullptr && !obj->m_destroyed; }
    static bool CompareBase(const SceneObject* a, const SceneObject* b) {
        const bool la = IsLive(a), lb = IsLive(b);
        if (!la && !lb) return true;
        return la && lb && a == b;
    }

    // Adds a freshly constructed object to the current scene (Create does this). Without a
    // current scene the object is logged and left unregistered: it is never started or updated.
    static void AddToCurrentScene(const std::shared_ptr<SceneObject>& obj);

private:
    friend class UpdateContainer;
    friend class ObserverContainer;
    friend class ChainContainer;

    bool m_destroyed = false;
    int m_innerUpdateIndex = -1;
    int m_innerObserverIndex = -1;
    std::weak_ptr<LinkNode<SceneObject>> m_node;  // the list owns the node; no cycle through it
};

inline bool IsLive(const SceneObject* obj) { return SceneObject::IsLive(obj); }

// Shared handle to a scene object (or to an interface a scene object implements).
template <class T>
class SceneRef {
public:
    SceneRef() = default;
    SceneRef(std::nullptr_t) {}
    SceneRef(std::shared_ptr<T> p) : m_ptr(std::move(p)), m_base(ToBase(m_ptr.get())) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    SceneRef(const SceneRef<U>& o) : m_ptr(o.shared()), m_base(o.base()) {}

    // Readable whether live or destroyed; null only for an empty handle.
    T* get() const { return m_ptr.get(); }
    T* operator->() const {
        if (!m_ptr) throw VorelleFrameworkException("Access through an empty scene object handle.");
        return m_ptr.get();
    }
    T& operator*() const { return *operator->(); }
    const std::shared_ptr<T>& shared() const { return m_ptr; }
    const SceneObject* base() const { return m_base; }

    bool IsLive() const { return SceneObject::IsLive(m_base); }
    explicit operator bool() const { return IsLive(); }

    template <class U>
    bool operator==(const SceneRef<U>& o) const { return SceneObject::CompareBase(m_base, o.base()); }
    bool operator==(std::nullptr_t) const { return !IsLive(); }
    bool operator==(const SceneObject* o) const { return SceneObject::CompareBase(m_base, o); }

    // Cast to another class or interface of the same object; empty when it is not one.
    template <class U>
    SceneRef<U> As() const { return SceneRef<U>(std::dynamic_pointer_cast<U>(m_ptr)); }

private:
    static const SceneObject* ToBase(const T* p) {
        if constexpr (std::is_base_of_v<SceneObject, T>) return p;
        else return dynamic_cast<const SceneObject*>(p);
    }
    std::shared_ptr<T> m_ptr;
    const SceneObject* m_base = nullptr;
};

template <class T, class... Args>
SceneRef<T> Create(Args&&... args) {
    static_assert(std::is_base_of_v<SceneObject, T>, "Create makes scene objects");
    auto obj = std::make_shared<T>(std::forward<Args>(args)...);
    SceneObject::AddToCurrentScene(obj);
    return SceneRef<T>(std::move(obj));
}

}  // namespace Vorelle
