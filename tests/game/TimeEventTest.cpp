/*
 * Follows energy changes from DataManager to a listener as TimeEvent posts. The fixture's own
 * counter is taken out of the deps and the instance rebuilt, then a scene is attached and a
 * listener registered with the event controller. Events wait until the scene's Update hands them
 * out, so each count is read after an Update.
 */
#include <gtest/gtest.h>

#include "GameDataFixture.h"
#include "framework/scenes/BaseScene.h"
#include "framework/boot/GI.h"
#include "framework/scenes/SceneController.h"
#include "framework/scenes/SceneType.h"
#include "game/data/TimeEvent.h"

namespace {

class PowScene : public Vorelle::BaseScene {};

struct PowListener {
    int times = 0;
    void OnTime(TimeEvent&) { ++times; }
};

class TimeEventTest : public GameDataFixture {};

// Through the current scene's loop, as the energy display receives it.
TEST_F(TimeEventTest, EveryEnergyChangePostsOneTimeEvent) {
    deps.powChanged = {};
    UseDeps();
    GI::SceneCtrl().AttachScene(Vorelle::SceneType::Of<PowScene>());
    auto* scene = dynamic_cast<Vorelle::BaseScene*>(GI::SceneCtrl().CurScene());
    ASSERT_NE(scene, nullptr);
    PowListener listener;
    const auto handler = VORELLE_EVENT_HANDLER(&listener, &PowListener::OnTime);
    GI::EventCtrl()->AddEvent<TimeEvent>(handler);

    DataManager* dm = &DataManager::Instance();
    ASSERT_TRUE(dm->UsePow());
    // The false result does not mean silence: this call still posts, making three events with the
    // calls around it.
    EXPECT_TRUE(dm->AddPowInTime() == false);
    dm->AddPowInVideo();
    EXPECT_EQ(listener.times, 0);  // posted, delivered by the scene's update
    scene->Update();
    EXPECT_EQ(listener.times, 3);

    for (int i = 0; i < 5; ++i) ASSERT_TRUE(dm->UsePow());
    EXPECT_FALSE(dm->UsePow());  // no change, no event
    scene->Update();
    EXPECT_EQ(listener.times, 8);
    GI::EventCtrl()->RemoveEvent<TimeEvent>(handler);
}

}  // namespace
