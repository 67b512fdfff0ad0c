/*
 * Runs the object tree: creation, activation, per-frame callbacks, destruction and transform
 * maths. Parents own their children and components through shared pointers, while World holds the
 * roots, the list of components and the queues for Start, deferred Awake and destruction. A
 * component is awoken once its object is active, then enabled, then queued for RunStarts, and only
 * started ones get updates. Callbacks may change the tree at any point, so loops work on copies
 * and check state again after each call. Destroyed objects stay in the graveyard until
 * EndFrameCleanup releases them.
 */
#include "platform/core/Object.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "platform/core/EngineInternals.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"

namespace engine {

namespace {
// The constructor increments before reading, so the first id is 1 and 0 can mean "no object".
// Being atomic, it gives distinct ids to objects built on different threads.
std::atomic<uint64_t> g_nextId{0};

// Empty pieces are dropped: "/a//b/" gives {"a", "b"}, and "" or "/" gives an empty list.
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

// The object must already be owned by a shared_ptr; otherwise shared_from_this throws.
template <class T>
std::shared_ptr<T> SharedOf(T* p) {
    return std::static_pointer_cast<T>(static_cast<Object*>(p)->shared_from_this());
}

// Lists parents before their children. The owning pointers keep the snapshot valid while callbacks
// rearrange the tree.
void CollectSubtree(GameObject* go, std::vector<std::shared_ptr<GameObject>>& out) {
    out.push_back(SharedOf(go));
    for (auto& ch : go->children()) CollectSubtree(ch.get(), out);
}

// Erasing drops a reference that may be the last, so callers hold their own shared pointer first.
// The result lets destruction try the persistent roots when the scene roots had no match.
bool Removed(std::vector<std::shared_ptr<GameObject>>& list, const GameObject* go) {
    auto it = std::find_if(list.begin(), list.end(), [go](auto& p) { return p.get() == go; });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}
}  // namespace

World& TheWorld() {
    static World* w = new World;  // never destroyed: objects may outlive static destruction
    return *w;
}

// Falls back to the mangled text when demangling fails. The buffer comes from malloc, hence free,
// which also accepts null.
std::string DemangledName(const char* mangled) {
    int status = 0;
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = (status == 0 && d) ? d : mangled;
    std::free(d);
    return out;
}

// Rethrowing is the way to reach the stored exception's type; an empty pointer skips the throw and
// reaches the final return.
std::string ExceptionText(std::exception_ptr e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown exception";
    }
    return "unknown exception";
}

Object::Object() : id_(++g_nextId) {}

void RefNullAccess(const char* typeName) {
    std::string msg = "Access through an empty or destroyed Ref<" + DemangledName(typeName) + ">";
    Log::Error(msg);
    throw std::logic_error(msg);
}

// ---------------------------------------------------------------- EngineInternals: call-ins

void EngineInternals::Awaken(Component* c) {
    // Runs Awake once, then OnEnable if allowed, then queues the component for Start. Either
    // callback may destroy the component, so its state is checked after each, and keep holds it
    // alive meanwhile.
    if (c->awoken_ || c->destroyed()) return;
    auto keep = SharedOf(c);
    // Set before the call, so an activation triggered from inside Awake cannot run Awake a second
    // time.
    c->awoken_ = true;
    c->pendingAwake_ = false;
    CallIn(c, "Awake", [c] { c->Awake(); });
    if (c->destroyed()) return;
    Enable(c);
    if (c->destroyed() || c->started_) return;
    auto& pending = TheWorld().pendingStart;
    // Keeps pendingStart sorted by creation order, which the merge in RunStarts needs: with 3 and
    // 7 queued, 5 goes between them.
    auto pos = std::upper_bound(pending.begin(), pending.end(), c->creationOrder_,
                                [](uint64_t order, const std::shared_ptr<Component>& p) {
                                    return order < p->creationOrder_;
                                });
    pending.insert(pos, keep);
}

