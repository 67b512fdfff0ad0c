/*
 * Takes components from Awake through OnEnable, Start and the per-frame updates to OnDisable and
 * OnDestroy, working on the lists held in the World. Awaken puts a component in the pending-start
 * queue, RunStarts empties that queue, and only started components get updates. Destruction marks
 * objects, detaches them and parks them in a graveyard that EndFrameCleanup releases. Call-ins may
 * change the tree at any point, so the loops here work on copies or fixed counts and check the
 * flags again before each call.
 */
#include "platform/core/Lifecycle.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "platform/core/EngineInternals.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace engine {

namespace {
// Incremented before use, so the first object gets id 1. Atomic, so that concurrent construction
// can't hand out the same id twice.
std::atomic<uint64_t> g_nextId{0};

// Pre-order, parents before children. The shared pointers keep the subtree alive while call-ins
// run.
void CollectSubtree(GameObject* go, std::vector<std::shared_ptr<GameObject>>& out) {
    out.push_back(SharedOf(go));
    for (auto& ch : go->children()) CollectSubtree(ch.get(), out);
}
}  // namespace

World& TheWorld() {
    static World* w = new World;  // never destroyed: objects may outlive static destruction
    return *w;
}

std::string DemangledName(const char* mangled) {
    int status = 0;
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = (status == 0 && d) ? d : mangled;
    // The demangler allocates its result with malloc, so it has to be released with free, which
    // accepts the null left by a failure.
    std::free(d);
    return out;
}

