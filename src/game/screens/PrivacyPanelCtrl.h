#pragma once
// The privacy question: a short text with "Accept", "Reject" and "Choose"; "Choose" shows a switch
// for personalised ads and one for analytics, stored with "Save". Opened over the start scene while
// the player has not answered the current text, and from settings to change the answer (then it
// can also be closed, keeping the answer).
#include "framework/panels/UIMonoBehaviour.h"
#include "platform/core/Object.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Text.h"

class PrivacyPanelCtrl : public UIMonoBehaviour {
public:
    static constexpr const char* kPath = "Prefabs/PrivacyPanel";

    engine::Ref<engine::Text> BodyText;
    engine::Ref<engine::Button> AcceptBtn;
    engine::Ref<engine::Button> RejectBtn;
    engine::Ref<engine::Button> ChooseBtn;
    engine::Ref<engine::GameObject> Choices;  // the two switches and "Save", shown by "Choose"
    engine::Ref<engine::Button> AdsBtn;
    engine::Ref<engine::Text> AdsLabel;
    engine::Ref<engine::Button> AnalyticsBtn;
    engine::Ref<engine::Text> AnalyticsLabel;
    engine::Ref<engine::Button> SaveBtn;
    engine::Ref<engine::Button> CloseBtn;  // only once answered: keeps the answer as it is

    void Awake() override;
    // Before a first answer the back button does not dismiss the question.
    bool OnBack() override;

    void ClickAccept();
    void ClickReject();
    void ClickChoose();
    void ToggleAds();
    void ToggleAnalytics();
    void ClickSave();

    bool ads() const { return ads_; }
    bool analytics() const { return analytics_; }

    // Opens the panel over the current scene; null when there is no UI to show it in.
    static PrivacyPanelCtrl* Open();
    // Opens it only when the player has not answered the current text yet.
    static PrivacyPanelCtrl* OpenIfUnanswered();

private:
    void ShowSwitches();
    bool ads_ = false;
    bool analytics_ = false;
};
