// The small cash pieces around the panels: balance labels, the flying gift and its clock, the
// shine stripes and the wallet tip panel, each over a stand-in facade.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PPSDK/PPSDKHub.h"
#include "PPSDK/PPUtility.h"
#include "PPSDK/PPWidgetConfig.h"
#include "PPSDK/PlayADs.h"
#include "cash_screens/rewards/FlyGift.h"
#include "cash_screens/rewards/FlyParentCtrl.h"
#include "cash_screens/decor/NoneSpark.h"
#include "cash_screens/decor/PPSpark.h"
#include "cash_screens/wallet/PPTipCash.h"
#include "cash_screens/wallet/UpdateCoin.h"
#include "framework/scenes/BaseScene.h"
#include "framework/boot/GI.h"
#include "framework/scenes/SceneController.h"
#include "framework/scenes/SceneType.h"
#include "platform/core/Application.h"
#include "platform/core/Registry.h"
#include "platform/core/Settings.h"
#include "platform/ui/input/EventSystem.h"
#include "platform/ui/input/Input.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/widgets/Text.h"
#include "services/UIManager.h"
#include "support/FakeCash.h"
#include "support/TestEngine.h"

namespace widgettest {
namespace {

// Checks balance labels, the flying gift, the shine stripes and the wallet tip panel by running
// them in a test engine and reading back text, positions and active flags. The base fixture starts
// the engine, attaches a scene, makes the canvas and puts a fake facade into the hub; the gift and
// tip fixtures build on it with a template written to a temp folder and with a panel opened
// through UIManager. A test changes balances, settings, the countdown value or pointer input,
// steps frames of 1/60 s, and then compares. Because hub, UIManager, settings and the countdown
// source are shared state, set-up order and TearDown matter.
class WidgetScene : public Vorelle::BaseScene {};

// The stand-in facade with balances.
class CashFacade : public testsupport::FakeCashFacade {
public:
    std::map<std::string, float> cash;
    // A currency no test has set reads as 0, because operator[] inserts a zero entry; fresh labels
    // therefore show $0.00 without any preparation.
    float GetCash(const std::string& currency) override { return cash[currency]; }
};

// Common ground of the widget tests. Objects are made under `canvas`, and the raw pointers here
// and in the derived fixtures refer to engine objects that the fixtures never delete.
class Widgets : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::TestEngine::Options o;
        // The temp folder becomes an asset root, so a template written under its Resources folder
        // can be loaded by name, as the gift test does with Test/Gift.
        o.extraAssetRoots = {content.path()};
        eng = std::make_unique<testsupport::TestEngine>(o);
        adapter = testsupport::InstallFakeAdapter();
        Vorelle::SceneController::Instance().AttachScene(Vorelle::SceneType::Of<WidgetScene>());
        canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        UIManager::Instance().SetMainCanvas(canvas);
        facade = std::make_shared<CashFacade>();
        PPSDK::PPSDKHub::Instance().PPAds = facade;
    }
    // The engine is taken down explicitly, and then the countdown source is replaced by an empty
    // one. The countdown test installs a lambda that refers to one of its own locals, so leaving
    // it installed would let a later test call it after that local is gone.
    void TearDown() override {
        eng.reset();
        PPTipCash::InstallCountdown({});
    }
    // Announces a booking without changing a balance; tests set facade->cash first. The label
    // tests read the new text straight after this call with no frame between, so they depend on
    // SendEvent delivering at once.
    void Post(const std::string& currency) {
        PPSDK::PPDLREvent::RefreshCashProgress ev(currency);
        GI::EventCtrl()->SendEvent(ev);
    }
    // The Text goes on the same object as the UpdateCoin, where Shown looks for it. Type and
    // template text are set only after AddComponent, so callers step a frame before they read the
    // first text.
    UpdateCoin* Label(WalletType type, const std::string& text) {
        engine::GameObject* go = engine::GameObject::Create("Label", canvas);
        go->AddComponent<engine::Text>();
        auto* label = go->AddComponent<UpdateCoin>();
        label->type = type;
        label->templateText = text;
        return label;
    }
    static std::string Shown(const UpdateCoin* label) { return label->GetComponent<engine::Text>()->text; }

