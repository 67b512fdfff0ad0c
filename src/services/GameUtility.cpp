/*
 * Helpers that keep no state apart from the random draws, which share one installed source or one
 * generator. Several small text formats are read here, and each parser reports bad input in its
 * own way: ParseVector throws, Split_Trim returns nullopt, ConvertPercent logs and gives 0,
 * DeserializeObject logs and returns false. The random helpers all draw through RandomRange, so an
 * installed source governs every one of them. The UI size functions for objects forward to those
 * for transforms, where the null check sits.
 */
#include "services/GameUtility.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/GlobalSlot.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/ui/input/EventSystem.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Text of white space alone moves b up to e and gives an empty string.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Whole text as a decimal integer with an optional sign; surrounding white space is allowed.
bool ParseIntStrict(const std::string& text, int& out) {
    std::string t = Trim(text);
    const char* b = t.data();
    const char* e = b + t.size();
    // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over first.
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    // Requiring p == e refuses "12x", where parsing stops early; a number too large for int fails
    // through ec.
    return ec == std::errc() && p == e && b != e;
}

// An installed source lasts until the engine shuts down; the next run draws from the default.
engine::GlobalSlot<GameUtility::RandomSource> randomSource("services: random source");

std::mt19937& Generator() {
    // Seeded once, on the first draw that has no installed source, and then shared by all later
    // ones.
    static std::mt19937 g{std::random_device{}()};
    return g;
}

}  // namespace

std::string GameUtility::ReadFileAllText(const std::string& path) {
    if (!engine::FileExists(path)) throw FileNotFoundError("Could not find file '" + path + "'");
    std::string text;
    if (!engine::ReadFile(path, text)) throw FileNotFoundError("Could not read file '" + path + "'");
    return text;
}

std::string GameUtility::BuildVector(const std::vector<int>& values) {
    std::string s = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) s += '|';
        s += std::to_string(values[i]);
    }
    return s + "]";
}

