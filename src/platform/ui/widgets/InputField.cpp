/*
 * Holds a one-line text field's content as UTF-8 and keeps the shown text, placeholder and caret
 * in step with it. Text from SetText, SetTextWithoutNotify and typing goes through Filter, which
 * decodes it, tests each code point with Accepts and encodes the survivors. Refresh then shows the
 * result, and onValueChanged follows unless the silent setter was used. Focus is a separate state:
 * clicks and selection turn it on, while deselection, Return and disabling turn it off and run
 * onEndEdit. Typed text and keys count only while focused.
 */
#include "platform/ui/widgets/InputField.h"

#include <SDL.h>

#include <cmath>

#include "platform/core/Time.h"
#include "platform/ui/input/EventSystem.h"

namespace engine {

namespace {
// Decodes UTF-8 strictly: an overlong form, a surrogate, a code point above U+10FFFF, a stray
// continuation byte or a cut-off sequence is skipped byte by byte, so only valid UTF-8 reaches
// the field's text (stores and the wire reject anything else).
std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) { ++i; continue; }
        // Keeps the payload bits of the lead byte; each continuation byte then adds six. C3 A9
        // gives 3, then (3 << 6) | 0x29 = 0xE9.
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (size_t k = 1; k < n; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) { ok = false; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Indexed by sequence length: the smallest code point that needs that many bytes. C0 80
        // decodes to 0, below 0x80, so it is refused as overlong.
        static constexpr char32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kMinForLength[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        i += ok ? n : 1;
        if (ok) out.push_back(cp);
    }
    return out;
}

// Expects valid code points, as Decode yields them; it does no range checks of its own.
std::string Encode(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) out += static_cast<char>(c);
        else if (c < 0x800) { out += static_cast<char>(0xC0 | (c >> 6)); out += static_cast<char>(0x80 | (c & 0x3F)); }
        else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool IsAsciiAlnum(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
}  // namespace

// `current` is the text accepted so far and `pos` its length in code points, so the answer depends
// on what came before. For DecimalNumber, "1.2.3" becomes "1.23" and "5-3" becomes "53".
bool InputField::Accepts(ContentType type, const std::string& current, size_t pos, char32_t c) {
    if (c < 0x20 || c == 0x7F) return false;  // control characters never enter a one-line field
    switch (type) {
        case ContentType::Standard:
        case ContentType::Password: return true;
        case ContentType::EmailAddress:
            // Tests single characters only, not whether the whole forms an address.
            return IsAsciiAlnum(c) || std::u32string(U"!#$%&'*+-/=?^_`{|}~.@").find(c) != std::u32string::npos;
        case ContentType::IntegerNumber:
            return (c >= '0' && c <= '9') || (c == '-' && pos == 0 && current.find('-') == std::string::npos);
        case ContentType::DecimalNumber:
            return (c >= '0' && c <= '9') || (c == '-' && pos == 0 && current.find('-') == std::string::npos) ||
                   (c == '.' && current.find('.') == std::string::npos);
        case ContentType::Alphanumeric: return IsAsciiAlnum(c);
        case ContentType::Pin: return c >= '0' && c <= '9';
    }
    return true;
}

std::string InputField::Filter(const std::string& in) const {
    std::u32string out;
    for (char32_t c : Decode(in)) {
        // The limit counts code points, not bytes; zero or less means no limit.
        if (characterLimit > 0 && static_cast<int>(out.size()) >= characterLimit) break;
        if (Accepts(contentType, Encode(out), out.size(), c)) out.push_back(c);
    }
    return Encode(out);
}

void InputField::SetText(const std::string& t) {
    std::string f = Filter(t);
    // Compares after filtering, so input that is wholly rejected or over the limit notifies
    // nobody.
    if (f == text_) return;
    text_ = f;
    Refresh();
    onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(const std::string& t) {
    text_ = Filter(t);
    Refresh();
}

void InputField::Start() { Refresh(); }

void InputField::Refresh() {
    if (textComponent) {
        // Masks with one star per code point, so a two-byte letter still shows a single star.
        if (contentType == ContentType::Password || contentType == ContentType::Pin)
            textComponent->text = std::string(Decode(text_).size(), '*');
        else
            textComponent->text = text_;
        // Typed text is shown as typed, never as markup.
        textComponent->supportRichText = false;
    }
    if (placeholder) placeholder->SetEnabled(text_.empty());
}

void InputField::Update() {
    Selectable::Update();
    if (!textComponent) return;
    // The caret is lit for the first half of each second since focus: focused at 10.0, it shows at
    // 10.3, hides at 10.7 and shows again at 11.2.
    bool on = focused_ && std::fmod(Time::unscaledTime() - focusTime_, 1.0) < 0.5;
    textComponent->SetCaret(on, textComponent->color);
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    // Ends the edit as well, so a field disabled while focused still runs onEndEdit and stops SDL
    // text input.
    if (focused_) DeactivateInputField();
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button != 0 || !IsInteractable()) return;
    ActivateInputField();
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    if (EventSystem::current().currentSelectedGameObject() != gameObject())
        EventSystem::current().SetSelectedGameObject(gameObject());
    // Selecting can lead back here through OnSelect; this test keeps the blink start and the SDL
    // call from being repeated.
    if (focused_) return;
    focused_ = true;
    focusTime_ = Time::unscaledTime();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the callback, so a nested call returns at once and onEndEdit runs once per
    // focus.
    focused_ = false;
    if (textComponent) textComponent->SetCaret(false, textComponent->color);
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    onEndEdit.Invoke(text_);
}

void InputField::OnSelect() {
    Selectable::OnSelect();
    ActivateInputField();
}

void InputField::OnDeselect() {
    Selectable::OnDeselect();
    DeactivateInputField();
}

void InputField::OnTextInput(const std::string& utf8) {
    if (!focused_ || !IsInteractable()) return;
    // Typing appends at the end, and the whole string is filtered again, so position rules and the
    // limit see the full text.
    SetText(text_ + utf8);
}

void InputField::OnKey(KeyCode key) {
    if (!focused_) return;
    if (key == KeyCode::Backspace || key == KeyCode::Delete) {
        std::u32string s = Decode(text_);
        if (s.empty()) return;
        // Drops the last code point rather than the last byte, which keeps the text valid UTF-8.
        // Both keys do the same, as edits happen only at the end.
        s.pop_back();
        text_ = Encode(s);
        Refresh();
        onValueChanged.Invoke(text_);
    } else if (key == KeyCode::Return) {
        EventSystem::current().SetSelectedGameObject(nullptr);
        // Does nothing if clearing the selection already ended the edit through OnDeselect;
        // otherwise it ends it here.
        DeactivateInputField();
    }
}

}  // namespace engine
