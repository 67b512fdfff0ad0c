#pragma once
// The mail ticker: a strip of `mailCount` generated "successfully redeemed" lines scrolling left;
// a line that has left on the left comes back behind the line that is last. Names come from the
// shipped "PPSDK/mailCofig.csv" (first field of each line), amounts from the store items of the
// ticker's wallet. Without a name or an item the strip stays empty.
#include <string>
#include <vector>

#include "cash_screens/wallet/WalletType.h"
#include "platform/core/Object.h"
#include "platform/ui/resources/TemplateRef.h"

class LoopMailBar : public engine::Component {
public:
    static constexpr const char* kFile = "PPSDK/mailCofig.csv";
    static constexpr const char* kLineFormat =
        "{0} successfully redeemed <color=#E7B22B>${1}</color> <color=#35C1D9>{2} Gift Card</color>";

    engine::TemplateRef mailTextObj;
    engine::Ref<engine::GameObject> mailParent;
    int mailCount = 5;
    float speed = 5;
    float margin = 250;
    bool scroll = false;
    WalletType walletType = WalletType::PayPal;
    std::vector<engine::Ref<engine::GameObject>> mails;
    std::vector<std::string> mailConfig;
    int nextIndex = 0;

    void Start() override;
    void Update() override;
    void OnLoad(const std::string& text);
    void StartMove();
    // One line, or "" when there is no name or no store item to name.
    std::string GetEmail();

    // The display names of a name file: the first non-empty field of each non-empty line.
    static std::vector<std::string> ReadNames(const std::string& text);

private:
    void ClearLines();
    bool HasContent();
};