void EngineInternals::Enable(Component* c) {
    // enabledCalled_ records that OnEnable was delivered, so repeated calls from activation and
    // SetEnabled collapse into one. Awake must have begun, and destruction must not have.
    if (c->enabledCalled_ || !c->enabled_ || !c->awoken_ || c->destroyed() || c->destroying_) return;
    if (!c->owner_ || !c->owner_->activeInHierarchy()) return;
    c->enabledCalled_ = true;
    CallIn(c, "OnEnable", [c] { c->OnEnable(); });
}

void EngineInternals::Disable(Component* c) {
    // OnDisable runs only to match an earlier OnEnable. Clearing the flag before the call stops a
    // nested Disable from repeating it.
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    CallIn(c, "OnDisable", [c] { c->OnDisable(); });
}

void EngineInternals::ActivateTree(GameObject* go) {
    // Wakes or enables the components of an object that has just become active, then goes down
    // into its children. Components and children are copied because the callbacks may add, move or
    // destroy them.
    if (go->destroyed() || !go->activeInHierarchy()) return;
    auto keep = SharedOf(go);
    auto comps = go->components_;
    for (auto& c : comps) {
        // An earlier callback may have switched the object off again; the rest then wait for the
        // next activation.
        if (!go->activeInHierarchy()) return;
        // Components with pendingAwake_ belong to an open defer batch and are woken by
        // EndDeferAwake.
        if (c->destroyed() || c->pendingAwake_ || c->owner_ != go) continue;
        if (!c->awoken_) Awaken(c.get());
        else Enable(c.get());
    }
    auto children = go->children_;
    for (auto& ch : children)
        if (ch->parent_ == go && ch->active_) ActivateTree(ch.get());
}

void EngineInternals::DeactivateTree(GameObject* go) {
    // Called after the active state has changed, so it cannot test activeInHierarchy. Children
    // that are themselves inactive are skipped, since their components were already switched off.
    if (go->destroyed()) return;
    auto keep = SharedOf(go);
    auto comps = go->components_;
    for (auto& c : comps) {
        if (c->destroyed()) continue;
        Disable(c.get());
        // Reported for every live component, even one that was disabled and so got no OnDisable.
        Coroutines::OnHostGone(c.get());
    }
    auto children = go->children_;
    for (auto& ch : children)
        if (ch->parent_ == go && ch->active_) DeactivateTree(ch.get());
}

// ---------------------------------------------------------------- destruction

void EngineInternals::DestroyNow(Object* o) {
    if (!o || o->destroyed_) return;
    if (auto* go = dynamic_cast<GameObject*>(o)) DestroyGameObjectNow(go);
    else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponentNow(c);
}

void EngineInternals::DestroyComponentNow(Component* c) {
    // destroying_ blocks re-entry from the component's own callbacks. destroyed_ is set only after
    // OnDisable and OnDestroy, so both still see a live component attached to its owner.
    if (c->destroyed_ || c->destroying_) return;
    auto keep = SharedOf(c);
    c->destroying_ = true;
    c->destroyPending_ = true;
    Disable(c);
    // A component whose Awake never ran gets no OnDestroy either.
    if (c->awoken_) CallIn(c, "OnDestroy", [c] { c->OnDestroy(); });
    Coroutines::OnHostGone(c);
    c->destroyed_ = true;
    auto& w = TheWorld();
    // The entry stays in w.components until EndFrameCleanup, because RunStarted walks that list by
    // index and an erase would shift it. The counter tells the cleanup that there is something to
    // remove.
    w.deadComponents++;
    if (GameObject* owner = c->owner_) {
        auto& list = owner->components_;
        auto it = std::find(list.begin(), list.end(), keep);
        if (it != list.end()) list.erase(it);
    }
    // Keeps the memory valid for raw pointers still in use during this frame.
    w.graveyard.push_back(keep);
    NotifyGone(*c);
}

