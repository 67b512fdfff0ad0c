#pragma once
// Engine-internal template building, shared by templates and scenes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Registry.h"

namespace engine {

// Loads and caches a template-format file found at `relative` below the asset roots; `what`
// names it in the not-found line ("template \"Prefabs/X\"", "scene \"GameScene\"").
std::shared_ptr<const Template> LoadTemplateFile(const std::string& relative, const std::string& what);

// Builds one object entry (and its tree) under `parent`: objects, components, field bindings,
// then Awake/OnEnable of the active part. `beforeBind` may adjust the new root first.
GameObject* BuildTree(const std::shared_ptr<const Template>& owner, const Json& entry, GameObject* parent,
                      const std::function<void(GameObject*)>& beforeBind = {});

namespace detail {
// JSON readers shared by field binding and the template builder: a whole number within [lo, hi]
// (an integral float too), and an array of minN..maxN numbers into out.
bool IntegralNumber(const Json& v, double lo, double hi, int64_t& out);
bool Floats(const Json& v, size_t minN, size_t maxN, float* out);
}  // namespace detail

}  // namespace engine
