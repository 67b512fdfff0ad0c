/*
 * Resolves remote service settings from two layers held in one static state: values from the
 * shipped JSON file, and command-line overrides that win whenever they are present. The getters
 * trigger the file read on first use, so options may be applied before or after it. The key is
 * loaded separately and later, from whichever key file path wins at that moment. Addresses and
 * waits pass the same checks whichever layer they come from, and an unusable one is logged and
 * leaves the earlier value standing.
 */
#include "platform/net/NetConfig.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/net/JsonText.h"

namespace engine {

namespace {

// File values and overrides sit in separate fields so that Reload can drop the former and keep the
// latter. An optional tells "not overridden" apart from any real value.
struct State {
    bool loaded = false;
    std::string redeemUrl, timeUrl, logUrl, chnLogUrl, keyFile;  // from the shipped file
    double cashWait = NetConfig::kDefaultCashWaitSeconds;
    std::optional<std::string> oRedeem, oTime, oLog, oChnLog, oKeyFile;  // overrides
    std::optional<double> oCashWait;
    // Set once a read was tried, even if it failed; key is then "".
    bool keyLoaded = false;
    std::string key;
};

State& NetState() {
    static State s;
    return s;
}

// An http(s) address with a host: "http:///x" has none and would be kept as "http:" once its
// slashes are trimmed. A port, when given, is a number in 1..65535.
bool UsableUrl(const std::string& url) {
    std::size_t schemeEnd = 0;
    if (url.rfind("http://", 0) == 0) schemeEnd = 7;
    else if (url.rfind("https://", 0) == 0) schemeEnd = 8;
    else return false;
    // Blanks and control characters are refused anywhere in the address. The cast keeps bytes from
    // 0x80 up from comparing as negative where char is signed.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    std::string_view authority(url);
    authority.remove_prefix(schemeEnd);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority, port;
    // A bracketed host holds colons of its own, so the port is looked for only after the "]":
    // "[::1]:80" gives host "[::1]" and port "80". Empty brackets are refused.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        host = authority.substr(0, close + 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':' || rest.size() == 1) return false;
            port = rest.substr(1);
        }
    } else if (auto colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        // A colon with nothing after it is refused here, because an empty port further down means
        // that none was given.
        if (port.empty()) return false;
    }
    if (host.empty()) return false;
    if (!port.empty()) {
        // Five digits at most keep the sum below 100000, so it cannot overflow before the range
        // check.
        if (port.size() > 5) return false;
        unsigned value = 0;
        for (char c : port) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (value == 0 || value > 65535) return false;
    }
    return true;
}

// The finite test matters because strtod also reads "inf" and "nan". Zero is refused; exactly 3600
// passes.
bool UsableWait(double seconds) {
    return std::isfinite(seconds) && seconds > 0 && seconds <= NetConfig::kMaxCashWaitSeconds;
}

std::string TrimSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

void LoadFile() {
    State& s = NetState();
    if (s.loaded) return;
    // Set before reading, so a missing or malformed file is reported once and not again by every
    // getter; Reload clears it for another try.
    s.loaded = true;
    std::string dir = Application::streamingAssetsPath();
    std::string path = dir + "/NetConfig.json";
    std::string text;
    if (!ReadFile(path, text)) {
        Log::Error("net: cannot read " + path + "; remote services have no address");
        return;
    }
    nlohmann::ordered_json doc;
    std::string why;
    if (!JsonText::Read(text, doc, &why) || !doc.is_object()) {
        Log::Error("net: " + path + " is not a JSON object (" + why + ")");
        return;
    }
    // Copies one address out of the document. An absent name is silent, since an address may stay
    // unset; a wrong type or unusable address is logged and leaves `out` as it was.
    auto url = [&](const char* name, std::string& out) {
        auto it = doc.find(name);
        if (it == doc.end()) return;
        if (!it->is_string() || !UsableUrl(it->get<std::string>())) {
            Log::Error(std::string("net: ") + path + ": \"" + name + "\" is not an http(s) address; ignored");
            return;
        }
        out = TrimSlash(it->get<std::string>());
    };
    url("redeemUrl", s.redeemUrl);
    url("timeUrl", s.timeUrl);
    url("logUrl", s.logUrl);
    url("chnLogUrl", s.chnLogUrl);
    if (auto w = doc.find("cashWaitSeconds"); w != doc.end()) {
        if (w->is_number() && UsableWait(w->get<double>()))
            s.cashWait = w->get<double>();
        else
            Log::Error("net: " + path + ": \"cashWaitSeconds\" must be seconds in (0, 3600]; the default " +
                       std::to_string(static_cast<int>(NetConfig::kDefaultCashWaitSeconds)) + " s stays");
    }
    auto kf = doc.find("wireKeyFile");
    if (kf != doc.end() && kf->is_string() && !kf->get<std::string>().empty()) {
        // A relative name is joined to the folder of the settings file, not the working directory.
        // Paths from --wire-key-file skip this step and are used as given.
        std::filesystem::path p(kf->get<std::string>());
        s.keyFile = p.is_absolute() ? p.string() : (std::filesystem::path(dir) / p).string();
    }
}

}  // namespace

std::string NetConfig::RedeemUrl() {
    LoadFile();
    return NetState().oRedeem ? *NetState().oRedeem : NetState().redeemUrl;
}

