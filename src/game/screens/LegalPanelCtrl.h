#pragma once
// One of the texts shipped with the game (privacy, terms, support), shown in a scrolling panel
// opened from settings. The parameter names the text; the file is StreamingAssets/legal/<name>.txt.
#include <any>
#include <string>

#include "framework/panels/UIMonoBehaviour.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Text.h"

class LegalPanelCtrl : public UIMonoBehaviour {
public:
    static constexpr const char* kPath = "Prefabs/LegalPanel";

    engine::Ref<engine::Text> TitleText;
    engine::Ref<engine::Text> BodyText;
    engine::Ref<engine::GameObject> Content;  // the scrolled content, sized to the text
    engine::Ref<engine::Button> CloseBtn;

    void Awake() override;
    void Init(const std::any& param) override;  // a std::string: "privacy", "terms" or "support"

    const std::string& shown() const { return shown_; }

    // The title of a shipped text, empty for a name that is not one.
    static std::string TitleOf(const std::string& name);
    // The shipped text, false when the name is unknown or the file cannot be read.
    static bool ReadText(const std::string& name, std::string& out);

private:
    std::string shown_;
};
