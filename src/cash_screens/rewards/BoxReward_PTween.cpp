/*
 * Plays a burst of icons that start one after another. Awake hides the children and schedules
 * StartTween for them; StartTween shows an icon and schedules OnStartFlyTween, which moves it to a
 * counter on the panel and destroys it on landing. The handles of these steps are kept in delays
 * and tweeners so that OnDestroy can stop what is still running. SetItemData has to come before
 * the first flight, because the target is picked from cardType and parentScript when an icon takes
 * off.
 */
#include "cash_screens/rewards/BoxReward_PTween.h"

#include <any>
#include <string>

#include "cash_screens/rewards/BoxReward_P.h"
#include "framework/boot/GI.h"
#include "framework/tasks/ICoroutineManager.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ui/widgets/Image.h"
#include "framework/ports/IAudioManager.h"
#include "framework/ports/ISpriteManager.h"

namespace {
void PlaySound(const char* clip) {
    if (IAudioManager* audio = GI::AudioMgr()) audio->PlayOneShot(clip);
}
}  // namespace

void BoxReward_PTween::Awake() {
    PlaySound("effect.mp3");
    count = transform().childCount();
    for (int32_t i = 0; i < count; ++i) {
        engine::GameObject* icon = transform().GetChild(i)->gameObject();
        icon->SetActive(false);
        // The landing callback recognises the last icon by this name: with 5 children it is
        // clip_4.
        icon->SetName(kIconPrefix + std::to_string(i));
        engine::Ref<engine::GameObject> ref(icon);
        // Icon 3, for example, appears at 0.2 + 0.1 * 3 = 0.5 s, takes off 0.3 s later and lands
        // at about 1.1 s.
        delays.push_back(GI::CoroutineMgr().Delay(this, kFirstIcon + kIconInterval * static_cast<float>(i),
                                                  [this, ref](const std::any&) { StartTween(ref); }));
    }
    if (count == 0) {
        engine::Log::Warning("BoxReward_PTween: a burst without icons ends at once");
        // Deferred instead of run inside Awake, so callbacks set right after creation can still be
        // heard.
        GI::CoroutineMgr().Delay(this, 0, [this](const std::any&) {
            ended_ = true;
            Book();
            if (animEndCallback) animEndCallback();
        });
    }
}

void BoxReward_PTween::SetItemData(WalletType type, BoxReward_P* parent) {
    cardType = type;
    parentScript = parent;
    ISpriteManager* sprites = GI::Sprite();
    if (!sprites) return;
    engine::SpritePtr sprite = sprites->GetSprite(type == WalletType::Amazon ? "AmazonTargetPos" : "PPTargetPos");
    for (int32_t i = 0; i < transform().childCount(); ++i)
        if (auto* image = transform().GetChild(i)->gameObject()->GetComponent<engine::Image>()) image->sprite = sprite;
}

void BoxReward_PTween::StartTween(const engine::Ref<engine::GameObject>& icon) {
    if (!icon) return;
    icon->SetActive(true);
    delays.push_back(GI::CoroutineMgr().Delay(this, kShowBeforeFlight,
                                              [this, icon](const std::any&) { OnStartFlyTween(icon); }));
}

void BoxReward_PTween::OnStartFlyTween(const engine::Ref<engine::GameObject>& icon) {
    if (!icon) return;
    PlaySound("get_pp_am.mp3");
    BoxReward_P* panel = parentScript.get();
    engine::GameObject* target = nullptr;
    if (panel) target = cardType == WalletType::Amazon ? panel->amazonIcon.get() : panel->paypalIcon.get();
    // Without a panel or counter the icon flies to where it already is. The tween still completes,
    // so the burst still ends and books.
    const engine::Vec3 to = target ? target->transform().position() : icon->transform().position();
    tweeners.push_back(engine::Tweens::Move(this, icon->transform(), to, kFlight).OnComplete([this, icon] {
        if (icon && icon->name() == kIconPrefix + std::to_string(count - 1) && !ended_) {
            ended_ = true;
            Book();
            if (animEndCallback) animEndCallback();
            // Every icon has landed; the empty burst goes as well.
            engine::GameObject::Destroy(gameObject());
        }
        if (icon) engine::GameObject::Destroy(icon.get());
    }));
}

void BoxReward_PTween::Book() {
    if (booked_) return;
    // Set before the call, so a booking that leads back here, for instance by destroying the
    // burst, does not run twice.
    booked_ = true;
    if (book_) book_();
}

void BoxReward_PTween::OnDestroy() {
    // The pending callbacks capture this, so they are stopped before the component goes.
    for (const engine::CoroutineHandle& h : delays) GI::CoroutineMgr().StopCoroutine(h);
    delays.clear();
    for (engine::Tween& t : tweeners) t.Kill();
    tweeners.clear();
    // Left before the icons arrived: the amount shown is still the player's, the panel is not told.
    if (!booked_) {
        engine::Log::Info("BoxReward_PTween: the burst went before its end; the reward is booked now");
        Book();
    }
}

REGISTER_COMPONENT(BoxReward_PTween)
