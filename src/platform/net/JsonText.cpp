#include "platform/net/JsonText.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

using OJson = nlohmann::ordered_json;

// Builds the document itself so that depth and number ranges are checked while reading, before
// any deep structure exists. The ordered map finds a key by walking its members, so an object being
// built keeps its own key index once it grows past a few members: one outside document of many keys
// then costs n log n key comparisons to read, not n squared. A sorted index, not a hash, so that no
// chosen set of keys can make it slow.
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
    using Members = OJson::object_t::Container;
    // Below this many members a walk is cheaper than keeping an index.
    static constexpr std::size_t kIndexFrom = 16;

    struct Frame {
        OJson* node;
        std::map<std::string, std::size_t, std::less<>> index;  // key -> position, once indexed
    };

    bool Fail(std::string why) {
        if (error_.empty()) error_ = std::move(why);
        return false;
    }
    OJson* Insert(OJson&& v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Frame& top = stack_.back();
        if (top.node->is_array()) {
            top.node->push_back(std::move(v));
            return &top.node->back();
        }
        // A repeated key replaces the earlier value in place: first position, last value.
        Members& members = top.node->get_ref<OJson::object_t&>();
        if (!top.index.empty()) {
            auto at = top.index.lower_bound(key_);
            if (at != top.index.end() && at->first == key_) return Replace(members[at->second], std::move(v));
            members.emplace_back(key_, std::move(v));
            top.index.emplace_hint(at, std::move(key_), members.size() - 1);
            return &members.back().second;
        }
        for (auto& member : members)
            if (member.first == key_) return Replace(member, std::move(v));
        members.emplace_back(std::move(key_), std::move(v));
        if (members.size() >= kIndexFrom)
            for (std::size_t i = 0; i < members.size(); ++i) top.index.emplace(members[i].first, i);
        return &members.back().second;
    }
    static OJson* Replace(Members::value_type& member, OJson&& v) {
        member.second = std::move(v);
        return &member.second;
    }
    bool Put(OJson&& v) {
        Insert(std::move(v));
        return true;
    }
    bool Open(OJson&& container) {
        if (static_cast<int>(stack_.size()) >= JsonText::kMaxDepth) return Fail("nesting too deep");
        OJson* node = Insert(std::move(container));
        stack_.push_back(Frame{node, {}});
        return true;
    }
    bool Close() {
        if (!stack_.empty()) stack_.pop_back();
        return true;
    }

    OJson& root_;
    std::vector<Frame> stack_;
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
