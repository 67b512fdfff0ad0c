/*
 * Drives the win panel with two coroutines: GenWinFpx spawns fireworks until willDes is set, and
 * TweemTime, started after the zoom, waits out the show and picks the ending. With the cash layer
 * open the reward boxes open and this panel closes; otherwise EnableObj shows the buttons, and
 * "next" goes through panels::GoNext to ToNextImage. Init supplies the picture and the board
 * object, from which ShowTotals refreshes the totals text until the buttons appear.
 */
#include "game/win/PlayWin.h"

#include <map>
#include <memory>
#include <vector>

#include "game/board/BoardUtil.h"
#include "game/data/DataManager.h"
#include "game/ports/CashPort.h"
#include "game/screens/PowCtrl.h"
#include "game/win/PanelParts.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ui/runtime/Tween.h"
#include "platform/ui/widgets/Image.h"
#include "platform/net/Cents.h"
#include "platform/ui/widgets/Text.h"
#include "services/GameUtility.h"
#include "services/PrefabConfig.h"

void PlayWin::Awake() {
    if (ReturnBtn) ReturnBtn->onClick.AddListener(this, [this] { ToStartSceneClick(); });
    if (NextBtn) NextBtn->onClick.AddListener(this, [this] { WillToNextImage(); });
    panels::SetActive(ReturnBtn.get(), false);
    panels::SetActive(NextBtn.get(), false);
    if (curPowCtrl)
        curPowCtrl->SetFlyTarget(this, panels::FlyTarget(NextBtn.get()), [this] { ToNextImage(); });
}

void PlayWin::OnEnable() {
    if (ShowImage) {
        // The wait starts when the zoom ends, so the ending comes about 0.5 + 5 = 5.5 seconds
        // after enabling, or 5 without a picture. The panel may have stopped running by then,
        // hence the check before starting a coroutine.
        engine::Tweens::Scale(this, ShowImage->transform(), kZoomScale, kZoomSeconds).OnComplete([this] {
            if (IsRunning()) StartCoroutine(TweemTime());
        });
    } else {
        StartCoroutine(TweemTime());
    }
    StartCoroutine(GenWinFpx());
}

void PlayWin::Init(const std::any& param) {
    UIMonoBehaviour::Init(param);
    ImageSprite = panels::SpriteParam(param);
    if (ImageSprite)
        panels::ShowPicture(ShowImage ? ShowImage->GetComponent<engine::Image>() : nullptr, ImageSprite);
    else
        engine::Log::Warning("PlayWin: no picture sprite given; the panel keeps its placeholder");
    // Has to come before ShowTotals, which reads the board through GameCtrlObj.
    GameCtrlObj = engine::GameObject::FindWithTag(PanelBoard::kTag);
    ShowTotals();
}