void EngineInternals::DestroyGameObjectNow(GameObject* go) {
    // Works in phases over the whole subtree: mark, OnDisable everywhere, OnDestroy everywhere,
    // mark destroyed, unlink, notify. No OnDestroy of this tree therefore runs before the
    // OnDisable phase is over.
    if (go->destroyed_ || go->destroying_) return;
    auto keep = SharedOf(go);
    std::vector<std::shared_ptr<GameObject>> snap;
    CollectSubtree(go, snap);
    // With destroying_ set, activeInHierarchy is false throughout the tree, so no callback below
    // can wake or enable a component in it.
    for (auto& g : snap) {
        g->destroying_ = true;
        g->destroyPending_ = true;
    }
    for (auto& g : snap) {
        auto comps = g->components_;
        for (auto& c : comps)
            if (!c->destroyed()) Disable(c.get());
    }
    for (auto& g : snap) {
        auto comps = g->components_;
        for (auto& c : comps) {
            // Skips components that a callback has already destroyed, or whose own destruction is
            // still on the call stack.
            if (c->destroyed() || c->destroying_) continue;
            c->destroying_ = true;
            if (c->awoken_) CallIn(c.get(), "OnDestroy", [p = c.get()] { p->OnDestroy(); });
        }
    }
    // What the call-ins added to the tree goes with it.
    std::vector<std::shared_ptr<GameObject>> now;
    CollectSubtree(go, now);
    auto& w = TheWorld();
    // Only state is changed here, with no OnDisable or OnDestroy, and the component lists are not
    // edited, so they can be iterated without copies.
    for (auto& g : now) {
        for (auto& c : g->components_) {
            if (c->destroyed_) continue;
            c->destroying_ = true;
            c->enabledCalled_ = false;
            Coroutines::OnHostGone(c.get());
            c->destroyed_ = true;
            c->destroyPending_ = true;
            w.deadComponents++;
        }
        g->destroyed_ = true;
        g->destroyPending_ = true;
        g->destroying_ = true;
    }
    // Only the top object is unlinked. Its descendants stay attached, so the single graveyard
    // entry keeps the whole subtree alive until cleanup.
    if (GameObject* p = go->parent_) {
        Removed(p->children_, go);
        go->parent_ = nullptr;
    } else if (!Removed(w.sceneRoots, go)) {
        Removed(w.persistentRoots, go);
    }
    w.graveyard.push_back(keep);
    // The whole tree is marked destroyed before anyone hears of it.
    for (auto& g : now) {
        auto comps = g->components_;
        for (auto& c : comps) NotifyGone(*c);
        NotifyGone(*g);
    }
}

// Destroys queued objects whose time has come. Requests made by their callbacks are picked up by a
// further pass of the same call, up to 64 passes.
void EngineInternals::ProcessDestroys() {
    auto& w = TheWorld();
    for (int pass = 0; pass < 64 && !w.pendingDestroy.empty(); ++pass) {
        // Taken out of the world first, so that Destroy calls from callbacks append to a fresh
        // list instead of the one being iterated.
        auto list = std::move(w.pendingDestroy);
        w.pendingDestroy.clear();
        std::vector<World::PendingDestroy> waiting;
        bool any = false;
        const double now = Time::time();
        for (auto& p : list) {
            if (p.obj->destroyed_) continue;
            // With the time at 1.0, an entry due at 3.0 goes back to waiting; one due at 1.0 is
            // destroyed now.
            if (p.due > now + Time::kEpsilon) {
                waiting.push_back(std::move(p));
                continue;
            }
            any = true;
            DestroyNow(p.obj.get());
        }
        for (auto& p : w.pendingDestroy) waiting.push_back(std::move(p));
        w.pendingDestroy = std::move(waiting);
        // Without this, entries that are merely waiting would keep the loop running through all
        // its passes.
        if (!any) break;
    }
}

void EngineInternals::EndFrameCleanup() {
    auto& w = TheWorld();
    // The counter spares a scan of every component in frames where nothing died.
    if (w.deadComponents) {
        std::erase_if(w.components, [](const std::shared_ptr<Component>& c) { return c->destroyed(); });
        std::erase_if(w.pendingStart, [](const std::shared_ptr<Component>& c) { return c->destroyed(); });
        w.deadComponents = 0;
    }
    // Releasing may run destructors that destroy more; loop until quiet.
    for (int i = 0; i < 8 && !w.graveyard.empty(); ++i) {
        // Moving the list out lets destructors append to w.graveyard while g is being cleared.
        // Anything left after eight rounds stays for the next call.
        auto g = std::move(w.graveyard);
        w.graveyard.clear();
        g.clear();
    }
}

