#pragma once
// Small services the cash screens share: the server time behind every cash countdown, templates
// and sprites from the built-in resources, shipped files, the short user id, countdown texts and
// the progress view. None of it keeps state.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Coroutine.h"

namespace engine {
class Sprite;
class Template;
class Transform;
}  // namespace engine

namespace PPSDK {

// The time server's reply: milliseconds since 1970-01-01 00:00:00 UTC.
struct TimesTamp {
    std::string timestamp;
};

class PPUtility {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using TimeCallback = std::function<void(TimePoint utc)>;

    static constexpr const char* kTimePath = "/timestamp";
    static constexpr long kTimeTimeoutMs = 5000;

    // A task for the caller's host: asks the time server (a setting) and hands the callback the
    // server's UTC time, or the device's UTC clock when the server is down or answers nonsense.
    // When the host goes away first, the callback never runs.
    static engine::Routine GetSeverTime(TimeCallback callback);
    // The time in a reply body; none for an empty or unreadable body. "timestamp" may be a text
    // number or a JSON number of milliseconds; the fraction of a second is kept.
    static std::optional<TimePoint> ReadSeverTime(const std::string& body, std::string* why = nullptr);

    // The template at a resource path, or null after the error line naming it.
    static std::shared_ptr<const engine::Template> LoadPrefab(const std::string& path);
    // True when a template exists at the path (nothing is logged).
    static bool HasPrefab(const std::string& path);
    // A private copy of the sprite at a resource path, or null.
    static std::shared_ptr<engine::Sprite> LoadSourceSprite(const std::string& relativePath);

    // The shipped-files folder + "/" + path.
    static std::string GetStreamingAssetsFile(const std::string& path);
    // A task: reads the shipped file and hands its whole text to the callback ("" after a warning
    // when it is missing, empty or its path leaves the shipped-files folder).
    static engine::Routine ReadConfig(const std::string& path, std::function<void(const std::string&)> callback);

    // The device's unique id shortened for display (see ShortUserId).
    static std::string GetUserId();
    // Lower case, 'o' -> 'a', 'l' -> 'd'; 9 or more characters keep only their first and last four.
    static std::string ShortUserId(const std::string& deviceId);

    // `format` with {0} hours, {1} minutes, {2} seconds of leftTime (all 0 when leftTime <= 0),
    // e.g. "Time left:{0:D2}:{1:D2}:{2:D2}". A format that does not read is returned as it is.
    static std::string GetCutDownTimeStr(int64_t leftTime, const std::string& format);

    // Sets the rect height of a UI object, keeping its width.
    static void SetHeight(engine::Transform* ui, float height);

    // Opens "PPPrefabs/PPTruthProgress" under the scene's "Canvas" for a map holding "id"; the
    // view's own component receives the map and the callback. Without "id" nothing happens.
    static void ShowProgressView(const std::map<std::string, std::string>& map, std::function<void()> callback);
    // Where the progress view's component takes over: registered by the cash screens, installed
    // for one engine run by a test (an empty one puts back what was registered).
    using ProgressViewBinder = std::function<void(engine::Transform* view, const std::map<std::string, std::string>& map,
                                                  std::function<void()> callback)>;
    static void RegisterProgressViewBinder(ProgressViewBinder binder);
    static void InstallProgressViewBinder(ProgressViewBinder binder);
};

}  // namespace PPSDK
