/*
 * Loads asset bundles by package path and serves their text and audio from a cache. Lookups go
 * through Open, which finds the file, loads it once and keeps the result under the path; GetItem
 * reads bytes from that entry, and GetAudioClip also keeps decoded clips in it. Removing a bundle
 * unloads it and drops its clips with the entry. Engine shutdown empties the cache.
 */
#include "services/AssetsManager.h"
#include "services/ServicesLayer.h"

#include "framework/boot/FrameworkSeams.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/resources/AssetBundle.h"
#include "platform/ui/resources/Resources.h"

namespace {
}  // namespace

void InstallAssetsManagerHooks() {
    // Bundles may point into asset roots that a shutdown changes: forget them then.
    engine::Engine::AddShutdownHook(engine::Owner::Process(), [] { AssetsManager::Instance()->Reset(); });
    FrameworkSeams::RegisterAssetsManager([]() -> IAssetsManager* { return AssetsManager::Instance(); });
}

AssetsManager* AssetsManager::Instance() {
    static AssetsManager instance;
    return &instance;
}

// When no root holds the bundle, a path under the first root is still returned, or under "."
// without roots. Open then finds no file there and has a concrete path for its error line.
std::string AssetsManager::GetAssetBundleFile(const std::string& path) {
    // The package's assets folder is the first asset root that holds the bundle.
    std::string found = engine::Application::FindAsset(path);
    if (!found.empty()) return found;
    const auto& roots = engine::Application::assetRoots();
    return (roots.empty() ? std::string(".") : roots.front()) + "/" + path;
}

std::string AssetsManager::GetStreamingAssetsFile(const std::string& path) {
    return engine::Application::streamingAssetsPath() + "/" + path;
}

std::shared_ptr<engine::AssetBundle> AssetsManager::GetAssetBundle(const std::string& path) {
    return LoadAssetBundle(path);
}

// A failed load is cached too, as an entry with a null bundle: the error is logged once, and later
// calls do not try the file again until the entry is removed. The returned reference ends with
// that removal, so don't keep it.
AssetsManager::Entry& AssetsManager::Open(const std::string& path) {
    auto it = allAssetBundle.find(path);
    if (it != allAssetBundle.end()) return it->second;
    const std::string file = GetAssetBundleFile(path);
    Entry e;
    e.bundle = engine::FileExists(file) ? engine::AssetBundle::LoadFromFile(file) : nullptr;
    if (e.bundle)
        engine::Log::Info("Load AssetBundle succeed : " + file);
    else
        engine::Log::Error("Load AssetBundle failed : " + file);
    return allAssetBundle.emplace(path, std::move(e)).first->second;
}

std::shared_ptr<engine::AssetBundle> AssetsManager::LoadAssetBundle(const std::string& path) {
    return Open(path).bundle;
}

void AssetsManager::RemoveAssetBundle(const std::string& path) {
    auto it = allAssetBundle.find(path);
    if (it == allAssetBundle.end()) {
        engine::Log::Warning("Not find this AssetBundle : " + path);
        return;
    }
    // Unload is explicit because callers of GetAssetBundle may still share the pointer; erasing
    // the entry alone would leave the bundle loaded for as long as they hold it.
    if (it->second.bundle) it->second.bundle->Unload();
    allAssetBundle.erase(it);
}

void AssetsManager::RemoveAllAssetBundle() {
    for (auto& [path, e] : allAssetBundle)
        if (e.bundle) e.bundle->Unload();
    allAssetBundle.clear();
}

void AssetsManager::Reset() { RemoveAllAssetBundle(); }

// Gives nullopt for a bundle that did not load, an asset it does not contain and a failed read;
// only the first is logged here.
std::optional<std::string> AssetsManager::GetItem(const std::string& abPath, const std::string& path) {
    Entry& e = Open(abPath);
    if (!e.bundle) {
        engine::Log::Warning("AssetBundle " + abPath + " is not loaded; no asset " + path);
        return std::nullopt;
    }
    std::string bytes;
    if (!e.bundle->Contains(path) || !e.bundle->LoadBytes(path, bytes)) return std::nullopt;
    return bytes;
}

std::optional<std::string> AssetsManager::GetTextAsset(const std::string& abPath, const std::string& path) {
    return GetItem(abPath, path);
}

// The clip cache is looked up first, so a hit neither reads nor decodes. Failures are not stored:
// a missing asset or undecodable bytes give null, and the next call tries again.
std::shared_ptr<engine::AudioClip> AssetsManager::GetAudioClip(const std::string& abPath, const std::string& path) {
    Entry& e = Open(abPath);
    if (auto it = e.clips.find(path); it != e.clips.end()) return it->second;
    auto bytes = GetItem(abPath, path);
    if (!bytes) return nullptr;
    auto clip = engine::AudioClip::FromBytes(path, *bytes);
    // Decoded once per bundle; later plays reuse it until the bundle is removed.
    if (clip) allAssetBundle[abPath].clips[path] = clip;
    return clip;
}

// Reads from the engine's resources instead of a bundle, so nothing is cached here and Reset does
// not affect it.
std::optional<std::string> AssetsManager::LoadResourceText(const std::string& path) {
    std::string text;
    if (!engine::Resources::LoadText(path, text)) return std::nullopt;
    return text;
}