    // Declared before `eng`, so it is destroyed after it: the folder outlives the engine that has
    // it as an asset root.
    testsupport::TempDir content;
    std::unique_ptr<testsupport::TestEngine> eng;
    std::shared_ptr<testsupport::FakeAdapter> adapter;
    std::shared_ptr<CashFacade> facade;
    engine::GameObject* canvas = nullptr;
};

// A PayPal label takes the "coin" balance and an Amazon label the "Amazon" one. An empty text
// gives a dollar sign and two decimals; in a text of its own, {0} becomes the bare number, so the
// template has to bring its own dollar sign.
TEST_F(Widgets, BalanceLabelsShowDollarsWithTwoDecimalsOrTheirOwnText) {
    struct Case {
        WalletType type;
        const char* text;
        float coin, amazon;
        const char* shown;
    };
    // The small amounts pin the rounding: 0.006 gives $0.01 and 0.004 gives $0.00. 1234.567 gives
    // $1234.57, with no thousands separator. The last template asks for {1}, which has no value,
    // so the label falls back to the plain dollar form.
    const Case cases[] = {
        {WalletType::PayPal, "", 12.5f, 3, "$12.50"},
        {WalletType::PayPal, "", 0, 3, "$0.00"},
        {WalletType::PayPal, "", 0.006f, 0, "$0.01"},
        {WalletType::PayPal, "", 0.004f, 0, "$0.00"},
        {WalletType::PayPal, "", 1234.567f, 0, "$1234.57"},
        {WalletType::Amazon, "", 12.5f, 3, "$3.00"},
        {WalletType::PayPal, "Cash: ${0}", 7.1f, 0, "Cash: $7.10"},
        {WalletType::Amazon, "{0} in gift cards", 0, 0.25f, "0.25 in gift cards"},
        {WalletType::PayPal, "{1} broken", 2, 0, "$2.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " / " + c.text);
        // Both balances are replaced before the label exists, since the label makes its first text
        // in the step that follows. A label reading the wrong currency shows up in the rows where
        // the two amounts differ.
        facade->cash = {{"coin", c.coin}, {"Amazon", c.amazon}};
        UpdateCoin* label = Label(c.type, c.text);
        eng->Step();
        EXPECT_EQ(Shown(label), c.shown);
        engine::GameObject::Destroy(label->gameObject());
    }
    // Checked after the loop because the log is kept across the cases; the {1} row is the one
    // whose text cannot be filled.
    EXPECT_TRUE(eng->log().contains("does not read")) << "a broken text is logged";
}

// Every booking refreshes every label, whatever its currency, and a label that went hears nothing.
TEST_F(Widgets, BalanceLabelsRefreshOnEveryCurrencysBooking) {
    UpdateCoin* paypal = Label(WalletType::PayPal, "");
    UpdateCoin* amazon = Label(WalletType::Amazon, "");
    eng->Step();
    EXPECT_EQ(Shown(paypal), "$0.00");
    // Both balances change before a single event goes out, so the PayPal label can reach $4.20
    // only by reacting to the Amazon event.
    facade->cash["coin"] = 4.2f;
    facade->cash["Amazon"] = 1;
    Post("Amazon");
    EXPECT_EQ(Shown(paypal), "$4.20") << "a PayPal label refreshes on an Amazon booking";
    EXPECT_EQ(Shown(amazon), "$1.00");
    facade->cash["Amazon"] = 2;
    Post("coin");
    EXPECT_EQ(Shown(amazon), "$2.00");
    engine::GameObject::Destroy(paypal->gameObject());
    // This frame lets the destruction finish before the next event is posted. A handler left
    // behind by the destroyed label would then be called on a gone object, which the log check at
    // the end looks for.
    eng->Step();
    facade->cash["Amazon"] = 3;
    Post("coin");
    EXPECT_EQ(Shown(amazon), "$3.00");
    EXPECT_FALSE(eng->log().contains("Exception")) << eng->log().dump();
}

// The gift: root (clock) -> Gift (flight) -> Points + FlyBtn; the ad controller on its own object.
class GiftTest : public Widgets {
protected:
    // The base SetUp must run first, as it creates the canvas and the engine that reads the temp
    // folder. The template has to be written before Instantiate asks for it.
    void SetUp() override {
        Widgets::SetUp();
        // The four points are the corners of a rectangle, x from -400 to 400 and y from -100 to
        // 500, starting at the upper left. The speed of 8 is the time of a lap in seconds, not a
        // velocity. FlyBtn has two roles: the clock listens to its taps and the flight moves it.
        content.Write("Resources/Test/Gift.json", R"({
          "name": "GiftRoot", "rect": { "stretch": true },
          "components": [ { "type": "FlyParentCtrl", "fields": { "flyBtn": "Gift/FlyBtn" } } ],
          "children": [ { "name": "Gift", "rect": { "stretch": true },
            "components": [ { "type": "FlyGift", "fields": { "speed": 8, "pointsNode": "Gift/Points", "target": "Gift/FlyBtn" } } ],
            "children": [
              { "name": "Points", "children": [
                { "name": "P0", "position": [-400, 500, 0] }, { "name": "P1", "position": [400, 500, 0] },
                { "name": "P2", "position": [400, -100, 0] }, { "name": "P3", "position": [-400, -100, 0] } ] },
              { "name": "FlyBtn", "rect": { "sizeDelta": [160, 160] },
                "components": [ { "type": "Image" }, { "type": "Button" } ] } ] } ] })");
        engine::GameObject* ppk = engine::GameObject::Create("PPK", canvas);
        ppk->SetTag(PPSDK::PlayADs::kTag);
        controller = ppk->AddComponent<PPSDK::PlayADs>();
        root = engine::Instantiate("Test/Gift", canvas);
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with the
        // pointers below unset.
        ASSERT_NE(root, nullptr) << eng->log().dump();
        clock = root->GetComponent<FlyParentCtrl>();
        // The template does not set PPKObj, so the clock gets the ad controller's object here,
        // before a test can tap the gift.
        clock->PPKObj = ppk;
        gift = root->transform().GetChild(0)->gameObject();
        flight = gift->GetComponent<FlyGift>();
    }
    // Physics time runs with the frames (1/60 s each).
    void Seconds(double s) { eng->Step(static_cast<int>(s * 60 + 0.5)); }

    PPSDK::PlayADs* controller = nullptr;
    engine::GameObject* root = nullptr;
    engine::GameObject* gift = nullptr;
    FlyParentCtrl* clock = nullptr;
    FlyGift* flight = nullptr;
};

