#pragma once
// The balance label of a wallet counter: "$" and two decimals of one currency, refreshed when
// cash of that currency is booked on the current scene.
#include <string>

#include "cash_screens/CashScreenKit.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Text.h"

namespace cash_screens {

class WalletCounter {
public:
    // Listens on the current scene for `owner`'s lifetime (or until Stop).
    void Start(const void* owner, engine::Ref<engine::Text> label, std::string currency);
    void Refresh();
    void Stop() { listener_.Remove(); }

private:
    engine::Ref<engine::Text> label_;
    std::string currency_;
    SceneListener listener_;
};

}  // namespace cash_screens
