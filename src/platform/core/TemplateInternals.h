#pragma once
// Engine-internal template building, shared by templates and scenes.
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

}  // namespace engine
