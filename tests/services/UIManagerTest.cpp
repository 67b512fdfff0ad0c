/*
 * Runs the UI manager against a real test engine and checks how panels are created, masked,
 * listed, closed and dropped with their canvas, then does the same for toasts, click sounds and
 * standalone templates. Most tests create a panel on the fixture's canvas, tap a screen point or
 * call Close, and then compare the panel count, the canvas children and the results gathered by
 * the closed callback. Destroyed objects last until the frame ends, so tests hold an engine::Ref
 * and step the engine before expecting it to be empty.
 */
#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "framework/tasks/CoroutineManager.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/ui/widgets/Text.h"
#include "ServicesTestSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Application.h"
#include "platform/ui/input/EventSystem.h"
#include "services/Alert.h"
#include "services/AudioManager.h"
#include "services/ClickMusic.h"
#include "services/GameUtility.h"
#include "services/ShowTemplate.h"

using engine::LogLevel;
using svctest::PanelFixture;
using svctest::ProbePanel;

// Kept at global scope because PanelFixture calls ::RegisterComponent_ProbePanel(), so that a
// template naming the type "ProbePanel" yields this class.
REGISTER_COMPONENT(ProbePanel)

namespace {

// Each test gets a fresh engine, scene and result list, so panel counts start at zero and the
// canvas starts with one child, the "Behind" button.
class UIManagerTest : public ::testing::Test {
protected:
    // Must stay above the fixture: members are built in this order and destroyed in reverse, so
    // the engine exists before the first game object and outlives it.
    testsupport::TestEngine eng;
    PanelFixture f;
    std::vector<std::any> results;
    // Stores empty results as well, so results.size() counts reports and not just the panels that
    // set a Result. The callback captures this and must not outlive the test.
    UIMonoBehaviour::ClosedCallback Record() {
        return [this](const std::any& r) { results.push_back(r); };
    }
    int Children() const { return f.canvas->transform().childCount(); }
    engine::GameObject* Child(int i) const { return f.canvas->transform().GetChild(i)->gameObject(); }
};

}  // namespace

TEST_F(UIManagerTest, CanvasIsTheScenesCanvas) {
    EXPECT_EQ(f.ui().MainCanvas(), f.canvas);
    f.ui().ReleaseCanvas();
    EXPECT_EQ(f.ui().MainCanvas(), nullptr);
    // Immediate destruction matters here: with the deferred Destroy the canvas would still exist
    // when InitCanvas searches in the same frame.
    engine::GameObject::DestroyImmediate(f.canvas);
    f.ui().InitCanvas();
    EXPECT_EQ(f.ui().MainCanvas(), nullptr);
    EXPECT_EQ(eng.log().count("UIManager does not found Canvas!", LogLevel::Error), 1);
    EXPECT_EQ(f.ui().Create(PanelFixture::Panel()), nullptr);
    EXPECT_EQ(f.ui().GetPanelCount(), 0);
}

TEST_F(UIManagerTest, BlockPutsTheMaskRightBehindThePanel) {
    const int before = Children();
    auto* panel = f.ui().Create(engine::Owner::Process(), PanelFixture::Panel(), std::string("p"), PanelMaskMode::Block, Record());
    ASSERT_TRUE(panel);
    auto* probe = dynamic_cast<ProbePanel*>(panel);
    ASSERT_TRUE(probe);
    EXPECT_EQ(std::any_cast<std::string>(probe->initParam), "p");
    EXPECT_EQ(probe->inits, 1);
    // Later siblings lie on top. With one child before, the mask lands at index 1 and the panel at
    // index 2, so the mask covers the button but not the panel.
    ASSERT_EQ(Children(), before + 2);
    EXPECT_EQ(Child(before)->name(), "UIMask");
    EXPECT_EQ(probe->mask.get(), Child(before));
    EXPECT_EQ(Child(before + 1), panel->gameObject());
    EXPECT_EQ(f.ui().GetPanelCount(), 1);
    EXPECT_EQ(f.ui().GetAllPanel().front().get(), panel);
    // The mask covers the whole canvas.
    engine::Canvas::UpdateCanvases();
    // No frame has run since Create, so the rect is only comparable after the explicit canvas
    // update.
    EXPECT_EQ(probe->mask->transform().rect().size(), f.canvas->GetComponent<engine::Canvas>()->size());
}

