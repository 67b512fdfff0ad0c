#pragma once
// A sprite: a rectangle of a texture with a pivot, a name and an optional 9-slice border.
// One texture pixel is one layout unit (an image's native size is the sprite rect's size).
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Math.h"
#include "platform/ui/resources/Texture.h"

namespace engine {

class BindContext;

// 9-slice border in texture pixels.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
    bool operator==(const SpriteBorder&) const = default;
};

class Sprite {
public:
    // `rect` in texture pixels with the bottom-left origin; `pivot` normalised in the rect.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect,
                                          Vec2 pivot = {0.5f, 0.5f}, SpriteBorder border = {});
    // The whole texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Vec2 pivot = {0.5f, 0.5f});

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    Rect rect() const { return rect_; }
    Vec2 pivot() const { return pivot_; }
    SpriteBorder border() const { return border_; }
    void SetBorder(SpriteBorder b) { border_ = b; }
    Vec2 size() const { return rect_.size(); }
    // Alpha at (u, v) in [0, 1] of the sprite rect (nearest pixel); 0 outside.
    float AlphaAt(float u, float v) const;

private:
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vec2 pivot_;
    SpriteBorder border_;
    std::string name_;
};

using SpritePtr = std::shared_ptr<Sprite>;

// Template fields of sprite type take a resource path ("UI/rounded", "Atlas/Name#sprite");
// null or "" clears the field.
bool BindField(std::shared_ptr<Sprite>& out, const nlohmann::json& v, BindContext& ctx);

}  // namespace engine
