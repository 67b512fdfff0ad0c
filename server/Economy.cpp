/*
 * Checks an operator's economy document and turns it into two ready-made texts for devices, one
 * that opens the cash layer and one that keeps it closed. Parse walks the currencies one by one,
 * filling an outgoing JSON tree, where numbers become text, and beside it the typed records the
 * server looks up later. A shared checker keeps the first error, and any error rejects the whole
 * document, while warnings let it through. After loading, a request only picks one of the two
 * finished texts by its device and channel.
 */
#include "Economy.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/net/JsonText.h"
#include "platform/net/NumberText.h"

namespace server {

namespace {

using OJson = nlohmann::ordered_json;
// The largest amount whole cents hold here (the cents rule refuses anything above it).
constexpr double kLargestCentsAmount = 1e13;

// Collects the outcome of one Parse call. Its checks return false or null on failure and leave the
// message here, so the parsing loops can simply break and let the code after them look at error.
struct Checker {
    std::string error;
    std::vector<std::string>* warnings = nullptr;

    bool Fail(const std::string& where, const std::string& what) {
        // The first error wins. A caller may therefore add a general message after a failed check
        // without hiding the more exact one.
        if (error.empty()) error = where + ": " + what;
        return false;
    }
    void Warn(const std::string& where, const std::string& what) {
        // Warnings are dropped when the caller passed no list.
        if (warnings) warnings->push_back(where + ": " + what);
    }
    const OJson* Member(const OJson& obj, const char* name, const std::string& where) {
        auto it = obj.find(name);
        if (it == obj.end()) {
            Fail(where, std::string("missing \"") + name + "\"");
            return nullptr;
        }
        return &*it;
    }
    bool Text(const OJson& obj, const char* name, const std::string& where, std::string& out, bool optional = false) {
        auto it = obj.find(name);
        if (it == obj.end()) {
            // A missing optional text leaves out untouched, so the caller's initial value serves
            // as the default. A member that is present must still be a string.
            if (optional) return true;
            return Fail(where, std::string("missing \"") + name + "\"");
        }
        if (!it->is_string()) return Fail(where, std::string("\"") + name + "\" must be text");
        out = it->get<std::string>();
        return true;
    }
    bool Number(const OJson& obj, const char* name, const std::string& where, double& out) {
        const OJson* v = Member(obj, name, where);
        if (!v) return false;
        if (!v->is_number()) return Fail(where, std::string("\"") + name + "\" must be a number");
        out = v->get<double>();
        if (!std::isfinite(out)) return Fail(where, std::string("\"") + name + "\" is not finite");
        return true;
    }
    // A number devices receive: the wire carries it as a float, so a value past the float's range
    // would reach them as "inf" (or a tiny one as 0) and every device would refuse the document.
    bool WireFloat(double v, const std::string& path) {
        if (!std::isfinite(v)) return Fail(path, "is not finite");
        // The size test comes first, so the cast is made only for values a float can hold. For
        // example 1e39 is above FLT_MAX (about 3.4e38) and 1e-50 turns into 0 as a float; both are
        // refused, while a true 0 passes.
        if (std::fabs(v) > static_cast<double>(FLT_MAX) || (v != 0 && static_cast<float>(v) == 0.0f)) {
            char text[32];
            std::snprintf(text, sizeof text, "%g", v);
            return Fail(path, std::string(text) + " is out of range (a device holds it as a float)");
        }
        return true;
    }
    bool WireNumber(const OJson& obj, const char* name, const std::string& where, double& out) {
        // The range is tested only after Number has filled out, and the error path names the
        // member, as in "mulit_currency[0].item_configs[2].value".
        return Number(obj, name, where, out) && WireFloat(out, where + "." + name);
    }
    bool Integer(const OJson& obj, const char* name, const std::string& where, int64_t& out) {
        const OJson* v = Member(obj, name, where);
        if (!v) return false;
        // Tests how the number is stored, so a value held as floating point is refused even when
        // it has no fraction.
        if (!v->is_number_integer()) return Fail(where, std::string("\"") + name + "\" must be a whole number");
        out = v->get<int64_t>();
        if (out < INT32_MIN || out > INT32_MAX) return Fail(where, std::string("\"") + name + "\" is out of range");
        return true;
    }
};

// Registry entries on the device are "key#type,": these characters would break them.
bool SafeName(const std::string& s) { return !s.empty() && s.find_first_of(",#") == std::string::npos; }

std::string NumText(double v) {
    // Amounts are floats on the device: send the float's own shortest text.
    return engine::FloatToText(static_cast<float>(v));
}

bool ReadBool(const OJson& v, bool& out) {
    // Only a JSON true or false counts; 1 or "true" is refused and out keeps its value.
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
}

}  // namespace

std::shared_ptr<const Economy> Economy::Load(const std::string& path, std::string& error,
                                             std::vector<std::string>* warnings) {
    std::string text;
    if (!engine::ReadFile(path, text)) {
        error = "cannot read " + path;
        return nullptr;
    }
    auto e = Parse(text, error, warnings);
    // Puts the path in front of Parse's message; the read failure above already names the file.
    if (!e) error = path + ": " + error;
    return e;
}

std::shared_ptr<const Economy> Economy::Parse(const std::string& text, std::string& error,
                                              std::vector<std::string>* warnings) {
    OJson doc;
    std::string why;
    if (!engine::JsonText::Read(text, doc, &why)) {
        error = "not JSON (" + why + ")";
        return nullptr;
    }
    if (!doc.is_object()) {
        error = "not a JSON object";
        return nullptr;
    }
    Checker ck;
    ck.warnings = warnings;
    // Handed out only at the very end, so no caller sees a half-filled economy; each failure on
    // the way returns null.
    auto eco = std::make_shared<Economy>();

    // The whole section is optional. Without it both rule lists stay empty and the default stays
    // true, which opens the cash layer for everyone.
    if (auto it = doc.find("access"); it != doc.end()) {
        if (!it->is_object()) {
            error = "\"access\" must be an object";
            return nullptr;
        }
        if (auto d = it->find("default"); d != it->end() && !ReadBool(*d, eco->allowDefault_)) {
            error = "access.default must be true or false";
            return nullptr;
        }
        for (const char* group : {"channels", "devices"}) {
            auto g = it->find(group);
            if (g == it->end()) continue;
            if (!g->is_object()) {
                error = std::string("access.") + group + " must be an object of true/false";
                return nullptr;
            }
            auto& list = std::string(group) == "channels" ? eco->channels_ : eco->devices_;
            for (auto& [k, v] : g->items()) {
                bool allow = false;
                if (!ReadBool(v, allow)) {
                    error = std::string("access.") + group + "." + k + " must be true or false";
                    return nullptr;
                }
                // Kept in document order, which is the order Allows searches.
                list.emplace_back(k, allow);
            }
        }
    }

    const OJson* cur = ck.Member(doc, "mulit_currency", "economy");
    if (!cur || !cur->is_array() || cur->empty()) {
        // ck.error is set only when the key is missing; a value of the wrong type or an empty
        // array needs the message given here. The key's odd spelling is part of the format on both
        // the operator's and the device's side.
        error = ck.error.empty() ? "\"mulit_currency\" must be a non-empty array" : ck.error;
        return nullptr;
    }
    OJson outCurrencies = OJson::array();
    std::set<std::string> seen;
    static const std::set<std::string> kRules = {"event_with_interval", "event_with_cooldown", "event_with_rate"};
    static const std::set<std::string> kPicks = {"ad", "direct", "double", "nopop"};
    // The empty name is in the set because coin_rule_name is optional and a missing one leaves
    // coin empty.
    static const std::set<std::string> kCoins = {"", "rand_coin", "fixed_coin"};
    static const std::set<std::string> kCash = {"cost_total", "rand_cost_total"};

    // A failed check in this loop leaves it by break with ck.error set, and the test after the
    // loop rejects the document. A new check must set ck.error before it breaks, or the remaining
    // currencies would be dropped without a word.
    for (size_t ci = 0; ci < cur->size(); ++ci) {
        const OJson& c = (*cur)[ci];
        std::string where = "mulit_currency[" + std::to_string(ci) + "]";
        if (!c.is_object()) {
            error = where + ": must be an object";
            return nullptr;
        }
        EconomyCurrency ec;
        if (!ck.Text(c, "currency", where, ec.currency)) break;
        if (!SafeName(ec.currency)) {
            ck.Fail(where, "currency name must be non-empty without \",\" or \"#\"");
            break;
        }
        // insert reports false in second when the name is already there. Find returns the first
        // match, so a second entry of the same name could never be reached.
        if (!seen.insert(ec.currency).second) {
            ck.Fail(where, "currency " + ec.currency + " appears twice");
            break;
        }
        where += " (" + ec.currency + ")";
        bool isFloat = false;
        const OJson* f = ck.Member(c, "is_float", where);
        if (!f) break;
        if (!ReadBool(*f, isFloat)) {
            ck.Fail(where, "\"is_float\" must be true or false");
            break;
        }
        OJson outCur = OJson::object();
        outCur["currency"] = ec.currency;
        outCur["is_float"] = isFloat ? "1" : "0";

        // Store items.
        const OJson* items = ck.Member(c, "item_configs", where);
        if (!items) break;
        if (!items->is_array()) {
            ck.Fail(where, "\"item_configs\" must be an array");
            break;
        }
        OJson outItems = OJson::array();
        // The error test in the condition is needed: a bad item condition breaks only out of the
        // inner loop, and the item is still appended before this test stops the walk.
        for (size_t ii = 0; ii < items->size() && ck.error.empty(); ++ii) {
            const OJson& it = (*items)[ii];
            std::string iw = where + ".item_configs[" + std::to_string(ii) + "]";
            if (!it.is_object()) {
                ck.Fail(iw, "must be an object");
                break;
            }
            EconomyItem item;
            if (!ck.Text(it, "item_name", iw, item.name) || !ck.WireNumber(it, "value", iw, item.value)) break;
            if (item.value <= 0) {
                ck.Fail(iw, "\"value\" must be above 0");
                break;
            }
            OJson outItem = OJson::object();
            outItem["item_name"] = item.name;
            outItem["value"] = NumText(item.value);
            OJson outConds = OJson::array();
            // Conditions may be left out; the device then gets an empty array, not a missing
            // member.
            if (auto cs = it.find("item_conditions"); cs != it.end()) {
                if (!cs->is_array()) {
                    ck.Fail(iw, "\"item_conditions\" must be an array");
                    break;
                }
                for (size_t k = 0; k < cs->size(); ++k) {
                    const OJson& cond = (*cs)[k];
                    std::string cw = iw + ".item_conditions[" + std::to_string(k) + "]";
                    // The default operator is set before Text runs, so a condition without "op"
                    // goes out as ">=".
                    std::string name, op = ">=";
                    int64_t param = 0;
                    if (!cond.is_object()) {
                        ck.Fail(cw, "must be an object");
                        break;
                    }
                    if (!ck.Text(cond, "name", cw, name) || !ck.Integer(cond, "param", cw, param) ||
                        !ck.Text(cond, "op", cw, op, true))
                        break;
                    // An unknown count is only a warning: the condition is still kept and sent.
                    if (name != "active_day" && name != "cp_level" && name != "show_ad_number")
                        ck.Warn(cw, "condition " + name + " is always 0 on the device");
                    item.conditions.push_back({name, param});
                    OJson oc = OJson::object();
                    oc["name"] = name;
                    oc["param"] = std::to_string(param);
                    oc["op"] = op;
                    outConds.push_back(std::move(oc));
                }
            }
            outItem["item_conditions"] = std::move(outConds);
            outItems.push_back(std::move(outItem));
            ec.items.push_back(item);
        }
        if (!ck.error.empty()) break;
        if (ec.items.empty()) ck.Warn(where, "no store items: nothing can be cashed out");
        // Both are compared in cents, which end at 1e13: a larger one would read as no cents at all.
        for (auto& i : ec.items) ec.reviewLimit = std::min(kLargestCentsAmount, std::max(ec.reviewLimit, 2 * i.value));
        if (c.contains("review_limit")) {
            if (!ck.Number(c, "review_limit", where, ec.reviewLimit)) break;
            if (ec.reviewLimit <= 0 || ec.reviewLimit > kLargestCentsAmount) {
                ck.Fail(where, "\"review_limit\" must be above 0 and at most 1e13");
                break;
            }
        }
        if (c.contains("report_margin")) {
            if (!ck.Number(c, "report_margin", where, ec.reportMargin)) break;
            if (ec.reportMargin < 0 || ec.reportMargin > kLargestCentsAmount) {
                ck.Fail(where, "\"report_margin\" must not be negative and at most 1e13");
                break;
            }
        }
        outCur["item_configs"] = std::move(outItems);

        // Cash rule first: the pop rules are checked against its first band.
        const OJson* cr = ck.Member(c, "cash_rule", where);
        if (!cr) break;
        std::string crName;
        if (!cr->is_object() || !ck.Text(*cr, "name", where + ".cash_rule", crName)) {
            // When the name is missing or is not text, Text has already stored its own error and
            // this one is ignored; it shows only when cash_rule is not an object.
            ck.Fail(where, "\"cash_rule\" must be an object with a name");
            break;
        }
        if (!kCash.count(crName)) {
            ck.Fail(where, "cash rule " + crName + " is not cost_total or rand_cost_total");
            break;
        }
        const OJson* bands = ck.Member(*cr, "params", where + ".cash_rule");
        if (!bands) break;
        if (!bands->is_array() || bands->empty()) {
            ck.Fail(where, "cash_rule.params must be a non-empty array of [minAmount, randMin, randMax]");
            break;
        }
        OJson outBands = OJson::array();
        // lastMin starts below every permitted minAmount, so a first band at 0 passes the
        // ascending test.
        double lastMin = -1, firstMax = 0;
        for (size_t b = 0; b < bands->size(); ++b) {
            const OJson& band = (*bands)[b];
            std::string bw = where + ".cash_rule.params[" + std::to_string(b) + "]";
            if (!band.is_array() || band.size() != 3 || !band[0].is_number() || !band[1].is_number() ||
                !band[2].is_number()) {
                ck.Fail(bw, "a band is [minAmount, randMin, randMax]");
                break;
            }
            double mn = band[0].get<double>(), lo = band[1].get<double>(), hi = band[2].get<double>();
            if (!ck.WireFloat(mn, bw + "[0]") || !ck.WireFloat(lo, bw + "[1]") || !ck.WireFloat(hi, bw + "[2]")) break;
            // Equal bounds are allowed, so a band such as [0, 0.5, 0.5] is valid.
            if (!std::isfinite(mn) || !std::isfinite(lo) || !std::isfinite(hi) || mn < 0 || lo < 0 || hi < lo) {
                ck.Fail(bw, "needs 0 <= minAmount and 0 <= randMin <= randMax");
                break;
            }
            // Equal minimums are refused as well: after a band at 10 the next must start above 10.
            if (mn <= lastMin) {
                ck.Fail(bw, "bands must be in ascending minAmount");
                break;
            }
            if (b == 0) firstMax = hi;
            lastMin = mn;
            OJson ob = OJson::object();
            // A band travels as one comma-separated text: [0, 0.1, 0.5] becomes "0,0.1,0.5".
            ob["param"] = NumText(mn) + "," + NumText(lo) + "," + NumText(hi);
            outBands.push_back(std::move(ob));
        }
        // The breaks above leave only the band loop, so the error has to be tested again to leave
        // the currency loop.
        if (!ck.error.empty()) break;

        // Pop rules.
        const OJson* rules = ck.Member(c, "pop_rules", where);
        if (!rules) break;
        if (!rules->is_array()) {
            ck.Fail(where, "\"pop_rules\" must be an array");
            break;
        }
        OJson outRules = OJson::array();
        for (size_t r = 0; r < rules->size(); ++r) {
            const OJson& rule = (*rules)[r];
            std::string rw = where + ".pop_rules[" + std::to_string(r) + "]";
            if (!rule.is_object()) {
                ck.Fail(rw, "must be an object");
                break;
            }
            std::string name, pick, event, coin;
            int64_t param = 0;
            if (!ck.Text(rule, "name", rw, name) || !ck.Text(rule, "pick_condition", rw, pick) ||
                !ck.Integer(rule, "param", rw, param) || !ck.Text(rule, "event", rw, event) ||
                !ck.Text(rule, "coin_rule_name", rw, coin, true))
                break;
            if (!kRules.count(name)) {
                ck.Fail(rw, "rule " + name + " is not event_with_rate, event_with_interval or event_with_cooldown");
                break;
            }
            if (!kPicks.count(pick)) {
                ck.Fail(rw, "pick_condition " + pick + " is not ad, direct, double or nopop");
                break;
            }
            if (!kCoins.count(coin)) {
                ck.Fail(rw, "coin_rule_name " + coin + " is not rand_coin or fixed_coin");
                break;
            }
            // Zero is allowed for each rule. Only event_with_rate has an upper limit of its own,
            // 100; the others end at the 32-bit range that Integer checks.
            if (param < 0 || (name == "event_with_rate" && param > 100)) {
                ck.Fail(rw, "param out of range");
                break;
            }
            OJson orule = OJson::object();
            orule["name"] = name;
            orule["pick_condition"] = pick;
            orule["param"] = std::to_string(param);
            orule["event"] = event;
            if (!coin.empty()) orule["coin_rule_name"] = coin;
            // coin_num is read and sent only for fixed_coin; with another coin rule a coin_num in
            // the document is ignored.
            if (coin == "fixed_coin") {
                double num = 0;
                if (!ck.WireNumber(rule, "coin_num", rw, num)) break;
                if (num <= 0) {
                    ck.Fail(rw, "coin_num must be above 0");
                    break;
                }
                // Equality warns too: with a first band of [0, 0.1, 0.5], a coin_num of 0.5 warns
                // and 0.4 does not. Only the first band of a cost_total rule is compared, and the
                // rule is still sent.
                if (crName == "cost_total" && num >= firstMax)
                    ck.Warn(rw, "fixed coin_num is not below the first band's randMax: every reward is blocked there");
                orule["coin_num"] = NumText(num);
            }
            if (pick == "double") ck.Warn(rw, "\"double\" rewards are shown by no screen of the game");
            outRules.push_back(std::move(orule));
        }
        if (!ck.error.empty()) break;
        outCur["pop_rules"] = std::move(outRules);
        OJson outCash = OJson::object();
        outCash["name"] = crName;
        outCash["params"] = std::move(outBands);
        outCur["cash_rule"] = std::move(outCash);
        outCurrencies.push_back(std::move(outCur));
        // The record and its outgoing twin are added together, after the last check of the
        // currency, so both lists keep the same currencies in the same order.
        eco->currencies_.push_back(std::move(ec));
    }
    if (!ck.error.empty()) {
        error = ck.error;
        return nullptr;
    }

    OJson open = OJson::object();
    open["isSuccess"] = true;
    open["data"] = OJson::object();
    open["data"]["mulit_currency"] = std::move(outCurrencies);
    // Written out once here, so that answering a device needs no JSON work.
    eco->openDocument_ = engine::JsonText::Write(open);
    OJson closed = OJson::object();
    // The closed answer carries no data member, so a refused device learns nothing about the
    // currencies.
    closed["isSuccess"] = false;
    eco->closedDocument_ = engine::JsonText::Write(closed);
    return eco;
}

bool Economy::Allows(const DeviceRequest& request) const {
    // The first matching entry decides, whichever way it points: a device listed as true is let in
    // even when its channel is listed as false. Both names must match exactly.
    for (auto& [id, allow] : devices_)
        if (id == request.deviceId) return allow;
    for (auto& [ch, allow] : channels_)
        if (ch == request.channel) return allow;
    return allowDefault_;
}

const std::string& Economy::DocumentFor(const DeviceRequest& request) const {
    // Returns a reference to a member, so the caller must keep the Economy alive while using the
    // text.
    return Allows(request) ? openDocument_ : closedDocument_;
}

const EconomyCurrency* Economy::Find(const std::string& currency) const {
    for (auto& c : currencies_)
        if (c.currency == currency) return &c;
    return nullptr;
}

}  // namespace server