void EngineInternals::DestroyEverything() {
    auto& w = TheWorld();
    // OnDisable and OnDestroy may create new roots, so the sweep repeats, but a bounded number of
    // times so that it always ends.
    for (int pass = 0; pass < 16; ++pass) {
        if (w.sceneRoots.empty() && w.persistentRoots.empty()) break;
        // A copy, because DestroyGameObjectNow erases from both root lists.
        auto roots = w.sceneRoots;
        roots.insert(roots.end(), w.persistentRoots.begin(), w.persistentRoots.end());
        for (auto& r : roots) DestroyGameObjectNow(r.get());
    }
    w.sceneRoots.clear();
    w.persistentRoots.clear();
    w.pendingDestroy.clear();
    w.pendingStart.clear();
    w.deferStack.clear();
    // Marks components that the sweeps did not reach, so that other holders see them as destroyed.
    for (auto& c : w.components) c->destroyed_ = true;
    w.components.clear();
    w.deadComponents = 0;
    EndFrameCleanup();
}

// ---------------------------------------------------------------- frame phases

void EngineInternals::RunStarts() {
    // Gives each awoken component its one Start. Components awoken during a Start are handled by a
    // further pass of the same call, up to 16 passes; disabled or inactive ones stay queued.
    auto& w = TheWorld();
    for (int pass = 0; pass < 16 && !w.pendingStart.empty(); ++pass) {
        auto list = std::move(w.pendingStart);
        w.pendingStart.clear();
        std::vector<std::shared_ptr<Component>> waiting;
        bool any = false;
        for (auto& c : list) {
            if (c->destroyed() || c->started_) continue;
            if (!c->enabled_ || !c->owner_->activeInHierarchy()) {
                waiting.push_back(c);
                continue;
            }
            // Set before the call, so the component already counts as started while its Start
            // runs.
            c->started_ = true;
            any = true;
            CallIn(c.get(), "Start", [p = c.get()] { p->Start(); });
        }
        // Keep creation order: merge the waiting ones with those awoken during these Starts.
        std::vector<std::shared_ptr<Component>> merged;
        merged.reserve(waiting.size() + w.pendingStart.size());
        // Both inputs are already sorted: waiting {2, 9} and new {5} become {2, 5, 9}.
        std::merge(waiting.begin(), waiting.end(), w.pendingStart.begin(), w.pendingStart.end(),
                   std::back_inserter(merged),
                   [](auto& a, auto& b) { return a->creationOrder_ < b->creationOrder_; });
        w.pendingStart = std::move(merged);
        // Only waiting components are left, and another pass could not start them.
        if (!any) break;
    }
}

// Calls `callIn` on every started, enabled component of an active object; components added
// meanwhile wait for the next frame.
template <class F>
void EngineInternals::RunStarted(const char* name, F callIn) {
    auto& w = TheWorld();
    // Indexing is needed because AddComponent in a callback can reallocate the vector. The raw
    // pointer stays valid because the list keeps its reference until cleanup, so EndFrameCleanup
    // must not run from inside a callback.
    const size_t n = w.components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = w.components[i].get();
        if (c->destroyed_ || !c->started_ || !c->enabled_) continue;
        if (!c->owner_->activeInHierarchy()) continue;
        CallIn(c, name, [c, &callIn] { callIn(c); });
    }
}

void EngineInternals::RunUpdates() {
    RunStarted("Update", [](Component* c) { c->Update(); });
}

void EngineInternals::RunFixedUpdates() {
    RunStarted("FixedUpdate", [](Component* c) { c->FixedUpdate(); });
}

// Opens a batch: until the matching EndDeferAwake, AddComponent collects components here instead
// of waking them. Batches nest, and the innermost one receives them.
void EngineInternals::BeginDeferAwake() { TheWorld().deferStack.emplace_back(); }

void EngineInternals::EndDeferAwake() {
    auto& w = TheWorld();
    if (w.deferStack.empty()) return;
    auto list = std::move(w.deferStack.back());
    // Removed before anything wakes, so components added by an Awake below are woken at once or
    // join the enclosing batch.
    w.deferStack.pop_back();
    // All flags are cleared before the first Awake, so an Awake that activates another object of
    // the batch can wake that object's components. Those on inactive objects are left to a later
    // ActivateTree.
    for (auto& c : list) c->pendingAwake_ = false;
    for (auto& c : list) {
        if (c->destroyed() || c->awoken_ || !c->owner_) continue;
        if (c->owner_->activeInHierarchy()) Awaken(c.get());
    }
}

