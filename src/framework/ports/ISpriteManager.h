#pragma once
// Sprites of added atlases by name, and private copies of single sprites of the resource folder.
#include <memory>
#include <string>

namespace engine {
class Sprite;
}

class ISpriteManager {
public:
    virtual ~ISpriteManager() = default;
    // Indexes the atlas's sprites by name ("(Clone)" removed). Throws std::runtime_error
    // "{atlas}出现重名精灵: {name}" on a name already indexed; earlier sprites stay indexed.
    virtual void Add(const std::string& atlasPath) = 0;
    virtual void Remove(const std::string& atlasPath) = 0;
    // Null with an error line when no added atlas has the name.
    virtual std::shared_ptr<engine::Sprite> GetSprite(const std::string& name) = 0;
    // A fresh copy (own texture) of the sprite at `path`; null with a warning when missing.
    virtual std::shared_ptr<engine::Sprite> GetSourceSprite(const std::string& path) = 0;
};
