// Controls, layout, text measurement and the canvas's coordinate chain.
#include "UiTestSupport.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/input/EventSystem.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/input/Input.h"
#include "platform/ui/widgets/InputField.h"
#include "platform/ui/widgets/LayoutGroup.h"
#include "platform/ui/render/RectTransformUtility.h"
#include "platform/ui/input/ScriptedPointer.h"
#include "platform/ui/widgets/Slider.h"
#include "platform/ui/widgets/Text.h"
#include "platform/ui/widgets/Toggle.h"
#include "platform/ui/widgets/ToggleGroup.h"

using namespace engine;

namespace {

// Drives the UI controls through an engine that the test itself steps frame by frame. The fixture
// starts an engine, instantiates a settings panel and runs one frame, so each of its tests gets a
// fresh panel and looks up controls by path. Tests then act by calling a control directly or by
// queueing pointer, text or key input, which is handled only as frames are stepped. The tests
// without the fixture build what they need themselves, and layout is forced with
// Canvas::UpdateCanvases where no frame is run.
class Panel : public ::testing::Test {
protected:
    // Constructed before SetUp runs, so an engine already exists when the panel is instantiated.
    testsupport::TestEngine eng{uitest::Options()};
    GameObject* root = nullptr;
    void SetUp() override {
        root = Instantiate("UITest/SettingsPanel");
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests use root
        // without checking it again.
        ASSERT_NE(root, nullptr);
        eng.Step(1);
    }
    template <class T>
    T* Get(const char* path) {
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        // A missing object is reported here with its path, but a missing component just gives
        // null, which callers have to check before use.
        GameObject* go = root->FindChild(path);
        EXPECT_NE(go, nullptr) << path;
        return go ? go->GetComponent<T>() : nullptr;
    }
    // Steps frames until the script has finished, then one more. The 1000 bounds the wait, so a
    // script that never ends fails the test instead of hanging it. The ASSERT leaves only this
    // helper; the calling test carries on.
    void Run(ScriptedPointer& p) { ASSERT_TRUE(eng.StepUntil([&] { return p.done(); }, 1000)); eng.Step(1); }
};

TEST_F(Panel, TheCanvasChainWorldScreenLocalIsExact) {
    // No display: 1080 x 1920 at scale 1. With a smaller screen everything scales on width.
    auto* canvas = root->GetComponent<Canvas>();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1);
    // Half the reference width gives scale 540 / 1080 = 0.5, while the canvas keeps its layout
    // size: 540 / 0.5 by 960 / 0.5 is still 1080 x 1920.
    Screen::SetSize(540, 960);
    Canvas::UpdateCanvases();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    EXPECT_EQ(canvas->size(), (Vec2{1080, 1920}));
    Transform& ok = root->FindChild("Panel/OkButton")->transform();
    Vec3 world = ok.TransformPoint({10, -20, 0});
    Vec2 screen = RectTransformUtility::WorldToScreenPoint(nullptr, world);
    // The button's pivot lies at (540, 450) in layout units, so the offset point lands on screen
    // at (275, 215).
    EXPECT_NEAR(screen.x, (540 + 10) * 0.5f, 1e-3);
    EXPECT_NEAR(screen.y, (450 - 20) * 0.5f, 1e-3);
    Vec2 local;
    // The way back has to undo the scale and the button's position, returning the same (10, -20)
    // that went in.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(ok, screen, nullptr, local));
    EXPECT_NEAR(local.x, 10, 1e-3);
    EXPECT_NEAR(local.y, -20, 1e-3);
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(ok, screen));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(ok, {0, 0}));
    // With zero scale every local point falls on the same spot, so no inverse exists and the
    // conversion must report failure instead of a made-up point.
    ok.SetLocalScale({0, 0, 1});
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(ok, screen, nullptr, local));
    Screen::Reset();
}

