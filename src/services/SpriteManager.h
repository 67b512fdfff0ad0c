/*
 * Declares the shared sprite index, with lookup by sprite name and a separate call that copies one
 * sprite's pixels into its own texture.
 */
#pragma once
#include <map>
#include <string>
#include <vector>

#include "framework/ports/ISpriteManager.h"

class SpriteManager : public ISpriteManager {
public:
    static SpriteManager* Instance();

    void Add(const std::string& atlasPath) override;
    void Remove(const std::string& atlasPath) override;
    std::shared_ptr<engine::Sprite> GetSprite(const std::string& name) override;
    std::shared_ptr<engine::Sprite> GetSourceSprite(const std::string& path) override;

    // Name under which an atlas sprite is indexed: every "(Clone)" removed.
    static std::string IndexName(const std::string& spriteName);
    const std::vector<std::string>& AtlasPaths() const { return atlasPaths; }
    size_t SpriteCount() const { return dic.size(); }
    void Reset();

private:
    // Paths added and not removed since, in the order added; Add refuses a second entry for a
    // path.
    std::vector<std::string> atlasPaths;
    // Keyed by IndexName, not by the sprite's raw name.
    std::map<std::string, std::shared_ptr<engine::Sprite>> dic;
};
