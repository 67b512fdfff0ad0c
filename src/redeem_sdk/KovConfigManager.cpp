#include "redeem_sdk/KovConfigManager.h"

#include <nlohmann/json.hpp>

#include "platform/core/Coroutine.h"
#include "platform/core/Log.h"
#include "platform/core/Privacy.h"
#include "platform/net/JsonText.h"
#include "platform/net/NumberText.h"
#include "redeem_sdk/KovBase.h"
#include "redeem_sdk/KovSdk.h"

namespace KovNS {

namespace {

// Hosted by the SDK component: it ends with it, so `self` (owned by that component) stays valid.
engine::Routine RetryLater(KovConfigManager* self, double seconds) {
    co_await engine::WaitSeconds(seconds);
    self->LoadConfig();
}

}  // namespace

KovConfigManager::KovConfigManager(KovSdk* m, LoadConfigFinish finish, InitInfo info)
    : mono(m), initInfo(std::move(info)), loadConfigFinish(std::move(finish)) {}

std::string KovConfigManager::BuildRequestJson() const {
    nlohmann::ordered_json req = nlohmann::ordered_json::object();
    req["gameId"] = initInfo.gameId;
    req["system"] = initInfo.system;
    req["packageName"] = initInfo.packageName;
    req["deviceId"] = initInfo.deviceId;
    // The device id stays: it is this app's own random id and the server keeps the balance under it.
    // The advertising id only goes with the player's consent; the key stays, empty, for older servers.
    const engine::PrivacyChoice privacy = engine::Privacy::Current();
    req["idfa"] = privacy.personalisedAds ? initInfo.idfa : std::string();
    req["channel"] = initInfo.channel;
    // The answer itself, so the server knows what the player agreed to; servers that do not know
    // the field ignore it.
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    p["answer"] = engine::Privacy::AnswerName(privacy.answer);
    p["ads"] = privacy.personalisedAds;
    p["analytics"] = privacy.analytics;
    p["version"] = privacy.version;
    p["time"] = privacy.time;
    req["privacy"] = std::move(p);
    return engine::JsonText::Write(req);
}

// Starts one pass, the first as well as a retry. The request is built again from initInfo each
// time, and the address and key are asked for again too.
void KovConfigManager::LoadConfig() {
    std::string json = BuildRequestJson();
    KovBase::Log("read to send " + KovSdk::RULE_URL() + " " + KovBase::MaskForLog(json));
    KovBase::HttpPostJson(
        mono, KovSdk::RULE_URL(), json, KovSdk::AES_SECRET(),
        [this](const std::optional<std::string>& text) { LoadHttpSuccess(text); },
        [this](long code, const std::string& msg) { LoadHttpFail(code, msg); });
}

// An answer with isSuccess false counts as usable here: it is saved and delivered, with no
// fallback and no retry.
void KovConfigManager::LoadHttpSuccess(const std::optional<std::string>& text) {
    std::optional<KovConfig> config;
    if (text) config = KovConfig::Parse(*text);
    else engine::Log::Warning("kov: configuration answer could not be decrypted");
    if (!config) {
        LoadFromFile();
        return;
    }
    KovBase::Log("save config to file " + fileName);
    // Saving comes after Parse has accepted the text, so a bad answer cannot overwrite the last
    // good copy. The raw text is stored, which lets LoadFromFile use the same parser.
    KovBase::SaveFile(fileName, *text);
    if (loadConfigFinish) loadConfigFinish(config);
}

void KovConfigManager::LoadHttpFail(long code, const std::string& message) {
    KovBase::Log("load http config error" + std::to_string(code) + " " + message);
    LoadFromFile();
}

void KovConfigManager::LoadFromFile() {
    KovBase::Log("load config from file " + fileName);
    auto text = KovBase::LoadFile(fileName);
    if (!text) {
        KovBase::Log("load from file error");
        LoadFailAndTryAgain();
        return;
    }
    auto config = KovConfig::Parse(*text);
    if (!config) {
        KovBase::Log("parse file error");
        engine::Log::Warning("kov: saved configuration " + fileName + " cannot be used");
        LoadFailAndTryAgain();
        return;
    }
    KovBase::Log("load from file success");
    if (loadConfigFinish) loadConfigFinish(config);
}

void KovConfigManager::LoadFailAndTryAgain() {
    // Counting down comes before the test: from 3, the first two failures leave 2 and 1 and wait
    // for another pass, the third leaves 0 and reports nullopt.
    --tryTimes;
    KovBase::Log("wait " + engine::DoubleToText(waitSeconds) + " seconds and try again. try times " +
                 std::to_string(tryTimes));
    if (tryTimes >= 1) {
        if (mono) mono->StartCoroutine(RetryLater(this, waitSeconds));
        return;
    }
    KovBase::Log("load config fail with try all times");
    if (loadConfigFinish) loadConfigFinish(std::nullopt);
}

}  // namespace KovNS
