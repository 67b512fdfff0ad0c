#pragma once
// A sprite atlas: one texture and named sprites cut from it. Loaded from
// Resources/<path>.png + Resources/<path>.atlas.json
//   { "sprites": [ { "name": "x", "rect": [x, y, w, h], "pivot": [0.5, 0.5], "border": [l, b, r, t] } ] }
// where rect is in pixels with the top-left origin of the PNG. Sprites are addressed as
// "<path>#<name>" through Resources::LoadSprite, or by name here.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/resources/Sprite.h"

namespace engine {

class SpriteAtlas {
public:
    const std::string& name() const { return name_; }
    SpritePtr GetSprite(const std::string& spriteName) const;  // null if absent
    std::vector<SpritePtr> GetSprites() const;  // in file order
    size_t spriteCount() const { return order_.size(); }
    const std::shared_ptr<Texture>& texture() const { return texture_; }

    // Parses the atlas description against its texture; null with a log line on malformed data.
    static std::shared_ptr<SpriteAtlas> Build(const std::string& name, std::shared_ptr<Texture> texture,
                                              const std::string& jsonText);

private:
    std::string name_;
    std::shared_ptr<Texture> texture_;
    std::map<std::string, SpritePtr> byName_;
    std::vector<SpritePtr> order_;
};

}  // namespace engine