// Walks through the whole cycle: wait, gift out, tap, reward flow, wait again. The 20 s count runs
// only in the waiting phase; it stands still while the gift is out and while a reward flow is
// open.
TEST_F(GiftTest, TheGiftComesEveryTwentySecondsOfPhysicsTimeAfterTheRewardFlowEnds) {
    // With a yes from the facade and no panel to report back, the flow stays open until the test
    // itself calls OnCollectAdFinish.
    facade->canShow = true;  // answered with a panel that this stand-in never opens
    EXPECT_FALSE(gift->activeSelf()) << "hidden at the start";
    // 19.9 s is 1194 frames and the next 0.2 s is 12 more, so the gift has to appear between frame
    // 1194 and frame 1206.
    Seconds(19.9);
    EXPECT_FALSE(gift->activeSelf());
    Seconds(0.2);
    ASSERT_TRUE(gift->activeSelf());
    EXPECT_TRUE(clock->needMove);

    // Shown, the clock stands: it stays out for as long as the player leaves it.
    Seconds(30);
    EXPECT_TRUE(gift->activeSelf());
    clock->flyBtn->Press();
    EXPECT_FALSE(gift->activeSelf()) << "a tap hides the gift";
    EXPECT_EQ(facade->eventNames(), std::vector<std::string>{"FreePP"}) << "a PayPal reward";
    // The reward flow runs: no new gift however long it takes.
    Seconds(45);
    EXPECT_FALSE(gift->activeSelf());
    // Stands in for the panel's report and ends the flow. The 45 s before it do not count, so a
    // full wait starts here; otherwise the gift would be out at once.
    controller->OnCollectAdFinish(true);
    Seconds(19.9);
    EXPECT_FALSE(gift->activeSelf());
    Seconds(0.2);
    EXPECT_TRUE(gift->activeSelf()) << "20 s after the flow ended";

    // A refused reward ends the flow at once.
    facade->canShow = false;
    clock->flyBtn->Press();
    // No frame runs between the tap and this check: with a refusal, the flow is over before Press
    // returns, and the next 20 s wait begins.
    EXPECT_FALSE(clock->needMove);
    Seconds(20.1);
    EXPECT_TRUE(gift->activeSelf());
    EXPECT_EQ(facade->eventNames(), (std::vector<std::string>{"FreePP", "PPPuzzle"}));
}