std::vector<std::shared_ptr<GameObject>>& EngineInternals::RootsOf(int sceneHandle) {
    // Any handle other than kPersistentHandle selects the scene roots.
    auto& w = TheWorld();
    return sceneHandle == kPersistentHandle ? w.persistentRoots : w.sceneRoots;
}

GameObject* EngineInternals::RootOf(const GameObject* go) {
    while (go->parent_) go = go->parent_;
    return const_cast<GameObject*>(go);
}

void EngineInternals::CopyTransform(Transform& dst, const Transform& src) {
    // position_ is copied raw: for a rect it is an offset from the anchors, so it is only
    // meaningful together with isRect_ and the anchor fields. The owner is left alone.
    dst.position_ = src.position_;
    dst.rotationZ_ = src.rotationZ_;
    dst.scale_ = src.scale_;
    dst.isRect_ = src.isRect_;
    dst.anchorMin_ = src.anchorMin_;
    dst.anchorMax_ = src.anchorMax_;
    dst.pivot_ = src.pivot_;
    dst.sizeDelta_ = src.sizeDelta_;
}

// ---------------------------------------------------------------- Transform

Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform_ : nullptr; }

int Transform::childCount() const { return static_cast<int>(owner_->children_.size()); }

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::Error("Transform::GetChild(" + std::to_string(index) + ") out of range on \"" + owner_->name_ +
                   "\" (" + std::to_string(childCount()) + " children)");
        return nullptr;
    }
    return &owner_->children_[static_cast<size_t>(index)]->transform_;
}

Transform* Transform::Find(const std::string& path) const {
    GameObject* go = owner_->FindChild(path);
    return go ? &go->transform_ : nullptr;
}

// Returns the very list that holds the object, so callers can reorder it in place.
static std::vector<std::shared_ptr<GameObject>>& SiblingList(GameObject* go) {
    if (go->parent()) return const_cast<std::vector<std::shared_ptr<GameObject>>&>(go->parent()->children());
    return EngineInternals::RootsOf(go->persistent() ? kPersistentHandle : kSceneHandle);
}

// Moves the object under a new parent, or to the roots when parent is null. With
// worldPositionStays the local values are recomputed from the old world pose; otherwise they are
// kept and now apply relative to the new parent.
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* np = parent ? parent->owner_ : nullptr;
    GameObject* self = owner_;
    if (self->destroyed() || np == self->parent_) return;
    if (np && np->destroyed()) {
        Log::Error("SetParent: \"" + self->name_ + "\" cannot go under a destroyed object");
        return;
    }
    // Walks up from the new parent; meeting self would close a loop, and the parent walks
    // elsewhere would never end.
    for (GameObject* g = np; g; g = g->parent_) {
        if (g == self) {
            Log::Error("SetParent: \"" + self->name_ + "\" cannot go under itself or its descendant \"" +
                       np->name_ + "\"");
            return;
        }
    }
    // The world pose and active state are read through the parent chain, so they must be captured
    // before the links change.
    const Affine2 world = localToWorld();
    const float worldRot = rotationZ();
    const float worldZ = this->worldZ();
    const bool before = self->activeInHierarchy();
    auto keep = SharedOf(self);

    // Only a root's handle counts, so it is read from the old root. A child detached from a
    // persistent tree becomes a persistent root.
    int handle = EngineInternals::RootOf(self)->sceneHandle_;
    if (self->parent_) Removed(self->parent_->children_, self);
    else Removed(EngineInternals::RootsOf(handle), self);
    self->parent_ = np;
    if (np) {
        np->children_.push_back(keep);
    } else {
        self->sceneHandle_ = handle;
        EngineInternals::RootsOf(handle).push_back(keep);
    }

    if (worldPositionStays) {
        Affine2 pl = np ? np->transform_.localToWorld() : Affine2{};
        Affine2 m = pl.Inverse() * world;
        float prot = np ? np->transform_.rotationZ() : 0.0f;
        float r = worldRot - prot;
        // Turning the columns of m back by r leaves the scale with its sign. For r = 90 and scale
        // (2, 3), m has a = 0, b = 2, c = -3, d = 0, giving sx = 2 and sy = 3.
        float cr = std::cos(r * kDeg2Rad), sr = std::sin(r * kDeg2Rad);
        // m = R(r) * S(sx, sy) when nothing shears.
        float sx = m.a * cr + m.b * sr;
        float sy = -m.c * sr + m.d * cr;
        rotationZ_ = r;
        scale_ = {sx, sy, scale_.z};
        float pz = np ? np->transform_.worldZ() : 0.0f;
        // For a rect this converts to an anchor offset, which depends on the new parent, so
        // parent_ has to be set by now.
        SetLocalPosition({m.tx, m.ty, worldZ - pz});
    }
    const bool after = self->activeInHierarchy();
    // A move between two active parents triggers no callbacks; only a change of the effective
    // state does.
    if (before != after) {
        if (after) EngineInternals::ActivateTree(self);
        else EngineInternals::DeactivateTree(self);
    }
}

