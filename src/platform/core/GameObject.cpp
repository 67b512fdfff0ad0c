/*
 * Builds and edits the tree of game objects and answers searches over it. A parent's child list or
 * one of the world's two root lists owns each node through shared pointers, while the links
 * upwards are plain pointers. Changes to active or enabled state are stored here first and then
 * passed to EngineInternals, which reads the new flags and delivers the call-ins. Destroy only
 * queues; the tree changes later, when the queue is processed.
 */
#include "platform/core/GameObject.h"

#include <algorithm>
#include <typeindex>

#include "platform/core/EngineInternals.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"

namespace engine {

namespace {
// Empty segments are dropped, so "/a//b/" gives "a" and "b". A trailing slash leaves start equal
// to the size, which runs one more round that adds nothing.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        if (slash > start) out.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return out;
}
}  // namespace

// ---------------------------------------------------------------- Component

Transform& Component::transform() const { return owner_->transform(); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // While the component is going away only the flag changes, since destruction delivers the
    // OnDisable itself.
    if (destroyed() || destroying_) return;
    if (on) EngineInternals::Enable(this);
    else EngineInternals::Disable(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed() && owner_ && owner_->activeInHierarchy();
}

CoroutineHandle Component::StartCoroutine(Routine routine) { return Coroutines::Start(this, std::move(routine)); }
void Component::StopCoroutine(const CoroutineHandle& handle) { Coroutines::Stop(handle); }
void Component::StopCoroutine(const Routine& routine) { Coroutines::Stop(this, routine); }
void Component::StopAllCoroutines() { Coroutines::StopAll(this); }

// typeid(*this) yields the most derived type, because Component is polymorphic, so subclasses need
// no override.
std::string Component::className() const {
    if (const ComponentClass* cls = ComponentRegistry::Find(std::type_index(typeid(*this)))) return cls->name;
    return DemangledName(typeid(*this).name());
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
    // Components first, while the object they point at still exists.
    components_.clear();
    children_.clear();
}

GameObject* GameObject::Create(const std::string& name, GameObject* parent) {
    if (parent && parent->destroyed()) {
        Log::Error("GameObject::Create(\"" + name + "\"): the parent is destroyed; created at the scene root");
        parent = nullptr;
    }
    // The constructor is private, out of reach for std::make_shared. The list entry made below is
    // what keeps the object alive; callers get a plain pointer.
    std::shared_ptr<GameObject> go(new GameObject(name));
    if (parent) {
        go->parent_ = parent;
        parent->children_.push_back(go);
    } else {
        go->sceneHandle_ = kSceneHandle;
        TheWorld().sceneRoots.push_back(go);
    }
    return go.get();
}

bool GameObject::activeInHierarchy() const {
    if (destroyed()) return false;
    // An object being destroyed has had its OnDisable: nothing wakes up under it any more.
    for (const GameObject* g = this; g; g = g->parent_)
        if (!g->active_ || g->destroying_) return false;
    return true;
}

void GameObject::SetActive(bool on) {
    if (destroyed() || active_ == on) return;
    // Compares the effective state around the change. Under an inactive parent both values are
    // false, so the flag is remembered but no call-ins run until the parent wakes.
    const bool before = activeInHierarchy();
    active_ = on;
    const bool after = activeInHierarchy();
    if (before == after || destroying_) return;
    if (after) EngineInternals::ActivateTree(this);
    else EngineInternals::DeactivateTree(this);
}

// Settles on the first live child with each name and does not go back: with two children "a", only
// the first is searched for "b". Inactive children match too.
GameObject* GameObject::FindChild(const std::string& path) const {
    const GameObject* cur = this;
    for (const auto& part : SplitPath(path)) {
        const GameObject* next = nullptr;
        for (auto& ch : cur->children_)
            if (!ch->destroyed() && ch->name_ == part) {
                next = ch.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    // A path without any names, such as "/", never leaves this object and counts as not found.
    return cur == this ? nullptr : const_cast<GameObject*>(cur);
}

Component* GameObject::AddComponent(std::shared_ptr<Component> c) {
    if (!c) return nullptr;
    if (destroyed() || destroying_) {
        Log::Error("AddComponent on destroyed object \"" + name_ + "\"");
        return nullptr;
    }
    // An owner is set once, so one component instance can't be shared between objects or attached
    // twice.
    if (c->owner_) {
        Log::Error("AddComponent: the " + c->className() + " already belongs to \"" + c->owner_->name_ + "\"");
        return nullptr;
    }
    auto& w = TheWorld();
    c->owner_ = this;
    c->creationOrder_ = ++w.nextCreationOrder;
    components_.push_back(c);
    // The object's list serves lookups; the world's list is the one the per-frame update loops
    // walk.
    w.components.push_back(c);
    // While an instantiation is open, Awake waits for EndDeferAwake, by which time the whole tree
    // exists. On an inactive object it waits for ActivateTree instead.
    if (!w.deferStack.empty()) {
        c->pendingAwake_ = true;
        w.deferStack.back().push_back(c);
    } else if (activeInHierarchy()) {
        EngineInternals::Awaken(c.get());
    }
    return c.get();
}

void GameObject::SendMessage(const std::string& method, const std::string& arg) {
    if (!activeInHierarchy()) return;
    // Iterates over a copy, as a handler may add or destroy components. The copy also keeps them
    // alive, hence the destroyed check on each round.
    auto comps = components_;
    for (auto& c : comps)
        if (!c->destroyed()) CallIn(c.get(), "OnMessage", [&] { c->OnMessage(method, arg); });
}

namespace {
template <class Pred>
GameObject* FindFirst(const std::vector<std::shared_ptr<GameObject>>& roots, Pred& pred) {
    for (auto& r : roots) {
        // Skipping an inactive node skips its whole subtree, which limits matches to objects
        // active in the hierarchy.
        if (r->destroyed() || !r->activeSelf()) continue;
        if (pred(r.get())) return r.get();
        if (GameObject* g = FindFirst(r->children(), pred)) return g;
    }
    return nullptr;
}

template <class Pred>
void FindAll(const std::vector<std::shared_ptr<GameObject>>& roots, Pred& pred, std::vector<GameObject*>& out) {
    for (auto& r : roots) {
        if (r->destroyed() || !r->activeSelf()) continue;
        if (pred(r.get())) out.push_back(r.get());
        FindAll(r->children(), pred, out);
    }
}

template <class Pred>
GameObject* FindAnywhere(Pred pred) {
    auto& w = TheWorld();
    if (GameObject* g = FindFirst(w.sceneRoots, pred)) return g;
    return FindFirst(w.persistentRoots, pred);
}
}  // namespace

GameObject* GameObject::Find(const std::string& name) {
    if (name.find('/') == std::string::npos)
        return FindAnywhere([&](GameObject* g) { return g->name_ == name; });
    auto parts = SplitPath(name);
    if (parts.empty()) return nullptr;
    // Keeps the text after the first name: "/a/b/c" leaves "/b/c", and FindChild ignores the
    // leading slash.
    std::string rest = name.substr(name.find(parts[0]) + parts[0].size());
    GameObject* result = nullptr;
    FindAnywhere([&](GameObject* g) {
        if (g->name_ != parts[0]) return false;
        GameObject* c = parts.size() == 1 ? g : g->FindChild(rest);
        // FindChild also returns inactive objects, so the end of the path is checked here.
        // Answering false lets the search go on to the next object bearing the first name.
        if (!c || !c->activeInHierarchy()) return false;
        result = c;
        return true;
    });
    return result;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
    return FindAnywhere([&](GameObject* g) { return g->tag_ == tag; });
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    auto pred = [&](GameObject* g) { return g->tag_ == tag; };
    auto& w = TheWorld();
    FindAll(w.sceneRoots, pred, out);
    FindAll(w.persistentRoots, pred, out);
    return out;
}

void GameObject::Destroy(Object* obj, float delay) {
    if (!obj || obj->destroyed_ || obj->destroying_) return;
    Ref<Object> ref(obj);
    if (!ref) return;  // not owned by the engine (never made by it, or already let go)
    obj->destroyPending_ = true;
    // A negative delay counts as 0. At time 10 a delay of 2.5 is due at 12.5. An object may be
    // queued twice: the entry due first destroys it and the later one is skipped.
    TheWorld().pendingDestroy.push_back({std::move(ref), Time::time() + std::max(0.0f, delay)});
}

void GameObject::DestroyImmediate(Object* obj) { EngineInternals::DestroyNow(obj); }

void GameObject::DontDestroyOnLoad(GameObject* obj) {
    if (!obj || obj->destroyed()) return;
    // Only roots carry a scene handle, so the whole tree moves when its root does.
    GameObject* root = EngineInternals::RootOf(obj);
    if (root->sceneHandle_ == kPersistentHandle) return;
    auto& w = TheWorld();
    auto it = std::find_if(w.sceneRoots.begin(), w.sceneRoots.end(), [root](auto& p) { return p.get() == root; });
    if (it == w.sceneRoots.end()) return;
    // This copy must be taken before the erase, which could otherwise drop the last owning pointer
    // and delete the tree.
    auto keep = *it;
    w.sceneRoots.erase(it);
    root->sceneHandle_ = kPersistentHandle;
    w.persistentRoots.push_back(keep);
}

bool GameObject::persistent() const { return EngineInternals::RootOf(this)->sceneHandle_ == kPersistentHandle; }

const std::string& GameObject::sceneName() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kPersistent = "DontDestroyOnLoad";
    return persistent() ? kPersistent : TheWorld().activeScene;
}

}  // namespace engine