TEST_F(UIManagerTest, OnlyMaskedPanelsShieldWhatLiesBelow) {
    struct Case {
        PanelMaskMode mode;
        int behindClicks;
        bool closed;
    } cases[] = {{PanelMaskMode::None, 1, false}, {PanelMaskMode::Block, 0, false},
                 {PanelMaskMode::ClickDisappear, 0, true}};
    // The cases share one canvas, so each must end with its panel destroyed, or a leftover mask
    // would swallow the next case's tap.
    for (auto c : cases) {
        f.behindClicks = 0;
        results.clear();
        auto* panel = f.ui().Create(engine::Owner::Process(), PanelFixture::Panel(), {}, c.mode, Record());
        engine::Ref<UIMonoBehaviour> ref(panel);
        eng.Step(1);
        // The panel is 600 x 400 around (540, 960), so it spans 240 to 840 across and 760 to 1160
        // down; (100, 100) misses it and meets only the mask or the button.
        f.Tap(eng, PanelFixture::kOutside);
        EXPECT_EQ(f.behindClicks, c.behindClicks) << static_cast<int>(c.mode);
        EXPECT_EQ(!ref, c.closed) << static_cast<int>(c.mode);
        EXPECT_EQ(results.size(), c.closed ? 1u : 0u) << static_cast<int>(c.mode);
        // A click on the panel itself never reaches below, whatever the mode.
        f.behindClicks = 0;
        // After ClickDisappear the reference is already empty, so the centre tap and the Close
        // apply only to the other two modes.
        if (ref) {
            f.Tap(eng, PanelFixture::kCentre);
            EXPECT_EQ(f.behindClicks, 0);
            ref->Close();
        }
        eng.Step(1);
        EXPECT_FALSE(ref);
    }
}

TEST_F(UIManagerTest, ClickDisappearClosesOnceAndClearsTheWay) {
    auto* panel = f.ui().Create(engine::Owner::Process(), PanelFixture::Panel(), {}, PanelMaskMode::ClickDisappear, Record());
    // Result is set before the tap because closing hands its current value to the callback.
    panel->Result = 42;
    // Taken now because the tap destroys the panel, after which panel->mask can no longer be read.
    engine::Ref<engine::GameObject> mask = panel->mask;
    f.Tap(eng, PanelFixture::kOutside);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(std::any_cast<int>(results[0]), 42);
    EXPECT_FALSE(mask);
    EXPECT_EQ(f.ui().GetPanelCount(), 0);
    f.Tap(eng, PanelFixture::kOutside);  // the mask is gone: this one reaches the button
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(f.behindClicks, 1);
}

TEST_F(UIManagerTest, CloseReportsOnceAfterLeavingTheList) {
    // Declared ahead of Create so the lambda can capture it by reference. It is read only when
    // Close runs, by which time the assignment is done; a panel closing in its Init would find it
    // null here.
    UIMonoBehaviour* panel = nullptr;
    int calls = 0;
    panel = f.ui().Create(engine::Owner::Process(), PanelFixture::Panel(), {}, PanelMaskMode::Block, [&](const std::any& r) {
        ++calls;
        EXPECT_FALSE(r.has_value());  // never set
        EXPECT_FALSE(panel->IsRunning());
        EXPECT_EQ(f.ui().GetPanelCount(), 0);
    });
    engine::Ref<UIMonoBehaviour> ref(panel);
    engine::Ref<engine::GameObject> mask = panel->mask;
    panel->Close();
    panel->Close();  // a second close (timeout after a click, say) must not report again
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ref);  // destruction waits for the end of the frame
    eng.Step(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(mask);
}

TEST_F(UIManagerTest, TheClosedCallbackRunsOnlyWhileItsOwnerLives) {
    // An owner that is gone by the close (the opener, closed first), one that lives, and none.
    auto* opener = engine::GameObject::Create("Opener", f.canvas);
    // The panels hang on the canvas and not on their owners, so destroying an owner silences the
    // callback without taking the panel away.
    auto* stays = engine::GameObject::Create("Stays", f.canvas);
    int gone = 0, kept = 0, none = 0;
    auto* a = f.ui().Create(opener, PanelFixture::Panel(), {}, PanelMaskMode::None, [&](const std::any&) { ++gone; });
    auto* b = f.ui().Create(stays, PanelFixture::Panel(), {}, PanelMaskMode::None, [&](const std::any&) { ++kept; });
    // The cast makes this a null owner of type GameObject*. A null owner counts as one that is
    // gone, so the callback is not called.
    auto* c = f.ui().Create(static_cast<engine::GameObject*>(nullptr), PanelFixture::Panel(), {}, PanelMaskMode::None,
                            [&](const std::any&) { ++none; });
    ASSERT_TRUE(a && b && c);
    engine::GameObject::Destroy(opener);
    eng.Step(1);
    a->Close();
    b->Close();
    c->Close();
    EXPECT_EQ(gone, 0);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(f.ui().GetPanelCount(), 0);  // the panels close all the same
}