TEST_F(Panel, TogglesInAGroupKeepExactlyOneOn) {
    auto* groupGo = GameObject::Create("Group", root);
    auto* group = groupGo->AddComponent<ToggleGroup>();
    std::vector<Toggle*> t;
    std::vector<int> changes(3, 0);
    for (int i = 0; i < 3; ++i) {
        auto* go = GameObject::Create("T" + std::to_string(i), groupGo);
        // Centres at -300, 0 and 300 with a width of 150 leave gaps between the toggles, so a tap
        // hits just one.
        go->transform().SetAnchoredPosition({-300.0f + static_cast<float>(300 * i), 0});
        go->transform().SetSizeDelta({150, 150});
        go->AddComponent<Image>();
        t.push_back(go->AddComponent<Toggle>());
        t.back()->SetGroup(group);
        t.back()->onValueChanged.AddListener(engine::Owner::Process(), [&changes, i](bool) { ++changes[static_cast<size_t>(i)]; });
    }
    EXPECT_TRUE(t[0]->isOn()) << "a group without switch-off turns its first toggle on";
    ScriptedPointer p;
    p.Tap(ScriptedPointer::ScreenPointOf(t[2]->gameObject()));
    Run(p);
    EXPECT_FALSE(t[0]->isOn());
    EXPECT_TRUE(t[2]->isOn());
    // One call for toggle 0 going off and one for toggle 2 going on. Toggle 0's automatic
    // switch-on is not counted, and toggle 1 never changed.
    EXPECT_EQ(changes, (std::vector<int>{1, 0, 1}));
    p.Tap(ScriptedPointer::ScreenPointOf(t[2]->gameObject()));  // clicking the one that is on
    Run(p);
    // A tap would normally turn this toggle off; the group refuses because that would leave none
    // on.
    EXPECT_TRUE(t[2]->isOn());
    EXPECT_EQ(group->ActiveToggles().size(), 1u);
    // Once switching off is allowed, the same toggle may go off and leave the group empty.
    group->allowSwitchOff = true;
    t[2]->SetIsOn(false);
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(Panel, TheSliderFollowsCodeAndPointer) {
    auto* s = Get<Slider>("Panel/Volume");
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->value(), 0.5f);
    // Records notifications only, so its length shows which changes were announced: SetValue(2)
    // adds the clamped 1 as seen[0], and repeating 1 adds nothing.
    std::vector<float> seen;
    s->onValueChanged.AddListener(engine::Owner::Process(), [&](float v) { seen.push_back(v); });
    s->SetValue(2);  // clamped
    EXPECT_FLOAT_EQ(s->value(), 1);
    // The fill shows the value through its right anchor, so a full slider puts it at 1.
    EXPECT_FLOAT_EQ(root->FindChild("Panel/Volume/Fill Area/Fill")->transform().anchorMax().x, 1);
    s->SetValue(1);  // unchanged: no notification
    EXPECT_EQ(seen.size(), 1u);
    // Press at a quarter of the bar (bar x 140..940) and drag to three quarters.
    ScriptedPointer p;
    // On a bar 800 wide, (340 - 140) / 800 = 0.25 and (740 - 140) / 800 = 0.75.
    p.Press({340, 1210}).MoveTo({740, 1210}, 4).Release();
    Run(p);
    // One entry from code, one from the press and at least one from the drag. The press alone
    // already moves the value, which is why seen[1] is 0.25.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_NEAR(seen[1], 0.25f, 1e-3);
    EXPECT_NEAR(s->value(), 0.75f, 1e-3);
    // NaN compares false with everything, so a plain range clamp could let it through; the last
    // good value has to stay.
    s->SetValue(NAN);
    EXPECT_NEAR(s->value(), 0.75f, 1e-3) << "a non-number is ignored";
}

TEST_F(Panel, TheEmailFieldTakesTypedTextFilteredAndLimited) {
    auto* f = Get<InputField>("Panel/Email");
    ASSERT_NE(f, nullptr);
    auto* shown = Get<Text>("Panel/Email/Text");
    auto* placeholder = Get<Text>("Panel/Email/Placeholder");
    std::string ended;
    f->onEndEdit.AddListener(engine::Owner::Process(), [&](const std::string& s) { ended = s; });
    EXPECT_TRUE(placeholder->enabled());
    Input::PushText("ignored");  // not focused yet
    ScriptedPointer p;
    p.Tap(ScriptedPointer::ScreenPointOf(f->gameObject()));
    Run(p);
    ASSERT_TRUE(f->isFocused());
    // The space is dropped, leaving "anna".
    Input::PushText("ann a");
    Input::PushText("@mail.com");
    Input::PushText("<b>\xC3\xA9");  // only the b is an email character
    Input::PushKey(KeyCode::Backspace);
    eng.Step(1);
    EXPECT_EQ(f->text(), "anna@mail.com");
    EXPECT_EQ(shown->text, "anna@mail.com");
    EXPECT_FALSE(placeholder->enabled());
    Input::PushText(std::string(60, 'x'));
    eng.Step(1);
    // The 13 characters already there leave room for 27 of the 60, as the field stops at 40.
    EXPECT_EQ(f->text().size(), 40u);
    // A press elsewhere ends the edit.
    p.Tap({540, 1800});
    Run(p);
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(ended, f->text());
    Input::PushText("zzz");
    eng.Step(1);
    EXPECT_EQ(f->text().size(), 40u);
}

