/*
 * Reads a wallet type from a JSON value, by exact name or by integer. The output is written only
 * on success; other values, such as 2 or "paypal", are reported through the bind context.
 */
#include "cash_screens/WalletType.h"

#include <nlohmann/json.hpp>

bool BindField(WalletType& out, const engine::Json& v, engine::BindContext& ctx) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s == "PayPal") { out = WalletType::PayPal; return true; }
        if (s == "Amazon") { out = WalletType::Amazon; return true; }
    } else if (v.is_number_integer()) {
        const int64_t n = v.get<int64_t>();
        if (n == 0 || n == 1) { out = static_cast<WalletType>(n); return true; }
    }
    ctx.Fail("expected \"PayPal\" or \"Amazon\"");
    return false;
}
