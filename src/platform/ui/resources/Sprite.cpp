/*
 * Cuts sprites out of textures, looks up their alpha and binds sprite fields from JSON. The
 * whole-texture Create hands over to the one taking a rect, whose clamping keeps the rect inside
 * the texture; AlphaAt builds on that when it turns sprite coordinates into texture pixels.
 * BindField gets its sprite by path through Resources.
 */
#include "platform/ui/resources/Sprite.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/Registry.h"
#include "platform/ui/resources/Resources.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot, SpriteBorder border) {
    if (!texture) return nullptr;
    auto s = std::make_shared<Sprite>();
    // Keep the rect inside the texture: a sprite never samples beyond its texture.
    float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    rect.x = std::clamp(rect.x, 0.0f, tw);
    rect.y = std::clamp(rect.y, 0.0f, th);
    // Uses the x clamped above: in a texture 100 wide, x 90 and width 30 leave a width of 10.
    rect.width = std::clamp(rect.width, 0.0f, tw - rect.x);
    rect.height = std::clamp(rect.height, 0.0f, th - rect.y);
    s->texture_ = std::move(texture);
    s->rect_ = rect;
    s->pivot_ = pivot;
    s->border_ = border;
    s->name_ = s->texture_->name();
    return s;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Vec2 pivot) {
    if (!texture) return nullptr;
    Rect r{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return Create(std::move(texture), r, pivot);
}

float Sprite::AlphaAt(float u, float v) const {
    // The range test is negated so that NaN, which fails each comparison, also gives 0.
    if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1) || rect_.width <= 0 || rect_.height <= 0) return 0;
    // The half-pixel cap keeps u = 1 in the last column: x 10 and width 20 give 29.5, so pixel 29
    // and not 30.
    int x = static_cast<int>(rect_.x + std::min(u * rect_.width, rect_.width - 0.5f));
    int y = static_cast<int>(rect_.y + std::min(v * rect_.height, rect_.height - 0.5f));
    return texture_->GetAlpha(x, y);
}

bool BindField(std::shared_ptr<Sprite>& out, const nlohmann::json& v, BindContext& ctx) {
    if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) {
        out = nullptr;
        return true;
    }
    if (!v.is_string()) {
        ctx.Fail("a sprite field takes a resource path string");
        return false;
    }
    out = Resources::LoadSprite(v.get<std::string>());
    // The field has already been overwritten with null at this point; the old sprite is not kept.
    if (!out) {
        ctx.Fail("no sprite \"" + v.get<std::string>() + "\"");
        return false;
    }
    return true;
}

}  // namespace engine
