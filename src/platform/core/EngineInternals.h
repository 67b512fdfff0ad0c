#pragma once
// Engine-internal state of the object model (not for use outside src/platform/core).
#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace engine {

constexpr int kSceneHandle = 0;
constexpr int kPersistentHandle = -1;

struct World {
    std::vector<std::shared_ptr<GameObject>> sceneRoots, persistentRoots;
    // Every component ever added, in creation order; destroyed ones are dropped at frame end.
    std::vector<std::shared_ptr<Component>> components;
    size_t deadComponents = 0;
    // Awoken but not started, sorted by creation order.
    std::vector<std::shared_ptr<Component>> pendingStart;
    // A handle, not a share: an object its parent or scene frees first is simply skipped
    // (DestroyNow keeps the object alive while it is taken down).
    struct PendingDestroy {
        Ref<Object> obj;
        double due;
    };
    std::vector<PendingDestroy> pendingDestroy;
    // Destroyed objects whose memory is released at the end of the frame.
    std::vector<std::shared_ptr<Object>> graveyard;
    // Open instantiations: components whose Awake waits for their tree to be bound.
    std::vector<std::vector<std::shared_ptr<Component>>> deferStack;
    uint64_t nextCreationOrder = 0;
    bool inFrame = false;
    std::string activeScene;
};

World& TheWorld();

// A shared owner of an engine object (the scene tree or the world holds the first).
template <class T>
std::shared_ptr<T> SharedOf(T* p) {
    return std::static_pointer_cast<T>(static_cast<Object*>(p)->shared_from_this());
}

// Takes `go` out of `list`; false if it was not there.
inline bool Removed(std::vector<std::shared_ptr<GameObject>>& list, const GameObject* go) {
    auto it = std::find_if(list.begin(), list.end(), [go](auto& p) { return p.get() == go; });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

class EngineInternals {
public:
    // Call-ins, guarded.
    static void Awaken(Component* c);
    static void Enable(Component* c);
    static void Disable(Component* c);
    static void ActivateTree(GameObject* go);
    static void DeactivateTree(GameObject* go);

    static void DestroyNow(Object* o);
    static void DestroyComponentNow(Component* c);
    static void DestroyGameObjectNow(GameObject* go);

    // Frame phases.
    static void RunFixedUpdates();
    static void RunStarts();
    static void RunUpdates();
    template <class F>
    static void RunStarted(const char* name, F callIn);
    static void ProcessDestroys();
    static void EndFrameCleanup();  // compaction and release of destroyed objects
    static void DestroyEverything();
    // Tells the gone hooks (Engine::AddObjectGoneHook) that `gone` is destroyed.
    static void NotifyGone(const Object& gone);

    // Instantiation support: begin/end a deferral of Awake; End awakens what is active.
    static void BeginDeferAwake();
    static void EndDeferAwake();

    static std::vector<std::shared_ptr<GameObject>>& RootsOf(int sceneHandle);
    static GameObject* RootOf(const GameObject* go);
    static void SetSource(GameObject* go, std::shared_ptr<const void> tmpl, const void* entry) {
        go->sourceTemplate_ = std::move(tmpl);
        go->sourceEntry_ = entry;
    }
    static const void* SourceEntry(const GameObject* go) { return go->sourceEntry_; }
    static const std::shared_ptr<const void>& SourceTemplate(const GameObject* go) { return go->sourceTemplate_; }
    static void SetActiveFlag(GameObject* go, bool on) { go->active_ = on; }
    static void SetEnabledFlag(Component* c, bool on) { c->enabled_ = on; }
    static Transform& TransformOf(GameObject* go) { return go->transform_; }
    static void CopyTransform(Transform& dst, const Transform& src);
};

std::string DemangledName(const char* mangled);
std::string ExceptionText(std::exception_ptr e);

// Runs a call-in, logging "Exception in <Class>.<what> on "<object>": ..." for what escapes it.
template <class F>
void CallIn(Component* c, const char* what, F&& f) {
    try {
        f();
    } catch (...) {
        std::string obj = c->gameObject() ? c->gameObject()->name() : std::string("?");
        Log::Error("Exception in " + c->className() + "." + what + " on \"" + obj +
                   "\": " + ExceptionText(std::current_exception()));
    }
}

}  // namespace engine