TEST_F(UIManagerTest, APanelClosedInItsInitIsNotListed) {
    // Init runs inside Create, so Close happens before Create returns. The callback must therefore
    // be in place before Init, and Create must not list the panel afterwards. The pointer is still
    // valid because destruction is deferred.
    auto* panel = f.ui().Create(engine::Owner::Process(), PanelFixture::Panel(), std::string("close now"), PanelMaskMode::Block, Record());
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->IsRunning());
    EXPECT_EQ(f.ui().GetPanelCount(), 0);
    EXPECT_EQ(results.size(), 1u);
    eng.Step(1);
    EXPECT_EQ(Children(), 1);  // mask and panel both gone; only the button remains
}

TEST_F(UIManagerTest, TemplatesWithoutAPanelClassStillWork) {
    auto* panel = f.ui().Create(engine::Owner::Process(), PanelFixture::Panel(""), {}, PanelMaskMode::Block, Record());
    ASSERT_TRUE(panel);
    // A template with no panel class gets a plain UIMonoBehaviour, which is enough to carry a
    // Result and report its close.
    EXPECT_EQ(panel->className(), "UIMonoBehaviour");
    panel->Result = std::string("ok");
    panel->Close();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(std::any_cast<std::string>(results[0]), "ok");
}

TEST_F(UIManagerTest, MissingTemplatesCreateNothing) {
    const int before = Children();
    EXPECT_EQ(f.ui().Create(std::string("Prefabs/NoSuchPanel")), nullptr);
    EXPECT_EQ(eng.log().count("没找到对应的预制体 _path:Prefabs/NoSuchPanel", LogLevel::Error), 1);
    // Block is requested on purpose: the unchanged child count below shows that a failed Create
    // leaves no stray mask either.
    EXPECT_EQ(f.ui().Create(PanelTemplate(), {}, PanelMaskMode::Block), nullptr);
    EXPECT_EQ(Children(), before);
    EXPECT_EQ(f.ui().GetPanelCount(), 0);
}

TEST_F(UIManagerTest, ReleasingTheCanvasDropsItsPanels) {
    auto* own = engine::GameObject::Create("Overlay");
    own->AddComponent<engine::Canvas>()->sortOrder = 5;
    engine::GameObject::DontDestroyOnLoad(own);
    f.ui().Create(engine::Owner::Process(), PanelFixture::Panel(), {}, PanelMaskMode::Block, Record());
    f.ui().Create(engine::Owner::Process(), PanelFixture::Panel(), {}, PanelMaskMode::None, Record());
    // The extra argument places this panel under the overlay instead of the scene's canvas, which
    // is why it survives the release below.
    auto* kept = f.ui().Create(engine::Owner::Process(), PanelFixture::Panel(), {}, PanelMaskMode::None, own, Record());
    ASSERT_EQ(f.ui().GetPanelCount(), 3);

    // Leaving the scene: the scene is destroyed (its canvas released), the engine then unloads it.
    Vorelle::SceneController::Instance().CurScene()->Destroy();
    EXPECT_EQ(f.ui().MainCanvas(), nullptr);
    // Three panels were listed; the two on the released canvas leave the list at once, before
    // their objects are destroyed.
    ASSERT_EQ(f.ui().GetPanelCount(), 1);
    EXPECT_EQ(f.ui().GetAllPanel().front().get(), kept);
    engine::GameObject::DestroyImmediate(f.canvas);
    EXPECT_TRUE(results.empty());  // vanished panels never report
    EXPECT_TRUE(kept->IsRunning());
}

