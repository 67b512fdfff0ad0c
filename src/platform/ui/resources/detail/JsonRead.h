#pragma once
// Lenient readers for built-in component entries and resource descriptions. Each returns false
// (leaving `out` unchanged) when the key is absent; a present value of the wrong shape is
// reported through `ctx` (or the log) and also leaves `out` unchanged.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"
#include "platform/ui/resources/detail/ColorParse.h"

namespace engine::detail {

inline bool JsonToColor(const nlohmann::json& v, Color& out) {
    if (v.is_string()) return ParseHexColor(v.get<std::string>(), out);
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return false;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        c[i] = v[i].get<float>();
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

inline bool JsonToFloats(const nlohmann::json& v, float* out, size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!v[i].is_number()) return false;
    for (size_t i = 0; i < n; ++i) out[i] = v[i].get<float>();
    return true;
}

class EntryReader {
public:
    EntryReader(const nlohmann::json& entry, BindContext& ctx) : e_(entry), ctx_(ctx) {}
    const nlohmann::json* Get(const char* key) const {
        if (!e_.is_object()) return nullptr;
        auto it = e_.find(key);
        return it == e_.end() || it->is_null() ? nullptr : &*it;
    }
    bool Float(const char* key, float& out) {
        auto* v = Get(key);
        if (!v) return false;
        if (!v->is_number()) return Bad(key, "a number");
        out = v->get<float>();
        return true;
    }
    bool Int(const char* key, int& out) {
        auto* v = Get(key);
        if (!v) return false;
        if (!v->is_number()) return Bad(key, "a number");
        // Fractions are cut as they always were; a value past the int range is refused, since
        // converting it is undefined.
        const double d = v->get<double>();
        if (!(d > static_cast<double>(std::numeric_limits<int>::min()) - 1.0 &&
              d < static_cast<double>(std::numeric_limits<int>::max()) + 1.0))
            return Bad(key, "an integer within the 32-bit range");
        out = static_cast<int>(d);
        return true;
    }
    bool Bool(const char* key, bool& out) {
        auto* v = Get(key);
        if (!v) return false;
        if (!v->is_boolean()) return Bad(key, "true or false");
        out = v->get<bool>();
        return true;
    }
    bool String(const char* key, std::string& out) {
        auto* v = Get(key);
        if (!v) return false;
        if (!v->is_string()) return Bad(key, "a string");
        out = v->get<std::string>();
        return true;
    }
    bool ColorValue(const char* key, Color& out) {
        auto* v = Get(key);
        if (!v) return false;
        if (!JsonToColor(*v, out)) return Bad(key, "a colour [r, g, b(, a)] or \"#RRGGBB\"");
        return true;
    }
    bool Vector2(const char* key, Vec2& out) {
        auto* v = Get(key);
        if (!v) return false;
        float f[2];
        if (!JsonToFloats(*v, f, 2)) return Bad(key, "[x, y]");
        out = {f[0], f[1]};
        return true;
    }
    bool Floats4(const char* key, float* out) {
        auto* v = Get(key);
        if (!v) return false;
        if (v->is_number()) {
            for (int i = 0; i < 4; ++i) out[i] = v->get<float>();
            return true;
        }
        if (!JsonToFloats(*v, out, 4)) return Bad(key, "four numbers");
        return true;
    }
    // Reads a string and maps it through `names` (case-sensitive); index into names.
    template <size_t N>
    bool Enum(const char* key, int& out, const char* const (&names)[N]) {
        auto* v = Get(key);
        if (!v) return false;
        if (v->is_number_integer()) {
            // Compared as 64 bits so that a huge value cannot wrap into the table.
            const bool inTable = v->is_number_unsigned() ? v->get<uint64_t>() < N
                                                         : v->get<int64_t>() >= 0 && v->get<int64_t>() < static_cast<int64_t>(N);
            if (inTable) { out = static_cast<int>(v->get<int64_t>()); return true; }
        } else if (v->is_string()) {
            for (size_t i = 0; i < N; ++i)
                if (v->get<std::string>() == names[i]) { out = static_cast<int>(i); return true; }
        }
        std::string all;
        for (auto* n : names) all += std::string(all.empty() ? "" : ", ") + n;
        return Bad(key, ("one of " + all).c_str());
    }
    // Object reference by path relative to the tree ("Viewport/Content").
    GameObject* Object(const char* key) {
        auto* v = Get(key);
        if (!v) return nullptr;
        return ctx_.ResolveObject(*v);
    }
    BindContext& ctx() { return ctx_; }

private:
    bool Bad(const char* key, const char* expected) {
        ctx_.Fail(std::string("\"") + key + "\" should be " + expected);
        return false;
    }
    const nlohmann::json& e_;
    BindContext& ctx_;
};

}  // namespace engine::detail
