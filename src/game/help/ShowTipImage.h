#pragma once
// The show-picture panel ("Prefabs/ShowImagePanel", opened with ClickDisappear): the whole
// picture over the board; a tap anywhere closes it.
#include <any>

#include "framework/panels/UIMonoBehaviour.h"

class ShowTipImage : public UIMonoBehaviour {
public:
    static constexpr const char* kPath = "Prefabs/ShowImagePanel";

    // param: the picture as engine::SpritePtr; shown by the image of the panel's child 0.
    void Init(const std::any& param) override;
};