TEST_F(GiftTest, AFlowThatEndsAfterTheGiftWentRunsNothing) {
    // Out after 20.1 s, the gift can be tapped, and the yes from the facade leaves the clock's
    // action pending in the controller. A refusal would end the flow at once and leave nothing to
    // test.
    facade->canShow = true;
    Seconds(20.1);
    clock->flyBtn->Press();
    engine::GameObject::Destroy(root);
    // The clock has to be really gone before the controller reports, hence a frame between Destroy
    // and OnCollectAdFinish.
    eng->Step();
    controller->OnCollectAdFinish(true);  // the pending action belongs to the gone clock
    eng->Step();
    EXPECT_FALSE(eng->log().contains("Exception")) << eng->log().dump();
}

TEST_F(GiftTest, TheGiftFollowsItsClosedPathPausesWhenHiddenAndStartsOverWhenShown) {
    Seconds(20.1);
    ASSERT_TRUE(gift->activeSelf());
    eng->Step();
    // The path is read from the children of the Points node, so its size is checked once the gift
    // has been shown and has run a frame.
    ASSERT_EQ(flight->points.size(), 4u);
    engine::Transform& button = flight->target->transform();
    // The gift came out shortly before this check and has already moved a little, so the first
    // point is met within 40 units and not exactly.
    EXPECT_LT(engine::Vec3::Distance(button.localPosition(), {-400, 500, 0}), 40.0f) << "it starts at the first point";
    // Two seconds are a quarter of the 8 s lap. The six seconds added further down complete it,
    // which brings the button back to the first point and shows that the path is closed.
    Seconds(2);
    const engine::Vec3 quarter = button.localPosition();
    EXPECT_GT(engine::Vec3::Distance(quarter, {-400, 500, 0}), 200.0f) << "it flies";
    Seconds(6);
    EXPECT_LT(engine::Vec3::Distance(button.localPosition(), {-400, 500, 0}), 40.0f) << "one lap in `speed` seconds";
    Seconds(2);
    clock->flyBtn->Press();  // hidden: the flight pauses
    const engine::Vec3 paused = button.localPosition();
    // One second is far below the clock's 20 s wait, so the gift cannot come back by itself while
    // the pause is measured.
    Seconds(1);
    EXPECT_EQ(button.localPosition(), paused);
    // Shown by hand and not by the clock, so the restart is seen to come from the showing itself.
    // The button was about a quarter lap away when it was hidden.
    gift->SetActive(true);
    eng->Step();
    EXPECT_LT(engine::Vec3::Distance(button.localPosition(), {-400, 500, 0}), 40.0f) << "shown again, from the start";
    Seconds(2);
    EXPECT_GT(engine::Vec3::Distance(button.localPosition(), {-400, 500, 0}), 200.0f);
}

// Takes drags, as a board piece does.
class DragSink : public engine::Component, public engine::IBeginDragHandler, public engine::IDragHandler,
                 public engine::IEndDragHandler {
public:
    // The handlers do nothing because implementing the interfaces is enough for the event system
    // to start a drag on this object; the piece itself stays where it is.
    void OnBeginDrag(engine::PointerEventData&) override {}
    void OnDrag(engine::PointerEventData&) override {}
    void OnEndDrag(engine::PointerEventData&) override {}
};

