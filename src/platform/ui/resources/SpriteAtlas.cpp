/*
 * Builds an atlas from a JSON description and a texture, then serves its sprites by name or in
 * file order. A description of the wrong overall shape gives no atlas, while a bad entry is logged
 * and skipped so that the others still load. The name map and the ordered list share the same
 * sprite objects and are filled together.
 */
#include "platform/ui/resources/SpriteAtlas.h"

#include "platform/ui/resources/detail/JsonRead.h"

namespace engine {

SpritePtr SpriteAtlas::GetSprite(const std::string& spriteName) const {
    auto it = byName_.find(spriteName);
    return it == byName_.end() ? nullptr : it->second;
}

std::vector<SpritePtr> SpriteAtlas::GetSprites() const { return order_; }

std::shared_ptr<SpriteAtlas> SpriteAtlas::Build(const std::string& name, std::shared_ptr<Texture> texture,
                                                const std::string& jsonText) {
    if (!texture) return nullptr;
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // test catches.
    nlohmann::json doc = nlohmann::json::parse(jsonText, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_array()) {
        Log::Error("SpriteAtlas \"" + name + "\": description is not {\"sprites\": [...]}");
        return nullptr;
    }
    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->name_ = name;
    atlas->texture_ = texture;
    const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    for (const auto& e : doc["sprites"]) {
        float r[4];
        // The order matters: r holds numbers only once JsonToFloats has succeeded, so the size
        // tests come last.
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("rect") ||
            !detail::JsonToFloats(e["rect"], r, 4) || r[2] <= 0 || r[3] <= 0) {
            Log::Error("SpriteAtlas \"" + name + "\": skipping a sprite without a name and a positive rect");
            continue;
        }
        if (r[0] < 0 || r[1] < 0 || r[0] + r[2] > tw || r[1] + r[3] > th) {
            Log::Error("SpriteAtlas \"" + name + "\": sprite \"" + e["name"].get<std::string>() +
                       "\" lies outside the texture; skipped");
            continue;
        }
        // JsonToFloats writes nothing unless the whole array is valid, so a malformed pivot or
        // border leaves these defaults in place.
        float p[2] = {0.5f, 0.5f}, b[4] = {0, 0, 0, 0};
        if (e.contains("pivot")) detail::JsonToFloats(e["pivot"], p, 2);
        if (e.contains("border")) detail::JsonToFloats(e["border"], b, 4);
        // The description uses the PNG's top-left origin; sprites use the bottom-left one.
        Rect rect{r[0], th - r[1] - r[3], r[2], r[3]};
        // In a texture 100 high, an entry with y 10 and height 20 arrives here with y 70.
        auto s = Sprite::Create(texture, rect, {p[0], p[1]}, {b[0], b[1], b[2], b[3]});
        s->SetName(e["name"].get<std::string>());
        // emplace leaves an existing entry alone, and skipping the duplicate keeps order_ the same
        // length as the map.
        if (!atlas->byName_.emplace(s->name(), s).second) {
            Log::Warning("SpriteAtlas \"" + name + "\": duplicate sprite \"" + s->name() + "\"; first kept");
            continue;
        }
        atlas->order_.push_back(s);
    }
    return atlas;
}

}  // namespace engine