TEST_F(UIManagerTest, WaitCloseContinuesOnceThePanelCloses) {
    auto* panel = f.ui().Create(PanelFixture::Panel(), {}, PanelMaskMode::Block);
    int64_t closedAt = -1, continuedAt = -1;
    auto routine = [&]() -> engine::Routine {
        co_await panel->WaitClose();
        continuedAt = engine::Time::frameCount();
    };
    Vorelle::CoroutineManager::Instance().StartCoroutine(routine());
    // Ten frames with no progress show that the coroutine is really suspended and not merely slow
    // to start.
    eng.Step(10);
    EXPECT_EQ(continuedAt, -1);
    Vorelle::CoroutineManager::Instance().Delay(0.1f, [&](const std::any&) {
        closedAt = engine::Time::frameCount();
        panel->Close();
    });
    eng.StepUntil([&] { return continuedAt >= 0; }, 30);
    ASSERT_GE(closedAt, 0);
    // The waiting coroutine resumes on the frame after the close, not inside Close itself.
    EXPECT_EQ(continuedAt, closedAt + 1);

    // Waiting on a closed panel does not wait; a panel gone without Close ends the wait too.
    auto* closed = f.ui().Create(PanelFixture::Panel(), {}, PanelMaskMode::None);
    closed->Close();
    EXPECT_FALSE(closed->WaitClose());
    auto* vanishing = f.ui().Create(PanelFixture::Panel(), {}, PanelMaskMode::None);
    auto handle = vanishing->WaitClose();
    ASSERT_TRUE(handle.running());
    // Destroying the object directly skips Close, so the wait has to notice that the panel is
    // gone.
    engine::GameObject::Destroy(vanishing->gameObject());
    eng.Step(2);
    EXPECT_FALSE(handle.running());
}

TEST_F(UIManagerTest, AToastShowsItsMessageForTwoSeconds) {
    eng.Step(1);  // the engine's first frame advances no time
    const int before = Children();
    const double shownAt = engine::Time::time();
    f.ui().Alert("No ads!");
    ASSERT_EQ(Children(), before + 1);  // no mask
    auto* alert = Child(before)->GetComponent<Alert>();
    ASSERT_TRUE(alert);
    ASSERT_TRUE(alert->info);
    EXPECT_EQ(alert->info->text, "No ads!");
    EXPECT_EQ(f.ui().GetPanelCount(), 1);
    // The loop below polls this reference, since the raw pointer dangles once the toast is
    // destroyed.
    engine::Ref<Alert> ref(alert);

    // Play goes on under a toast: a tap on it reaches the button below.
    f.Tap(eng, engine::ScriptedPointer::ScreenPointOf(alert->gameObject()));
    EXPECT_EQ(f.behindClicks, 1);

    // The toast should last about 121 frames at 60 per second, so 200 is only a cap that keeps a
    // stuck toast from hanging the test.
    ASSERT_TRUE(eng.StepUntil([&] { return !ref; }, 200));
    const double gone = engine::Time::time() - shownAt;
    // Its first update is the next frame; two seconds later it is destroyed at that frame's end.
    EXPECT_NEAR(gone, 2.0 + 1.0 / 60, 1e-6);
    EXPECT_EQ(f.ui().GetPanelCount(), 0);
}

TEST_F(UIManagerTest, ToastsStackAndGoWithTheirScene) {
    f.ui().Alert("one");
    eng.Step(30);
    f.ui().Alert("two", engine::Template::Load(UIManager::kAlertPath));
    EXPECT_EQ(f.ui().GetPanelCount(), 2);
    // The first toast has now had about 130 frames, past its 121 or so, while the second has had
    // only 100.
    eng.Step(100);  // the first one is gone, the second still shows
    EXPECT_EQ(f.ui().GetPanelCount(), 1);
    engine::Ref<UIMonoBehaviour> second = f.ui().GetAllPanel().front();
    ASSERT_TRUE(second);
    Vorelle::SceneController::Instance().CurScene()->Destroy();
    engine::GameObject::Destroy(f.canvas);
    // Runs well past the moment the second toast would have timed out, so a timer still acting on
    // the destroyed toast would show up in the error log.
    eng.Step(200);
    EXPECT_FALSE(second);
    EXPECT_EQ(f.ui().GetPanelCount(), 0);
    EXPECT_TRUE(eng.log().errors().empty()) << eng.log().dump();
}

