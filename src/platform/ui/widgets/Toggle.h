#pragma once
// A toggle: a click flips isOn (inside a group that does not allow switching off, clicking the
// one that is on does nothing). `graphic` (the check mark) is shown while on, through its tint.
//
// Template entry: { "type": "Toggle", "isOn": false, "graphic": "Background/Checkmark",
//   "group": "../Group", ...Selectable keys }
#include "platform/ui/widgets/Selectable.h"
#include "platform/ui/widgets/ToggleGroup.h"
#include "platform/ui/widgets/UIEvent.h"

namespace engine {

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Ref<Graphic> graphic;
    UIEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);                  // notifies listeners and the group when it changes
    void SetIsOnWithoutNotify(bool on);
    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* g);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnPointerClick(PointerEventData& e) override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void UpdateGraphic();
    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

}  // namespace engine
