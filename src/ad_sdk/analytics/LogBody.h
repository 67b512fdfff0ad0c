#pragma once
// The JSON text of analytics batches, written by hand: every record is a flat object of texts,
// and the body must be plain ASCII (characters outside 32..126 as \u + 4 lowercase hex digits,
// so its length in characters is its length in bytes).
#include <string>
#include <string_view>
#include <vector>

#include "ad_sdk/analytics/LumenSDKLogItem.h"

namespace LumenSDKNS {

class LogBody {
public:
    // Appends `text` as a JSON string. asciiOnly: as described above (invalid UTF-8 becomes
    // \ufffd); otherwise only quotes, backslashes and control characters are escaped.
    static void AppendString(std::string& out, std::string_view text, bool asciiOnly);
    // {"k":"v",...} of `entries`, in order.
    static void AppendObject(std::string& out, const LumenSDKLogItem::Entries& entries, bool asciiOnly);
    // {"__logs__":[record,...]}. maskIds: device id, advertising id and android id (and the device
    // id inside the session id) are masked, for log lines.
    static std::string Encode(const std::vector<LumenSDKLogItem::Entries>& records, bool maskIds = false);
    // "****" + the last 4 characters (only "****" for 8 characters or fewer).
    static std::string Mask(const std::string& id);
};

}  // namespace LumenSDKNS
