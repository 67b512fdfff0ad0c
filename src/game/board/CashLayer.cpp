#include "game/board/CashLayer.h"

#include "game/screens/ScreenSeams.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace {
std::function<bool()>& Status() {
    static std::function<bool()> s;
    return s;
}
}  // namespace

void CashLayer::InstallStatus(std::function<bool()> isOpen) { Status() = std::move(isOpen); }

bool CashLayer::IsOpen() {
    auto& s = Status();
    return s ? s() : ScreenSeams::CashOpen();
}

IBoardRewardPlayer* CashLayer::PlayerOn(engine::GameObject* carrier) {
    if (!carrier || carrier->destroyed()) return nullptr;
    for (auto& c : carrier->components())
        if (!c->destroyed())
            if (auto* p = dynamic_cast<IBoardRewardPlayer*>(c.get())) return p;
    return nullptr;
}

void CashLayer::PlayNewAD(engine::GameObject* carrier, PPType type, std::function<void()> action) {
    if (IsOpen()) {
        if (IBoardRewardPlayer* player = PlayerOn(carrier)) {
            player->PlayNewAD(type, std::move(action));
            return;
        }
        engine::Log::Warning("CashLayer: no reward player on " + (carrier ? carrier->name() : std::string("(none)")) +
                             "; going on without the reward");
    }
    if (action) action();
}