int Transform::GetSiblingIndex() const {
    auto& list = SiblingList(owner_);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == owner_) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto& list = SiblingList(owner_);
    auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == owner_; });
    if (it == list.end()) return;
    auto keep = *it;
    list.erase(it);
    // Clamped after the removal, so the index counts the remaining siblings: in [A, B, C], moving
    // A to 2 gives [B, C, A].
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, keep);
}

// Relies on the clamp to turn the huge index into the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

Vec2 Transform::parentRectSize() const {
    // Without a rect parent the size is zero, so stretched anchors add nothing.
    GameObject* p = owner_->parent_;
    if (!p || !p->transform_.isRect_) return {};
    return p->transform_.rect().size();
}

Vec2 Transform::anchorReference() const {
    // Finds the point, in the parent's space, that the anchored position is measured from. For a
    // 200x100 parent with a centred pivot, the rectangle starts at (-100, -50); both anchors at
    // (1, 1) then give (100, 50).
    GameObject* p = owner_->parent_;
    Rect pr = (p && p->transform_.isRect_) ? p->transform_.rect() : Rect{};
    Vec2 t = anchorMin_ + Vec2::Scale(anchorMax_ - anchorMin_, pivot_);
    return pr.min() + Vec2::Scale(t, pr.size());
}

// z values are simply added up the chain; scale does not affect them.
float Transform::worldZ() const {
    float z = 0;
    for (const GameObject* g = owner_; g; g = g->parent_) z += g->transform_.localPosition().z;
    return z;
}

Vec3 Transform::localPosition() const {
    // For a rect, position_ holds the offset from the anchor reference, so a change of the
    // parent's size can move the object without any write to it.
    if (!isRect_) return position_;
    Vec2 p = anchorReference() + position_.xy();
    return {p.x, p.y, position_.z};
}

void Transform::SetLocalPosition(Vec3 p) {
    if (!isRect_) {
        position_ = p;
        return;
    }
    Vec2 a = p.xy() - anchorReference();
    position_ = {a.x, a.y, p.z};
}

Vec3 Transform::position() const { return TransformPoint({0, 0, 0}); }

void Transform::SetPosition(Vec3 p) {
    GameObject* par = owner_->parent_;
    SetLocalPosition(par ? par->transform_.InverseTransformPoint(p) : p);
}

// Angles are summed in degrees and not wrapped: 300 under 100 gives 400.
float Transform::rotationZ() const {
    float r = 0;
    for (const GameObject* g = owner_; g; g = g->parent_) r += g->transform_.rotationZ_;
    return r;
}

// Multiplies the scales axis by axis and ignores rotation, so it is only approximate when a
// rotated child sits under a non-uniform scale.
Vec3 Transform::lossyScale() const {
    Vec3 s{1, 1, 1};
    for (const GameObject* g = owner_; g; g = g->parent_) {
        s.x *= g->transform_.scale_.x;
        s.y *= g->transform_.scale_.y;
        s.z *= g->transform_.scale_.z;
    }
    return s;
}

