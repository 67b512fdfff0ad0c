#pragma once
// A material: a named drawing effect for images, read from Resources/<path>.json:
//   { "effect": "outline" | "tint" | "grayscale" | "none", "color": [r, g, b, a], "width": px }
// outline: the image is drawn as usual and a band `width` sprite pixels wide along the inside of
//          the sprite's alpha edge is drawn over it in `color` (the target-outline look).
// tint:    the image colour is multiplied by `color`.
// grayscale: the sprite is drawn in grey levels.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Math.h"

namespace engine {

class BindContext;

enum class MaterialEffect { None, Tint, Outline, Grayscale };

class Material {
public:
    std::string name;
    MaterialEffect effect = MaterialEffect::None;
    Color color = Color::white();
    float width = 4;
};

using MaterialPtr = std::shared_ptr<Material>;

// Template fields of material type take a resource path ("Materials/bian2").
bool BindField(std::shared_ptr<Material>& out, const nlohmann::json& v, BindContext& ctx);

}  // namespace engine
