/*
 * Serialises a Json tree to text. dump starts write at depth 0, and write calls itself for array
 * items and object members, appending everything to one shared string while depth sets the
 * indentation. Strings and floating-point numbers go through their own helpers, which handle
 * escaping and number format.
 */
#include "Json.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace gen {

// Turns the value into an object whatever it was before. A replaced key keeps its original
// position; the search is linear, so building a very large object gets slow.
Json& Json::set(const std::string& key, Json value) {
    kind_ = Kind::Object;
    for (auto& m : members_)
        if (m.first == key) {
            m.second = std::move(value);
            return *this;
        }
    members_.emplace_back(key, std::move(value));
    return *this;
}

static void writeString(std::string& out, const std::string& s) {
    out += '"';
    for (char ch : s) {
        // Where char is signed, UTF-8 bytes above 127 would be negative and be taken for control
        // characters; unsigned, they pass through unchanged.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += char(c);
                }
        }
    }
    out += '"';
}

static void writeNumber(std::string& out, double d) {
    // JSON has no form for NaN or infinity, so the whole dump fails by exception.
    if (!std::isfinite(d)) throw std::runtime_error("non-finite number in JSON");
    // Whole numbers keep a ".0" so readers that tell ints from floats by the dot see a float.
    char buf[40];
    if (d == std::floor(d) && std::fabs(d) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.1f", d);
    } else {
        // Nine significant digits restore any float but round a double. 123456789.4 prints as
        // 123456789 and gets ".0" below, while 1e15 prints as 1e+15 and is left alone.
        std::snprintf(buf, sizeof buf, "%.9g", d);
        std::string s = buf;
        if (s.find_first_of(".eE") == std::string::npos) s += ".0";
        out += s;
        return;
    }
    out += buf;
}

void Json::write(std::string& out, int indent, int depth) const {
    // With indent 0 or less this adds nothing, so the whole value stays on one line.
    auto newline = [&](int d) {
        if (indent <= 0) return;
        out += '\n';
        out.append(size_t(d * indent), ' ');
    };
    switch (kind_) {
        case Kind::Null: out += "null"; break;
        case Kind::Bool: out += b_ ? "true" : "false"; break;
        case Kind::Int: out += std::to_string(i_); break;
        case Kind::Number: writeNumber(out, d_); break;
        case Kind::String: writeString(out, s_); break;
        case Kind::Array: {
            // Arrays of scalars stay on one line (vectors, colours, rects).
            bool flat = true;
            // One nested array or object is enough to give every item its own line.
            for (auto& it : items_)
                if (it.kind_ == Kind::Array || it.kind_ == Kind::Object) flat = false;
            out += '[';
            for (size_t i = 0; i < items_.size(); ++i) {
                if (i) out += flat ? ", " : ",";
                if (!flat) newline(depth + 1);
                items_[i].write(out, indent, depth + 1);
            }
            // Skipped when empty, so an empty array is written as [] without a break inside.
            if (!flat && !items_.empty()) newline(depth);
            out += ']';
            break;
        }
        case Kind::Object: {
            out += '{';
            for (size_t i = 0; i < members_.size(); ++i) {
                if (i) out += ',';
                newline(depth + 1);
                writeString(out, members_[i].first);
                out += indent > 0 ? ": " : ":";
                members_[i].second.write(out, indent, depth + 1);
            }
            if (!members_.empty()) newline(depth);
            out += '}';
            break;
        }
    }
}

std::string Json::dump(int indent) const {
    std::string out;
    write(out, indent, 0);
    out += '\n';
    return out;
}

}  // namespace gen
