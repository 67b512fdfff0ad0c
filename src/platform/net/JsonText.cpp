/*
 * Turns JSON text into an ordered document and back again. Reading goes through the library's
 * event parser, which calls the builder once per token. The builder attaches each value to the
 * container on top of its stack, or makes it the root when the stack is empty. A callback that
 * returns false ends the parse, and the reason it recorded becomes the error text.
 */
#include "platform/net/JsonText.h"

#include <cmath>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

using OJson = nlohmann::ordered_json;

// Builds the document itself so that depth and number ranges are checked while reading, before
// any deep structure exists.
class BoundedBuilder {
public:
    explicit BoundedBuilder(OJson& root) : root_(root) {}

    bool null() { return Put(OJson(nullptr)); }
    bool boolean(bool b) { return Put(OJson(b)); }
    bool number_integer(OJson::number_integer_t v) { return Put(OJson(v)); }
    bool number_unsigned(OJson::number_unsigned_t v) {
        // The parser passes integers without a minus sign here as unsigned: 9223372036854775807 is
        // kept, 9223372036854775808 fails.
        if (v > static_cast<OJson::number_unsigned_t>(std::numeric_limits<int64_t>::max()))
            return Fail("integer outside 64 bits");
        return Put(OJson(static_cast<int64_t>(v)));
    }
    // The literal decides, since the double alone can't show how it was written:
    // 18446744073709551616 is refused, while 1e20 is kept as a double.
    bool number_float(OJson::number_float_t v, const std::string& text) {
        // An integer literal too large for 64 bits arrives here as a double.
        if (text.find_first_of(".eE") == std::string::npos) return Fail("integer outside 64 bits");
        if (!std::isfinite(v)) return Fail("number out of range");
        return Put(OJson(v));
    }
    bool string(std::string& s) { return Put(OJson(std::move(s))); }
    bool binary(OJson::binary_t&) { return Fail("binary value"); }
    bool start_object(std::size_t) { return Open(OJson::object()); }
    bool key(std::string& k) {
        key_ = std::move(k);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(OJson::array()); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        return Fail(ex.what());
    }

    const std::string& error() const { return error_; }

private:
    bool Fail(std::string why) {
        if (error_.empty()) error_ = std::move(why);
        return false;
    }
    // Returns the stored value's address so that Open can stack it. A container grows only while
    // it is on top, when none of its children is on the stack, so moving its elements leaves no
    // stacked pointer dangling.
    OJson* Insert(OJson&& v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        OJson* top = stack_.back();
        if (top->is_array()) {
            top->push_back(std::move(v));
            return &top->back();
        }
        // A repeated key replaces the earlier value in place.
        OJson& slot = (*top)[key_];
        slot = std::move(v);
        return &slot;
    }
    bool Put(OJson&& v) {
        Insert(std::move(v));
        return true;
    }
    bool Open(OJson&& container) {
        // The stack size is the number of containers already open, so 64 nested arrays pass and
        // the 65th fails before it is inserted.
        if (static_cast<int>(stack_.size()) >= JsonText::kMaxDepth) return Fail("nesting too deep");
        stack_.push_back(Insert(std::move(container)));
        return true;
    }
    bool Close() {
        if (!stack_.empty()) stack_.pop_back();
        return true;
    }

    OJson& root_;
    std::vector<OJson*> stack_;
    // The name for the next value. An inner object may overwrite it, because the outer value has
    // been inserted by then.
    std::string key_;
    std::string error_;
};

}  // namespace

bool JsonText::Read(std::string_view text, nlohmann::ordered_json& out, std::string* error) {
    out = nullptr;
    std::string why;
    bool ok = false;
    try {
        OJson doc;
        BoundedBuilder builder(doc);
        // The parse is strict by default, so text left over after the first complete value makes
        // it fail.
        ok = OJson::sax_parse(text.begin(), text.end(), &builder);
        if (ok) out = std::move(doc);
        else why = builder.error().empty() ? "malformed JSON" : builder.error();
    } catch (const std::exception& e) {
        ok = false;
        why = e.what();
    }
    if (!ok) {
        out = nullptr;
        if (error) *error = why;
    }
    return ok;
}

std::string JsonText::Write(const nlohmann::ordered_json& value) {
    try {
        // An indent of -1 puts everything on one line, and true turns on the ASCII escapes. The
        // replace handler writes U+FFFD for invalid UTF-8, where the default handler would throw.
        return value.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
    } catch (const std::exception&) {
        return "null";
    }
}

}  // namespace engine
