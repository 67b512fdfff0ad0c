/*
 * Fills nine form rows from stored JSON and writes them back as one list. Start begins with empty
 * records, swaps in the stored list if ReadStored accepts it, and hands each record to the row at
 * the same child index. OnSave goes the other way and stores nothing unless all nine inputs hold
 * text.
 */
#include "cash_screens/cashout/AddressPanelCtr_P.h"

#include <optional>

#include "PPSDK/PPWidgetConfig.h"
#include "cash_screens/cashout/AddressItem_P.h"
#include "cash_screens/cashout/CashOutFlow.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Settings.h"
#include "services/GameUtility.h"

using Records = std::vector<std::map<std::string, std::string>>;

const std::vector<std::string>& AddressPanelCtr_P::Titles() {
    // Must hold at least count entries, in row order: Start and OnSave index the records built
    // from this list up to count.
    static const std::vector<std::string> titles = {"Name",           "Phone Number", "Email Address",
                                                    "Address Line 1", "Address Line 2", "City",
                                                    "State",          "Country Code", "Post Code"};
    return titles;
}

Records AddressPanelCtr_P::EmptyRecords() {
    Records out;
    for (const std::string& t : Titles()) out.push_back({{"title", t}, {"content", ""}});
    return out;
}

std::optional<Records> AddressPanelCtr_P::ReadStored(const std::string& text) {
    Records list;
    // A list of string maps only: stored text never decides what gets built.
    if (!GameUtility::DeserializeObject(text, list)) return std::nullopt;
    // A shorter list is refused; a longer one passes, has only its first nine records checked, and
    // is cut to nine below.
    if (list.size() < static_cast<size_t>(count)) return std::nullopt;
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        const auto& r = list[i];
        // Two entries plus both keys means exactly title and content, with no extra key.
        if (r.size() != 2 || !r.count("title") || !r.count("content")) return std::nullopt;
    }
    list.resize(static_cast<size_t>(count));
    return list;
}

void AddressPanelCtr_P::Awake() {
    if (saveBtm) saveBtm->onClick.AddListener(this, [this] { OnSave(); });
    if (closeBtn) closeBtn->onClick.AddListener(this, [this] { Close(); });
}

AddressItem_P* AddressPanelCtr_P::Row(int i) const {
    if (!itemParent) return nullptr;
    engine::Transform& parent = itemParent->transform();
    if (i < 0 || i >= parent.childCount()) return nullptr;
    engine::Transform* child = parent.GetChild(i);
    return child ? child->gameObject()->GetComponent<AddressItem_P>() : nullptr;
}

void AddressPanelCtr_P::Start() {
    const std::string stored = engine::Settings::GetString(PPSDK::PPWidgetConfig::PPAddressListKey);
    data = EmptyRecords();
    if (!stored.empty()) {
        if (auto list = ReadStored(stored)) {
            data = std::move(*list);
        } else {
            // The stored text stays untouched until the player saves a whole form.
            engine::Log::Warning(std::string(kReadError) + " (" + std::to_string(stored.size()) +
                                 " chars under the address key); the form starts empty");
        }
    }
    for (int i = 0; i < count; ++i)
        if (auto* row = Row(i)) row->SetItemData(data[static_cast<size_t>(i)]);
}

void AddressPanelCtr_P::OnSave() {
    Records out = EmptyRecords();
    for (int i = 0; i < count; ++i) {
        AddressItem_P* row = Row(i);
        const std::string content = row ? row->Content() : std::string();
        // A missing row counts as empty too. The first empty input ends the save before data or
        // the stored text is touched.
        if (content.empty()) {
            cashout::Toast(kFillAll);
            return;
        }
        auto& r = out[static_cast<size_t>(i)];
        // A row with no label keeps the built-in title from EmptyRecords.
        if (row && !row->Title().empty()) r["title"] = row->Title();
        r["content"] = content;
    }
    data = out;
    engine::Settings::SetString(PPSDK::PPWidgetConfig::PPAddressListKey, GameUtility::SerializeObject(data));
    Close();
    cashout::Toast(kSaved);
}

REGISTER_COMPONENT(AddressPanelCtr_P, FIELD(itemParent), FIELD(saveBtm), FIELD(closeBtn))