// The piece lies at y = -600 and is 200 high, so its top edge is at -500, well below the path's
// lowest points at -100. The press therefore lands on the piece and not on the flying button.
TEST_F(GiftTest, TheGiftHoldsStillWhileSomethingIsDraggedAndFliesOnAfter) {
    engine::GameObject* piece = engine::GameObject::Create("Piece", canvas);
    piece->transform().SetIsRect(true);
    piece->transform().SetSizeDelta({200, 200});
    piece->transform().SetLocalPosition({0, -600, 0});
    // The piece needs an image that takes raycasts, or the pointer would find nothing to press.
    piece->AddComponent<engine::Image>()->raycastTarget = true;
    piece->AddComponent<DragSink>();
    Seconds(20.1);
    ASSERT_TRUE(gift->activeSelf());
    Seconds(1);
    engine::Transform& button = flight->target->transform();
    const engine::Vec2 at = piece->transform().position().xy();
    engine::Input::PushPointerDown(at);
    eng->Step();
    // The pointer moves in two frames, 60 and then 120 units from the press. The assert below
    // makes sure that a drag is really under way before the button's place is noted.
    engine::Input::PushPointerMove(at + engine::Vec2{0, 60});
    eng->Step();
    engine::Input::PushPointerMove(at + engine::Vec2{0, 120});
    eng->Step();
    ASSERT_TRUE(engine::EventSystem::current().pointer().dragging);
    const engine::Vec3 held = button.localPosition();
    Seconds(1);
    EXPECT_EQ(button.localPosition(), held) << "still while the drag lasts";
    engine::Input::PushPointerUp(at + engine::Vec2{0, 120});
    eng->Step();
    Seconds(1);
    EXPECT_GT(engine::Vec3::Distance(button.localPosition(), held), 100.0f) << "on its way again after the drop";
}

// Both stripes sweep a band fixed above their cell's parents, linearly and for ever.
TEST_F(Widgets, ShineStripesSweepTheirBandForEver) {
    // Layer and cell get offsets that differ in x and y, so the sums tell which parent counts:
    // PPSpark uses both in full, (130, 60), while NoneSpark leaves out the layer's y of 40.
    engine::GameObject* layer = engine::GameObject::Create("Layer", canvas);
    layer->transform().SetLocalPosition({100, 40, 0});
    engine::GameObject* cell = engine::GameObject::Create("Cell", layer);
    cell->transform().SetLocalPosition({30, 20, 0});

    engine::GameObject* sparkObject = engine::GameObject::Create("Spark", cell);
    auto* spark = sparkObject->AddComponent<PPSpark>();
    sparkObject->SendMessage("WaitTime");  // as the board starts it
    // B = cell + layer = (130, 60): from (-1080 - 130, 150 - 60) to (2160 - 130, 90) in 5 s.
    EXPECT_EQ(sparkObject->transform().localPosition(), engine::Vec3(-1210, 90, 0));
    eng->Step(151);  // 2.5 s (the first frame runs no time)
    // Half of the 5 s sweep must be the middle of -1210 and 2030, which is 410. The sweep covers
    // 3240 units in 300 frames, 10.8 a frame, so the tolerance of 15 allows about one frame.
    EXPECT_NEAR(sparkObject->transform().localPosition().x, (-1210.0f + 2030.0f) / 2, 15.0f) << "linear";
    EXPECT_FLOAT_EQ(sparkObject->transform().localPosition().y, 90);
    eng->Step(180);  // 5.5 s: the second sweep began from the start again
    // Half a second into the second sweep is a tenth of 3240, so x is about -886. A sweep that ran
    // on without starting over would be beyond 2030.
    EXPECT_NEAR(sparkObject->transform().localPosition().x, -1210.0f + 3240.0f * 0.1f, 15.0f);
    EXPECT_TRUE(spark->tween().IsActive());

    // NoneSpark: worldPos = own (5, 7) + cell (30, 20) + layer's x only (100) = (135, 27).
    engine::GameObject* stripeObject = engine::GameObject::Create("Stripe", cell);
    // Hidden while the component is added and the place is set, because NoneSpark works out
    // worldPos and its start at the moment it is shown. The checks after SetActive run without a
    // frame between.
    stripeObject->SetActive(false);
    stripeObject->transform().SetLocalPosition({5, 7, 0});
    auto* stripe = stripeObject->AddComponent<NoneSpark>();
    stripeObject->SetActive(true);
    EXPECT_EQ(stripe->worldPos, engine::Vec3(135, 27, 0));
    EXPECT_EQ(stripeObject->transform().localPosition(), engine::Vec3(-500 - 135, -27, 0));
    eng->Step(40);  // about 0.65 s of 1.3 s
    // The band is 1580 wide, so forty frames give -635 + 810 = 175. A frame is worth about 20
    // units, more than the tolerance, so all forty have to count.
    EXPECT_NEAR(stripeObject->transform().localPosition().x, -635.0f + 1580.0f * (40.0f / 60.0f / 1.3f), 15.0f);
    stripeObject->SetActive(false);
    EXPECT_FALSE(stripe->tween.IsActive()) << "hidden, it stops";
    stripeObject->SetActive(true);
    // The stripe had moved on before it was hidden, yet it starts from the same place, so its
    // start does not drift from one showing to the next.
    EXPECT_EQ(stripeObject->transform().localPosition(), engine::Vec3(-635, -27, 0)) << "shown, it starts over";
    EXPECT_TRUE(stripe->tween.IsActive());
}

