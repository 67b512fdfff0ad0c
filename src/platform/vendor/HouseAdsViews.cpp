/*
 * Builds and runs the ads' on-screen parts: a full-screen ad, banner strips and a debugging panel,
 * each on its own canvas that outlives scene loads. HouseAdsViews creates a root, sets the
 * component's fields and only then calls Build, which makes the child nodes and draws the first
 * state. From then on Update drives the view: the full-screen ad counts its own time and reports
 * reward and close to HouseAds, while the banner and the debugger poll HouseAds and redraw from
 * what it returns.
 */
#include "platform/vendor/HouseAdsViews.h"

#include <cmath>
#include <map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"
#include "platform/vendor/HouseAdsViewComponents.h"

namespace engine::vendor {

namespace {

// Look: dark slate stage, white card, warm orange accent, gold for the reward.
constexpr Color kStage{0.07f, 0.08f, 0.12f, 1};
constexpr Color kCard{1, 1, 1, 1};
constexpr Color kAccent{0.98f, 0.55f, 0.16f, 1};
constexpr Color kGold{1.0f, 0.882f, 0.337f, 1};
constexpr Color kSlate{0.16f, 0.19f, 0.26f, 1};
constexpr Color kTrack{0.85f, 0.87f, 0.91f, 1};
// The strip before its ad arrives: a quiet grey panel, never a bare white bar.
constexpr Color kPlaceholder{0.92f, 0.93f, 0.95f, 1};
constexpr Color kPlaceholderEdge{0.80f, 0.82f, 0.86f, 1};
constexpr Color kPlaceholderText{0.36f, 0.39f, 0.45f, 1};

// A view that closes itself leaves its entry here, so the code below tests a Ref before using it
// and counts on a destroyed object testing false.
struct Views {
    Ref<GameObject> fullScreen;
    std::map<std::string, Ref<GameObject>> banners;
    Ref<GameObject> debugger;
};

Views& HouseAdViews() {
    static Views v;
    return v;
}

GameObject* Node(const std::string& name, GameObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                 Vec2 anchored, Vec2 size) {
    GameObject* go = GameObject::Create(name, parent);
    Transform& t = go->transform();
    t.SetIsRect(true);
    t.SetAnchorMin(anchorMin);
    t.SetAnchorMax(anchorMax);
    t.SetPivot(pivot);
    t.SetSizeDelta(size);
    t.SetAnchoredPosition(anchored);
    return go;
}

GameObject* Stretch(const std::string& name, GameObject* parent, float padding = 0) {
    // A negative size on stretched anchors shrinks the node: padding 12 gives -24 each way, so the
    // banner's 1070 x 178 strip leaves 1046 x 154 for its content.
    return Node(name, parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * padding, -2 * padding});
}

Image* AddImage(GameObject* go, Color c, bool raycast) {
    Image* img = go->AddComponent<Image>();
    img->color = c;
    img->raycastTarget = raycast;
    return img;
}

Text* AddText(GameObject* go, const std::string& s, int size, Color c, TextAnchor align, bool bold = false) {
    Text* t = go->AddComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->color = c;
    t->alignment = align;
    t->fontStyle = bold ? FontStyle::Bold : FontStyle::Normal;
    t->raycastTarget = false;
    return t;
}

GameObject* RootCanvas(const std::string& name, int sortOrder) {
    GameObject* root = GameObject::Create(name);
    GameObject::DontDestroyOnLoad(root);
    Canvas* c = root->AddComponent<Canvas>();
    c->sortOrder = sortOrder;
    return root;
}

// A round-ish close button of 120 x 120 units in the top-right corner.
GameObject* CloseButton(GameObject* parent, Owner owner, std::function<void()> onClick) {
    GameObject* b = Node("Close", parent, {1, 1}, {1, 1}, {1, 1}, {-48, -48}, {120, 120});
    AddImage(b, Color{1, 1, 1, 0.92f}, true);
    auto* tap = b->AddComponent<HouseAdsTap>();
    tap->onClick = std::move(onClick);
    // The callbacks passed in capture their view as a bare pointer; the view is therefore their
    // owner, and the tap checks it before calling.
    tap->owner = std::move(owner);
    AddText(Stretch("Label", b), "X", 56, kSlate, TextAnchor::MiddleCenter, true);
    return b;
}

}  // namespace

