#pragma once
// Stand-in for the install-attribution vendor SDK. After Start it answers once with conversion
// data (JSON text), a short delay later, as an engine message to the listener component's object
// (GameObject::SendMessage). Organic by default; a media source, campaign and site id when
// configured. Its own id of the install is generated once and stored.
//
// Conversion data members: "install_status" ("Organic" or "Non-organic"), "source", "campaign",
// "site_id", "" (the creative), "install_time" (Unix seconds). Absent members are left out.
#include <map>
#include <optional>
#include <string>

namespace engine {
class Component;
}

namespace engine::vendor {

class AttributionVendor {
public:
    // Message names the listener receives (the argument is the text).
    static constexpr const char* kConversionData = "ConversionData";
    static constexpr const char* kConversionFailed = "ConversionFailed";
    static constexpr const char* kAppOpenAttribution = "AppOpenAttribution";
    static constexpr const char* kAppOpenAttributionFailed = "AppOpenAttributionFailed";

    struct Answer {
        // Empty source = organic install.
        std::string source, campaign, siteId, creative;
        double delaySeconds = 0.5;  // game time from Start to the answer
        bool fail = false;          // answer with a conversion failure instead
    };

    static void SetDebug(bool on);
    static void SetCollectAndroidId(bool on);
    static void Init(const std::string& key, const std::string& appId, Component* listener);
    // Schedules the answer on the listener component; without a key nothing ever comes.
    static void Start();
    static std::string GetInstallId();

    // The vendor's converter from conversion-data text to a map. Strings are taken as they are,
    // other values as their JSON text, null as none. Text that is not a JSON object gives an
    // empty map (logged).
    static std::map<std::string, std::optional<std::string>> ConversionDataToMap(const std::string& text);

    // How the stand-in answers. ParseOption reads "organic" or
    // "media_source=X,campaign=Y,site_id=Z,creative=W,delay=S,fail=1" (any subset); false with
    // the reason on an unknown key or bad value.
    static void Configure(const Answer& answer);
    static Answer configured();
    static bool ParseOption(const std::string& text, Answer& out, std::string* error = nullptr);
    // The conversion-data text the stand-in sends for `answer`.
    static std::string ConversionText(const Answer& answer);

    static bool started();
    static bool debug();
    static bool collectsAndroidId();
    // Forgets Init/Start and the configured answer (tests, engine shutdown).
    static void Reset();
};

}  // namespace engine::vendor
