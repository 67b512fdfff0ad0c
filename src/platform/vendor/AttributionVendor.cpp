/*
 * Simulates an install-attribution service that answers a Start with one message to a component,
 * carrying either conversion data or a failure text. Init has to come before Start, and Configure
 * too if it is to shape the answer, because Start copies the configured Answer when it runs. The
 * calls share one process-wide record guarded by its mutex, which is released before the
 * listener's coroutine is started. ParseOption makes an Answer from option text, ConversionText
 * makes JSON from an Answer, and ConversionDataToMap turns such JSON into a map for the receiver.
 */
#include "platform/vendor/AttributionVendor.h"

#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Coroutine.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/vendor/VendorLayer.h"
#include "platform/net/JsonText.h"
#include "platform/net/NumberText.h"
#include "platform/vendor/VendorStore.h"

namespace engine::vendor {

namespace {

// The mutex is not recursive: code that holds it must read the fields directly and not through
// debug(), started() or configured(), which lock it again.
struct AttributionData {
    std::mutex mutex;
    bool debug = false;
    bool collectAndroidId = false;
    std::string key, appId;
    Ref<Component> listener;
    bool inited = false;
    bool started = false;
    AttributionVendor::Answer answer;
};

AttributionData& AttributionState() {
    static AttributionData s;
    return s;
}

// Runs as a coroutine of the listener. The parameters are taken by value because the coroutine
// outlives the Start call that made it, so references to Start's locals would dangle after the
// first wait.
Routine Deliver(Ref<Component> listener, double delay, std::string method, std::string text, bool debug) {
    co_await WaitSeconds(delay);
    // Tested after the wait, since the component can go away during the delay. The answer is then
    // dropped without a log line.
    if (!listener) co_return;
    if (debug) Log::Info(std::string("attribution vendor: ") + method + " " + text);
    listener->gameObject()->SendMessage(method, text);
}

}  // namespace

void InstallAttributionReset() {
    // Whatever a run configured (tests: answers, keys) ends with the engine.
    Engine::AddShutdownHook(engine::Owner::Process(), [] { AttributionVendor::Reset(); });
}

void AttributionVendor::SetDebug(bool on) {
    std::lock_guard<std::mutex> lock(AttributionState().mutex);
    AttributionState().debug = on;
}

void AttributionVendor::SetCollectAndroidId(bool on) {
    std::lock_guard<std::mutex> lock(AttributionState().mutex);
    AttributionState().collectAndroidId = on;
}

// Only stores its arguments. A second Init replaces them but leaves `started` as it is, so an
// answer already scheduled still goes to the earlier listener.
void AttributionVendor::Init(const std::string& key, const std::string& appId, Component* listener) {
    std::lock_guard<std::mutex> lock(AttributionState().mutex);
    AttributionState().key = key;
    AttributionState().appId = appId;
    AttributionState().listener = listener;
    AttributionState().inited = true;
}

void AttributionVendor::Start() {
    AttributionData& s = AttributionState();
    Ref<Component> listener;
    Answer answer;
    bool debug;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.inited) {
            Log::Error("attribution vendor: Start before Init");
            return;
        }
        if (s.started) return;
        // Set before the key is checked, so a Start without a key counts as the one start as well.
        // Later calls return silently until Reset clears the flag.
        s.started = true;
        if (s.key.empty()) {
            Log::Warning("attribution vendor: started without a key; no conversion data will come");
            return;
        }
        listener = s.listener;
        answer = s.answer;
        debug = s.debug;
    }
    // The mutex is free from here on and only the local copies are used, so engine code entered
    // through StartCoroutine can call back into this class.
    if (!listener) {
        Log::Error("attribution vendor: no listener component; no conversion data will come");
        return;
    }
    std::string method = answer.fail ? kConversionFailed : kConversionData;
    // The text is built now and not on delivery, so its install_time is the moment of Start,
    // before the delay.
    std::string text = answer.fail ? "conversion data unavailable" : ConversionText(answer);
    listener->StartCoroutine(Deliver(listener, answer.delaySeconds, method, text, debug));
}

