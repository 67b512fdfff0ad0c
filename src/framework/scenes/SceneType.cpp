/*
 * Maps class names to scene types in one process-wide table, built on first use.
 */
#include "framework/scenes/SceneType.h"

#include <map>

#include "platform/core/Registry.h"

namespace Vorelle {
namespace {

std::map<std::string, SceneType>& Registry() {
    static std::map<std::string, SceneType> s_types;
    return s_types;
}

}  // namespace

void SceneType::Register(SceneType type) {
    if (type.empty()) return;
    // Registering a name again replaces the earlier type.
    Registry()[type.Name()] = std::move(type);
}

SceneType SceneType::Find(const std::string& name) {
    if (name.empty()) return {};
    auto& r = Registry();
    if (auto it = r.find(name); it != r.end()) return it->second;
    // The null factory makes IsScene() false, so a component class can be found by name but not
    // instantiated as a scene.
    if (engine::ComponentRegistry::Find(name)) return SceneType(name, nullptr);
    return {};
}

std::vector<std::string> SceneType::RegisteredNames() {
    std::vector<std::string> out;
    for (auto& [n, t] : Registry()) out.push_back(n);
    return out;
}

}  // namespace Vorelle