namespace {
// The panel scene with an audio bundle of our own in front of the project's content.
struct ClickMusicTest : ::testing::Test {
    testsupport::TempDir content;
    // Held by pointer, unlike in UIManagerTest, because the bundle has to be written before the
    // engine starts with its folder as an asset root.
    std::unique_ptr<testsupport::TestEngine> eng;
    std::unique_ptr<PanelFixture> f;
    void SetUp() override {
        engine::Application::SetHeadless(true);
        // The ten-second tone keeps the first click sounding while the second tap is made, which
        // the voice count relies on.
        ASSERT_TRUE(svctest::WriteZip(content / "AssetBundles/audio",
                                      {{"Assets/New0303/Music/btn.mp3", svctest::MakeWav(10.0)}}));
        testsupport::TestEngine::Options o;
        o.extraAssetRoots = {content.path()};
        eng = std::make_unique<testsupport::TestEngine>(o);
        f = std::make_unique<PanelFixture>();
    }
    void TearDown() override {
        // The fixture goes before the engine its objects belong to; the temporary folder, a plain
        // member, outlasts both.
        f.reset();
        eng.reset();
    }
};
}  // namespace

TEST_F(ClickMusicTest, EveryButtonClickSounds) {
    auto* am = engine::GameObject::Create("AudioManager")->AddComponent<AudioManager>();
    eng->Step(1);
    auto addButton = [&](const char* name, float x) {
        auto* go = engine::GameObject::Create(name, f->canvas);
        go->transform().SetSizeDelta({200, 200});
        // Offsets count from the canvas centre at x = 540, so -300 and 300 put the buttons at 240
        // and 840, the points tapped below.
        go->transform().SetAnchoredPosition({x, 0});
        go->AddComponent<engine::Image>();
        go->AddComponent<engine::Button>();
        // Added after the Button because ClickMusic looks for one as soon as it is added, as the
        // "NoButton" check shows without stepping a frame.
        go->AddComponent<ClickMusic>();
        return go;
    };
    addButton("Left", -300);
    addButton("Right", 300);
    f->Tap(*eng, {240, 960});
    f->Tap(*eng, {840, 960});
    // One-shots: the second click does not cut the first off.
    EXPECT_EQ(am->audioDialog->activeVoices(), 2);
    EXPECT_EQ(f->behindClicks, 0);
    EXPECT_TRUE(eng->log().errors().empty()) << eng->log().dump();

    auto* plain = engine::GameObject::Create("NoButton", f->canvas);
    plain->AddComponent<ClickMusic>();
    EXPECT_TRUE(eng->log().contains("ClickMusic on NoButton has no Button"));
}

TEST_F(UIManagerTest, TouchNotInUIFollowsTheSelection) {
    EXPECT_TRUE(GameUtility::TouchNotInUI());
    // Sets the selection directly, with no pointer involved: the answer depends on whether an
    // object is selected, not on where a touch lies.
    engine::EventSystem::current().SetSelectedGameObject(f.behind);
    EXPECT_FALSE(GameUtility::TouchNotInUI());
    engine::EventSystem::current().SetSelectedGameObject(nullptr);
    EXPECT_TRUE(GameUtility::TouchNotInUI());
}

TEST_F(UIManagerTest, TemplateShownAloneAsAPanel) {
    // Removes the fixture's canvas so that the standalone call has to supply its own and make it
    // the manager's main canvas.
    engine::GameObject::DestroyImmediate(f.canvas);
    auto* panel = ShowTemplateStandalone(UIManager::kAlertPath, std::string("hello"));
    ASSERT_TRUE(panel);
    auto* alert = dynamic_cast<Alert*>(panel);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->info->text, "hello");
    EXPECT_FALSE(panel->mask);
    EXPECT_EQ(panel->gameObject()->parent()->name(), "Canvas");
    EXPECT_EQ(UIManager::Instance().MainCanvas(), panel->gameObject()->parent());
    engine::Ref<UIMonoBehaviour> ref(panel);
    // 2.5 * 60 is 150 frames, comfortably more than the two seconds a toast stays up.
    eng.Step(2.5 * 60);  // tasks run: the toast closes itself as in the game
    EXPECT_FALSE(ref);

    EXPECT_EQ(ShowTemplateStandalone("Prefabs/Nothing", std::nullopt), nullptr);
    EXPECT_EQ(eng.log().count("没找到对应的预制体 _path:Prefabs/Nothing", LogLevel::Error), 1);
}
