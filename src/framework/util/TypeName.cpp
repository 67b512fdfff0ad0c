/*
 * Turns type_info names into readable ones. Both forms demangle first; the full name then swaps
 * "::" for ".", while the short one drops template arguments and keeps the last scope.
 */
#include "framework/util/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Vorelle {
namespace {

std::string Demangle(const char* mangled) {
    int status = 0;
    // __cxa_demangle returns a malloc buffer, hence std::free as the deleter; when it fails the
    // raw name is used.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                               std::free);
    return (status == 0 && out) ? std::string(out.get()) : std::string(mangled);
}

std::string WithoutTemplateArgs(const std::string& name) {
    std::string out;
    int depth = 0;
    for (char c : name) {
        if (c == '<') ++depth;
        else if (c == '>') { if (depth > 0) --depth; }
        else if (depth == 0) out += c;
    }
    return out;
}

}  // namespace

std::string FullTypeName(const std::type_info& type) { return FullTypeName(std::type_index(type)); }

std::string FullTypeName(std::type_index type) {
    std::string name = Demangle(type.name());
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') { out += '.'; ++i; }
        else out += name[i];
    }
    return out;
}

std::string ShortTypeName(const std::type_info& type) { return ShortTypeName(std::type_index(type)); }

std::string ShortTypeName(std::type_index type) {
    // Arguments go first, since they may hold "::" themselves: A::Box<B::C> becomes A::Box and
    // then Box, where a search on the whole name would stop inside the brackets.
    std::string name = WithoutTemplateArgs(Demangle(type.name()));
    size_t pos = name.rfind("::");
    return pos == std::string::npos ? name : name.substr(pos + 2);
}

}  // namespace Vorelle
