#pragma once
// Remote service settings: the base addresses of the redeem server, the time server and the
// log-collection service, and the redeem wire key (read from a key file).
//
// Defaults come from the shipped file StreamingAssets/NetConfig.json:
//   { "redeemUrl": "...", "timeUrl": "...", "logUrl": "...", "wireKeyFile": "wire.key" }
// (a relative key-file path is taken relative to that file's folder). Command-line options set
// with ApplyOption win over the file. The key is never written to the log.
#include <string>

namespace engine {

class NetConfig {
public:
    // Base addresses without a trailing "/" ("" when unset or invalid).
    static std::string RedeemUrl();
    static std::string TimeUrl();
    static std::string LogUrl();
    // The wire key text; "" when the key file is missing or does not hold exactly 16 bytes.
    static const std::string& WireKey();
    static std::string WireKeyFile();

    // Reads a key file: its bytes without a trailing line break, exactly 16 of them.
    static bool ReadKeyFile(const std::string& path, std::string& key, std::string& why);

    // Command-line overrides: "--server URL" (all three addresses), "--redeem-url URL",
    // "--time-url URL", "--log-url URL", "--wire-key-file FILE" (the leading "--" may be left out).
    // False for an unknown option or an unusable value (logged).
    static bool ApplyOption(const std::string& name, const std::string& value);
    // One line per option, for --help.
    static std::string OptionsHelp();

    // Re-reads the shipped file on next use; overrides stay.
    static void Reload();
    // Forgets file values and overrides (tests).
    static void Reset();
};

}  // namespace engine
