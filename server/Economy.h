#pragma once
// The reward economy an operator edits (economy.json): currencies with their store items, pop
// rules and cash rule, and who may open the cash layer. Numbers are JSON numbers there; the
// configuration document sent to devices carries them as text.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct EconomyCondition {
    std::string name;  // a device count ("active_day", "cp_level", "show_ad_number"); others count 0
    int64_t param = 0; // required minimum
};

struct EconomyItem {
    std::string name;
    double value = 0;
    std::vector<EconomyCondition> conditions;
};

struct EconomyCurrency {
    std::string currency;
    std::vector<EconomyItem> items;  // in document order; item 0 is the cash-out target
    // A cash-out above this amount is marked for the operator ("review_limit"; by default twice
    // the dearest item).
    double reviewLimit = 0;
    // How far a cash-out may lie above the cash total the device last reported before the
    // operator's listing marks it ("report_margin", 1 by default).
    double reportMargin = 1;
};

struct DeviceRequest {
    std::string gameId, system, packageName, deviceId, idfa, channel;
};

class Economy {
public:
    // Reads and checks the file; none (and `error`) when it cannot be served.
    static std::shared_ptr<const Economy> Load(const std::string& path, std::string& error,
                                               std::vector<std::string>* warnings = nullptr);
    static std::shared_ptr<const Economy> Parse(const std::string& text, std::string& error,
                                                std::vector<std::string>* warnings = nullptr);

    // Whether the cash layer opens for this device (device rule, then channel rule, then default).
    bool Allows(const DeviceRequest& request) const;
    // The configuration document text for the device (not yet encrypted).
    const std::string& DocumentFor(const DeviceRequest& request) const;
    const std::string& OpenDocument() const { return openDocument_; }
    const std::string& ClosedDocument() const { return closedDocument_; }

    const EconomyCurrency* Find(const std::string& currency) const;
    const std::vector<EconomyCurrency>& currencies() const { return currencies_; }

private:
    bool allowDefault_ = true;
    std::vector<std::pair<std::string, bool>> channels_, devices_;
    std::vector<EconomyCurrency> currencies_;
    std::string openDocument_, closedDocument_;
};

}  // namespace server