std::string AttributionVendor::GetInstallId() {
    return VendorStoredId("attributionInstallId", [] {
        std::string digits;
        // Maps each hex character to a decimal digit by its character code, not its hex value: '2'
        // (code 50) gives 0 and 'a' (code 97) gives 7.
        for (char c : VendorRandomHex(19)) digits.push_back(static_cast<char>('0' + (c % 10)));
        return std::to_string(Clock::UnixMillis()) + "-" + digits;
    });
}

std::map<std::string, std::optional<std::string>> AttributionVendor::ConversionDataToMap(const std::string& text) {
    std::map<std::string, std::optional<std::string>> out;
    nlohmann::ordered_json doc;
    std::string error;
    if (!JsonText::Read(text, doc, &error) || !doc.is_object()) {
        Log::Warning("attribution vendor: conversion data is not a JSON object: " +
                     (error.empty() ? std::string("not an object") : error));
        return out;
    }
    // For example {"a":"x","b":null,"c":true} gives a = x, b = no value and c = the text true. A
    // null member stays in the map, so it can be told from an absent one.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it->is_null()) out[it.key()] = std::nullopt;
        else if (it->is_string()) out[it.key()] = it->get<std::string>();
        else out[it.key()] = JsonText::Write(*it);
    }
    return out;
}

void AttributionVendor::Configure(const Answer& answer) {
    std::lock_guard<std::mutex> lock(AttributionState().mutex);
    AttributionState().answer = answer;
}

AttributionVendor::Answer AttributionVendor::configured() {
    std::lock_guard<std::mutex> lock(AttributionState().mutex);
    return AttributionState().answer;
}

// Fills a local Answer and assigns `out` only on success, so a failed parse leaves the caller's
// value untouched.
bool AttributionVendor::ParseOption(const std::string& text, Answer& out, std::string* error) {
    Answer a;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (text == "organic" || text.empty()) {
        out = a;
        return true;
    }
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        // Splits at the first '=', so "campaign=a=b" gives the campaign "a=b". An empty item
        // between two commas has no '=' and fails; when a key is repeated, the last value stays.
        auto eq = item.find('=');
        if (eq == std::string::npos) return fail("expected key=value, got \"" + item + "\"");
        std::string k = item.substr(0, eq), v = item.substr(eq + 1);
        if (k == "media_source" || k == "source") a.source = v;
        else if (k == "campaign") a.campaign = v;
        else if (k == "site_id") a.siteId = v;
        else if (k == "creative") a.creative = v;
        else if (k == "delay") {
            auto d = ParseDoubleText(v);
            if (!d || *d < 0) return fail("delay must be a number of seconds >= 0");
            a.delaySeconds = *d;
        } else if (k == "fail") {
            if (v != "0" && v != "1") return fail("fail must be 0 or 1");
            a.fail = v == "1";
        } else {
            return fail("unknown key \"" + k + "\"");
        }
    }
    out = a;
    return true;
}

std::string AttributionVendor::ConversionText(const Answer& a) {
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    // The source alone decides the install status. With an empty source, a campaign or site id
    // that was set is left out of the text.
    if (a.source.empty()) {
        doc["install_status"] = "Organic";
    } else {
        doc["install_status"] = "Non-organic";
        doc["source"] = a.source;
        if (!a.campaign.empty()) doc["campaign"] = a.campaign;
        if (!a.siteId.empty()) doc["site_id"] = a.siteId;
        if (!a.creative.empty()) doc[""] = a.creative;
    }
    doc["install_time"] = std::to_string(Clock::UnixSeconds());
    return JsonText::Write(doc);
}

bool AttributionVendor::started() {
    std::lock_guard<std::mutex> lock(AttributionState().mutex);
    return AttributionState().started;
}

bool AttributionVendor::debug() {
    std::lock_guard<std::mutex> lock(AttributionState().mutex);
    return AttributionState().debug;
}

bool AttributionVendor::collectsAndroidId() {
    std::lock_guard<std::mutex> lock(AttributionState().mutex);
    return AttributionState().collectAndroidId;
}

// Returns to the state before Init, so Init and Start can be used again. A Deliver that is already
// waiting holds its own copies and is not changed by this.
void AttributionVendor::Reset() {
    AttributionData& s = AttributionState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.debug = false;
    s.collectAndroidId = false;
    s.key.clear();
    s.appId.clear();
    s.listener = nullptr;
    s.inited = false;
    s.started = false;
    s.answer = Answer{};
}

}  // namespace engine::vendor