// Accepts is called without an engine or a field: it decides from the content type, the current
// text, the insert position and the character.
TEST(InputFieldFilter, ContentTypes) {
    struct Case {
        ContentType type;
        std::string current;
        char32_t c;
        bool ok;
    };
    const Case cases[] = {
        {ContentType::EmailAddress, "", U'a', true},     {ContentType::EmailAddress, "a", U'@', true},
        {ContentType::EmailAddress, "a", U' ', false},   {ContentType::EmailAddress, "a", U'<', false},
        {ContentType::IntegerNumber, "", U'-', true},    {ContentType::IntegerNumber, "1", U'-', false},
        {ContentType::IntegerNumber, "1", U'x', false},  {ContentType::DecimalNumber, "1.5", U'.', false},
        {ContentType::Pin, "", U'7', true},              {ContentType::Standard, "", U'\n', false},
        {ContentType::Standard, "", U'\u00e9', true},
    };
    // The position passed is the end of the current text. That is why a minus is accepted into an
    // empty integer but not after "1", and a second point is refused after "1.5".
    for (const Case& c : cases)
        EXPECT_EQ(InputField::Accepts(c.type, c.current, c.current.size(), c.c), c.ok)
            << static_cast<int>(c.type) << " " << static_cast<uint32_t>(c.c);
}

TEST_F(Panel, OnlyValidUtf8EntersTheField) {
    // Typed or set text keeps its valid code points; every invalid sequence is skipped, so what
    // the field holds always encodes (a store or the wire rejects invalid UTF-8).
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    };
    // Each bad sequence sits beside plain letters, so a case also fails if skipping swallows a
    // good neighbour: in the cut-off case E2 82 goes but the y after it stays.
    const Case cases[] = {
        {"ascii and two- to four-byte forms", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"the last code point", "x\xF4\x8F\xBF\xBFy", "x\xF4\x8F\xBF\xBFy"},
        {"above U+10FFFF", "x\xF4\x90\x80\x80y", "xy"},
        {"lead byte past F4", "x\xF7\xBF\xBF\xBFy", "xy"},
        {"high surrogate", "x\xED\xA0\x80y", "xy"},
        {"low surrogate", "x\xED\xBF\xBFy", "xy"},
        {"just below the surrogates", "x\xED\x9F\xBFy", "x\xED\x9F\xBFy"},
        {"overlong slash", "x\xC0\xAFy", "xy"},
        {"overlong three-byte", "x\xE0\x80\xAFy", "xy"},
        {"overlong four-byte", "x\xF0\x8F\xBF\xBFy", "xy"},
        {"stray continuation", "x\x80\xBFy", "xy"},
        {"cut-off before a character", "x\xE2\x82y", "xy"},
        {"cut-off at the end", "xy\xF0\x9F\x98", "xy"},
        {"bytes never used", "x\xFE\xFFy", "xy"},
    };
    auto* go = GameObject::Create("Field", root);
    auto* f = go->AddComponent<InputField>();
    // One field serves all cases because each call replaces the whole text.
    for (const Case& c : cases) {
        f->SetTextWithoutNotify(c.in);
        EXPECT_EQ(f->text(), c.out) << c.what;
    }
    // Typed text goes through the same gate, and what was already there stays.
    f->SetTextWithoutNotify("ok");
    // Typed text reaches a field only while it has focus.
    f->ActivateInputField();
    ASSERT_TRUE(f->isFocused());
    Input::PushText("\xF4\x90\x80\x80");
    // The surrogate is dropped but the "!" in the same push is kept and lands after "ok".
    Input::PushText("\xED\xB0\x80!");
    eng.Step(1);
    EXPECT_EQ(f->text(), "ok!");
}

