/*
 * Loads scenes by name and tells registered listeners when one goes and another comes. LoadScene
 * only stores a checked name in the shared SceneState; ProcessPendingLoad takes it out and runs
 * LoadSceneNow, which swaps the object trees and calls Notify for the old name, if there is one,
 * and then for the new. Listeners and unload hooks sit in maps by id, each with an Owner, and
 * entries whose owner is gone are erased before a run. Nothing here locks, so calls must not
 * overlap between threads.
 */
#include "platform/core/Scene.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineInternals.h"
#include "platform/core/Log.h"
#include "platform/core/TemplateInternals.h"

namespace engine {

namespace {
struct SceneState {
    std::optional<std::string> pending;
    // One counter serves listeners and unload hooks, so an id names at most one entry across both
    // maps and RemoveListener can erase from both without knowing which kind it got.
    int nextId = 0;
    struct Entry {
        bool loaded;
        SceneManager::Listener fn;
        Owner owner;
    };
    // By id; ids grow, so map order is registration order.
    std::map<int, Entry> listeners;
    struct UnloadHook {
        std::function<void()> fn;
        Owner owner;
    };
    std::map<int, UnloadHook> unloadHooks;
};
SceneState& TheScenes() {
    static SceneState* s = new SceneState;
    return *s;
}

void Notify(bool loaded, const std::string& name) {
    auto& all = TheScenes().listeners;
    std::erase_if(all, [](const auto& e) { return !e.second.owner.alive(); });
    // Calls go through a copy, so a listener may add or remove listeners without upsetting the
    // loop. One added during the run waits for the next event; one removed during it is still
    // called if its owner lives.
    std::vector<SceneState::Entry> list;
    for (auto& [id, e] : all)
        if (e.loaded == loaded) list.push_back(e);
    // An earlier listener may end a later one's owner: checked again before each call.
    for (auto& e : list)
        if (e.owner.alive()) Guard(loaded ? "sceneLoaded listener" : "sceneUnloaded listener", [&] { e.fn(name); });
}

std::string SceneFile(const std::string& name) { return "Scenes/" + name + ".json"; }
}  // namespace

void SceneManager::LoadScene(const std::string& name) {
    if (!SceneExists(name)) {
        Log::Error("LoadScene: scene \"" + name + "\" not found (no " + SceneFile(name) + " in the asset roots)");
        return;
    }
    TheScenes().pending = name;
}

const std::string& SceneManager::ActiveSceneName() { return TheWorld().activeScene; }

bool SceneManager::SceneExists(const std::string& name) {
    return !name.empty() && !Application::FindAsset(SceneFile(name)).empty();
}

int SceneManager::AddSceneLoaded(Owner owner, Listener l) {
    int id = ++TheScenes().nextId;
    TheScenes().listeners[id] = {true, std::move(l), std::move(owner)};
    return id;
}

int SceneManager::AddSceneUnloaded(Owner owner, Listener l) {
    int id = ++TheScenes().nextId;
    TheScenes().listeners[id] = {false, std::move(l), std::move(owner)};
    return id;
}

void SceneManager::RemoveListener(int id) {
    TheScenes().listeners.erase(id);
    TheScenes().unloadHooks.erase(id);
}

int SceneManager::AddUnloadUnusedAssetsHook(Owner owner, std::function<void()> hook) {
    int id = ++TheScenes().nextId;
    TheScenes().unloadHooks[id] = {std::move(hook), std::move(owner)};
    return id;
}

void SceneManager::UnloadUnusedAssets() {
    auto& all = TheScenes().unloadHooks;
    std::erase_if(all, [](auto& entry) { return !entry.second.owner.alive(); });
    std::vector<SceneState::UnloadHook> hooks;
    for (auto& [id, h] : all) hooks.push_back(h);
    for (auto& h : hooks)
        if (h.owner.alive() && h.fn) Guard("UnloadUnusedAssets", h.fn);
}

bool SceneManager::HasPendingLoad() { return TheScenes().pending.has_value(); }

bool SceneManager::ProcessPendingLoad() {
    if (!TheScenes().pending) return false;
    // The name is copied and the request cleared before loading, so a LoadScene made during the
    // load stays pending for the next call instead of being wiped.
    std::string name = *TheScenes().pending;
    TheScenes().pending.reset();
    return LoadSceneNow(name);
}

bool SceneManager::LoadSceneNow(const std::string& name) {
    auto scene = LoadTemplateFile(SceneFile(name), "scene \"" + name + "\"");
    if (!scene) return false;
    const Json& root = scene->root();
    auto objs = root.find("objects");
    if (objs == root.end() || !objs->is_array()) {
        Log::Error("Load error in " + scene->file() + " at objects: a scene needs an \"objects\" array");
        return false;
    }
    auto& w = TheWorld();
    std::string old = w.activeScene;
    // Code run by the destruction may create new roots, so the list is taken afresh in each pass;
    // the limit of 16 keeps objects that respawn themselves from looping forever.
    for (int pass = 0; pass < 16 && !w.sceneRoots.empty(); ++pass) {
        auto roots = w.sceneRoots;
        for (auto& r : roots) EngineInternals::DestroyGameObjectNow(r.get());
    }
    if (!old.empty()) Notify(false, old);
    w.activeScene = name;
    for (const Json& entry : *objs) BuildTree(scene, entry, nullptr);
    Notify(true, name);
    return true;
}

void SceneManager::Reset() {
    auto& s = TheScenes();
    s.pending.reset();
    s.listeners.clear();
    TheWorld().activeScene.clear();
}

}  // namespace engine
