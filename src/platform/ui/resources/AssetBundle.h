#pragma once
// An asset bundle: a zip archive (libzip) of named entries, e.g. "AssetBundles/audio" with
// "Assets/New0303/Music/btn.mp3". Entries are read on demand; the archive stays open until
// Unload or destruction.
#include <memory>
#include <string>
#include <vector>

struct zip;

namespace engine {

class AssetBundle {
public:
    // Opens a zip file; null with a log line when missing or not a readable archive.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    bool Contains(const std::string& entry) const;
    std::vector<std::string> GetAllAssetNames() const;
    // Whole entry; false with a log line when absent or unreadable (truncated, bad CRC).
    bool LoadBytes(const std::string& entry, std::string& out) const;
    void Unload();
    bool loaded() const { return zip_ != nullptr; }

private:
    AssetBundle() = default;
    std::string name_, path_;
    zip* zip_ = nullptr;
};

}  // namespace engine
