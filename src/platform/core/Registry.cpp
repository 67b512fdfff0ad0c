// The component registry: classes by name and by type.
#include "platform/core/Registry.h"

#include <map>
#include <mutex>
#include <unordered_map>

namespace engine {

namespace {
// byName owns the classes and byType only points into them, so both must change together under m.
struct RegistryState {
    std::mutex m;
    std::map<std::string, std::unique_ptr<ComponentClass>> byName;
    std::unordered_map<std::type_index, ComponentClass*> byType;
};
RegistryState& TheRegistry() {
    static RegistryState* r = new RegistryState;
    return *r;
}
}  // namespace

void ComponentRegistry::Register(ComponentClass cls) {
    auto& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.m);
    auto it = r.byName.find(cls.name);
    ComponentClass* slot;
    if (it != r.byName.end()) {
        // Re-registration replaces in place so pointers handed out stay valid.
        slot = it->second.get();
        // Must come before the assignment, which overwrites slot->type; otherwise the old type
        // would still lead to this slot.
        r.byType.erase(slot->type);
        *slot = std::move(cls);
    } else {
        auto owned = std::make_unique<ComponentClass>(std::move(cls));
        slot = owned.get();
        // The key is read through slot because cls has been moved from.
        r.byName.emplace(slot->name, std::move(owned));
    }
    // void marks a class registered without a C++ type; it can be found by name only. When two
    // names share a type, the later registration gets the type lookup.
    if (slot->type != std::type_index(typeid(void))) r.byType[slot->type] = slot;
}

const ComponentClass* ComponentRegistry::Find(const std::string& name) {
    auto& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.m);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second.get();
}

const ComponentClass* ComponentRegistry::Find(std::type_index type) {
    auto& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.m);
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

std::shared_ptr<Component> ComponentRegistry::Create(const std::string& name) {
    const ComponentClass* cls = Find(name);
    // Find has released the lock by now, so a component's constructor may use the registry itself.
    if (!cls || !cls->create) return nullptr;
    return cls->create();
}

std::vector<std::string> ComponentRegistry::Names() {
    auto& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.m);
    std::vector<std::string> out;
    // The map keeps its keys sorted, so the names come out in that order, not in registration
    // order.
    for (auto& [n, c] : r.byName) out.push_back(n);
    return out;
}

}  // namespace engine