std::string ExceptionText(std::exception_ptr e) {
    try {
        // Rethrowing is how the type behind an exception_ptr is examined. A null pointer skips
        // this and reaches the last return.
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
    if (c->awoken_ || c->destroyed()) return;
    auto keep = SharedOf(c);
    // Set before the call, so an Awake that reactivates its own object can't cause a second Awake.
    c->awoken_ = true;
    c->pendingAwake_ = false;
    CallIn(c, "Awake", [c] { c->Awake(); });
    if (c->destroyed()) return;
    Enable(c);
    if (c->destroyed() || c->started_) return;
    auto& pending = TheWorld().pendingStart;
    // Keeps the queue sorted by creation order: with 3 and 7 waiting, a component numbered 5 goes
    // between them. Disabled components are queued as well and wait in RunStarts.
    auto pos = std::upper_bound(pending.begin(), pending.end(), c->creationOrder_,
                                [](uint64_t order, const std::shared_ptr<Component>& p) {
                                    return order < p->creationOrder_;
                                });
    pending.insert(pos, keep);
}

void EngineInternals::Enable(Component* c) {
    if (c->enabledCalled_ || !c->enabled_ || !c->awoken_ || c->destroyed() || c->destroying_) return;
    if (!c->owner_ || !c->owner_->activeInHierarchy()) return;
    // Set before the call, so a component that disables itself inside OnEnable still gets the
    // matching OnDisable.
    c->enabledCalled_ = true;
    CallIn(c, "OnEnable", [c] { c->OnEnable(); });
}

void EngineInternals::Disable(Component* c) {
    if (!c->enabledCalled_) return;
    c->enabledCalled_ = false;
    CallIn(c, "OnDisable", [c] { c->OnDisable(); });
}

void EngineInternals::ActivateTree(GameObject* go) {
    if (go->destroyed() || !go->activeInHierarchy()) return;
    auto keep = SharedOf(go);
    auto comps = go->components_;
    for (auto& c : comps) {
        // Checked on each round, because the previous component's call-in may have deactivated or
        // destroyed the object.
        if (!go->activeInHierarchy()) return;
        // Components of an open instantiation are left to EndDeferAwake.
        if (c->destroyed() || c->pendingAwake_ || c->owner_ != go) continue;
        if (!c->awoken_) Awaken(c.get());
        else Enable(c.get());
    }
    auto children = go->children_;
    // A child switched off by its own flag stays asleep, and one that was moved away by a call-in
    // no longer belongs to this walk.
    for (auto& ch : children)
        if (ch->parent_ == go && ch->active_) ActivateTree(ch.get());
}

void EngineInternals::DeactivateTree(GameObject* go) {
    if (go->destroyed()) return;
    auto keep = SharedOf(go);
    auto comps = go->components_;
    for (auto& c : comps) {
        if (c->destroyed()) continue;
        Disable(c.get());
        // Coroutines stop for disabled components too, as their host object is no longer active.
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
    if (c->destroyed_ || c->destroying_) return;
    auto keep = SharedOf(c);
    // Blocks re-entry: an OnDestroy that destroys its own component again returns at the top.
    c->destroying_ = true;
    c->destroyPending_ = true;
    Disable(c);
    // A component that never had Awake gets no OnDestroy.
    if (c->awoken_) CallIn(c, "OnDestroy", [c] { c->OnDestroy(); });
    Coroutines::OnHostGone(c);
    c->destroyed_ = true;
    auto& w = TheWorld();
    // The world's list is not touched here, since an update loop may be indexing it. The count
    // tells EndFrameCleanup that a sweep is due.
    w.deadComponents++;
    if (GameObject* owner = c->owner_) {
        auto& list = owner->components_;
        auto it = std::find(list.begin(), list.end(), keep);
        if (it != list.end()) list.erase(it);
    }
    // Holds the memory until the cleanup, so plain pointers further up the call stack stay valid.
    w.graveyard.push_back(keep);
    NotifyGone(*c);
}

void EngineInternals::DestroyGameObjectNow(GameObject* go) {
    if (go->destroyed_ || go->destroying_) return;
    auto keep = SharedOf(go);
    std::vector<std::shared_ptr<GameObject>> snap;
    CollectSubtree(go, snap);
    // Marking the tree first makes every node inactive in the hierarchy, so no call-in below can
    // wake part of it again.
    for (auto& g : snap) {
        g->destroying_ = true;
        g->destroyPending_ = true;
    }
    // A separate pass, so the OnDisable calls for the whole tree come before its first OnDestroy.
    for (auto& g : snap) {
        auto comps = g->components_;
        for (auto& c : comps)
            if (!c->destroyed()) Disable(c.get());
    }
    for (auto& g : snap) {
        auto comps = g->components_;
        for (auto& c : comps) {
            if (c->destroyed() || c->destroying_) continue;
            c->destroying_ = true;
            if (c->awoken_) CallIn(c.get(), "OnDestroy", [p = c.get()] { p->OnDestroy(); });
        }
    }
    // What the call-ins added to the tree goes with it.
    std::vector<std::shared_ptr<GameObject>> now;
    CollectSubtree(go, now);
    auto& w = TheWorld();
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
    // Only the top node is unlinked; its descendants remain attached and are released along with
    // it.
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

void EngineInternals::ProcessDestroys() {
    auto& w = TheWorld();
    for (int pass = 0; pass < 64 && !w.pendingDestroy.empty(); ++pass) {
        // Moved out first, because a call-in that queues another destroy would otherwise grow the
        // list being walked. Such additions are handled in the next pass of this same call.
        auto list = std::move(w.pendingDestroy);
        w.pendingDestroy.clear();
        std::vector<World::PendingDestroy> waiting;
        bool any = false;
        const double now = Time::time();
        for (auto& p : list) {
            if (!p.obj) continue;  // gone or destroyed meanwhile
            if (p.due > now + Time::kEpsilon) {
                waiting.push_back(std::move(p));
                continue;
            }
            any = true;
            DestroyNow(p.obj.get());
        }
        for (auto& p : w.pendingDestroy) waiting.push_back(std::move(p));
        w.pendingDestroy = std::move(waiting);
        // With nothing due, only delayed entries remain, and further passes would find the same.
        if (!any) break;
    }
}

void EngineInternals::EndFrameCleanup() {
    auto& w = TheWorld();
    if (w.deadComponents) {
        std::erase_if(w.components, [](const std::shared_ptr<Component>& c) { return c->destroyed(); });
        std::erase_if(w.pendingStart, [](const std::shared_ptr<Component>& c) { return c->destroyed(); });
        w.deadComponents = 0;
    }
    // Releasing may run destructors that destroy more; loop until quiet.
    for (int i = 0; i < 8 && !w.graveyard.empty(); ++i) {
        // Destructors may add to the graveyard, so the batch is released from a local list.
        auto g = std::move(w.graveyard);
        w.graveyard.clear();
        g.clear();
    }
}

void EngineInternals::DestroyEverything() {
    auto& w = TheWorld();
    // An OnDestroy may create new root objects, hence the repeated passes. Roots still left after
    // 16 are dropped below without call-ins.
    for (int pass = 0; pass < 16; ++pass) {
        if (w.sceneRoots.empty() && w.persistentRoots.empty()) break;
        auto roots = w.sceneRoots;
        roots.insert(roots.end(), w.persistentRoots.begin(), w.persistentRoots.end());
        for (auto& r : roots) DestroyGameObjectNow(r.get());
    }
    w.sceneRoots.clear();
    w.persistentRoots.clear();
    w.pendingDestroy.clear();
    w.pendingStart.clear();
    w.deferStack.clear();
    // Marks whatever is left as destroyed, so anything still holding a component sees it as gone.
    for (auto& c : w.components) c->destroyed_ = true;
    w.components.clear();
    w.deadComponents = 0;
    EndFrameCleanup();
}

// ---------------------------------------------------------------- frame phases

void EngineInternals::RunStarts() {
    auto& w = TheWorld();
    for (int pass = 0; pass < 16 && !w.pendingStart.empty(); ++pass) {
        auto list = std::move(w.pendingStart);
        w.pendingStart.clear();
        std::vector<std::shared_ptr<Component>> waiting;
        bool any = false;
        for (auto& c : list) {
            if (c->destroyed() || c->started_) continue;
            // Disabled or inactive components go back in the queue and get their Start once they
            // are active.
            if (!c->enabled_ || !c->owner_->activeInHierarchy()) {
                waiting.push_back(c);
                continue;
            }
            c->started_ = true;
            any = true;
            CallIn(c.get(), "Start", [p = c.get()] { p->Start(); });
        }
        // Keep creation order: merge the waiting ones with those awoken during these Starts.
        std::vector<std::shared_ptr<Component>> merged;
        merged.reserve(waiting.size() + w.pendingStart.size());
        // Both inputs are already sorted, as std::merge requires: waiting 3 and 8 with new 5 and 9
        // gives 3, 5, 8, 9.
        std::merge(waiting.begin(), waiting.end(), w.pendingStart.begin(), w.pendingStart.end(),
                   std::back_inserter(merged),
                   [](auto& a, auto& b) { return a->creationOrder_ < b->creationOrder_; });
        w.pendingStart = std::move(merged);
        // Without this, components that can't start yet would be rescanned until the pass limit.
        if (!any) break;
    }
}

// Calls `callIn` on every started, enabled component of an active object; components added
// meanwhile wait for the next frame.
template <class F>
void EngineInternals::RunStarted(const char* name, F callIn) {
    auto& w = TheWorld();
    const size_t n = w.components.size();
    // Walks by index because a component added during a call-in may reallocate the vector, which
    // would invalidate iterators.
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

// Levels nest: AddComponent files new components under the innermost open one, and each call needs
// its own EndDeferAwake.
void EngineInternals::BeginDeferAwake() { TheWorld().deferStack.emplace_back(); }

void EngineInternals::EndDeferAwake() {
    auto& w = TheWorld();
    if (w.deferStack.empty()) return;
    auto list = std::move(w.deferStack.back());
    // The level is closed before any Awake runs, so components added by those Awakes wake at once
    // or join the enclosing level.
    w.deferStack.pop_back();
    // All flags are cleared before the first Awake, since ActivateTree, if an Awake triggers it,
    // skips components still marked as pending.
    for (auto& c : list) c->pendingAwake_ = false;
    for (auto& c : list) {
        if (c->destroyed() || c->awoken_ || !c->owner_) continue;
        if (c->owner_->activeInHierarchy()) Awaken(c.get());
    }
}

std::vector<std::shared_ptr<GameObject>>& EngineInternals::RootsOf(int sceneHandle) {
    auto& w = TheWorld();
    // Any handle other than the persistent one selects the active scene's roots.
    return sceneHandle == kPersistentHandle ? w.persistentRoots : w.sceneRoots;
}

GameObject* EngineInternals::RootOf(const GameObject* go) {
    while (go->parent_) go = go->parent_;
    return const_cast<GameObject*>(go);
}

}  // namespace engine
