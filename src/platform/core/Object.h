#pragma once
// The engine's object model: GameObject (a node of the scene tree), Component (behaviour attached
// to a node) and Ref<T> (a weak handle that tests false once its object is destroyed).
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
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/Coroutine.h"
#include "platform/core/Math.h"

namespace engine {

class GameObject;
class Component;
class Transform;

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

// Position, rotation (about z, degrees) and scale relative to the parent, plus the rect-transform
// half used by UI objects. For a rect transform the anchored position is the stored truth and the
// local position follows from the parent's rect:
//   localPosition.xy = parentRect.min + lerp(anchorMin, anchorMax, pivot) * parentRect.size
//                      + anchoredPosition
//   rect size        = (anchorMax - anchorMin) * parentRect.size + sizeDelta
// The parent rect of a root, or of a child of a plain transform, is a zero-sized rect at the
// origin: a root rect's local position is its anchored position and its size its size delta (a
// screen canvas root is therefore anchoredPosition = size / 2, pivot 0.5, sizeDelta = size).
// World space is 2D (rotation about z); z only translates: world z = local z + the z of every
// ancestor's local position (scale does not apply to z).
// SetAnchorMin/Max, SetPivot and SetSizeDelta keep the anchored position; turning a plain
// transform into a rect keeps its local position.
class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const;
    int childCount() const;
    Transform* GetChild(int index) const;
    // Finds a descendant by "a/b/c" path of names (active or not).
    Transform* Find(const std::string& path) const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    Vec3 localPosition() const;
    void SetLocalPosition(Vec3 p);
    Vec3 position() const;  // world
    void SetPosition(Vec3 p);
    float localRotationZ() const { return rotationZ_; }  // degrees
    void SetLocalRotationZ(float deg) { rotationZ_ = deg; }
    float rotationZ() const;  // world
    Vec3 localScale() const { return scale_; }
    void SetLocalScale(Vec3 s) { scale_ = s; }
    Vec3 lossyScale() const;

    Affine2 localMatrix() const;
    Affine2 localToWorld() const;
    Affine2 worldToLocal() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    // Rect-transform half. An object becomes a rect transform when any of these is set
    // (templates with a "rect" do so); a plain transform has a zero-sized rect at its origin.
    bool isRect() const { return isRect_; }
    void SetIsRect(bool on);  // keeps the local position
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 anchoredPosition() const;
    Vec2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetPivot(Vec2 v);  // keeps the anchored position (the rect moves around the new pivot)
    void SetAnchoredPosition(Vec2 v);
    void SetSizeDelta(Vec2 v);
    void SetSizeWithCurrentAnchors(bool horizontal, float size);
    // The rect in this object's local space: (-pivot * size, size).
    Rect rect() const;
    // The four world corners: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vec3 out[4]) const;

private:
    friend class GameObject;
    friend class EngineInternals;
    void MakeRect();
    float worldZ() const;  // sum of local z up the chain
    Vec2 parentRectSize() const;
    Vec2 anchorReference() const;  // where the anchored position is measured from, in parent space
    GameObject* owner_;
    Vec3 position_{};  // local position for plain transforms; (anchored x, anchored y, z) for rects
    float rotationZ_ = 0;
    Vec3 scale_{1, 1, 1};
    bool isRect_ = false;
    Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f}, sizeDelta_{100, 100};
};

class Component : public Object {
public:
    ~Component() override = default;

    GameObject* gameObject() const { return owner_; }
    Transform& transform() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // Call-ins. Errors escaping them are caught by the engine and logged.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // An engine message sent by name (GameObject::SendMessage); the vendor stand-ins use it.
    virtual void OnMessage(const std::string& /*method*/, const std::string& /*arg*/) {}

    // Resumable tasks hosted by this component (see Coroutine.h): they stop when it is destroyed
    // or its object deactivated, so a routine of the component may use `this` freely.
    CoroutineHandle StartCoroutine(Routine routine);
    // Calls fn after `seconds` of game time (in a later frame, even for 0) as a task of this
    // component: dropped unrun when the component goes first. Cancel with StopCoroutine.
    CoroutineHandle Delay(double seconds, std::function<void()> fn);
    void StopCoroutine(const CoroutineHandle& handle);
    void StopCoroutine(const Routine& routine);
    void StopAllCoroutines();

    // Class name as registered (for log lines and reports); typeid name if unregistered.
    std::string className() const;

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class EngineInternals;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable delivered and no OnDisable since
    bool pendingAwake_ = false;   // inside an instantiation that has not awoken its tree yet
    uint64_t creationOrder_ = 0;
};

class GameObject : public Object {
public:
    // Creates an active object at the root of the active scene (or under `parent`).
    static GameObject* Create(const std::string& name, GameObject* parent = nullptr);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(const std::string& n) { name_ = n; }
    const std::string& tag() const { return tag_; }
    void SetTag(const std::string& t) { tag_ = t; }
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool on);
    // Layer is free for the UI (the "UI" layer and the like); the engine only stores it.
    int layer() const { return layer_; }
    void SetLayer(int l) { layer_ = l; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const { return parent_; }
    const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
    GameObject* FindChild(const std::string& path) const;  // "a/b" path below this object

    // Components. AddComponent runs Awake/OnEnable at once when the object is active.
    template <class T> T* AddComponent();
    Component* AddComponent(std::shared_ptr<Component> c);
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // Delivers OnMessage(method, arg) to every component of this object.
    void SendMessage(const std::string& method, const std::string& arg = "");

    // Finds an active object by name / by tag among all loaded and persistent objects (scene
    // objects first, each tree in pre-order). A name with '/' is a path: first name anywhere,
    // then children.
    static GameObject* Find(const std::string& name);
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

    // Deferred destruction at the end of the frame (or after `delay` seconds of game time).
    static void Destroy(Object* obj, float delay = 0);
    // Immediate destruction (engine and tests).
    static void DestroyImmediate(Object* obj);
    // Moves a root object (or the root of this object) to the persistent root.
    static void DontDestroyOnLoad(GameObject* obj);
    bool persistent() const;
    // Scene this object belongs to ("DontDestroyOnLoad" for persistent ones).
    const std::string& sceneName() const;

private:
    friend class Transform;
    friend class EngineInternals;
    explicit GameObject(std::string name);
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_ = true;
    GameObject* parent_ = nullptr;
    std::vector<std::shared_ptr<GameObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
    Transform transform_{this};
    int sceneHandle_ = 0;  // roots only: 0 = the active scene, -1 = persistent
    // The template entry this object was built from (for Clone); the pointer lives as long as
    // the template it points into.
    std::shared_ptr<const void> sourceTemplate_;
    const void* sourceEntry_ = nullptr;
};

// ---- template definitions ----

template <class T>
T* GameObject::AddComponent() {
    return static_cast<T*>(AddComponent(std::make_shared<T>()));
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (!c->destroyed())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->destroyed())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
        if (!ch->destroyed())
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto& ch : children_)
        if (!ch->destroyed())
            for (auto* t : ch->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
}

template <class T> T* Component::GetComponent() const { return owner_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const { return owner_->GetComponentInChildren<T>(inc); }
template <class T> T* Component::GetComponentInParent() const { return owner_->GetComponentInParent<T>(); }

}  // namespace engine
