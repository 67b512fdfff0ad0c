#pragma once
// GameObject, a node of the scene tree, and Component, behaviour attached to a node (the call-in
// rules are in Lifecycle.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Coroutine.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/Transform.h"

namespace engine {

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