std::string NetConfig::TimeUrl() {
    LoadFile();
    return NetState().oTime ? *NetState().oTime : NetState().timeUrl;
}

std::string NetConfig::LogUrl() {
    LoadFile();
    return NetState().oLog ? *NetState().oLog : NetState().logUrl;
}

std::string NetConfig::ChnLogUrl() {
    LoadFile();
    return NetState().oChnLog ? *NetState().oChnLog : NetState().chnLogUrl;
}

double NetConfig::CashWaitSeconds() {
    LoadFile();
    return NetState().oCashWait ? *NetState().oCashWait : NetState().cashWait;
}

std::string NetConfig::WireKeyFile() {
    LoadFile();
    return NetState().oKeyFile ? *NetState().oKeyFile : NetState().keyFile;
}

// Returns a reference to the stored string, so its content changes after a reload or a new key
// file; copy it to keep a value.
const std::string& NetConfig::WireKey() {
    State& s = NetState();
    if (s.keyLoaded) return s.key;
    // Marked before the read, so a bad key file is logged once. Reload, Reset or a new
    // --wire-key-file allows another attempt.
    s.keyLoaded = true;
    s.key.clear();
    std::string path = WireKeyFile();
    if (path.empty()) {
        Log::Error("net: no wire key file is configured");
        return s.key;
    }
    std::string why;
    if (!ReadKeyFile(path, s.key, why)) Log::Error("net: " + why);
    return s.key;
}

bool NetConfig::ReadKeyFile(const std::string& path, std::string& key, std::string& why) {
    key.clear();
    std::string text;
    if (!ReadFile(path, text)) {
        why = "cannot read the wire key file " + path;
        return false;
    }
    // A trailing line break from an editor is not part of the key.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // Counted after the line breaks are gone: 16 characters plus "\r\n" pass. The message gives
    // only the size, never the content.
    if (text.size() != 16) {
        why = "the wire key file " + path + " must hold exactly 16 bytes (holds " + std::to_string(text.size()) + ")";
        return false;
    }
    key = std::move(text);
    return true;
}

bool NetConfig::ApplyOption(const std::string& rawName, const std::string& value) {
    std::string name = rawName.rfind("--", 0) == 0 ? rawName.substr(2) : rawName;
    State& s = NetState();
    if (name == "wire-key-file") {
        if (value.empty()) {
            Log::Error("net: --wire-key-file needs a file name");
            return false;
        }
        s.oKeyFile = value;
        // Makes the next WireKey call read the new file; without this a key already loaded would
        // stay in use. The file itself is not checked until then.
        s.keyLoaded = false;
        return true;
    }
    if (name == "cash-wait") {
        char* end = nullptr;
        const double seconds = std::strtod(value.c_str(), &end);
        // The whole value must be consumed, so "10s" is refused.
        if (value.empty() || end != value.c_str() + value.size() || !UsableWait(seconds)) {
            Log::Error("net: --cash-wait needs seconds in (0, 3600], got \"" + value + "\"");
            return false;
        }
        s.oCashWait = seconds;
        return true;
    }
    // Collects which overrides the option sets, so that one check and one assignment serve them
    // all. Later options win: --server after --log-url replaces the log address, while the reverse
    // order keeps the specific one.
    std::optional<std::string>* targets[4] = {nullptr, nullptr, nullptr, nullptr};
    if (name == "server") {
        targets[0] = &s.oRedeem;
        targets[1] = &s.oTime;
        targets[2] = &s.oLog;
        targets[3] = &s.oChnLog;
    } else if (name == "redeem-url") {
        targets[0] = &s.oRedeem;
    } else if (name == "time-url") {
        targets[0] = &s.oTime;
    } else if (name == "log-url") {
        targets[0] = &s.oLog;
    } else if (name == "chn-log-url") {
        targets[0] = &s.oChnLog;
    } else {
        // An unknown name returns false without logging, unlike a bad value.
        return false;
    }
    if (!UsableUrl(value)) {
        Log::Error("net: --" + name + " needs an http:// or https:// address, got \"" + value + "\"");
        return false;
    }
    for (auto* t : targets)
        if (t) *t = TrimSlash(value);
    return true;
}

std::string NetConfig::OptionsHelp() {
    return "  --server URL           base address of the redeem, time and log-collection services\n"
           "  --redeem-url URL       base address of the redeem server\n"
           "  --time-url URL         base address of the time server\n"
           "  --log-url URL          base address of the log-collection service\n"
           "  --chn-log-url URL      base address of the log-collection service's alternate endpoint\n"
           "  --cash-wait SECONDS    how long the loading screen waits for the cash layer to start\n"
           "  --wire-key-file FILE   file holding the 16-character redeem wire key\n";
}

// The fields must be cleared here because LoadFile assigns only the entries it finds usable; an
// address removed from the file would otherwise keep its old value. WireKey empties the key itself
// before reading again.
void NetConfig::Reload() {
    State& s = NetState();
    s.loaded = false;
    s.keyLoaded = false;
    s.redeemUrl.clear();
    s.timeUrl.clear();
    s.logUrl.clear();
    s.chnLogUrl.clear();
    s.cashWait = kDefaultCashWaitSeconds;
    s.keyFile.clear();
}

void NetConfig::Reset() { NetState() = State{}; }

}  // namespace engine
