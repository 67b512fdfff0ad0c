#pragma once
// Remote service settings: the base addresses of the redeem server, the time server and the
// log-collection service (and its alternate endpoint), the redeem wire key (read from a key file)
// and how long the loading screen waits for a cash layer that never started.
//
// Defaults come from the shipped file StreamingAssets/NetConfig.json:
//   { "redeemUrl": "...", "timeUrl": "...", "logUrl": "...", "chnLogUrl": "...",
//     "wireKeyFile": "wire.key", "cashWaitSeconds": 10 }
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
    // The log-collection service's alternate endpoint (analytics switched to it by the ad SDK's
    // configuration); "" when unset.
    static std::string ChnLogUrl();
    // Seconds the loading screen waits for the redeem SDK to be started at all (default 10).
    static double CashWaitSeconds();
    static constexpr double kDefaultCashWaitSeconds = 10;
    static constexpr double kMaxCashWaitSeconds = 3600;
    // The wire key text; "" when the key file is missing or does not hold exactly 16 bytes.
    static const std::string& WireKey();
    static std::string WireKeyFile();

    // Reads a key file: its bytes without a trailing line break, exactly 16 of them.
    static bool ReadKeyFile(const std::string& path, std::string& key, std::string& why);

    // Command-line overrides: "--server URL" (every address), "--redeem-url URL",
    // "--time-url URL", "--log-url URL", "--chn-log-url URL", "--wire-key-file FILE",
    // "--cash-wait SECONDS" (the leading "--" may be left out).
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
