/*
 * Keeps one persistent countdown object and drives the PowCountdown rules with it. Live() holds
 * the registered instance, which Awake claims and OnDestroy releases. Start, Update and StartMove
 * copy the two state fields into a PowCountdown, let it work on DataManager, and copy the result
 * back.
 */
#include "game/screens/TimeMove.h"

#include "game/data/DataManager.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"

namespace {
engine::Ref<TimeMove>& Live() {
    static engine::Ref<TimeMove> live;
    return live;
}
}  // namespace

TimeMove* TimeMove::Current() { return Live().get(); }

TimeMove* TimeMove::Ensure() {
    if (TimeMove* t = Current()) return t;
    engine::Log::Warning("TimeMove: no energy countdown in this run; creating one");
    engine::GameObject* go = engine::GameObject::Create("TimeMove");
    go->SetTag(kTag);
    return go->AddComponent<TimeMove>();
}

void TimeMove::Awake() {
    if (TimeMove* other = Current(); other && other != this) {
        engine::Log::Warning("TimeMove: a second energy countdown removes itself");
        engine::GameObject::Destroy(this);
        return;
    }
    Live() = engine::Ref<TimeMove>(this);
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

void TimeMove::Start() {
    // A rejected duplicate may still be called before its destruction takes effect; this test,
    // repeated in Update, keeps it from touching the energy data.
    if (Current() != this) return;
    PowCountdown c = Countdown();
    c.Begin(DataManager::Instance());
    Take(c);
}

void TimeMove::Update() {
    if (Current() != this) return;
    PowCountdown c = Countdown();
    c.Update(DataManager::Instance(), engine::Time::deltaTime());
    Take(c);
}

void TimeMove::OnDestroy() {
    // A duplicate being destroyed must not clear the registration of the instance that stays.
    if (Live().get() == this) Live() = nullptr;
}

void TimeMove::StartMove() {
    PowCountdown c = Countdown();
    c.StartMove(DataManager::Instance());
    Take(c);
}

PowCountdown TimeMove::Countdown() const {
    PowCountdown c;
    c.NeedMove = NeedMove;
    c.timer = timer;
    return c;
}

void TimeMove::Take(const PowCountdown& c) {
    NeedMove = c.NeedMove;
    timer = c.timer;
}

REGISTER_COMPONENT(TimeMove)