class TipTest : public Widgets {
protected:
    // Opens the tip from its template through UIManager and runs a frame, so that its texts and
    // labels are filled. The checks are EXPECT and not ASSERT because gtest's ASSERT macros need a
    // void function; a template with another panel class gives null.
    PPTipCash* Open() {
        auto prefab = engine::Template::Load(PPSDK::PPWidgetConfig::PPTipCash);
        EXPECT_TRUE(prefab) << eng->log().dump();
        auto* panel = dynamic_cast<PPTipCash*>(UIManager::Instance().Create(prefab, {}, PanelMaskMode::Block));
        EXPECT_NE(panel, nullptr);
        eng->Step();
        return panel;
    }
    // The account button's first child holds the two labels: index 0 is the one for a bound mail,
    // index 1 the invitation to bind one.
    static bool Label(PPTipCash* tip, int i) {
        return tip->accountBtn->transform().GetChild(0)->GetChild(i)->gameObject()->activeSelf();
    }
    static int Panels() { return UIManager::Instance().GetPanelCount(); }
};

TEST_F(TipTest, TheTipCountsDownAndItsLabelTellsWhetherAMailIsBound) {
    std::optional<int64_t> left;
    // The source captures `left` by reference, so the test changes the countdown between frames
    // without installing it again.
    PPTipCash::InstallCountdown([&left] { return left; });
    PPTipCash* tip = Open();
    ASSERT_NE(tip, nullptr);
    // The text before any time is known comes from the panel itself, so it is remembered here
    // instead of being written into the test.
    const std::string shownFirst = tip->cutTimeText->text;
    EXPECT_TRUE(Label(tip, 1) && !Label(tip, 0)) << "no mail: the 'bind' label";
    struct Tick {
        std::optional<int64_t> left;
        const char* text;  // nullptr: unchanged
    };
    // The order matters, as a null text means that the previous one stays. Without a value the
    // first text remains; 3661 s is 1 h 1 min 1 s; 0 is still written, while -5 leaves the zeros
    // standing.
    const Tick ticks[] = {{std::nullopt, nullptr},
                          {3661, "Time left:01:01:01"},
                          {86399, "Time left:23:59:59"},
                          {0, "Time left:00:00:00"},
                          {-5, nullptr}};
    std::string expected = shownFirst;
    for (const Tick& t : ticks) {
        left = t.left;
        eng->Step();
        if (t.text) expected = t.text;
        EXPECT_EQ(tip->cutTimeText->text, expected);
    }
    tip->closeBtn->Press();
    eng->Step();

    // Written while no tip is open, so the next tip finds the mail when it opens.
    engine::Settings::SetString(PPSDK::PPWidgetConfig::mailAccountKey, "me@example.com");
    tip = Open();
    EXPECT_TRUE(Label(tip, 0) && !Label(tip, 1)) << "a bound mail: the 'bound' label";
    tip->closeBtn->Press();
    eng->Step();
    EXPECT_EQ(Panels(), 0);
}

