#pragma once
// The nine-field address form, stored under "PPAddressListKey" as a JSON list of
// {"title", "content"} maps. Only that shape is ever read back: anything else (tampered,
// foreign, short) leaves the store as it is and the form starts with nine empty fields.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "framework/panels/UIMonoBehaviour.h"

class AddressItem_P;

class AddressPanelCtr_P : public UIMonoBehaviour {
public:
    static constexpr int count = 9;
    static constexpr const char* kReadError = "数据读取错误";
    static constexpr const char* kFillAll = "Make sure your information is correct";
    static constexpr const char* kSaved = "Save success";
    static const std::vector<std::string>& Titles();

    engine::Ref<engine::GameObject> itemParent;
    engine::Ref<engine::Button> saveBtm;
    engine::Ref<engine::Button> closeBtn;
    std::vector<std::map<std::string, std::string>> data;

    void Awake() override;
    void Start() override;
    void OnSave();

    // Nine records with the labels and empty contents.
    static std::vector<std::map<std::string, std::string>> EmptyRecords();
    // The stored list when it is nine title/content records of text; none otherwise.
    static std::optional<std::vector<std::map<std::string, std::string>>> ReadStored(const std::string& text);

private:
    AddressItem_P* Row(int i) const;
};