Affine2 Transform::localMatrix() const {
    Vec3 lp = localPosition();
    return Affine2::TRS(lp.xy(), rotationZ_, scale_.xy());
}

// Each ancestor goes on the left, so the innermost transform applies first. Nothing is cached: the
// cost grows with depth on every call.
Affine2 Transform::localToWorld() const {
    Affine2 m = localMatrix();
    for (const GameObject* g = owner_->parent_; g; g = g->parent_) m = g->transform_.localMatrix() * m;
    return m;
}

Affine2 Transform::worldToLocal() const { return localToWorld().Inverse(); }

Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec2 p = localToWorld().Apply(local.xy());
    return {p.x, p.y, local.z + worldZ()};
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    // If any scale in the chain is zero on x or y, the inverse is all zeros and the result is (0,
    // 0).
    Vec2 p = worldToLocal().Apply(world.xy());
    return {p.x, p.y, world.z - worldZ()};
}

void Transform::MakeRect() {
    if (isRect_) return;
    // Reads the plain position before the flag flips; storing it again as an anchor offset keeps
    // the object in place.
    Vec3 lp = position_;
    isRect_ = true;
    SetLocalPosition(lp);
}

void Transform::SetIsRect(bool on) {
    if (on) {
        MakeRect();
    } else if (isRect_) {
        Vec3 lp = localPosition();
        isRect_ = false;
        position_ = lp;
    }
}

Vec2 Transform::anchoredPosition() const { return position_.xy(); }

// Changes the anchor but not the stored offset, so the object moves along with its anchor
// reference.
void Transform::SetAnchorMin(Vec2 v) {
    MakeRect();
    anchorMin_ = v;
}
void Transform::SetAnchorMax(Vec2 v) {
    MakeRect();
    anchorMax_ = v;
}
void Transform::SetPivot(Vec2 v) {
    MakeRect();
    pivot_ = v;
}
void Transform::SetAnchoredPosition(Vec2 v) {
    MakeRect();
    position_.x = v.x;
    position_.y = v.y;
}
void Transform::SetSizeDelta(Vec2 v) {
    MakeRect();
    sizeDelta_ = v;
}

// Solves rect() for sizeDelta_: with a parent 200 wide, anchors 0 to 1 and size 150, the delta is
// -50, and rect() gives 200 - 50 = 150.
void Transform::SetSizeWithCurrentAnchors(bool horizontal, float size) {
    MakeRect();
    Vec2 ps = parentRectSize();
    if (horizontal) sizeDelta_.x = size - ps.x * (anchorMax_.x - anchorMin_.x);
    else sizeDelta_.y = size - ps.y * (anchorMax_.y - anchorMin_.y);
}