// `root` as seen through a folder of links with one file left out: every other entry is a link
// to the shipped one, so the rest of the content is the real thing.
std::string MirrorWithout(const std::filesystem::path& root, const std::filesystem::path& hidden,
                          const std::filesystem::path& into) {
    namespace fs = std::filesystem;
    fs::create_directories(into);
    // Only the first part of the hidden path matters at this level: the entry of that name is
    // treated specially, and its siblings are linked whole.
    const fs::path first = *hidden.begin();
    for (const fs::directory_entry& e : fs::directory_iterator(root)) {
        const fs::path name = e.path().filename();
        if (name != first) {
            fs::create_directory_symlink(e.path(), into / name);
        } else if (std::distance(hidden.begin(), hidden.end()) > 1) {
            // With hidden = Resources/Dir/File.json, Resources becomes a real folder and the call
            // repeats inside it with Dir/File.json, then with File.json. There the path has one
            // part left, so the matching entry gets neither a link nor a folder and is missing
            // from the view.
            MirrorWithout(e.path(), hidden.lexically_relative(first), into / name);
        }
    }
    return into.string();
}

TEST_F(TipTest, WithoutTheMailPanelTheAccountButtonOnlyLogs) {
    // The shipped content has the mail panel: the roots are swapped for views without it.
    const std::string hidden = "Resources/" + std::string(PPSDK::PPWidgetConfig::PPBindMail) + ".json";
    std::vector<std::string> roots;
    // Counts the roots that had to be mirrored and also gives each mirror a folder of its own.
    int n = 0;
    for (const std::string& root : engine::Application::assetRoots())
        roots.push_back(std::filesystem::exists(std::filesystem::path(root) / hidden)
                            ? MirrorWithout(root, hidden, content / ("without-mail-" + std::to_string(n++)))
                            : root);
    // If no root held the file, nothing would have been replaced and the test would no longer show
    // what leaving it out does.
    ASSERT_GT(n, 0) << "no root holds " << hidden;
    engine::Application::SetAssetRoots(roots);
    // Templates loaded from the old roots must be forgotten, or the panel could still be found in
    // the cache.
    engine::Template::ClearCache();
    ASSERT_FALSE(PPSDK::PPUtility::HasPrefab(PPSDK::PPWidgetConfig::PPBindMail));
    PPTipCash* tip = Open();
    tip->accountBtn->Press();
    eng->Step();
    EXPECT_EQ(Panels(), 1);
    EXPECT_TRUE(eng->log().contains("no mail panel")) << eng->log().dump();
}

TEST_F(TipTest, TheAccountButtonOpensTheMailPanelAndItsCloseRefreshesTheLabel) {
    // A bare panel with an image and no mail form, so the test saves the mail itself and decides
    // when that happens.
    content.Write("Resources/PPPrefabs/PPBindMail.json",
                  R"({ "name": "PPBindMail", "rect": { "sizeDelta": [800, 800] }, "components": [ { "type": "Image" } ] })");
    engine::Template::ClearCache();
    PPTipCash* tip = Open();
    tip->accountBtn->Press();
    eng->Step();
    ASSERT_EQ(Panels(), 2);
    // The newest panel is last in the list, which here is the mail panel opened over the tip.
    UIMonoBehaviour* mail = UIManager::Instance().GetAllPanel().back().get();
    EXPECT_EQ(mail->gameObject()->name(), "PPBindMail");
    EXPECT_TRUE(mail->mask) << "a blocking mask";
    // The mail is bound while the panel is open: its close refreshes the label.
    engine::Settings::SetString(PPSDK::PPWidgetConfig::mailAccountKey, "me@example.com");
    // The tip does not watch the setting: the mail is saved, but the 'bind' label stays until the
    // mail panel closes.
    EXPECT_TRUE(Label(tip, 1));
    mail->Close();
    eng->Step();
    EXPECT_TRUE(Label(tip, 0) && !Label(tip, 1));
    tip->closeBtn->Press();
    eng->Step();

    // A bound PayPal account: the button does nothing.
    engine::Settings::SetString(PPSDK::PPWidgetConfig::PaypalAccountKey, "acct");
    // The account is saved before the tip opens, and `binded` is set by the time Open returns. A
    // press then has to leave the tip as the one open panel.
    tip = Open();
    EXPECT_TRUE(tip->binded);
    tip->accountBtn->Press();
    eng->Step();
    EXPECT_EQ(Panels(), 1);
}

}  // namespace
}  // namespace widgettest
