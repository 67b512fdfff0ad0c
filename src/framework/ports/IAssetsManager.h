#pragma once
// Asset bundles of the application package, opened once per path and kept open until removed.
#include <memory>
#include <optional>
#include <string>

namespace engine {
class AssetBundle;
class AudioClip;
}  // namespace engine

class IAssetsManager {
public:
    virtual ~IAssetsManager() = default;
    // Where the bundle file of `path` lives in the package.
    virtual std::string GetAssetBundleFile(const std::string& path) = 0;
    // <streaming assets folder>/<path>.
    virtual std::string GetStreamingAssetsFile(const std::string& path) = 0;
    virtual std::shared_ptr<engine::AssetBundle> GetAssetBundle(const std::string& path) = 0;
    // Opens the bundle once; a failed open is remembered (null) and not retried.
    virtual std::shared_ptr<engine::AssetBundle> LoadAssetBundle(const std::string& path) = 0;
    // Closes the bundle and drops every asset loaded from it.
    virtual void RemoveAssetBundle(const std::string& path) = 0;
    virtual void RemoveAllAssetBundle() = 0;
    // Entry `path` of the bundle `abPath`: as text (UTF-8 bytes), as a sound, as raw bytes.
    virtual std::optional<std::string> GetTextAsset(const std::string& abPath, const std::string& path) = 0;
    virtual std::shared_ptr<engine::AudioClip> GetAudioClip(const std::string& abPath, const std::string& path) = 0;
    virtual std::optional<std::string> GetItem(const std::string& abPath, const std::string& path) = 0;
};
