#pragma once
// The goods progress view ("PPPrefabs/PPTruthProgress"): the collected amount of one goods
// currency ("coin_" + id) against its target, with the goods' pictures.
#include <functional>
#include <map>
#include <string>

#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Slider.h"
#include "platform/ui/widgets/Text.h"

class WoodProgress_PP : public engine::Component {
public:
    engine::Ref<engine::Image> iconImage;
    engine::Ref<engine::Image> pauzzleImage;
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> progressText;
    engine::Ref<engine::Text> descTect;
    engine::Ref<engine::Button> getBtn;
    engine::Ref<engine::Slider> progressSlider;
    std::function<void()> closeCallback;

    void Awake() override;
    // Keys "id", "name" and optionally "curProgress" ("0" when missing).
    void SetItemData(const std::map<std::string, std::string>& map);
    void SetCloseCallback(std::function<void()> callback) { closeCallback = std::move(callback); }

    // Installs this view as the filler of the facade's progress view.
    static void InstallAsProgressView();
};
