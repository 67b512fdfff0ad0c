/*
 * Compares the pointers handed out by GI with the service instances themselves under a running
 * engine, then looks at the mask prefab that the UI manager holds without being asked to load it.
 */
#include <gtest/gtest.h>

#include "framework/boot/GI.h"
#include "platform/core/Registry.h"
#include "services/AssetsManager.h"
#include "services/AudioManager.h"
#include "services/ConfigManager.h"
#include "services/SpriteManager.h"
#include "services/UIManager.h"
#include "support/TestEngine.h"

// The registry hands out this layer's services; the audio manager only once its object exists.
TEST(ServiceSeams, GIReachesTheServices) {
    testsupport::TestEngine eng;
    EXPECT_EQ(GI::UIMgr(), &UIManager::Instance());
    EXPECT_EQ(GI::AssetMgr(), AssetsManager::Instance());
    EXPECT_EQ(GI::Sprite(), SpriteManager::Instance());
    EXPECT_EQ(GI::Config(), ConfigManager::Instance());
    EXPECT_EQ(GI::AudioMgr(), nullptr);
    auto* am = engine::GameObject::Create("AudioManager")->AddComponent<AudioManager>();
    // No frame is stepped in between, so the component has to be reachable as soon as it is added.
    // The cast gives the interface pointer, whose address may differ from the component's.
    EXPECT_EQ(GI::AudioMgr(), static_cast<IAudioManager*>(am));
    ASSERT_TRUE(UIManager::Instance().prefabUIMask());
    EXPECT_NE(UIManager::Instance().prefabUIMask()->file().find("FrameworkPrefabs/UIMask.json"), std::string::npos);
}
