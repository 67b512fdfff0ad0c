/*
 * Loads a named text from the game's assets and lays it out in the panel. Init takes the name,
 * reads the file through ReadText, tidies the line ends and fills title and body. TitleOf doubles
 * as the list of known names, since an empty title means unknown. A failed read still fills the
 * panel, with a message in place of the text.
 */
#include "game/screens/LegalPanelCtrl.h"

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "services/GameUtility.h"

namespace {

struct Shipped {
    const char* name;
    const char* title;
};
// Only these names are read: the parameter never becomes part of a path on its own.
constexpr Shipped kTexts[] = {
    {"privacy", "Privacy Policy"},
    {"terms", "Terms of Use"},
    {"support", "Support"},
};

}  // namespace

std::string LegalPanelCtrl::TitleOf(const std::string& name) {
    for (const Shipped& t : kTexts)
        if (name == t.name) return t.title;
    return {};
}

bool LegalPanelCtrl::ReadText(const std::string& name, std::string& out) {
    if (TitleOf(name).empty()) return false;
    const std::string path = engine::Application::FindAsset("StreamingAssets/legal/" + name + ".txt");
    return !path.empty() && engine::ReadFile(path, out);
}

void LegalPanelCtrl::Awake() {
    if (CloseBtn) CloseBtn->onClick.AddListener(this, [this] { Close(); });
}

void LegalPanelCtrl::Init(const std::any& param) {
    UIMonoBehaviour::Init(param);
    // The pointer form of any_cast yields null for any other type, a const char* included, instead
    // of throwing.
    const std::string* name = std::any_cast<std::string>(&param);
    std::string text;
    if (!name || !ReadText(*name, text)) {
        engine::Log::Warning("legal text: cannot show " + (name ? "\"" + *name + "\"" : std::string("(no name)")));
        text = "This text could not be loaded. Please try again after an update of the game.";
    }
    // Windows line ends would show as stray marks.
    std::erase(text, '\r');
    while (!text.empty() && text.back() == '\n') text.pop_back();
    // Keeps the text with its title line, before the body is cut below.
    shown_ = text;
    if (TitleText) TitleText->text = name && !TitleOf(*name).empty() ? TitleOf(*name) : "Information";
    if (!BodyText) return;
    // The file's first line is its title, already shown above.
    if (const size_t nl = text.find('\n'); name && nl != std::string::npos && text.substr(0, nl) == TitleOf(*name))
    {
        // Skips blank lines after the title as well: "Support\n\nHello" leaves "Hello".
        const size_t body = text.find_first_not_of('\n', nl);
        text = body == std::string::npos ? std::string() : text.substr(body);
    }
    BodyText->text = text;
    // Must follow the text assignment, as the preferred height depends on the text.
    if (Content) GameUtility::UI::SetHeight(Content.get(), BodyText->preferredHeight());
}

REGISTER_COMPONENT(LegalPanelCtrl, FIELD(TitleText), FIELD(BodyText), FIELD(Content), FIELD(CloseBtn))
