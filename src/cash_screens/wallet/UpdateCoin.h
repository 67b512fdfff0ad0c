#pragma once
// A balance label: shows the cash of its wallet ("$" and two decimals, or its own "{0}" text with
// the two-decimal value) and refreshes whenever cash of any currency is booked.
#include <string>

#include "cash_screens/wallet/WalletType.h"
#include "platform/net/Cents.h"
#include "framework/scenes/EventLoop.h"
#include "platform/core/Object.h"

namespace PPSDK {
struct PPDLREvent;
}

class UpdateCoin : public engine::Component {
public:
    WalletType type = WalletType::PayPal;
    // Empty, or a composite format with one placeholder {0} (bound from the field "template").
    std::string templateText;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void NeedUpdate();
    // The label's text for `value`.
    std::string TextFor(engine::Cents value) const;

private:
    Vorelle::EventHandler handler_;
    Vorelle::IEventOperation* scene_ = nullptr;
};
