#pragma once
// One row of the address form: its label and its input.
#include <map>
#include <string>

#include "platform/core/Object.h"
#include "platform/ui/widgets/InputField.h"
#include "platform/ui/widgets/Text.h"

class AddressItem_P : public engine::Component {
public:
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::InputField> inputFeild;

    // The label from "title", the input from "content" when the record has one.
    void SetItemData(const std::map<std::string, std::string>& record);
    std::string Title() const;
    std::string Content() const;
};
