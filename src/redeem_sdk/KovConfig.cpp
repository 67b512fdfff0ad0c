#include "redeem_sdk/KovConfig.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/net/JsonText.h"
#include "platform/net/NumberText.h"
#include "redeem_sdk/KovBase.h"

namespace KovNS {

namespace {

using OJson = nlohmann::ordered_json;

// Reads the document; the first problem ends the parse with its description.
class Reader {
public:
    // Empty means no problem so far; Parse tests it at the end to decide whether the document is
    // accepted.
    std::string error;

    // Keeps the first message and ignores later ones, so an outer failure cannot hide the inner
    // cause. The result is always false, which lets a bool reader report and leave in one return
    // statement.
    bool Fail(const std::string& where, const std::string& what) {
        if (error.empty()) error = where + ": " + what;
        return false;
    }
    // The pointer leads into the parsed document and is valid only as long as that document lives.
    // A member that is present but null counts as found, so the kind check is left to the caller.
    const OJson* Get(const OJson& obj, const char* key, const std::string& where) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            Fail(where, std::string("missing \"") + key + "\"");
            return nullptr;
        }
        return &*it;
    }
    // On failure `out` keeps its old content. Numbers are not converted: "value": "5" passes,
    // "value": 5 is rejected.
    bool Text(const OJson& obj, const char* key, const std::string& where, std::string& out) {
        const OJson* v = Get(obj, key, where);
        if (!v) return false;
        if (!v->is_string()) return Fail(where, std::string("\"") + key + "\" is not a string");
        out = v->get<std::string>();
        return true;
    }
    // Optional members read as "" when absent or not a string.
    static std::string Optional(const OJson& obj, const char* key) {
        auto it = obj.find(key);
        return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
    }
    // Checks each element before returning, so callers can look up members in the elements without
    // testing their kind again. An empty array passes, which means a currency may have no items,
    // pop rules or bands.
    const OJson* Array(const OJson& obj, const char* key, const std::string& where) {
        const OJson* v = Get(obj, key, where);
        if (!v) return nullptr;
        if (!v->is_array()) {
            Fail(where, std::string("\"") + key + "\" is not an array");
            return nullptr;
        }
        for (auto& e : *v)
            if (!e.is_object()) {
                Fail(where, std::string("\"") + key + "\" holds an entry that is not an object");
                return nullptr;
            }
        return v;
    }
};

bool ReadCurrency(Reader& rd, const OJson& entry, const std::string& where, CurrencyConfig& cc) {
    std::string isFloat;
    if (!rd.Text(entry, "currency", where, cc.currency) || !rd.Text(entry, "is_float", where, isFloat)) return false;
    cc.isFloat = isFloat == "1";
    std::string cw = where + " (" + cc.currency + ")";

    const OJson* items = rd.Array(entry, "item_configs", cw);
    if (!items) return false;
    for (size_t i = 0; i < items->size(); ++i) {
        const OJson& it = (*items)[i];
        std::string iw = cw + ".item_configs[" + std::to_string(i) + "]";
        KovItem item;
        item.currency = cc.currency;
        std::string value;
        if (!rd.Text(it, "item_name", iw, item.name) || !rd.Text(it, "value", iw, value)) return false;
        auto v = engine::Cents::Parse(value);
        if (!v) return rd.Fail(iw, "\"value\" is not an amount: " + value);
        item.price = *v;
        const OJson* conds = rd.Array(it, "item_conditions", iw);
        if (!conds) return false;
        for (size_t k = 0; k < conds->size(); ++k) {
            const OJson& c = (*conds)[k];
            std::string kw = iw + ".item_conditions[" + std::to_string(k) + "]";
            KovItemCondition cond;
            std::string param;
            if (!rd.Text(c, "name", kw, cond.name) || !rd.Text(c, "param", kw, param) || !rd.Text(c, "op", kw, cond.op))
                return false;
            auto p = engine::ParseIntText(param);
            if (!p) return rd.Fail(kw, "\"param\" is not an integer: " + param);
            cond.value = *p;
            item.conditions.push_back(std::move(cond));
        }
        cc.items.push_back(std::move(item));
    }

    const OJson* rules = rd.Array(entry, "pop_rules", cw);
    if (!rules) return false;
    for (size_t i = 0; i < rules->size(); ++i) {
        const OJson& r = (*rules)[i];
        std::string rw = cw + ".pop_rules[" + std::to_string(i) + "]";
        PopRule rule;
        std::string pick;
        if (!rd.Text(r, "name", rw, rule.name) || !rd.Text(r, "pick_condition", rw, pick) ||
            !rd.Text(r, "param", rw, rule.param))
            return false;
        if (!engine::ParseIntText(rule.param)) return rd.Fail(rw, "\"param\" is not an integer: " + rule.param);
        rule.pickCondition = ParsePickCondition(pick);
        rule.eventName = Reader::Optional(r, "event");
        rule.coinRuleName = Reader::Optional(r, "coin_rule_name");
        rule.coinNum = Reader::Optional(r, "coin_num");
        cc.popRules.push_back(std::move(rule));
    }

    const OJson* cash = rd.Get(entry, "cash_rule", cw);
    if (!cash) return false;
    if (!cash->is_object()) return rd.Fail(cw, "\"cash_rule\" is not an object");
    if (!rd.Text(*cash, "name", cw + ".cash_rule", cc.cashRule.name)) return false;
    const OJson* bands = rd.Array(*cash, "params", cw + ".cash_rule");
    if (!bands) return false;
    for (size_t i = 0; i < bands->size(); ++i) {
        std::string bw = cw + ".cash_rule.params[" + std::to_string(i) + "]";
        std::string band;
        if (!rd.Text((*bands)[i], "param", bw, band)) return false;
        // The band's three numbers are read when the cash rule is built: one that does not read
        // is skipped there, the others still count.
        cc.cashRule.rules.push_back(band);
    }
    return true;
}

}  // namespace

