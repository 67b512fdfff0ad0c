#include "cash_screens/decor/LoopMailBar.h"

#include <sstream>

#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPUtility.h"
#include "cash_screens/CashScreenKit.h"
#include "framework/util/Utility.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/ui/render/Screen.h"
#include "platform/ui/widgets/Text.h"
#include "services/GameUtility.h"

namespace {

std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n\"");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r\n\"");
    return s.substr(b, e - b + 1);
}

}  // namespace

std::vector<std::string> LoopMailBar::ReadNames(const std::string& text) {
    std::vector<std::string> names;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (Trim(line).empty()) continue;
        const std::string first = Trim(line.substr(0, line.find(',')));
        if (!first.empty()) names.push_back(first);
    }
    return names;
}

void LoopMailBar::Start() {
    StartCoroutine(PPSDK::PPUtility::ReadConfig(kFile, [this](const std::string& text) { OnLoad(text); }));
}

void LoopMailBar::OnLoad(const std::string& text) {
    mailConfig = ReadNames(text);
    if (mailConfig.empty()) engine::Log::Warning("LoopMailBar: no names to show");
    StartMove();
}

void LoopMailBar::ClearLines() {
    for (auto& line : mails)
        if (line) engine::GameObject::Destroy(line.get());
    mails.clear();
}

void LoopMailBar::StartMove() {
    scroll = false;
    ClearLines();
    if (!mailParent || !mailTextObj || mailCount <= 0) return;
    if (!HasContent()) {
        engine::Log::Warning("LoopMailBar: nothing to show (no names or no store items of the wallet)");
        return;
    }
    // The strip starts at its right edge (half the screen for a full-width strip).
    const float stripWidth = mailParent->transform().rect().width;
    float x = stripWidth > 0 ? stripWidth / 2 : static_cast<float>(engine::Screen::width()) / 2;
    for (int i = 0; i < mailCount; ++i) {
        engine::GameObject* line = mailTextObj.Instantiate(mailParent.get());
        if (!line) return;
        auto* text = line->GetComponent<engine::Text>();
        if (text) text->text = GetEmail();
        const float width = text ? text->preferredWidth() : GameUtility::UI::GetWidth(line);
        GameUtility::UI::SetWidth(line, width);
        line->transform().SetLocalPosition({x, 0, 0});
        x += margin + width;
        mails.emplace_back(line);
    }
    nextIndex = mailCount - 1;
    scroll = true;
}

void LoopMailBar::Update() {
    if (!scroll || mails.empty()) return;
    const float step = speed * engine::Time::deltaTime();
    for (auto& line : mails) {
        if (!line) continue;
        engine::Vec3 p = line->transform().localPosition();
        p.x -= step;
        line->transform().SetLocalPosition(p);
    }
    for (size_t i = 0; i < mails.size(); ++i) {
        engine::GameObject* line = mails[i].get();
        if (!line) continue;
        const float width = GameUtility::UI::GetWidth(line);
        engine::Vec3 p = line->transform().localPosition();
        if (p.x >= -1.5f * width) continue;
        engine::GameObject* last = mails[static_cast<size_t>(nextIndex)].get();
        if (!last || last == line) continue;
        p.x = last->transform().localPosition().x + margin + GameUtility::UI::GetWidth(last);
        line->transform().SetLocalPosition(p);
        nextIndex = (nextIndex + 1) % static_cast<int>(mails.size());
    }
}

bool LoopMailBar::HasContent() {
    if (mailConfig.empty()) return false;
    const auto items = cash_screens::Items(walletType == WalletType::Amazon ? PPSDK::PPCurrencyCofig::amazon
                                                                            : PPSDK::PPCurrencyCofig::coin);
    return items && !items->empty();
}

std::string LoopMailBar::GetEmail() {
    if (mailConfig.empty()) return {};
    const bool amazon = walletType == WalletType::Amazon;
    const auto items = cash_screens::Items(amazon ? PPSDK::PPCurrencyCofig::amazon : PPSDK::PPCurrencyCofig::coin);
    if (!items || items->empty()) return {};
    const std::string& name = mailConfig[static_cast<size_t>(GameUtility::RandomRange(0, static_cast<int>(mailConfig.size())))];
    const PPSDK::KovItem& item = (*items)[static_cast<size_t>(GameUtility::RandomRange(0, static_cast<int>(items->size())))];
    return Vorelle::Utility::String::Format(kLineFormat, name, engine::MoneyDisplay(item.price, "", engine::MoneyStyle::Short),
                                            amazon ? "Amazon" : "Paypal");
}

REGISTER_COMPONENT(LoopMailBar, FIELD(mailTextObj), FIELD(mailParent), FIELD(mailCount), FIELD(speed), FIELD(margin),
                   FIELD(walletType))
