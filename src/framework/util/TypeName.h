#pragma once
// Class names as the framework prints them: the short name ("Timer") for scene names, container
// and memory-report lines, the full name with "." between scopes ("Vorelle.BaseEvent") for event types.
#include <string>
#include <typeindex>
#include <typeinfo>

namespace Vorelle {

std::string FullTypeName(const std::type_info& type);
std::string FullTypeName(std::type_index type);
// Last scope of the name, template arguments dropped.
std::string ShortTypeName(const std::type_info& type);
std::string ShortTypeName(std::type_index type);

template <class T>
std::string ShortTypeName() { return ShortTypeName(typeid(T)); }

}  // namespace Vorelle
