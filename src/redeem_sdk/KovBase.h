#pragma once
// Shared utilities of the redeem SDK: HTTP with the wire codec, files in the data folder, the
// "kov:" log, Unix-second time stamps, float text and the mail check.
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace engine {
class Component;
}

namespace KovNS {

// Body text of a successful answer; none when a POST answer could not be decrypted.
using SuccessDelegate = std::function<void(const std::optional<std::string>& result)>;
using FailDelegate = std::function<void(long code, const std::string& errorMsg)>;

class KovBase {
public:
    // Time-outs of the two request kinds (milliseconds); tests shorten them.
    static long getTimeoutMs;
    static long postTimeoutMs;

    // GET without codec. Failures are always logged ("kov: http request failed", "kov:" + error).
    // The callbacks run on the main thread, and not at all once `mono` is destroyed (or if it is null).
    static void HttpGET(engine::Component* mono, const std::string& url, SuccessDelegate success, FailDelegate fail);
    // POST of the encrypted `jsonBody` ("Content-Type: text/plain"); the answer is decrypted.
    static void HttpPostJson(engine::Component* mono, const std::string& url, const std::string& jsonBody,
                             const std::string& aesSecret, SuccessDelegate success, FailDelegate fail);

    static std::optional<std::string> AesEncrypt(const std::string& plain, const std::string& key);
    static std::optional<std::string> AesDecrypt(const std::string& base64, const std::string& key);

    // Whole files in the persistent data folder; errors are logged and give none / nothing.
    static void SaveFile(const std::string& name, const std::string& data);
    static std::optional<std::string> LoadFile(const std::string& name);

    // Debug lines ("kov:" + s), written only while the debug flag is on.
    static void Log(const std::string& s);
    static void LogException(const std::string& s, const std::exception& e);
    // The debug flag is the ad SDK's: the layer that knows both registers it as the source, read
    // at every line. Without a source the flag set here holds. A source set for one engine run
    // (tests) goes ahead of the registered one; an empty one gives it back.
    static void SetDebug(bool on);
    static void RegisterDebugSource(std::function<bool()> source);
    static void SetDebugSource(std::function<bool()> source);
    static bool IsDebug();

    // Unix seconds of a UTC time point, and back.
    static int64_t ToTimestamp(std::chrono::system_clock::time_point utc);
    static std::chrono::system_clock::time_point FromTimestamp(int64_t seconds);
    // "yyyy-MM-dd" of a Unix time in the player's local time zone.
    static std::string LocalDate(int64_t seconds);

    // Invariant float text: "." separator, shortest text that reads back the same float.
    static std::optional<float> ParseFloat(const std::string& text);
    static std::string FloatToStirng(float f);

    static bool CheckEmail(const std::string& text);

    // A JSON text with the values of "email", "paypalAccount", "deviceId" and "idfa" reduced to
    // their first character + "***" (for debug lines only; bodies are sent unchanged).
    static std::string MaskForLog(const std::string& json);
};

}  // namespace KovNS
