/*
 * Turns a picture button into a way into the game scene. The sprite name of child 0 is the
 * picture's index, which both SetProgress and ToNextScene get from PictureIndex; both do nothing
 * when it is -1. Awake finds or makes the overlay shared by the buttons, and ToNextScene fades it
 * in before loading.
 */
#include "game/screens/LoadPress.h"

#include <charconv>

#include "framework/boot/GI.h"
#include "framework/scenes/GameScene.h"
#include "framework/scenes/SceneController.h"
#include "game/data/DataManager.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"
#include "platform/ui/runtime/Tween.h"

namespace {

// Returns null for a null parent or an index past the last child, so lookups can be chained. The
// index must not be negative.
engine::GameObject* Child(const engine::GameObject* go, int i) {
    if (!go || i >= go->transform().childCount()) return nullptr;
    return go->transform().GetChild(i)->gameObject();
}

void LoadGameScene() { GI::SceneCtrl().LoadScene<GameScene>(); }

}  // namespace

void LoadPress::Awake() {
    if (auto* button = GetComponent<engine::Button>()) button->onClick.AddListener(this, [this] { ToNextScene(); });
    // The tag lets later buttons find the overlay an earlier one made, instead of each making its
    // own.
    GenLoadTween = engine::GameObject::FindWithTag(kOverlayTag);
    if (!GenLoadTween && loadTweenPrefab) {
        GenLoadTween = loadTweenPrefab.Instantiate();
        if (GenLoadTween) GenLoadTween->SetTag(kOverlayTag);
    }
    if (!GenLoadTween) return;
    // The overlay has to survive the scene change it covers.
    engine::GameObject::DontDestroyOnLoad(GenLoadTween.get());
    if (engine::GameObject* fade = Child(GenLoadTween.get(), 0)) fade->SetActive(false);
}

int LoadPress::PictureIndex() const {
    engine::GameObject* pic = Child(gameObject(), 0);
    auto* image = pic ? pic->GetComponent<engine::Image>() : nullptr;
    if (!image || !image->sprite) {
        engine::Log::Warning("LoadPress: " + gameObject()->name() + " shows no picture");
        return -1;
    }
    const std::string& name = image->sprite->name();
    int index = -1;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), index);
    const DataManager& data = DataManager::Instance();
    // The whole name must be a number: "12" passes, "12a" stops short of the end, an empty name is
    // a parse error, and "-1" parses but is out of range. An index must also lie below curImages.
    if (ec != std::errc() || end != name.data() + name.size() || index < 0 || index >= data.curImages) {
        engine::Log::Warning("LoadPress: picture name \"" + name + "\" is not a picture index");
        return -1;
    }
    return index;
}

void LoadPress::SetProgress() {
    const int index = PictureIndex();
    if (index < 0) return;
    const int p = DataManager::Instance().GetMaxProgress(index);
    engine::GameObject* done = Child(gameObject(), 1);
    engine::GameObject* badge = Child(gameObject(), 2);
    // At 45 the badge reads "45%"; 0 hides it, and 100 shows the completed mark without touching
    // the badge.
    if (p != 0 && p != 100 && badge) {
        badge->SetActive(true);
        if (auto* label = Child(badge, 0) ? Child(badge, 0)->GetComponent<engine::Text>() : nullptr)
            label->text = std::to_string(p) + "%";
    }
    if (p == 100 && done) done->SetActive(true);
    if (p == 0 && badge) badge->SetActive(false);
}

void LoadPress::ToNextScene() {
    const int index = PictureIndex();
    if (index < 0) return;
    DataManager& data = DataManager::Instance();
    // Set before the paths split, so the chosen picture is in place whether the scene loads at
    // once or after the fade.
    data.curImageIndex = index;
    data.GenNewData(index);
    engine::GameObject* fade = Child(GenLoadTween.get(), 0);
    auto* image = fade ? fade->GetComponent<engine::Image>() : nullptr;
    if (!image) {
        // No overlay to cover the load: go at once rather than leave the tap unanswered.
        LoadGameScene();
        return;
    }
    fade->SetActive(true);
    // The overlay may be gone when the fade ends, so the callback checks this reference; the scene
    // is loaded either way.
    engine::Ref<engine::GameObject> fadeRef(fade);
    engine::Tweens::Color(this, *image, engine::Color{1, 1, 1, 1}, kFadeSeconds).OnComplete([fadeRef] {
        if (fadeRef)
            for (int i = 0; i < 2; ++i)
                if (engine::GameObject* visual = Child(fadeRef.get(), i)) visual->SetActive(true);
        LoadGameScene();
    });
}

REGISTER_COMPONENT(LoadPress, FIELD(loadTweenPrefab))