TEST_F(Panel, HorizontalLayoutPlacesTheCellsInOrder) {
    GameObject* content = root->FindChild("Panel/Scroll/Viewport/Content");
    ASSERT_NE(content, nullptr);
    // Fatal, because the loop below indexes twenty children.
    ASSERT_EQ(content->children().size(), 20u);
    for (int i = 0; i < 20; ++i) {
        // Each cell starts 180 after the one before, and half its width leads to the pivot: cell 0
        // is at 100, cell 1 at 280, cell 19 at 3520.
        Transform& t = content->children()[static_cast<size_t>(i)]->transform();
        // padding 20, width 160, spacing 20; pivot at the centre, anchors top-left.
        EXPECT_FLOAT_EQ(t.anchoredPosition().x, 20 + 180.0f * static_cast<float>(i) + 80) << i;
        EXPECT_FLOAT_EQ(t.anchoredPosition().y, -100) << i;  // centred in the 200-high content
    }
    // A hidden cell closes its gap at the next canvas update.
    content->children()[1]->SetActive(false);
    Canvas::UpdateCanvases();
    // The hidden cell keeps its place in the child list, so index 2 is still the third cell; it
    // moves from 460 to the 280 the hidden one had.
    EXPECT_FLOAT_EQ(content->children()[2]->transform().anchoredPosition().x, 20 + 180.0f + 80);
}

TEST(Layout, VerticalGroupsWithFittersStackNestedRows) {
    testsupport::TestEngine eng{uitest::Options()};
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* list = GameObject::Create("List", canvas);
    // The height of 100 is only a start value that the fitter replaces; the width of 600 stays,
    // since only the vertical fit is set.
    list->transform().SetSizeDelta({600, 100});
    auto* v = list->AddComponent<VerticalLayoutGroup>();
    v->spacing = 24;
    v->padding = {10, 10, 30, 30};
    v->childAlignment = TextAnchor::UpperCenter;
    auto* fit = list->AddComponent<ContentSizeFitter>();
    fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 3; ++i) {
        auto* row = GameObject::Create("Row", list);
        row->transform().SetSizeDelta({200, 50.0f + static_cast<float>(50 * i)});
    }
    Canvas::UpdateCanvases();
    // 30 + 50 + 24 + 100 + 24 + 150 + 30
    EXPECT_FLOAT_EQ(list->transform().rect().height, 408);
    // Row centres measured down from the list's top edge: -55, -154 and -303. Each adds the
    // padding, the full rows and gaps above, and half the row's own height.
    const float ys[] = {-(30 + 25.0f), -(30 + 50 + 24 + 50.0f), -(30 + 50 + 24 + 100 + 24 + 75.0f)};
    for (int i = 0; i < 3; ++i) {
        Transform& t = list->children()[static_cast<size_t>(i)]->transform();
        EXPECT_FLOAT_EQ(t.anchoredPosition().y, ys[i]) << i;
        EXPECT_FLOAT_EQ(t.anchoredPosition().x, 300) << i;  // centred in 600
    }
}

TEST(TextLayout, WrapsMeasuresAndParsesRichText) {
    testsupport::TestEngine eng{uitest::Options()};
    auto* go = GameObject::Create("T");
    go->transform().SetSizeDelta({300, 400});
    auto* t = go->AddComponent<Text>();
    t->fontSize = 40;
    t->text = "Withdraw cash after <color=#FFE156>3</color> conditions";
    EXPECT_EQ(t->plainText(), "Withdraw cash after 3 conditions");
    // The preferred width ignores wrapping. Being over 300, it proves that the text cannot fit the
    // box on one line.
    float oneLine = t->preferredWidth();
    EXPECT_GT(oneLine, 300);
    EXPECT_GT(t->lineCount(), 1);
    const auto& layout = t->GetLayout(300);
    // The extra half unit allows for rounding in the measured widths.
    for (const auto& line : layout.lines) EXPECT_LE(line.width, 300.5f);
    EXPECT_FLOAT_EQ(t->preferredHeight(), layout.lineHeight * static_cast<float>(layout.lines.size()));
    // Shows that a coloured run was really found; without it the checks inside the loop could pass
    // by never running.
    bool coloured = false;
    for (const auto& line : layout.lines)
        for (const auto& run : line.runs)
            if (run.colored) {
                coloured = true;
                EXPECT_EQ(run.text, "3");
                // E1 is 225, so the green channel comes out near 0.882.
                EXPECT_NEAR(run.color.g, 0xE1 / 255.0f, 1e-5);
            }
    EXPECT_TRUE(coloured);
    // Unknown tags stay visible; explicit breaks count.
    t->text = "a<i>b</i>\nc";
    EXPECT_EQ(t->plainText(), "a<i>b</i>\nc");
    EXPECT_EQ(t->lineCount(), 2);
    // Bold is wider than regular.
    t->text = "Settings";
    // Measured before the style changes, because the same component is then measured again in
    // bold.
    float regular = t->preferredWidth();
    t->fontStyle = FontStyle::Bold;
    EXPECT_GT(t->preferredWidth(), regular);
    t->text = "";
    EXPECT_FLOAT_EQ(t->preferredWidth(), 0);
}

}  // namespace