// " [3|15] " is trimmed, loses its brackets and yields 3 and 15. Each part must be a number, so
// "[1|]" throws because of the empty part after the bar.
std::vector<int> GameUtility::ParseVector(const std::string& text) {
    const std::string t = Trim(text);
    // Four characters is the shortest accepted text, so "[5]" and "[]" are refused as well.
    if (t.size() < 4 || t.front() != '[' || t.back() != ']') throw std::invalid_argument("ParseVector Error");
    std::vector<int> out;
    std::string part;
    size_t start = 0;
    const std::string inner = t.substr(1, t.size() - 2);
    while (true) {
        size_t bar = inner.find('|', start);
        part = inner.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        int v = 0;
        if (!ParseIntStrict(part, v))
            throw std::invalid_argument("ParseVector Error: '" + part + "' is not an integer");
        out.push_back(v);
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return out;
}

std::optional<std::vector<std::string>> GameUtility::Split_Trim(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    // start may equal the size after a trailing separator; substr then gives an empty part, which
    // is dropped like any blank one. " a, ,b" split at ',' gives "a" and "b".
    while (start <= text.size()) {
        size_t sep = text.find(separator, start);
        std::string part = Trim(text.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
        if (!part.empty()) out.push_back(std::move(part));
        if (sep == std::string::npos) break;
        start = sep + 1;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

int GameUtility::RandomRange(int min, int maxExclusive) {
    // An empty or reversed range returns min without a draw, so no source or distribution sees a
    // range without values.
    if (maxExclusive <= min) return min;
    // The result is passed on unchecked and GetRandomNum uses it as an index, so an installed
    // source must stay inside [min, maxExclusive).
    if (const auto* s = randomSource.get()) return (*s)(min, maxExclusive);
    // uniform_int_distribution includes its upper bound, hence the minus one.
    return std::uniform_int_distribution<int>(min, maxExclusive - 1)(Generator());
}

void GameUtility::SetRandomSource(RandomSource source) { randomSource.Install(std::move(source)); }

// A probability of 30 passes on the draws 1 to 30, which is 30 of the 99 possible ones.
bool GameUtility::IsPassProbability(int probability) { return probability >= RandomRange(1, 100); }

std::vector<int> GameUtility::GetRandomNum(int min, int max, int count) {
    std::vector<int> out;
    if (min >= max) return out;
    std::vector<int> pool;
    // The unsigned subtraction also holds for a negative min: from -3 to 2 it wraps round to 5,
    // the number of values.
    pool.reserve(static_cast<size_t>(max) - static_cast<size_t>(min));
    for (int v = min; v < max; ++v) pool.push_back(v);
    // Limits the draws to the pool size; a negative count makes n negative, so the loop does not
    // run and the result is empty.
    const int n = std::min(static_cast<int>(pool.size()), count);
    for (int i = 0; i < n; ++i) {
        const int k = RandomRange(0, static_cast<int>(pool.size()));
        out.push_back(pool[static_cast<size_t>(k)]);
        // Removing the value keeps the picks distinct and shifts the later ones down, so each draw
        // indexes a smaller pool. From 0, 1, 2 the draws 1 and 1 give the values 1 and 2.
        pool.erase(pool.begin() + k);
    }
    return out;
}

std::vector<int> GameUtility::GetRandomNum(int min, int max, int count, const std::vector<int>& excluded) {
    // The marks below are indexed by the value itself, so a negative min could not be looked up.
    if (min < 0) {
        engine::Log::Error("GetRandomNum: min must not be negative: " + std::to_string(min));
        return {};
    }
    // A negative max becomes 0 here; cast directly to size_t it would ask for an enormous vector.
    std::vector<bool> marked(static_cast<size_t>(std::max(max, 0)), false);
    for (int e : excluded)
        if (e >= 0 && e < max) marked[static_cast<size_t>(e)] = true;  // a negative value can never be a candidate
    std::vector<int> candidates;
    for (int v = min; v < max; ++v)
        if (!marked[static_cast<size_t>(v)]) candidates.push_back(v);  // min is not negative
    // Asking for everything returns the candidates in ascending order and uses no draw.
    if (count >= static_cast<int>(candidates.size())) return candidates;
    std::vector<int> out;
    // Draws positions, not values. With min 2, max 6 and 3 excluded, the candidates are 2, 4, 5,
    // and position 1 stands for 4.
    for (int pos : GetRandomNum(0, static_cast<int>(candidates.size()), count)) out.push_back(candidates[static_cast<size_t>(pos)]);
    return out;
}

// With '<' and '>', "a<b>c<d" gives only "b", because a span still open at the end is dropped,
// while "<>" gives one empty text. The two marks must differ, since a `left` character never
// closes a span.
std::vector<std::string> GameUtility::SplitSubStringsAround(char left, char right, const std::string& content) {
    std::vector<std::string> out;
    bool open = false;
    size_t start = 0;
    for (size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (!open) {
            if (c == left) {
                open = true;
                start = i + 1;
            }
        } else if (c != left && c == right) {  // a second `left` inside a span is text
            out.push_back(content.substr(start, i - start));
            open = false;
        }
    }
    if (out.empty()) out.push_back(content);
    return out;
}

std::vector<std::string> GameUtility::SplitOfCsv(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    // Counts the quotes of the current field only; an odd count means that the scan is inside
    // quotes. In a,"b,c",d the comma after b meets a count of 1 and stays, giving a then b,c then
    // d.
    int quotes = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            ++quotes;
        } else if (line[i] == ',' && quotes % 2 == 0) {
            std::string field = line.substr(start, i - start);
            if (quotes > 0) {
                // Strips whole runs of quotes at both ends and leaves inner ones alone. A field
                // made only of quotes has no other character, and substr would throw on npos, so
                // it becomes empty instead.
                size_t b = field.find_first_not_of('"');
                field = b == std::string::npos ? std::string() : field.substr(b, field.find_last_not_of('"') - b + 1);
            }
            out.push_back(std::move(field));
            start = i + 1;
            quotes = 0;
        }
    }
    out.push_back(line.substr(start));  // the last field keeps its quotes
    return out;
}

float GameUtility::ConvertPercent(const std::string& text) {
    const std::string t = Trim(text);
    if (t.empty()) return 0.0f;
    // The last '%' marks the cut, so "5%%" leaves "5%", which is refused below as not a number.
    const size_t pct = t.rfind('%');
    if (pct == std::string::npos) {
        engine::Log::Warning("ConvertPercent: no '%' in \"" + text + "\"");
        return 0.0f;
    }
    const std::string num = Trim(t.substr(0, pct));
    float v = 0;
    const char* b = num.data();
    const char* e = b + num.size();
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    // std::from_chars also reads "inf" and "nan", which isfinite turns away; p != e catches text
    // left over after the number.
    if (ec != std::errc() || p != e || b == e || !std::isfinite(v)) {
        engine::Log::Warning("ConvertPercent: not a number: \"" + text + "\"");
        return 0.0f;
    }
    return v / 100.0f;
}

std::string GameUtility::SerializeObject(const StringMapList& list) {
    // Starting from an explicit array and explicit objects makes an empty list "[]" and an empty
    // map "{}"; a default json value would be written as null.
    nlohmann::json arr = nlohmann::json::array();
    for (const auto& m : list) {
        nlohmann::json o = nlohmann::json::object();
        for (const auto& [k, v] : m) o[k] = v;
        arr.push_back(std::move(o));
    }
    return arr.dump();
}

bool GameUtility::DeserializeObject(const std::string& text, StringMapList& out) {
    // Only the fixed shape is read: the stored text never decides what gets built.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    // With exceptions turned off, broken text parses to a discarded value, which is not an array
    // and so takes the same failure path as a wrong shape.
    bool ok = j.is_array();
    StringMapList list;
    if (ok) {
        for (const auto& o : j) {
            if (!o.is_object()) { ok = false; break; }
            std::map<std::string, std::string> m;
            for (auto it = o.begin(); it != o.end(); ++it) {
                if (!it.value().is_string()) { ok = false; break; }
                m[it.key()] = it.value().get<std::string>();
            }
            // The break on a non-string value leaves only the field loop; this test ends the outer
            // one before the partial map is stored.
            if (!ok) break;
            list.push_back(std::move(m));
        }
    }
    if (!ok) {
        engine::Log::Warning("DeserializeObject: unreadable text (" + std::to_string(text.size()) +
                             " chars), expected a list of string maps");
        return false;
    }
    // Runs only after every record has passed, so a bad last record cannot leave the caller with
    // half a list.
    out = std::move(list);
    return true;
}

std::shared_ptr<const engine::Template> GameUtility::LoadPrefab(const std::string& path) {
    auto t = engine::Template::Load(path);
    if (!t) engine::Log::Error("没找到对应的预制体 _path:" + path);
    return t;
}

bool GameUtility::TouchNotInUI() { return engine::EventSystem::current().currentSelectedGameObject() == nullptr; }

void GameUtility::GoToCommnet(const std::string& /*appId*/) {}

// ---- UI sizes ----

namespace {
// Hands the pointer back so that callers can use the check as their condition. On null it logs the
// function's name; getters then give zero and setters do nothing.
const engine::Transform* Checked(const engine::Transform* t, const char* what) {
    if (!t) engine::Log::Error(std::string("GameUtility.UI.") + what + ": no element");
    return t;
}
// Passes a null object on as a null element, so the error is logged by Checked. The const and
// non-const forms exist because the setters need a transform they can change.
const engine::Transform* Of(const engine::GameObject* g) { return g ? &g->transform() : nullptr; }
engine::Transform* Of(engine::GameObject* g) { return g ? &g->transform() : nullptr; }
}  // namespace

float GameUtility::UI::GetWidth(const engine::Transform* e) {
    return Checked(e, "GetWidth") ? e->sizeDelta().x : 0.0f;
}
float GameUtility::UI::GetHeight(const engine::Transform* e) {
    return Checked(e, "GetHeight") ? e->sizeDelta().y : 0.0f;
}
engine::Vec2 GameUtility::UI::GetSize(const engine::Transform* e) {
    return Checked(e, "GetSize") ? e->sizeDelta() : engine::Vec2{};
}
void GameUtility::UI::SetWidth(engine::Transform* e, float width) {
    // The size is set as a pair, so the current height is read back and passed along to keep it;
    // SetHeight does the same for the width.
    if (Checked(e, "SetWidth")) e->SetSizeDelta({width, e->sizeDelta().y});
}
void GameUtility::UI::SetHeight(engine::Transform* e, float height) {
    if (Checked(e, "SetHeight")) e->SetSizeDelta({e->sizeDelta().x, height});
}
void GameUtility::UI::SetSize(engine::Transform* e, engine::Vec2 size) {
    if (Checked(e, "SetSize")) e->SetSizeDelta(size);
}
// The object overloads only convert their argument; null handling and the zero results come from
// the transform versions.
float GameUtility::UI::GetWidth(const engine::GameObject* e) { return GetWidth(Of(e)); }
float GameUtility::UI::GetHeight(const engine::GameObject* e) { return GetHeight(Of(e)); }
engine::Vec2 GameUtility::UI::GetSize(const engine::GameObject* e) { return GetSize(Of(e)); }
void GameUtility::UI::SetWidth(engine::GameObject* e, float width) { SetWidth(Of(e), width); }
void GameUtility::UI::SetHeight(engine::GameObject* e, float height) { SetHeight(Of(e), height); }
void GameUtility::UI::SetSize(engine::GameObject* e, engine::Vec2 size) { SetSize(Of(e), size); }
