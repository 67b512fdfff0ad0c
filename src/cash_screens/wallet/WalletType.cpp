/*
 * Translates a wallet type into its currency and counter name, and reads one from JSON.
 */
#include "cash_screens/wallet/WalletType.h"

#include <nlohmann/json.hpp>

#include "PPSDK/PPSDKHub.h"

std::string CurrencyOf(WalletType type) {
    return type == WalletType::Amazon ? PPSDK::PPCurrencyCofig::amazon : PPSDK::PPCurrencyCofig::coin;
}

const char* CounterNameOf(WalletType type) { return type == WalletType::Amazon ? "PPAmazonIcon" : "PPPaypalIcon"; }

bool BindField(WalletType& out, const nlohmann::json& v, engine::BindContext& ctx) {
    if (v.is_number_integer()) {
        const auto n = v.get<int64_t>();
        // The range is checked before the cast, so 2 or -1 falls through to Fail, as do 1.0 and
        // "paypal" (the match is case-sensitive). `out` is written only on success.
        if (n == 0 || n == 1) {
            out = static_cast<WalletType>(n);
            return true;
        }
    } else if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s == "PayPal") {
            out = WalletType::PayPal;
            return true;
        }
        if (s == "Amazon") {
            out = WalletType::Amazon;
            return true;
        }
    }
    ctx.Fail("a wallet type is 0 / \"PayPal\" or 1 / \"Amazon\"");
    return false;
}