// ---- tap ----

void HouseAdsTap::OnPointerClick(PointerEventData&) {
    if (onClick && owner.alive()) onClick();
}

// ---- full screen ----

void HouseAdsFullScreen::Build() {
    // `format`, `unitId` and `settings` must be set before this runs, because the title, colours
    // and unit line are written once here.
    GameObject* root = gameObject();
    GameObject* stage = Stretch("Stage", root);
    AddImage(stage, kStage, true);  // catches every touch meant for the game underneath

    bool video = format == HouseAdFormat::Rewarded;
    AddText(Node("Title", stage, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -200}, {960, 90}),
            video ? "Rewarded video" : "Sponsored", 64, Color::white(), TextAnchor::MiddleCenter, true);

    GameObject* card = Node("Ad", stage, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {900, 900});
    AddImage(card, kCard, true);
    std::string unit = unitId;
    HouseAdFormat f = format;
    auto* cardTap = card->AddComponent<HouseAdsTap>();
    cardTap->owner = cardTap;  // captures nothing that dies before the tap
    cardTap->onClick = [f, unit] { HouseAds::ViewClicked(f, unit); };
    AddImage(Node("Banner", card, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 300}), kAccent, false);
    AddText(Node("Brand", card, {0, 1}, {1, 1}, {0.5f, 1}, {0, -60}, {-96, 180}), "House Ads", 96, Color::white(),
            TextAnchor::MiddleCenter, true);
    // Fits between its neighbours in the 900-high card: 900 - 420 = 480 high and centred 90 below
    // the middle, it spans 120 to 600 from the bottom, under the accent band (600 to 900) and
    // above the unit line (36 to 86).
    AddText(Node("Pitch", card, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -90}, {-120, -420}),
            "More pictures, more puzzles.\nTap to learn more.", 44, kSlate, TextAnchor::MiddleCenter);
    AddText(Node("Unit", card, {0, 0}, {1, 0}, {0.5f, 0}, {0, 36}, {-96, 50}), settings.networkName + " / " + unitId,
            30, Color{0.35f, 0.38f, 0.45f, 1}, TextAnchor::MiddleCenter);

    GameObject* track = Node("Track", stage, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 360}, {900, 28});
    AddImage(track, kTrack, false);
    // The fill grows by its right anchor, so it needs no sprite.
    progress_ = AddImage(Node("Fill", track, {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0}), video ? kGold : kAccent, false);

    countdown_ = AddText(Node("Countdown", stage, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 220}, {960, 90}), "", 48,
                         Color::white(), TextAnchor::MiddleCenter, true);

    closeButton_ = CloseButton(stage, this, [this] { Close(); });
    // Sets the close button's state at once, so that an interstitial with a delay does not show it
    // before the first Update.
    Refresh();
}

bool HouseAdsFullScreen::canClose() const {
    if (closed_) return false;
    // A rewarded video can close from the start, with or without its reward. An interstitial with
    // a 2 s delay refuses at 1.5 s and agrees at 2 s; the epsilon keeps a sum of frame times that
    // lands a hair short from costing another frame.
    return format == HouseAdFormat::Rewarded || elapsed_ + Time::kEpsilon >= settings.interstitialCloseDelay;
}

bool HouseAdsFullScreen::Close() {
    if (!canClose()) return false;
    // Set before the report and the destroy, so that a second tap or a nested call is refused by
    // canClose and the close is reported once.
    closed_ = true;
    HouseAds::ViewClosed(format, unitId);
    GameObject::Destroy(gameObject());
    return true;
}

