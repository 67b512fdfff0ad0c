/*
 * Moves one address record between a string map and the row's two widgets. A missing key leaves
 * its widget as it was, and a missing widget reads back as empty text.
 */
#include "cash_screens/cashout/AddressItem_P.h"

#include "platform/core/Registry.h"

void AddressItem_P::SetItemData(const std::map<std::string, std::string>& record) {
    if (auto t = record.find("title"); t != record.end() && nameText) nameText->text = t->second;
    if (auto c = record.find("content"); c != record.end() && inputFeild) inputFeild->SetTextWithoutNotify(c->second);
}

std::string AddressItem_P::Title() const { return nameText ? nameText->text : std::string(); }
std::string AddressItem_P::Content() const { return inputFeild ? inputFeild->text() : std::string(); }

REGISTER_COMPONENT(AddressItem_P, FIELD(nameText), FIELD(inputFeild))
