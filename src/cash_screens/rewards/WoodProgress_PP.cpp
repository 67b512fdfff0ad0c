/*
 * Fills a progress view for one kind of goods from a string map and from the amounts the cash
 * facade holds. InstallAsProgressView registers a binder that finds this component on a given
 * view, hands it the close callback and then calls SetItemData. The button wired in Awake runs
 * that callback and destroys the view.
 */
#include "cash_screens/rewards/WoodProgress_PP.h"

#include "PPSDK/PPUtility.h"
#include "cash_screens/CashScreenKit.h"
#include "framework/util/Utility.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace {

// Looks the key up with find, so a missing key gives the default and is not inserted.
std::string Value(const std::map<std::string, std::string>& map, const std::string& key, const std::string& def) {
    auto it = map.find(key);
    return it == map.end() ? def : it->second;
}

}  // namespace

void WoodProgress_PP::Awake() {
    if (getBtn)
        getBtn->onClick.AddListener(this, [this] {
            // The callback may close what opened this view; take it first.
            auto callback = closeCallback;
            if (callback) callback();
            engine::GameObject::Destroy(gameObject());
        });
}

void WoodProgress_PP::SetItemData(const std::map<std::string, std::string>& map) {
    const std::string id = Value(map, "id", "");
    const std::string name = Value(map, "name", "");
    // Used only in the title; the slider and the progress text take their amounts from the facade.
    const std::string cur = Value(map, "curProgress", "0");
    PPSDK::IKovPPAds* facade = cash_screens::Facade();
    const engine::Cents cash = facade ? facade->GetCashCents("coin_" + id) : engine::Cents();
    // The slider gets collected / target: 30 of 120 gives 0.25. The ratio is not capped here, so
    // it passes 1 once more than the target is collected.
    const engine::Cents target = facade ? facade->GetTargetValue("coin_" + id) : engine::Cents();
    if (iconImage) {
        iconImage->sprite = PPSDK::PPUtility::LoadSourceSprite("Truth/goods_" + id);
        // Called after the sprite is assigned, because the native size is that of the current
        // sprite.
        iconImage->SetNativeSize();
    }
    if (pauzzleImage) pauzzleImage->sprite = PPSDK::PPUtility::LoadSourceSprite("Truth/goods_" + id + "_icon");
    if (titleText) titleText->text = name + " Puzzles * " + cur;
    // A target of 0 is met.
    if (progressSlider)
        progressSlider->SetValue(target > engine::Cents() ? static_cast<float>(cash.ToAmount() / target.ToAmount()) : 1.0f);
    // Formatted once and used twice, so the progress text and the description show the target in
    // the same short form.
    const std::string targetText = engine::MoneyDisplay(target, "", engine::MoneyStyle::Short);
    if (progressText) progressText->text = engine::MoneyDisplay(cash, "") + "/" + targetText;
    if (descTect)
        descTect->text = Vorelle::Utility::String::Format("Collect {0} puzzles of {1} to redeem", targetText, name);
}

void WoodProgress_PP::InstallAsProgressView() {
    // The lambda captures nothing and receives the view as an argument, so the registration does
    // not depend on any one view staying alive.
    PPSDK::PPUtility::RegisterProgressViewBinder(
        [](engine::Transform* view, const std::map<std::string, std::string>& map, std::function<void()> callback) {
            auto* progress = view ? view->gameObject()->GetComponent<WoodProgress_PP>() : nullptr;
            if (!progress) {
                engine::Log::Warning("WoodProgress_PP: the progress view has no WoodProgress_PP");
                // Returning here drops the callback as well, so nothing runs it later for this
                // view.
                return;
            }
            progress->SetCloseCallback(std::move(callback));
            progress->SetItemData(map);
        });
}

REGISTER_COMPONENT(WoodProgress_PP, FIELD(iconImage), FIELD(pauzzleImage), FIELD(titleText), FIELD(progressText),
                   FIELD(descTect), FIELD(getBtn), FIELD(progressSlider))