void HouseAdsFullScreen::Update() {
    if (closed_) return;
    elapsed_ += Time::deltaTime();
    // The flag limits the grant to one report. Closing earlier stops the count, so
    // ViewRewardEarned is then not reached.
    if (format == HouseAdFormat::Rewarded && !rewarded_ && elapsed_ + Time::kEpsilon >= settings.videoLength) {
        rewarded_ = true;
        HouseAds::ViewRewardEarned(unitId);
    }
    Refresh();
    bool finished = format == HouseAdFormat::Rewarded ? rewarded_ : canClose();
    // Comes last because it destroys this object, and after the grant so that an auto-closed video
    // reports its reward before its closing.
    if (settings.autoClose && finished) Close();
}

void HouseAdsFullScreen::Refresh() {
    double length = format == HouseAdFormat::Rewarded ? settings.videoLength : settings.interstitialCloseDelay;
    // A length of 0 gives a full bar instead of a division by zero. A 5 s video at 2 s gives 0.4.
    float done = length <= 0 ? 1.f : static_cast<float>(std::min(1.0, elapsed_ / length));
    if (progress_) progress_->transform().SetAnchorMax({done, 1});
    if (countdown_) {
        if (format == HouseAdFormat::Rewarded) {
            // Rounds up, so at 4.2 s of 5 the 0.8 s left reads 1. Taking off the epsilon first
            // keeps a remainder a hair over 3 from reading 4.
            int left = static_cast<int>(std::ceil(std::max(0.0, settings.videoLength - elapsed_) - Time::kEpsilon));
            countdown_->text = rewarded_ ? "Reward granted - close to collect" : "Reward in " + std::to_string(left) + " s";
            countdown_->color = rewarded_ ? kGold : Color::white();
        } else {
            countdown_->text = canClose() ? "" : "You can close this ad soon";
        }
    }
    if (closeButton_) closeButton_->SetActive(canClose());
}

// ---- banner ----

