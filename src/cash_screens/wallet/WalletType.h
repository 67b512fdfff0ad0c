#pragma once
// Which wallet a cash screen, box or label belongs to. Templates name it as a number (0, 1) or as
// "PayPal" / "Amazon".
#include <cstdint>
#include <string>

#include "platform/core/Registry.h"

enum class WalletType : int32_t { PayPal = 0, Amazon = 1 };

// The redeem currency of a wallet: "Amazon" for Amazon, "coin" for PayPal.
std::string CurrencyOf(WalletType type);
// The balance counter the cash of a wallet flies to.
const char* CounterNameOf(WalletType type);

bool BindField(WalletType& out, const nlohmann::json& v, engine::BindContext& ctx);
