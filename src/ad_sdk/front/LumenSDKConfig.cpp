/*
 * Turns the shipped JSON file into the configuration the front starts with. GetConfig stores the
 * callback and starts a task that reads the file; the text then passes through ParseFileContent,
 * the optional loader and finally the callback. The loader and callback are statics, so one
 * request is served at a time and a second GetConfig replaces the first one's callback. Failure at
 * any stage travels on as a null configuration, not as an exception.
 */
#include "ad_sdk/front/LumenSDKConfig.h"

#include <limits>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "ad_sdk/analytics/LogBody.h"
#include "ad_sdk/front/LumenSDKBase.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/net/JsonText.h"

namespace LumenSDKNS {

LumenSDKConigLoader LumenSDKConfig::configLoader;
const std::string LumenSDKConfig::fileName = "LumenSDKConfig.json";
std::function<void(LumenSDKConfigPtr)> LumenSDKConfig::configCallback;
engine::Owner LumenSDKConfig::configCallbackOwner;

namespace {

using OJson = nlohmann::ordered_json;

// The quotes keep an empty text apart from a missing one: "" against none.
std::string Show(const LumenSDKConfig::Text& t) { return t ? "\"" + *t + "\"" : "none"; }
// Vendor keys stay out of log lines.
std::string ShowKey(const LumenSDKConfig::Text& t) { return t ? (t->empty() ? "\"\"" : LogBody::Mask(*t)) : "none"; }

// Reads the file as a task of the front so that a packaged (fetched) file fits the same path.
engine::Routine ReadTask() {
    // Shared by the task and the read callback. `done` is needed besides `text` because an empty
    // text is a valid answer, given for a missing file.
    struct Read {
        bool done = false;
        std::string text;
    };
    auto read = std::make_shared<Read>();
    // Owned by `read`, which goes with this task: a fetched file's answer never lands after it.
    LumenSDKBase::ReadStreamAssetsFile(read, LumenSDKConfig::fileName, [r = read.get()](const std::string& text) {
        r->text = text;
        // Set after the text, as it is what ends the wait below.
        r->done = true;
    });
    // A local file is answered inside the call above, so `done` is already true and the task goes
    // on without waiting.
    if (!read->done) {
        // Named: g++ 12 destroys a capturing temporary of a co_await twice when the task is stopped.
        engine::WaitUntil fetched([read] { return read->done; });
        co_await fetched;
    }
    // Called with an empty text too, so a missing file still reaches the loader and the callback.
    LumenSDKConfig::RunAfterReadFile(read->text);
}

// Reads a size that must be at least 1 and fit an int. A missing key, 0 or a negative number gives
// `def` silently; 3000000000 gives `def` with a warning. A value of the wrong type throws from
// GetLongFromDict, which costs the whole configuration.
int ConfigInt(const OJson& map, const char* key, int def) {
    int64_t v = LumenSDKConfig::GetLongFromDict(map, key, def);
    if (v < 1) return def;
    if (v > std::numeric_limits<int>::max()) {
        engine::Log::Warning(std::string("LumenSDK config: \"") + key + "\" is too large; using " + std::to_string(def));
        return def;
    }
    return static_cast<int>(v);
}

}  // namespace

// This text goes to the debug log, so a newly added vendor key should be printed with ShowKey and
// not Show.
std::string LumenSDKConfig::toString() const {
    return "LumenSDKConfig{gameName=" + Show(gameName) + ", adjustAppkey=" + ShowKey(adjustAppkey) +
           ", vantraKey=" + ShowKey(vantraKey) + ", ryKey=" + ShowKey(ryKey) + ", ryChannel=" + Show(ryChannel) +
           ", appleid=" + Show(appleid) + ", toponAppid=" + Show(toponAppid) + ", toponKey=" + ShowKey(toponKey) +
           ", rewardPlacementId=" + Show(rewardPlacementId) + ", interstitialPlacementId=" +
           Show(interstitialPlacementId) + ", bannePlacementId=" + Show(bannePlacementId) +
           ", bannerWidth=" + std::to_string(bannerWidth) + ", bannerHeight=" + std::to_string(bannerHeight) +
           ", chn=" + (chn ? "True" : "False") + ", adtag=" + Show(adtag) + ", debug=" + (debug ? "True" : "False") + "}";
}

void LumenSDKConfig::GetConfig(engine::Component* component, std::function<void(LumenSDKConfigPtr)> callback) {
    // Both are stored before the task starts, because RunAfterReadFile takes them from these
    // statics and not from an argument.
    configCallback = std::move(callback);
    configCallbackOwner = component;
    if (!component || component->destroyed()) {
        engine::Log::Error("LumenSDK config: no component to read the file on");
        return;
    }
    component->StartCoroutine(ReadTask());
}

void LumenSDKConfig::SetLumenSDKConfigLoader(LumenSDKConigLoader loader) { configLoader = std::move(loader); }

void LumenSDKConfig::RunAfterReadFile(const std::string& text) {
    LumenSDKConfigPtr config = ParseFileContent(text);
    // The loader runs even when parsing gave nothing, so it can supply a configuration by itself.
    // Its answer is used as it stands: returning null discards a good file.
    if (configLoader) {
        engine::Log::Info("LumenSDK run config loader");
        config = configLoader(config);
    }
    // The front's callback captures a bare `this`, so it must not run once the component is gone.
    if (configCallback && configCallbackOwner.alive()) {
        engine::Log::Info("config load finish and callback");
        configCallback(config);
    }
}

LumenSDKConfig::Text LumenSDKConfig::GetStringFromDict(const OJson& map, const std::string& key) {
    auto it = map.find(key);
    // JSON null counts as missing here, unlike in the number and boolean readers, where it fails
    // the type check and throws.
    if (it == map.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw std::runtime_error("\"" + key + "\" is not a string");
    return it->get<std::string>();
}

int64_t LumenSDKConfig::GetLongFromDict(const OJson& map, const std::string& key, int64_t def) {
    auto it = map.find(key);
    if (it == map.end()) return def;
    // Strict on purpose of type: 320 passes, while 320.0 and "320" throw.
    if (!it->is_number_integer()) throw std::runtime_error("\"" + key + "\" is not an integer");
    // The JSON library keeps large positive integers as unsigned. Without this check
    // 9223372036854775808, one past the int64_t maximum, would come out negative.
    if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        throw std::runtime_error("\"" + key + "\" is outside 64 bits");
    return it->get<int64_t>();
}

bool LumenSDKConfig::GetBoolFromDict(const OJson& map, const std::string& key, bool def) {
    auto it = map.find(key);
    if (it == map.end()) return def;
    if (!it->is_boolean()) throw std::runtime_error("\"" + key + "\" is not a boolean");
    return it->get<bool>();
}

LumenSDKConfigPtr LumenSDKConfig::ParseFileContent(const std::string& text) {
    OJson doc;
    // The empty text is caught first: it is what the file reader hands over when there is no file.
    if (text.empty() || !engine::JsonText::Read(text, doc) || !doc.is_object()) {
        engine::Log::Warning("LumenSDK fail to read config file");
        return nullptr;
    }
    const int w = LumenSDKBase::ScreenWidth();
    auto c = std::make_shared<LumenSDKConfig>();
    // All or nothing: a single value of the wrong type makes a reader throw, and the fields
    // already filled are dropped with `c`. No key sets appleid, which keeps its empty default.
    try {
        c->gameName = GetStringFromDict(doc, "gameName");
        c->adjustAppkey = GetStringFromDict(doc, "androidAdjustAppkey");
        c->vantraKey = GetStringFromDict(doc, "androidVantrakey");
        c->ryKey = GetStringFromDict(doc, "androidRykey");
        c->ryChannel = GetStringFromDict(doc, "androidRychannel");
        c->toponAppid = GetStringFromDict(doc, "androidTopOnAppid");
        c->toponKey = GetStringFromDict(doc, "androidTopOnKey");
        c->rewardPlacementId = GetStringFromDict(doc, "androidToponRewardPlacementId");
        c->interstitialPlacementId = GetStringFromDict(doc, "androidToponInterstitialPlacementId");
        c->bannePlacementId = GetStringFromDict(doc, "androidToponBannePlacementId");
        // The default banner is the screen width less 10 pixels, with a sixth of that as its
        // height in integer division: a 1080 pixel screen gives 1070 by 178.
        c->bannerWidth = ConfigInt(doc, "bannerWidth", w - 10);
        c->bannerHeight = ConfigInt(doc, "bannerHeight", (w - 10) / 6);
        c->chn = GetBoolFromDict(doc, "chn", false);
        c->adtag = GetStringFromDict(doc, "adtag");
        c->debug = GetBoolFromDict(doc, "debug", false);
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("get config from file getting unknow error ") + e.what());
        return nullptr;
    }
    engine::Log::Info("LumenSDK load config success from file ");
    return c;
}

// Dropping the callback also drops the front pointer it captured, so nothing of the old run is
// called in the next.
void LumenSDKConfig::Reset() {
    configLoader = nullptr;
    configCallback = nullptr;
    configCallbackOwner = {};
}

}  // namespace LumenSDKNS
