#pragma once
// A template field: the resource path of a template ("Prefabs/TweenCanvas"), loaded on use.
// Template fields bind from a path string; "" or null leaves the reference empty.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Registry.h"

namespace engine {

struct TemplateRef {
    std::string path;

    TemplateRef() = default;
    TemplateRef(std::string p) : path(std::move(p)) {}
    explicit operator bool() const { return !path.empty(); }
    // Null (logged by Template::Load) when the path names no template.
    std::shared_ptr<const Template> get() const;
    GameObject* Instantiate(GameObject* parent = nullptr) const;
    bool operator==(const TemplateRef&) const = default;
};

bool BindField(TemplateRef& out, const nlohmann::json& v, BindContext& ctx);

}  // namespace engine
