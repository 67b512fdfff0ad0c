/*
 * Resolves a stored template path on demand: each get() asks Template::Load again, and Instantiate
 * goes through get(), so an empty path gives null.
 */
#include "platform/ui/resources/TemplateRef.h"

#include <nlohmann/json.hpp>

namespace engine {

std::shared_ptr<const Template> TemplateRef::get() const {
    if (path.empty()) return nullptr;
    return Template::Load(path);
}

GameObject* TemplateRef::Instantiate(GameObject* parent) const {
    auto t = get();
    return t ? t->Instantiate(parent) : nullptr;
}

bool BindField(TemplateRef& out, const nlohmann::json& v, BindContext& ctx) {
    if (v.is_null()) {
        out = TemplateRef{};
        return true;
    }
    if (!v.is_string()) {
        ctx.Fail("a template field takes a resource path string");
        return false;
    }
    // The path is not looked up here; a wrong one shows only on use.
    out = TemplateRef{v.get<std::string>()};
    return true;
}

}  // namespace engine
