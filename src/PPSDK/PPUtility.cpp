/*
 * Helpers for the cash screens: server time, prefab, sprite and config loading, short user ids,
 * countdown text and the progress view. The time request answers a failed or unreadable reply with
 * the device clock, so its callback still gets a time; the parsing sits apart in ReadSeverTime,
 * which makes no request. Config reading reports failure as empty text. The progress view is
 * created here but filled by a registered binder, which must be in place before the view is shown.
 */
#include "PPSDK/PPUtility.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <exception>

#include <nlohmann/json.hpp>

#include "framework/boot/GI.h"
#include "framework/util/Utility.h"
#include "PPSDK/PPWidgetConfig.h"
#include "platform/core/Application.h"
#include "platform/core/GlobalSlot.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/net/Http.h"
#include "platform/net/JsonText.h"
#include "platform/net/NetConfig.h"
#include "platform/ui/resources/Resources.h"
#include "platform/vendor/DeviceBridge.h"
#include "framework/ports/ISpriteManager.h"

namespace PPSDK {
namespace {

using Clock = std::chrono::system_clock;

// Year 3000 in milliseconds: anything later is not a clock reading. The clock itself ends earlier
// where its ticks are finer (2262 in nanoseconds): a reading past its last millisecond (less one,
// for the fraction) would not fit it.
constexpr int64_t kMaxMillis =
    std::min<int64_t>(32503680000000,
                      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::duration::max()).count() - 1);

// Both parts are summed in microseconds and then cut to the clock's tick. Callers keep whole
// within kMaxMillis, which leaves a millisecond free for micros.
Clock::time_point FromMillis(int64_t whole, int64_t micros) {
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(whole) +
                                                                         std::chrono::microseconds(micros)));
}

// "1700000000123" or "1700000000123.5": digits, an optional fraction.
std::optional<Clock::time_point> FromMillisText(const std::string& text) {
    const size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string frac = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    auto digits = [](const std::string& s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    };
    // Fifteen digits always fit an int64_t, so from_chars below cannot overflow. "5." and ".5" are
    // refused, since both sides of a dot must have digits.
    if (!digits(whole) || (dot != std::string::npos && !digits(frac)) || whole.size() > 15) return std::nullopt;
    int64_t ms = 0;
    std::from_chars(whole.data(), whole.data() + whole.size(), ms);
    if (ms > kMaxMillis) return std::nullopt;
    int64_t micros = 0;
    // Takes three fraction digits, padding with zeros and dropping the rest: "5" gives 500
    // microseconds, "1234" gives 123.
    for (size_t i = 0; i < 3; ++i) micros = micros * 10 + (i < frac.size() ? frac[i] - '0' : 0);
    return FromMillis(ms, micros);
}

// The cash screens register theirs; a test installs its own for one engine run.
engine::GlobalSlot<PPUtility::ProgressViewBinder> progressViewBinder("facade: progress view binder");

}  // namespace

// Accepts the time as text or as a number; on failure returns nullopt with the reason in why,
// which may be null. Numbers return from their own branches, and only text goes on to
// FromMillisText.
std::optional<PPUtility::TimePoint> PPUtility::ReadSeverTime(const std::string& body, std::string* why) {
    auto fail = [&](const std::string& w) -> std::optional<TimePoint> {
        if (why) *why = w;
        return std::nullopt;
    };
    nlohmann::ordered_json doc;
    std::string error;
    if (!engine::JsonText::Read(body, doc, &error) || !doc.is_object()) return fail("not a JSON object " + error);
    auto it = doc.find("timestamp");
    if (it == doc.end()) return fail("no \"timestamp\"");
    TimesTamp reply;
    if (it->is_string()) {
        reply.timestamp = it->get<std::string>();
    } else if (it->is_number_unsigned() || it->is_number_integer()) {
        // The sign is tested before the read as uint64_t, where -1 would turn into a huge value.
        // The library counts unsigned values as integers too, hence the extra test.
        if (it->is_number_integer() && !it->is_number_unsigned() && it->get<int64_t>() < 0) return fail("negative time");
        const uint64_t ms = it->get<uint64_t>();
        if (ms > static_cast<uint64_t>(kMaxMillis)) return fail("time out of range");
        return FromMillis(static_cast<int64_t>(ms), 0);
    } else if (it->is_number_float()) {
        const double ms = it->get<double>();
        // These tests must come before the cast: converting a double that does not fit to int64_t
        // is undefined. A time of 1700000000123.5 then splits into 1700000000123 ms and 500
        // microseconds.
        if (!std::isfinite(ms) || ms < 0 || ms > static_cast<double>(kMaxMillis)) return fail("time out of range");
        const double whole = std::floor(ms);
        return FromMillis(static_cast<int64_t>(whole), static_cast<int64_t>(std::llround((ms - whole) * 1000.0)));
    } else {
        return fail("\"timestamp\" is neither a number nor a text");
    }
    auto t = FromMillisText(reply.timestamp);
    if (!t) return fail("\"timestamp\" is not a number of milliseconds: \"" + reply.timestamp + "\"");
    return t;
}