// Size is the anchor span's share of the parent plus sizeDelta_, found recursively through rect
// parents. The origin is the pivot: 100x40 with pivot (0.5, 0.5) gives (-50, -20, 100, 40).
Rect Transform::rect() const {
    if (!isRect_) return {};
    Vec2 size = Vec2::Scale(anchorMax_ - anchorMin_, parentRectSize()) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void Transform::GetWorldCorners(Vec3 out[4]) const {
    Rect r = rect();
    Affine2 m = localToWorld();
    float z = worldZ();
    // Order is bottom-left, top-left, top-right, bottom-right, before rotation. A transform that
    // is not a rect yields its own position four times.
    const Vec2 local[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    for (int i = 0; i < 4; ++i) {
        Vec2 p = m.Apply(local[i]);
        out[i] = {p.x, p.y, z};
    }
}

// ---------------------------------------------------------------- Component

Transform& Component::transform() const { return owner_->transform(); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is still updated during destruction, but no callback follows.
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

std::string Component::className() const {
    // Prefers the registered name and falls back to the demangled C++ type.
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

// The tree owns the new object, and the returned pointer is only borrowed. sceneHandle_ is set for
// roots alone, since children take theirs from the root.
GameObject* GameObject::Create(const std::string& name, GameObject* parent) {
    if (parent && parent->destroyed()) {
        Log::Error("GameObject::Create(\"" + name + "\"): the parent is destroyed; created at the scene root");
        parent = nullptr;
    }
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
    const bool before = activeInHierarchy();
    active_ = on;
    const bool after = activeInHierarchy();
    // Under an inactive parent only the object's own flag changes; callbacks follow once the
    // parent becomes active.
    if (before == after || destroying_) return;
    if (after) EngineInternals::ActivateTree(this);
    else EngineInternals::DeactivateTree(this);
}

// Takes the first live match at each level and does not go back: with two children "A", only the
// first is searched for the rest of the path. Inactive children count, and an empty path gives
// null.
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
    return cur == this ? nullptr : const_cast<GameObject*>(cur);
}

Component* GameObject::AddComponent(std::shared_ptr<Component> c) {
    if (!c) return nullptr;
    if (destroyed() || destroying_) {
        Log::Error("AddComponent on destroyed object \"" + name_ + "\"");
        return nullptr;
    }
    if (c->owner_) {
        Log::Error("AddComponent: the " + c->className() + " already belongs to \"" + c->owner_->name_ + "\"");
        return nullptr;
    }
    // The component is listed and ordered before it wakes, so its Awake can already use its owner.
    // Without an open defer batch on an active object, Awake and OnEnable run before this returns.
    auto& w = TheWorld();
    c->owner_ = this;
    c->creationOrder_ = ++w.nextCreationOrder;
    components_.push_back(c);
    w.components.push_back(c);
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
    // Copied because a handler may add or remove components. Disabled components receive the
    // message too; children do not.
    auto comps = components_;
    for (auto& c : comps)
        if (!c->destroyed()) CallIn(c.get(), "OnMessage", [&] { c->OnMessage(method, arg); });
}

namespace {
template <class Pred>
GameObject* FindFirst(const std::vector<std::shared_ptr<GameObject>>& roots, Pred& pred) {
    for (auto& r : roots) {
        // An inactive object hides its whole subtree. The search is depth-first, with a parent
        // tested before its children.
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
    // For "/A/B/C" the first part is "A" and rest is "/B/C"; SplitPath ignores the leading slash.
    std::string rest = name.substr(name.find(parts[0]) + parts[0].size());
    GameObject* result = nullptr;
    FindAnywhere([&](GameObject* g) {
        // The first part may match an object at any depth. If the rest of the path fails there,
        // returning false moves the search on to the next candidate.
        if (g->name_ != parts[0]) return false;
        GameObject* c = parts.size() == 1 ? g : g->FindChild(rest);
        // FindChild also returns inactive children, which Find must not.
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
    // Only queues the object; ProcessDestroys does the work. Calling it twice is harmless, because
    // the later entry is dropped once the object is destroyed.
    if (!obj || obj->destroyed_ || obj->destroying_) return;
    auto sp = obj->weak_from_this().lock();
    if (!sp) return;
    // Set at once, even when a delay keeps the object alive for some time.
    obj->destroyPending_ = true;
    TheWorld().pendingDestroy.push_back({std::move(sp), Time::time() + std::max(0.0f, delay)});
}

void GameObject::DestroyImmediate(Object* obj) { EngineInternals::DestroyNow(obj); }

void GameObject::DontDestroyOnLoad(GameObject* obj) {
    if (!obj || obj->destroyed()) return;
    // The whole tree moves, even when obj is a child, because persistence is stored on the root.
    GameObject* root = EngineInternals::RootOf(obj);
    if (root->sceneHandle_ == kPersistentHandle) return;
    auto& w = TheWorld();
    auto it = std::find_if(w.sceneRoots.begin(), w.sceneRoots.end(), [root](auto& p) { return p.get() == root; });
    if (it == w.sceneRoots.end()) return;
    auto keep = *it;
    w.sceneRoots.erase(it);
    root->sceneHandle_ = kPersistentHandle;
    w.persistentRoots.push_back(keep);
}

bool GameObject::persistent() const { return EngineInternals::RootOf(this)->sceneHandle_ == kPersistentHandle; }

const std::string& GameObject::sceneName() const {
    static const std::string kPersistent = "DontDestroyOnLoad";
    return persistent() ? kPersistent : TheWorld().activeScene;
}

}  // namespace engine