std::string PlayWin::TotalsLine(const PictureTotals& totals) {
    // Negative times count as zero and fractions are cut. 125 seconds give "2:05"; 3725 give
    // "1:02:05", since the minutes are padded only when hours are shown.
    const int64_t s = std::max<int64_t>(0, static_cast<int64_t>(totals.seconds));
    const auto two = [](int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    std::string time = s >= 3600 ? std::to_string(s / 3600) + ":" + two(s % 3600 / 60) + ":" + two(s % 60)
                                 : std::to_string(s / 60) + ":" + two(s % 60);
    std::string line = "Time " + time + "    Joins " + std::to_string(totals.joins);
    // Depends on the amount being present, not on its size, so a present zero still gets its line.
    if (totals.cashCents) line += "\nCash earned $" + engine::Cents(*totals.cashCents).Text();
    return line;
}

void PlayWin::ShowTotals() {
    if (!TotalsText) return;
    const std::optional<PictureTotals> totals = PanelBoard(GameCtrlObj.get()).Totals();
    // Hiding the text also ends the refresh, because Update polls only while it is active.
    TotalsText->gameObject()->SetActive(totals.has_value() && !buttonsShown_);
    if (totals) TotalsText->text = TotalsLine(*totals);
}

void PlayWin::Update() {
    // A reward booked while the card is up still counts.
    if (!buttonsShown_ && TotalsText && TotalsText->gameObject()->activeSelf()) ShowTotals();
}

engine::Routine PlayWin::GenWinFpx() {
    std::vector<std::shared_ptr<const engine::Template>> fireworks;
    std::string missing;
    for (const char* path : kFireworks) {
        // A missing template is skipped and named in the warning; the fireworks that did load are
        // still used.
        std::shared_ptr<const engine::Template> t = board::HasTemplate(path) ? engine::Template::Load(path) : nullptr;
        if (t)
            fireworks.push_back(std::move(t));
        else
            missing += (missing.empty() ? "" : ", ") + std::string(path);
    }
    // Static, so the warning appears once per run of the program and not on each win.
    static bool warned = false;
    if (!missing.empty() && !warned) {
        warned = true;
        engine::Log::Warning("PlayWin: no firework template " + missing + "; the win goes on without it");
    }
    // With no templates there is nothing to index below, so the coroutine ends here.
    if (fireworks.empty()) co_return;
    while (!willDes) {
        // An index equal to size() would be out of range, so this needs RandomRange to exclude its
        // upper bound: four templates use 0 to 3.
        const auto& fire = fireworks[static_cast<size_t>(GameUtility::RandomRange(0, static_cast<int>(fireworks.size())))];
        if (engine::GameObject* fx = fire->Instantiate(gameObject())) {
            // Subtracting 500 centres the horizontal spread on the panel: r1 = 200 lands at x =
            // -300. The height starts at 500.
            const int r1 = GameUtility::RandomRange(0, 1000);
            const int r2 = GameUtility::RandomRange(500, 1000);
            fx->transform().SetLocalPosition({static_cast<float>(r1 - 500), static_cast<float>(r2), -8});
            // With the default waitTime of 0.5 and a life of 5 seconds, about ten fireworks exist
            // at once.
            engine::GameObject::Destroy(fx, kFireworkLife);
        }
        co_await engine::WaitSeconds(waitTime);
    }
}

engine::Routine PlayWin::TweemTime() {
    if (ShowImage && ShowImage->transform().childCount() > 0)
        ShowImage->transform().GetChild(0)->gameObject()->SetActive(true);
    co_await engine::WaitSeconds(kShowSeconds);
    // Asked after the wait, so a cash layer that opens during the show still leads to the boxes.
    // TweenIsOver runs before Close because it needs this panel's parent and picture.
    if (CashPort::Get().IsOpen()) {
        TweenIsOver();
        willDes = true;
        Close();
    } else {
        EnableObj();
    }
}

void PlayWin::EnableObj() {
    // Stops Update from refreshing the totals and keeps ShowTotals from bringing the text back.
    buttonsShown_ = true;
    if (TotalsText) TotalsText->gameObject()->SetActive(false);
    panels::SetActive(ReturnBtn.get(), true);
    panels::SetActive(NextBtn.get(), true);
    if (BtnFPX) BtnFPX->SetActive(true);
    if (curPowCtrl) curPowCtrl->gameObject()->SetActive(true);
}

void PlayWin::TweenIsOver() {
    const int level = DataManager::Instance().curLevel;
    CashPort::Get().SetLevel(level);
    // Copied out: the boxes close long after this panel is gone.
    const engine::SpritePtr picture = ImageSprite;
    // For level 7 the boxes receive keyCount 3 and curLevel 7.
    const std::map<std::string, int> boxes{{"keyCount", kBoxKeyCount}, {"curLevel", level}};
    // The level panel follows on the canvas both open on; it goes with that canvas's scene.
    if (!panels::Open(gameObject()->parent(), kBoxRewardPath, std::any(boxes), PanelMaskMode::Block,
                      [picture](const std::any&) { OpenPPPanel(picture); })) {
        // Boxes that never opened will never report closing, so the level panel has to be opened
        // here or the win would end with nothing on screen to continue from.
        engine::Log::Warning("PlayWin: the reward boxes did not open; straight on to the level-complete panel");
        OpenPPPanel(picture);
    }
}

void PlayWin::OpenPPPanel(const engine::SpritePtr& picture) {
    panels::Open(PrefabConfig::WinPanel_PP, std::any(picture), PanelMaskMode::Block);
}

void PlayWin::ToStartSceneClick() { panels::LoadStartScene(); }

void PlayWin::WillToNextImage() {
    // The lambda serves only a panel without curPowCtrl; with one, the callback registered in
    // Awake makes the same call after the flight.
    panels::GoNext("PlayWin", GameCtrlObj.get(), ReturnBtn.get(), NextBtn.get(), curPowCtrl.get(),
                   [this] { ToNextImage(); });
}

void PlayWin::ToNextImage() {
    PanelBoard(GameCtrlObj.get()).ToNextLevel(kWho);
    // Ends the firework loop at its next check.
    willDes = true;
    Close();
}

REGISTER_COMPONENT(PlayWin, FIELD(ShowImage), FIELD(ReturnBtn), FIELD(NextBtn), FIELD(BtnFPX), FIELD(ImageSprite),
                   FIELD(curPowCtrl), FIELD(waitTime), FIELD(TotalsText))
