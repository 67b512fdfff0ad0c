/*
 * Turns JSON text into a settings object one member at a time, so that one bad value costs only
 * its own default and not the rest. Load deals with the file and hands its text to Parse, which
 * resets the output, reads the document, then checks a member before writing it. Complaints about
 * members gather in one string that Load logs as a single line; only text that is not a JSON
 * object makes Parse return false.
 */
#include "platform/vendor/HouseAdsSettings.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/net/JsonText.h"

namespace engine::vendor {

namespace {

using OJson = nlohmann::ordered_json;

void Warn(std::string* warnings, const std::string& line) {
    if (!warnings) return;
    if (!warnings->empty()) *warnings += "; ";
    *warnings += line;
}

// Leaves `out` alone when the key is absent or its value is refused, so `out` must already hold
// the default. Both bounds are allowed: a fillRate of 1 passes, 1.5 is refused with a warning.
void ReadNumber(const OJson& doc, const char* key, double& out, double lo, double hi, std::string* warnings) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo || it->get<double>() > hi) {
        Warn(warnings, std::string("\"") + key + "\" must be a number from " + std::to_string(lo) + " to " +
                           std::to_string(hi));
        return;
    }
    out = it->get<double>();
}

// Accepts only JSON integers, so 3.0 and "3" are refused. Going through 64 bits lets a value such
// as 3000000000 be refused instead of being cut down to an int.
bool IntValue(const OJson& v, int& out) {
    if (!v.is_number_integer()) return false;
    int64_t i = v.get<int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(i);
    return true;
}

void ReadInt(const OJson& doc, const char* key, int& out, std::string* warnings) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    int v;
    if (!IntValue(*it, v)) {
        Warn(warnings, std::string("\"") + key + "\" must be a 32-bit integer");
        return;
    }
    out = v;
}

}  // namespace

bool HouseAdsSettings::Parse(const std::string& text, HouseAdsSettings& out, std::string* error,
                             std::string* warnings) {
    // Also wipes what an earlier parse left in `out`, its unit codes included, since the reads
    // below write only what the text gives.
    out = HouseAdsSettings{};
    OJson doc;
    std::string why;
    if (!JsonText::Read(text, doc, &why) || !doc.is_object()) {
        if (error) *error = why.empty() ? "not a JSON object" : why;
        return false;
    }
    ReadNumber(doc, "fillRate", out.fillRate, 0, 1, warnings);
    ReadNumber(doc, "initDelay", out.initDelay, 0, 60, warnings);
    ReadNumber(doc, "loadDelay", out.loadDelay, 0, 60, warnings);
    ReadNumber(doc, "videoLength", out.videoLength, 0, 600, warnings);
    ReadNumber(doc, "interstitialCloseDelay", out.interstitialCloseDelay, 0, 600, warnings);
    ReadNumber(doc, "interstitialInterval", out.interstitialInterval, 0, 86400, warnings);
    if (auto it = doc.find("interstitialsPerScene"); it != doc.end()) {
        int v;
        if (!IntValue(*it, v) || v < 0) Warn(warnings, "\"interstitialsPerScene\" must be a whole number from 0 up");
        else out.interstitialsPerScene = v;
    }
    ReadInt(doc, "loadErrorCode", out.loadErrorCode, warnings);
    ReadInt(doc, "showErrorCode", out.showErrorCode, warnings);
    if (auto it = doc.find("unitLoadErrorCodes"); it != doc.end()) {
        if (!it->is_object()) {
            Warn(warnings, "\"unitLoadErrorCodes\" must be an object of ad unit id to code");
        } else {
            for (auto u = it->begin(); u != it->end(); ++u) {
                int code;
                // A bad code drops only its own unit. 0 is refused because the settings use 0 for
                // no forced error.
                if (!IntValue(*u, code) || code == 0)
                    Warn(warnings, "\"unitLoadErrorCodes\"." + u.key() + " must be a non-zero 32-bit integer");
                else
                    out.unitLoadErrorCodes[u.key()] = code;
            }
        }
    }
    if (auto it = doc.find("seed"); it != doc.end()) {
        // Compared as a 64-bit number, so 4294967295 is accepted though it would not fit an int;
        // -1 and 1.5 are refused.
        if (!it->is_number_integer() || it->get<int64_t>() < 0 ||
            it->get<int64_t>() > std::numeric_limits<uint32_t>::max())
            Warn(warnings, "\"seed\" must be an unsigned 32-bit integer");
        else
            out.seed = static_cast<uint32_t>(it->get<int64_t>());
    }
    if (auto it = doc.find("autoClose"); it != doc.end()) {
        if (!it->is_boolean()) Warn(warnings, "\"autoClose\" must be true or false");
        else out.autoClose = it->get<bool>();
    }
    if (auto it = doc.find("networkName"); it != doc.end()) {
        if (!it->is_string() || it->get<std::string>().empty()) Warn(warnings, "\"networkName\" must be a non-empty string");
        else out.networkName = it->get<std::string>();
    }
    return true;
}

bool HouseAdsSettings::Load(const std::string& path, HouseAdsSettings& out) {
    std::string text;
    if (!FileExists(path)) {
        out = HouseAdsSettings{};
        return true;
    }
    if (!ReadFile(path, text)) {
        Log::Warning("house ads: cannot read " + path + "; using defaults");
        out = HouseAdsSettings{};
        return false;
    }
    std::string error, warnings;
    // Parse has already put the defaults in `out` when it fails, so this path needs no reset of
    // its own.
    if (!Parse(text, out, &error, &warnings)) {
        Log::Warning("house ads: " + path + " is not usable (" + error + "); using defaults");
        return false;
    }
    if (!warnings.empty()) Log::Warning("house ads: " + path + ": " + warnings + "; defaults kept for those");
    return true;
}

}  // namespace engine::vendor