std::vector<std::string> KovConfig::GetAllCurrency() const {
    std::vector<std::string> out;
    for (auto& [name, cc] : currencyMap) out.push_back(name);
    return out;
}

// Linear search by exact name. The pointer leads into currencyMap, so it is lost when the config
// is destroyed or the vector grows.
const CurrencyConfig* KovConfig::Find(const std::string& currency) const {
    for (auto& [name, cc] : currencyMap)
        if (name == currency) return &cc;
    return nullptr;
}

// Null means an unknown currency, while a known currency without items gives an empty vector.
const std::vector<KovItem>* KovConfig::GetAllItems(const std::string& currency) const {
    const CurrencyConfig* cc = Find(currency);
    return cc ? &cc->items : nullptr;
}

// There are three outcomes: nullopt for unusable text, a config with isSuccess false, and a filled
// config. KovConfigManager goes on to its fallback only for the first.
std::optional<KovConfig> KovConfig::Parse(const std::string& text) {
    KovBase::Log("ready to parse " + text);
    OJson doc;
    std::string why;
    if (!engine::JsonText::Read(text, doc, &why) || !doc.is_object()) {
        KovBase::Log("parse json error " + text);
        // `why` stays empty when the text is valid JSON of another kind, such as an array, hence
        // the substitute wording.
        engine::Log::Warning("kov: configuration is not a JSON object (" + (why.empty() ? "wrong kind" : why) + ")");
        return std::nullopt;
    }
    Reader rd;
    const OJson* ok = rd.Get(doc, "isSuccess", "config");
    if (!ok || !ok->is_boolean()) {
        engine::Log::Warning("kov: configuration rejected: \"isSuccess\" is missing or not a boolean");
        return std::nullopt;
    }
    KovConfig config;
    config.isSuccess = ok->get<bool>();
    // A refusal is returned before "data" is looked at, so {"isSuccess": false} alone is a
    // complete document.
    if (!config.isSuccess) {
        KovBase::Log("get config but isSuccess is false");
        return config;
    }
    const OJson* data = rd.Get(doc, "data", "config");
    // Stays null when "data" is missing or of the wrong kind; the reader then already holds the
    // reason.
    const OJson* list = nullptr;
    if (data) {
        if (!data->is_object()) rd.Fail("config", "\"data\" is not an object");
        else list = rd.Array(*data, "mulit_currency", "data");
    }
    if (list) {
        for (size_t i = 0; i < list->size(); ++i) {
            CurrencyConfig cc;
            // Leaving the loop instead of the function sends a bad entry to the one rejection
            // below, which logs the reader's message.
            if (!ReadCurrency(rd, (*list)[i], "mulit_currency[" + std::to_string(i) + "]", cc)) break;
            bool replaced = false;
            // Entries named A, B, A end as A, B, with A holding the data of the third entry.
            for (auto& [name, existing] : config.currencyMap)
                if (name == cc.currency) {
                    existing = cc;
                    replaced = true;
                }
            // The pair builds `first` before `second`, so the name is copied before the move takes
            // the rest of `cc`.
            if (!replaced) config.currencyMap.emplace_back(cc.currency, std::move(cc));
        }
    }
    // One bad currency rejects the whole document, including the currencies read before it. An
    // empty list passes and gives an open config without currencies.
    if (!rd.error.empty() || !list) {
        engine::Log::Warning("kov: configuration rejected: " + rd.error);
        return std::nullopt;
    }
    KovBase::Log("get api correct and parse finish " + config.ToString());
    return config;
}

// Log text with counts instead of contents, for example "KovConfig{isSuccess=True,
// currencies=[coin(isFloat=False, items=2, popRules=1, cashRule=cost_total 3 bands)]}".
std::string KovConfig::ToString() const {
    std::string s = std::string("KovConfig{isSuccess=") + (isSuccess ? "True" : "False") + ", currencies=[";
    bool first = true;
    for (auto& [name, cc] : currencyMap) {
        if (!first) s += ", ";
        first = false;
        s += name + "(isFloat=" + (cc.isFloat ? "True" : "False") + ", items=" + std::to_string(cc.items.size()) +
             ", popRules=" + std::to_string(cc.popRules.size()) + ", cashRule=" + cc.cashRule.name + " " +
             std::to_string(cc.cashRule.rules.size()) + " bands)";
    }
    return s + "]}";
}

}  // namespace KovNS
