/*
 * Declares the asset service that other code reaches through Instance to read bundles, text and
 * audio clips by path. Methods with two strings take the bundle path first and the entry inside it
 * second; both have the same type, so a swap still compiles. Text comes back as an optional, which
 * keeps a missing text apart from an empty one.
 */
#pragma once
#include <map>
#include <memory>
#include <string>

#include "framework/ports/IAssetsManager.h"

class AssetsManager : public IAssetsManager {
public:
    static AssetsManager* Instance();

    std::string GetAssetBundleFile(const std::string& path) override;
    std::string GetStreamingAssetsFile(const std::string& path) override;
    std::shared_ptr<engine::AssetBundle> GetAssetBundle(const std::string& path) override;
    std::shared_ptr<engine::AssetBundle> LoadAssetBundle(const std::string& path) override;
    void RemoveAssetBundle(const std::string& path) override;
    void RemoveAllAssetBundle() override;
    std::optional<std::string> GetTextAsset(const std::string& abPath, const std::string& path) override;
    std::shared_ptr<engine::AudioClip> GetAudioClip(const std::string& abPath, const std::string& path) override;
    std::optional<std::string> GetItem(const std::string& abPath, const std::string& path) override;

    // A text asset of the resource folder ("Config/x", with or without its extension).
    static std::optional<std::string> LoadResourceText(const std::string& path);
    // Forgets every bundle without log lines (engine shutdown).
    void Reset();

private:
    struct Entry {
        std::shared_ptr<engine::AssetBundle> bundle;  // null: the open failed
        std::map<std::string, std::shared_ptr<engine::AudioClip>> clips;
    };
    Entry& Open(const std::string& path);
    // std::map keeps a reference to one Entry valid while others are added; it ends when that
    // Entry is erased.
    std::map<std::string, Entry> allAssetBundle;
};
