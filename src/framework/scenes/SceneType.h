#pragma once
// A scene class as a value: its short name and, for classes derived from BaseScene, a factory.
// The class-name registry maps the program's scene classes (registered by the framework's register
// call) to their types; the loader finds the class named after the active engine scene there.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/scenes/BaseScene.h"
#include "framework/util/TypeName.h"

namespace Vorelle {

class SceneType {
public:
    using Factory = std::function<std::shared_ptr<BaseScene>()>;

    SceneType() = default;  // no class
    SceneType(std::string name, Factory factory) : m_name(std::move(name)), m_factory(std::move(factory)) {}

    // Any class; only BaseScene classes can be attached or loaded.
    template <class T>
    static SceneType Of() {
        if constexpr (std::is_base_of_v<BaseScene, T> && std::is_default_constructible_v<T>)
            return SceneType(ShortTypeName(typeid(T)), [] { return std::make_shared<T>(); });
        else
            return SceneType(ShortTypeName(typeid(T)), nullptr);
    }
    // The registered scene class of this name; then an engine component class of that plain name
    // (not a scene class); else no class.
    static SceneType Find(const std::string& name);
    static void Register(SceneType type);
    static std::vector<std::string> RegisteredNames();

    bool empty() const { return m_name.empty(); }
    bool IsScene() const { return static_cast<bool>(m_factory); }
    const std::string& Name() const { return m_name; }
    // A new instance; null when this is not a scene class.
    std::shared_ptr<BaseScene> CreateInstance() const { return m_factory ? m_factory() : nullptr; }

private:
    std::string m_name;
    Factory m_factory;
};

}  // namespace Vorelle