void HouseAdsBanner::Build() {
    GameObject* root = gameObject();
    // Bottom centre, the width of the screen less 10 units, one sixth of that high.
    strip_ = Node("Strip", root, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0}, {1070, 178});
    background_ = AddImage(strip_.get(), Color::white(), true);
    std::string unit = unitId;
    auto* stripTap = strip_->AddComponent<HouseAdsTap>();
    stripTap->owner = stripTap;
    stripTap->onClick = [unit] { HouseAds::ViewClicked(HouseAdFormat::Banner, unit); };
    placeholder_ = Stretch("Placeholder", strip_.get());
    AddImage(placeholder_.get(), kPlaceholderEdge, false);
    AddImage(Stretch("Panel", placeholder_.get(), 3), kPlaceholder, false);
    AddText(Stretch("Label", placeholder_.get()), "Ad", 40, kPlaceholderText, TextAnchor::MiddleCenter, true);
    content_ = Stretch("Content", strip_.get(), 12);
    AddImage(Node("Badge", content_.get(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {8, 0}, {140, 140}), kAccent, false);
    AddText(Node("AdLabel", content_.get(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {8, 0}, {140, 140}), "AD", 48,
            Color::white(), TextAnchor::MiddleCenter, true);
    // The content is 1046 wide: less 200 leaves 846, and the shift of 84 puts the text from 184 to
    // 1030, clear of the badge that ends at 148.
    AddText(Node("Line", content_.get(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {84, 0}, {-200, 0}),
            "House Ads - more puzzles to play", 40, kSlate, TextAnchor::MiddleLeft, true);
    // Run once now so that a banner that is still hidden does not appear for a frame.
    Update();
}

void HouseAdsBanner::Update() {
    HouseAds::BannerState b = HouseAds::bannerState(unitId);
    bool visible = b.exists && b.visible;
    // Only the strip is switched, not the root that carries this component, so polling goes on
    // while the banner is hidden and can bring it back.
    if (strip_ && strip_->activeSelf() != visible) strip_->SetActive(visible);
    if (background_) background_->color = b.background;
    if (content_ && content_->activeSelf() != b.loaded) content_->SetActive(b.loaded);
    if (placeholder_ && placeholder_->activeSelf() == b.loaded) placeholder_->SetActive(!b.loaded);
    if (visible && b.loaded) HouseAds::BannerImpression(unitId);
}

// ---- debugger ----

void HouseAdsDebugger::Build() {
    GameObject* root = gameObject();
    AddImage(Stretch("Shade", root), Color{0, 0, 0, 0.55f}, true);
    GameObject* panel = Node("Panel", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {960, 1100});
    AddImage(panel, kCard, true);
    AddText(Node("Title", panel, {0, 1}, {1, 1}, {0.5f, 1}, {0, -48}, {-96, 80}), "House Ads debugger", 56, kSlate,
            TextAnchor::MiddleLeft, true);
    list_ = AddText(Node("Units", panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -60}, {-96, -240}), "", 36, kSlate,
                    TextAnchor::UpperLeft);
    CloseButton(panel, this, [this] { GameObject::Destroy(gameObject()); });
    Update();
}

void HouseAdsDebugger::Update() {
    std::string text = "network: " + HouseAds::settings().networkName + (HouseAds::isInitialized() ? " (ready)" : " (starting)") + "\n";
    auto units = HouseAds::Units();
    if (units.empty()) text += "no ad units yet";
    for (auto& u : units) text += std::string(HouseAdFormatName(u.format)) + "  " + u.adUnitId + ": " + HouseAdLoadStateName(u.state) + "\n";
    // The text is rebuilt on each update but handed to the widget only when it has changed.
    if (text != shown_ && list_) {
        shown_ = text;
        list_->text = text;
    }
}

// ---- the views' registry ----

void HouseAdsViews::OpenFullScreen(HouseAdFormat format, const std::string& adUnitId, const HouseAdsSettings& settings) {
    // One full-screen ad at a time: an earlier one is removed at once without going through Close,
    // so it sends no ViewClosed.
    if (HouseAdViews().fullScreen) GameObject::DestroyImmediate(HouseAdViews().fullScreen.get());
    GameObject* root = RootCanvas("HouseAdsFullScreen", kSortOrder);
    auto* view = root->AddComponent<HouseAdsFullScreen>();
    view->format = format;
    view->unitId = adUnitId;
    view->settings = settings;
    view->Build();
    HouseAdViews().fullScreen = root;
}

bool HouseAdsViews::PressClose() {
    GameObject* go = HouseAdViews().fullScreen.get();
    if (!go) return false;
    auto* view = go->GetComponent<HouseAdsFullScreen>();
    return view && view->Close();
}

void HouseAdsViews::SyncBanner(const std::string& adUnitId) {
    // The lookup adds an empty entry for a new id; it stays empty while the network has no banner
    // for the unit, and a later call tries again.
    auto& slot = HouseAdViews().banners[adUnitId];
    if (!slot) {
        if (!HouseAds::bannerState(adUnitId).exists) return;
        GameObject* root = RootCanvas("HouseAdsBanner", kSortOrder - 10);
        auto* view = root->AddComponent<HouseAdsBanner>();
        view->unitId = adUnitId;
        view->Build();
        slot = root;
        return;
    }
    // Applies a state change now instead of at the next frame; a new banner has already had this
    // from Build.
    slot->GetComponent<HouseAdsBanner>()->Update();
}

void HouseAdsViews::OpenDebugger() {
    if (HouseAdViews().debugger) return;
    GameObject* root = RootCanvas("HouseAdsDebugger", kSortOrder - 20);
    root->AddComponent<HouseAdsDebugger>()->Build();
    HouseAdViews().debugger = root;
}

void HouseAdsViews::DestroyAll() {
    // References are copied out and the registry emptied before the destroys, so a view opened
    // afterwards gets a new root and not one about to go. Close is not called, so no close reports
    // come from here.
    std::vector<Ref<GameObject>> all{HouseAdViews().fullScreen, HouseAdViews().debugger};
    for (auto& [id, b] : HouseAdViews().banners) all.push_back(b);
    HouseAdViews() = Views{};
    for (auto& r : all)
        if (r) GameObject::Destroy(r.get());
}

}  // namespace engine::vendor
