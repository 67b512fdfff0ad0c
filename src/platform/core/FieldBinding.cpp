// Field binding: a template entry's JSON values into component members, object paths resolved
// in the tree being built.
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/TemplateInternals.h"

namespace engine {

// Records and logs without throwing, so the caller must still return false or null itself.
void BindContext::Fail(const std::string& message) {
    failed_ = true;
    Log::Error("Load error in " + file_ + " at " + path_ + ": " + message);
}

// Walks the path one segment at a time, matching names against direct children. A path beginning
// with ".." starts at self_, others at root_: "../Panel/Icon" goes from self_ to its parent, then
// to Panel, then to Icon. JSON null means no object and gives nullptr without Fail; a path that
// leads nowhere gives nullptr after Fail.
GameObject* BindContext::ResolveObject(const Json& value) {
    if (value.is_null()) return nullptr;
    if (!value.is_string()) {
        Fail("expected an object path (text)");
        return nullptr;
    }
    const std::string path = value.get<std::string>();
    GameObject* cur = path.rfind("..", 0) == 0 ? self_ : root_;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        // The last segment runs to the end of the text; start then becomes size + 1, which ends
        // the loop.
        if (slash == std::string::npos) slash = path.size();
        std::string seg = path.substr(start, slash - start);
        start = slash + 1;
        // Doubled or trailing slashes add nothing: "Panel//Icon/" equals "Panel/Icon".
        if (seg.empty() || seg == ".") continue;
        if (seg == "..") {
            cur = cur->parent();
            continue;
        }
        GameObject* next = nullptr;
        // Among children of the same name, the first one not destroyed wins.
        for (auto& ch : cur->children())
            if (!ch->destroyed() && ch->name() == seg) {
                next = ch.get();
                break;
            }
        cur = next;
    }
    if (!cur) Fail("no object at path \"" + path + "\"");
    return cur;
}

// Zero for anything but an array, so a loop over the size does nothing; JsonArrayAt throws on an
// index out of range.
size_t JsonArraySize(const Json& v) { return v.is_array() ? v.size() : 0; }
const Json& JsonArrayAt(const Json& v, size_t i) { return v.at(i); }
bool JsonIsArray(const Json& v) { return v.is_array(); }

namespace detail {

// Accepts whole numbers however they are written: 3 and 3.0 pass, 3.5 does not. The unsigned
// branch tests only hi, so lo must not be above 0. out may be written even when the result is
// false, so callers read into a local first.
bool IntegralNumber(const Json& v, double lo, double hi, int64_t& out) {
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            auto u = v.get<uint64_t>();
            if (static_cast<double>(u) > hi) return false;
            out = static_cast<int64_t>(u);
            return true;
        }
        out = v.get<int64_t>();
        return static_cast<double>(out) >= lo && static_cast<double>(out) <= hi;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        if (d != std::floor(d) || d < lo || d > hi) return false;
        out = static_cast<int64_t>(d);
        return true;
    }
    return false;
}

// Fills only as many places as the array has, so callers preset defaults for optional ones. out
// needs room for maxN floats and may be partly filled on failure.
bool Floats(const Json& v, size_t minN, size_t maxN, float* out) {
    if (!v.is_array() || v.size() < minN || v.size() > maxN) return false;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

}  // namespace detail

namespace {
using detail::Floats;
using detail::IntegralNumber;

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool BindField(bool& out, const Json& v, BindContext& ctx) {
    if (!v.is_boolean()) {
        ctx.Fail("expected true or false");
        return false;
    }
    out = v.get<bool>();
    return true;
}

bool BindField(int& out, const Json& v, BindContext& ctx) {
    int64_t x;
    if (!IntegralNumber(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), x)) {
        ctx.Fail("expected a 32-bit integer");
        return false;
    }
    out = static_cast<int>(x);
    return true;
}

bool BindField(int64_t& out, const Json& v, BindContext& ctx) {
    int64_t x;
    // The bounds lie just inside the int64_t range, which ends near 9.223e18, so the conversion
    // from double cannot overflow.
    if (!IntegralNumber(v, -9.2e18, 9.2e18, x)) {
        ctx.Fail("expected an integer");
        return false;
    }
    out = x;
    return true;
}

bool BindField(float& out, const Json& v, BindContext& ctx) {
    if (!v.is_number()) {
        ctx.Fail("expected a number");
        return false;
    }
    out = v.get<float>();
    return true;
}

bool BindField(double& out, const Json& v, BindContext& ctx) {
    if (!v.is_number()) {
        ctx.Fail("expected a number");
        return false;
    }
    out = v.get<double>();
    return true;
}

bool BindField(std::string& out, const Json& v, BindContext& ctx) {
    if (!v.is_string()) {
        ctx.Fail("expected a text");
        return false;
    }
    out = v.get<std::string>();
    return true;
}

bool BindField(Vec2& out, const Json& v, BindContext& ctx) {
    float f[2];
    if (!Floats(v, 2, 2, f)) {
        ctx.Fail("expected [x, y]");
        return false;
    }
    out = {f[0], f[1]};
    return true;
}

bool BindField(Vec3& out, const Json& v, BindContext& ctx) {
    // The zero z remains when only [x, y] is given.
    float f[3] = {0, 0, 0};
    if (!Floats(v, 2, 3, f)) {
        ctx.Fail("expected [x, y] or [x, y, z]");
        return false;
    }
    out = {f[0], f[1], f[2]};
    return true;
}

bool BindField(Color& out, const Json& v, BindContext& ctx) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
            float ch[4] = {1, 1, 1, 1};
            bool ok = true;
            // Each pass reads the digits at i + 1 and i + 2, past the '#'; i takes 0, 2, 4, and
            // also 6 when alpha is given. "#FF8000" gives 1, 128 / 255 (about 0.502) and 0, with
            // alpha left at 1.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = Hex(s[i + 1]), lo = Hex(s[i + 2]);
                if (hi < 0 || lo < 0) ok = false;
                else ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = {ch[0], ch[1], ch[2], ch[3]};
                return true;
            }
        }
        ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        return false;
    }
    float f[4] = {1, 1, 1, 1};
    if (!Floats(v, 3, 4, f)) {
        ctx.Fail("expected a colour [r, g, b] or [r, g, b, a]");
        return false;
    }
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

bool BindField(Ref<GameObject>& out, const Json& v, BindContext& ctx) {
    GameObject* go = ctx.ResolveObject(v);
    // Assigned even when resolving failed, which leaves the reference null. ResolveObject has
    // already reported that failure, so nothing more is logged here.
    out = go;
    return go != nullptr || v.is_null();
}

}  // namespace engine
