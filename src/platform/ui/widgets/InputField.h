#pragma once
// A one-line text entry. A click selects it (SDL text input starts); typed text, Backspace and
// Delete edit at the end; Return or a press elsewhere ends the edit (onEndEdit). While selected a
// caret blinks after the text (0.5 s on, 0.5 s off). The placeholder shows while the text is
// empty. Content types filter typed characters: email keeps letters, digits and
// !#$%&'*+-/=?^_`{|}~.@ ; integer keeps digits and a leading '-'; password shows '*'.
// characterLimit (0 = none) counts characters, not bytes. Only valid UTF-8 enters: invalid
// bytes (overlong forms, surrogates, code points above U+10FFFF, cut-off sequences) are skipped.
//
// Template entry: { "type": "InputField", "textComponent": "Text", "placeholder": "Placeholder",
//   "text": "", "contentType": "standard" | "email" | "integer" | "decimal" | "alphanumeric" |
//   "password" | "pin", "characterLimit": 0, ...Selectable keys }
#include <string>

#include "platform/ui/widgets/Selectable.h"
#include "platform/ui/widgets/Text.h"
#include "platform/ui/widgets/UIEvent.h"

namespace engine {

enum class ContentType { Standard, EmailAddress, IntegerNumber, DecimalNumber, Alphanumeric, Password, Pin };

class InputField : public Selectable, public IPointerClickHandler, public ITextInputHandler {
public:
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    ContentType contentType = ContentType::Standard;
    int characterLimit = 0;
    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    void SetText(const std::string& t);  // filtered like typing; notifies on change
    void SetTextWithoutNotify(const std::string& t);
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerClick(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnTextInput(const std::string& utf8) override;
    void OnKey(KeyCode key) override;

    // True when `c` (one code point) may be typed at `pos` of `current` under the content type.
    static bool Accepts(ContentType type, const std::string& current, size_t pos, char32_t c);

private:
    std::string Filter(const std::string& in) const;
    void Refresh();
    std::string text_;
    bool focused_ = false;
    double focusTime_ = 0;
};

}  // namespace engine
