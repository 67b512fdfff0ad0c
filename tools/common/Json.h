/*
 * Holds a JSON tree by value: kind_ says which of the fields is in use, and arrays and objects own
 * their children, so copying a Json copies everything below it. Trees are built with the
 * converting constructors, set and push, then turned into text by dump.
 */
#pragma once
// A small ordered JSON value for writing templates and sidecars (keys keep insertion order,
// so the files are stable and diff well).
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gen {

class Json {
public:
    enum class Kind { Null, Bool, Int, Number, String, Array, Object };
    Json() = default;
    Json(bool b) : kind_(Kind::Bool), b_(b) {}
    Json(int i) : kind_(Kind::Int), i_(i) {}
    Json(long i) : kind_(Kind::Int), i_(i) {}
    Json(long long i) : kind_(Kind::Int), i_(i) {}
    Json(double d) : kind_(Kind::Number), d_(d) {}
    Json(float d) : kind_(Kind::Number), d_(double(d)) {}
    // Without this overload a string literal would convert to bool, because pointer-to-bool ranks
    // ahead of building a std::string.
    Json(const char* s) : kind_(Kind::String), s_(s) {}
    Json(std::string s) : kind_(Kind::String), s_(std::move(s)) {}

    // With no items this still gives an array, written as [], where a default Json is null.
    static Json array(std::initializer_list<Json> items = {}) {
        Json j;
        j.kind_ = Kind::Array;
        j.items_.assign(items.begin(), items.end());
        return j;
    }
    static Json object() {
        Json j;
        j.kind_ = Kind::Object;
        return j;
    }
    // Object member (added or replaced).
    Json& set(const std::string& key, Json value);
    // Makes the value an array whatever its kind was; returning itself allows chained calls.
    Json& push(Json value) {
        kind_ = Kind::Array;
        items_.push_back(std::move(value));
        return *this;
    }
    std::string dump(int indent = 2) const;

private:
    void write(std::string& out, int indent, int depth) const;
    Kind kind_ = Kind::Null;
    bool b_ = false;
    long long i_ = 0;
    double d_ = 0;
    std::string s_;
    std::vector<Json> items_;
    std::vector<std::pair<std::string, Json>> members_;
};

}  // namespace gen
