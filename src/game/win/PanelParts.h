#pragma once
// Pieces shared by the win and help panels.
#include <any>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/ui/resources/Sprite.h"
#include "framework/panels/PanelMaskMode.h"
#include "framework/panels/UIMonoBehaviour.h"
#include "platform/core/Owner.h"

class PowCtrl;

namespace engine {
class Button;
class GameObject;
class Image;
}  // namespace engine

namespace panels {

// The picture area of a board, in layout units.
inline constexpr engine::Vec2 kPictureSize{1042, 893};

// The picture sprite a panel was given; any other parameter counts as none.
engine::SpritePtr SpriteParam(const std::any& param);
// Shows `sprite` on `image`, sized as the board's picture.
void ShowPicture(engine::Image* image, const engine::SpritePtr& sprite);
// Where the flying energy icon lands on a "next" button: its child 0, else the button itself.
engine::GameObject* FlyTarget(const engine::Button* next);
void SetActive(const engine::Button* button, bool on);
void SetInteractable(engine::Button* button, bool on);
// Opens the template at `path` through the panel manager; null (logged) when it cannot.
UIMonoBehaviour* Open(const std::string& path, const std::any& param, PanelMaskMode mode);
// The same; `callback` runs when the panel closes, while `owner` lives.
UIMonoBehaviour* Open(engine::Owner owner, const std::string& path, const std::any& param, PanelMaskMode mode,
                      UIMonoBehaviour::ClosedCallback callback);
void LoadStartScene();

// A win panel's "next": one energy point pays for the next picture, then both buttons are
// switched off and the energy icon flies to "next" (`powCtrl`), or, without one, `toNext` runs.
// Without energy the energy panel opens (`energyClosed` runs when it closes, while `owner`
// lives); without a board (logged as `who`) nothing happens and nothing is spent.
void GoNext(const std::string& who, engine::GameObject* board, engine::Button* returnBtn, engine::Button* nextBtn,
            PowCtrl* powCtrl, const std::function<void()>& toNext);
void GoNext(const std::string& who, engine::GameObject* board, engine::Button* returnBtn, engine::Button* nextBtn,
            PowCtrl* powCtrl, const std::function<void()>& toNext, engine::Owner owner,
            UIMonoBehaviour::ClosedCallback energyClosed);

}  // namespace panels