// The callback runs once on each path that reaches an end; a task stopped during the fetch does
// not call it. It gets the server's time or the device clock with nothing to tell which.
engine::Routine PPUtility::GetSeverTime(TimeCallback callback) {
    const std::string base = engine::NetConfig::TimeUrl();
    if (base.empty()) {
        engine::Log::Warning("PPUtility: no time server is set; the device clock stands in");
        if (callback) callback(engine::Clock::UtcNow());
        co_return;
    }
    engine::HttpRequest request;
    request.url = base + kTimePath;
    request.timeoutMs = kTimeTimeoutMs;
    // Stopping this task (or its host going) cancels the transfer.
    const engine::HttpResponse response = co_await engine::Http::Fetch(std::move(request));
    if (!response.ok()) {
        // The answer's body is the server's text, of any size: it stays out of the log.
        engine::Log::Warning("PPUtility: time server request failed (" + response.error +
                             "); the device clock stands in");
        if (callback) callback(engine::Clock::UtcNow());
        co_return;
    }
    if (response.body.empty()) {
        if (callback) callback(engine::Clock::UtcNow());
        co_return;
    }
    std::string why;
    std::optional<TimePoint> t = ReadSeverTime(response.body, &why);
    if (!t) {
        engine::Log::Warning("PPUtility: unreadable time server reply (" + why + "); the device clock stands in");
        if (callback) callback(engine::Clock::UtcNow());
        co_return;
    }
    if (callback) callback(*t);
}

std::shared_ptr<const engine::Template> PPUtility::LoadPrefab(const std::string& path) {
    auto t = engine::Template::Load(path);
    if (!t) engine::Log::Error("没找到对应的预制体 _path:" + path);
    return t;
}

// Looks for the file without loading it, so a caller can ask about a missing prefab without
// LoadPrefab's error line.
bool PPUtility::HasPrefab(const std::string& path) { return !engine::Resources::FindResourceFile(path + ".json").empty(); }

std::shared_ptr<engine::Sprite> PPUtility::LoadSourceSprite(const std::string& relativePath) {
    ISpriteManager* sprites = GI::Sprite();
    return sprites ? sprites->GetSourceSprite(relativePath) : nullptr;
}

std::string PPUtility::GetStreamingAssetsFile(const std::string& path) {
    return engine::Application::streamingAssetsPath() + "/" + path;
}

engine::Routine PPUtility::ReadConfig(const std::string& path, std::function<void(const std::string&)> callback) {
    const std::string full = GetStreamingAssetsFile(path);
    std::string text;
    // Shipped files are named by the program; a path that climbs out is refused, not read.
    const bool inside = !path.empty() && path.front() != '/' && path.find("..") == std::string::npos;
    // The path test comes first, so a refused path is never read. It rejects any two dots in a
    // row: "a..b" is refused along with "../a".
    if (!inside || !engine::ReadFile(full, text) || text.empty()) {
        engine::Log::Warning("file not exit or empty:" + full);
        text.clear();
    }
    if (callback) callback(text);
    co_return;
}

// Lower-cases, replaces two letters, then keeps the ends: "HELLO12345" becomes "hedda12345" and
// then "hedd2345". Eight characters or fewer come back whole, so the result has at most eight. The
// middle is dropped, so different device ids can give the same short id.
std::string PPUtility::ShortUserId(const std::string& deviceId) {
    std::string s = deviceId;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::replace(s.begin(), s.end(), 'o', 'a');
    std::replace(s.begin(), s.end(), 'l', 'd');
    if (s.size() >= 9) return s.substr(0, 4) + s.substr(s.size() - 4);
    return s;
}

std::string PPUtility::GetUserId() { return ShortUserId(engine::vendor::DeviceBridge::DeviceUniqueId()); }

std::string PPUtility::GetCutDownTimeStr(int64_t leftTime, const std::string& format) {
    const int64_t t = leftTime > 0 ? leftTime : 0;
    try {
        // Hours are not wrapped into days: 3725 seconds give 1, 2 and 5, and 90000 give 25, 0 and
        // 0. A format that throws is returned as it is.
        return Vorelle::Utility::String::Format(format, t / 3600, (t % 3600) / 60, t % 60);
    } catch (const std::exception& e) {
        engine::Log::Warning("PPUtility: countdown format \"" + format + "\" does not read: " + e.what());
        return format;
    }
}

void PPUtility::SetHeight(engine::Transform* ui, float height) {
    if (!ui) return;
    ui->SetSizeDelta({ui->sizeDelta().x, height});
}

void PPUtility::RegisterProgressViewBinder(ProgressViewBinder binder) { progressViewBinder.SetFallback(std::move(binder)); }

void PPUtility::InstallProgressViewBinder(ProgressViewBinder binder) { progressViewBinder.Install(std::move(binder)); }

void PPUtility::ShowProgressView(const std::map<std::string, std::string>& map, std::function<void()> callback) {
    if (map.find("id") == map.end()) return;
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    if (!canvas) {
        engine::Log::Warning("PPUtility: no \"Canvas\" for the progress view");
        return;
    }
    auto prefab = LoadPrefab(PPWidgetConfig::PPTruthProgress);
    engine::GameObject* view = prefab ? prefab->Instantiate(canvas) : nullptr;
    if (!view) return;
    // The view is already on the canvas here. The binder takes over the callback; this function
    // does not call it itself on any path.
    if (const ProgressViewBinder* binder = progressViewBinder.get())
        (*binder)(&view->transform(), map, std::move(callback));
    else
        engine::Log::Warning("PPUtility: nothing fills the progress view");
}

}  // namespace PPSDK
