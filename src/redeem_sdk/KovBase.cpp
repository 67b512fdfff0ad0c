/*
 * Wraps the platform's HTTP, cipher, file, log and number helpers for the redeem code. A POST body
 * goes through AesEncrypt on the way out and its answer through AesDecrypt on the way back, both
 * with the caller's secret, while a GET hands over its body as it came. The cipher and file
 * helpers report a failure to the debug log and give none, or nothing at all for a save. The state
 * shared by all callers is static: the two time-outs, the debug flag and the debug source that
 * goes ahead of it.
 */
#include "redeem_sdk/KovBase.h"

#include <ctime>
#include <regex>

#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/GlobalSlot.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/net/Http.h"
#include "platform/net/JsonText.h"
#include "platform/net/NumberText.h"
#include "platform/net/WireCodec.h"

namespace KovNS {

long KovBase::getTimeoutMs = 5000;
long KovBase::postTimeoutMs = 15000;

namespace {

bool g_debug = false;
engine::GlobalSlot<std::function<bool()>> debugSource("redeem sdk: debug source");


// Walks objects and arrays in place and shortens the strings under the four personal keys at
// whatever level they sit. The depth limit bounds the recursion on nested input.
void MaskValues(nlohmann::ordered_json& j, int depth) {
    if (depth > engine::JsonText::kMaxDepth) return;
    if (j.is_object()) {
        for (auto& [k, v] : j.items()) {
            if ((k == "email" || k == "paypalAccount" || k == "deviceId" || k == "idfa") && v.is_string()) {
                std::string s = v.get<std::string>();
                v = s.empty() ? std::string() : s.substr(0, 1) + "***";
            } else {
                MaskValues(v, depth + 1);
            }
        }
    } else if (j.is_array()) {
        for (auto& v : j) MaskValues(v, depth + 1);
    }
}

}  // namespace

void KovBase::HttpGET(engine::Component* mono, const std::string& url, SuccessDelegate success, FailDelegate fail) {
    engine::Http::Get(
        mono, url, getTimeoutMs,
        [success = std::move(success), fail = std::move(fail)](const engine::HttpResponse& r) {
            // One of the two callbacks runs per response, and either may be empty.
            if (!r.ok()) {
                engine::Log::Warning("kov: http request failed");
                engine::Log::Warning("kov:" + r.error);
                if (fail) fail(r.code, r.error);
                return;
            }
            if (success) success(r.body);
        });
}

void KovBase::HttpPostJson(engine::Component* mono, const std::string& url, const std::string& jsonBody,
                           const std::string& aesSecret, SuccessDelegate success, FailDelegate fail) {
    auto body = AesEncrypt(jsonBody, aesSecret);
    engine::Http::Post(
        mono, url, body ? *body : std::string(), {{"Content-Type", "text/plain"}}, postTimeoutMs,
        [success = std::move(success), fail = std::move(fail), aesSecret](const engine::HttpResponse& r) {
            if (!r.ok()) {
                // A lost configuration or cash-out answer belongs in every log, as a lost GET does.
                engine::Log::Warning("kov: http request failed");
                engine::Log::Warning("kov:" + r.error);
                if (fail) fail(r.code, r.error);
                return;
            }
            // A failed decryption still arrives through `success`, as none: the transfer itself
            // worked, and the receiver has to tell the two cases apart.
            if (success) success(AesDecrypt(r.body, aesSecret));
        });
}

std::optional<std::string> KovBase::AesEncrypt(const std::string& plain, const std::string& key) {
    std::string why;
    auto out = engine::WireCodec::Encrypt(plain, key, &why);
    if (!out) Log("aes encryptor error " + why);
    return out;
}

std::optional<std::string> KovBase::AesDecrypt(const std::string& base64, const std::string& key) {
    std::string why;
    auto out = engine::WireCodec::Decrypt(base64, key, &why);
    if (!out) Log("aes decryptor error " + why);
    return out;
}

void KovBase::SaveFile(const std::string& name, const std::string& data) {
    std::string path = engine::Application::persistentDataPath() + "/" + name;
    // WriteFile replaces the file atomically, so a crash never leaves half a copy.
    if (!engine::WriteFile(path, data)) Log("save file to " + path + " catch exception: write failed");
}

std::optional<std::string> KovBase::LoadFile(const std::string& name) {
    std::string path = engine::Application::persistentDataPath() + "/" + name;
    // A file that does not exist yet is an ordinary case and gives none without a log line; only a
    // failed read is logged.
    if (!engine::FileExists(path)) return std::nullopt;
    std::string text;
    if (!engine::ReadFile(path, text)) {
        Log("read file with " + name + "catch exception: read failed");
        return std::nullopt;
    }
    return text;
}

void KovBase::Log(const std::string& s) {
    // The caller has built the text before the flag is tested, so costly arguments cost their time
    // even with debug off.
    if (IsDebug()) engine::Log::Info("kov:" + s);
}

void KovBase::LogException(const std::string& s, const std::exception& e) {
    if (IsDebug()) engine::Log::Info("kov:" + s + " " + e.what());
}

void KovBase::SetDebug(bool on) { g_debug = on; }
void KovBase::RegisterDebugSource(std::function<bool()> source) { debugSource.SetFallback(std::move(source)); }
void KovBase::SetDebugSource(std::function<bool()> source) { debugSource.Install(std::move(source)); }
bool KovBase::IsDebug() {
    const std::function<bool()>* source = debugSource.get();
    return source ? (*source)() : g_debug;
}

int64_t KovBase::ToTimestamp(std::chrono::system_clock::time_point utc) {
    // The cast drops the fraction toward zero: 12.9 s gives 12.
    return std::chrono::duration_cast<std::chrono::seconds>(utc.time_since_epoch()).count();
}

std::chrono::system_clock::time_point KovBase::FromTimestamp(int64_t seconds) {
    return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
}

std::string KovBase::LocalDate(int64_t seconds) {
    // Shifting the instant first lets the UTC breakdown below yield the local calendar day: with
    // an offset of 7200, second 82800 (23:00 on 1970-01-01) becomes 90000, which is 01:00 on
    // 1970-01-02.
    int64_t local = seconds + engine::Clock::LocalOffset().count();
    std::time_t t = static_cast<std::time_t>(local);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

std::optional<float> KovBase::ParseFloat(const std::string& text) { return engine::ParseFloatText(text); }

std::string KovBase::FloatToStirng(float f) { return engine::FloatToText(f); }

bool KovBase::CheckEmail(const std::string& text) {
    // A mail address has at most 254 characters; the regex engine recurses per character.
    if (text.empty() || text.size() > 254) return false;
    static const std::regex re(
        R"(^([a-zA-Z0-9_\-\.]+)@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.)|(([a-zA-Z0-9\-]+\.)+))([a-zA-Z]{2,4}|[0-9]{1,3})(\]?)$)");
    return std::regex_match(text, re);
}

std::string KovBase::MaskForLog(const std::string& json) {
    nlohmann::ordered_json doc;
    // Text that does not parse cannot be masked by key, so none of it is passed on to the log.
    if (!engine::JsonText::Read(json, doc)) return "<unreadable json>";
    MaskValues(doc, 0);
    return engine::JsonText::Write(doc);
}

}  // namespace KovNS
