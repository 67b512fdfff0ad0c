/*
 * Puts the sprite handed to Init on the panel's first child; if the sprite or the Image is
 * missing, it logs a warning and leaves the picture unchanged.
 */
#include "game/help/ShowTipImage.h"

#include "game/win/PanelParts.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ui/widgets/Image.h"

void ShowTipImage::Init(const std::any& param) {
    UIMonoBehaviour::Init(param);
    engine::SpritePtr sprite = panels::SpriteParam(param);
    if (!sprite) {
        engine::Log::Warning("ShowTipImage: no picture sprite given; the panel keeps its placeholder");
        return;
    }
    engine::Transform& root = transform();
    // The count is checked first, so a panel without children ends in the warning below.
    engine::Image* image = root.childCount() > 0 ? root.GetChild(0)->gameObject()->GetComponent<engine::Image>() : nullptr;
    if (!image) {
        engine::Log::Warning("ShowTipImage: child 0 of the panel has no Image for the picture");
        return;
    }
    panels::ShowPicture(image, sprite);
}

REGISTER_COMPONENT(ShowTipImage)
