/*
 * Checks how asset bundles, config text and sprites are found, kept and released. Each case gets a
 * temporary content folder, filled with a zip bundle and loose files, and an engine that has this
 * folder as its asset root. The cases then call the managers through their singletons and write
 * further files when they need them. Results are judged by return value and by the number of
 * matching log lines, since a missing file gives an empty result and a message. A repeated sprite
 * name is different: it throws.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "ServicesTestSupport.h"
#include "platform/core/Application.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Object.h"
#include "platform/ui/resources/AssetBundle.h"
#include "platform/ui/resources/Sprite.h"
#include "platform/ui/resources/Texture.h"
#include "services/AssetConfig.h"
#include "services/AssetsManager.h"
#include "services/ConfigManager.h"
#include "services/SpriteManager.h"
#include "support/TestEngine.h"

using engine::LogLevel;

namespace {

// Has no behaviour; the config test needs some component on which to start coroutines.
class Host : public engine::Component {};

// Prepares the content before the engine is created. The bundle holds both a filled and an empty
// table, so that cases can tell an empty entry from a missing one.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(svctest::WriteZip(content / "AssetBundles/config",
                                      {{"Tables/Fruit.csv", "ID,Name\n1,plum\n"}, {"Tables/Empty.csv", ""}}));
        content.Write("StreamingAssets/PPSDK/mailCofig.csv", "Ann,x\nBob\n");
        content.Write("Resources/Config/settings.json", "{\"a\":1}");
        content.Write("Resources/Config/blank.json", "");
        testsupport::TestEngine::Options o;
        o.assetRoots = {content.path()};
        eng = std::make_unique<testsupport::TestEngine>(o);
    }
    AssetsManager& am() { return *AssetsManager::Instance(); }

    testsupport::TempDir content;
    // Declared after content, so it is destroyed first and the engine is gone before its asset
    // folder is.
    std::unique_ptr<testsupport::TestEngine> eng;
};

}  // namespace

TEST_F(ContentTest, BundlesOpenOnceAndFailuresAreRemembered) {
    auto& log = eng->log();
    auto a = am().LoadAssetBundle(AssetConfig::Config);
    auto b = am().GetAssetBundle(AssetConfig::Config);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    // One success line for two requests: the second was answered with the bundle already open. In
    // the expected text / binds tighter than +, so the path is joined before it is appended.
    EXPECT_EQ(log.count("Load AssetBundle succeed : " + content / "AssetBundles/config", LogLevel::Info), 1);
    EXPECT_EQ(am().GetAssetBundleFile(AssetConfig::Config), content / "AssetBundles/config");

    EXPECT_FALSE(am().LoadAssetBundle(AssetConfig::AudioBundle));
    // The file appearing later does not matter: the failure is kept.
    ASSERT_TRUE(svctest::WriteZip(content / "AssetBundles/audio", {{"x", "y"}}));
    EXPECT_FALSE(am().LoadAssetBundle(AssetConfig::AudioBundle));
    // The zip now exists and contains x, yet reading an item does not try the file again either.
    EXPECT_FALSE(am().GetItem(AssetConfig::AudioBundle, "x"));
    EXPECT_EQ(log.count("Load AssetBundle failed : " + content / "AssetBundles/audio", LogLevel::Error), 1);

    am().RemoveAssetBundle(AssetConfig::AudioBundle);  // forgetting a failure allows a new try
    EXPECT_TRUE(am().LoadAssetBundle(AssetConfig::AudioBundle));
}

TEST_F(ContentTest, RemovingABundleClosesIt) {
    auto& log = eng->log();
    auto a = am().LoadAssetBundle(AssetConfig::Config);
    am().RemoveAssetBundle(AssetConfig::Config);
    // The test still holds the bundle, so this shows that removal closes it and does not just drop
    // it from the manager.
    EXPECT_FALSE(a->loaded());
    am().RemoveAssetBundle(AssetConfig::Config);
    // Exactly one warning, from the second removal; the first found its bundle.
    EXPECT_EQ(log.count("Not find this AssetBundle : AssetBundles/config", LogLevel::Warning), 1);
    auto c = am().LoadAssetBundle(AssetConfig::Config);
    ASSERT_TRUE(c);
    // Loading after a removal gives a new bundle object; the closed one is not revived.
    EXPECT_NE(a, c);
    EXPECT_TRUE(am().GetItem(AssetConfig::Config, "Tables/Fruit.csv"));
    am().RemoveAllAssetBundle();
    EXPECT_FALSE(c->loaded());
}

TEST_F(ContentTest, ConfigTextFromBundleStreamingAssetsAndResources) {
    auto& log = eng->log();
    IConfigManager& cfg = *ConfigManager::Instance();
    EXPECT_EQ(cfg.ReadConfigByAB(AssetConfig::Config, "Tables/Fruit.csv"), "ID,Name\n1,plum\n");
    // The text has two lines but gives one entry: the header line is not counted.
    EXPECT_EQ(cfg.ParseConfig(cfg.ReadConfigByAB(AssetConfig::Config, "Tables/Fruit.csv")).size(), 1u);
    EXPECT_EQ(cfg.ReadConfigByAB(AssetConfig::Config, "Tables/Empty.csv"), "");
    // An entry that is missing and one that is empty give the same result and the same warning.
    EXPECT_EQ(cfg.ReadConfigByAB(AssetConfig::Config, "Tables/None.csv"), "");
    EXPECT_EQ(log.count("file not exit or empty:Tables/Empty.csv", LogLevel::Warning), 1);
    EXPECT_EQ(log.count("file not exit or empty:Tables/None.csv", LogLevel::Warning), 1);

    // The path is relative to Resources and leaves out the .json ending.
    EXPECT_EQ(cfg.ReadJsonFile("Config/settings"), "{\"a\":1}");
    EXPECT_EQ(cfg.ReadJsonFile("Config/none"), "");
    EXPECT_EQ(log.count("not found json file", LogLevel::Error), 1);
    EXPECT_EQ(cfg.ReadJsonFile("Config/blank"), "");
    // The count matches part of a message, so it includes the two table warnings above: Empty.csv,
    // None.csv and now blank.json make 3. The missing Config/none logged its own error instead.
    EXPECT_EQ(log.count("file not exit or empty", LogLevel::Warning), 3);

    EXPECT_EQ(am().GetStreamingAssetsFile("PPSDK/mailCofig.csv"),
              engine::Application::streamingAssetsPath() + "/PPSDK/mailCofig.csv");
    auto* host = engine::GameObject::Create("host")->AddComponent<Host>();
    std::vector<std::string> got;
    host->StartCoroutine(cfg.ReadConfig("PPSDK/mailCofig.csv", [&](const std::string& t) { got.push_back(t); }));
    host->StartCoroutine(cfg.ReadConfig("PPSDK/none.csv", [&](const std::string& t) { got.push_back(t); }));
    // Without a callback the read must still run to its end and log its warning.
    host->StartCoroutine(cfg.ReadConfig("PPSDK/none.csv", nullptr));
    eng->Step(2);
    // A missing file still calls back, with empty text, so a waiting caller is not left hanging.
    EXPECT_EQ(got, (std::vector<std::string>{"Ann,x\nBob\n", ""}));
    // Two warnings: one for the read with a callback, one for the read without.
    EXPECT_EQ(log.count("file not exit or empty:" + am().GetStreamingAssetsFile("PPSDK/none.csv"),
                        LogLevel::Warning),
              2);
}

namespace {

// Writes an atlas as a PNG and a JSON list of its sprites, laid out as 16 by 16 cells in one row.
// Three names give a 48 by 16 image with cells at x = 0, 16 and 32. Names go into the JSON
// unescaped, so they must not contain quotes or backslashes. A failed ASSERT here leaves only this
// helper, not the calling test.
void WriteAtlas(const testsupport::TempDir& dir, const std::string& path, const std::vector<std::string>& names) {
    engine::Texture tex(16 * static_cast<int>(names.size()), 16, engine::Color{0.2f, 0.4f, 0.6f, 1});
    ASSERT_TRUE(tex.SavePNG(dir / ("Resources/" + path + ".png")));
    std::string json = "{\"sprites\":[";
    for (size_t i = 0; i < names.size(); ++i)
        json += std::string(i ? "," : "") + "{\"name\":\"" + names[i] + "\",\"rect\":[" + std::to_string(16 * i) +
                ",0,16,16]}";
    dir.Write("Resources/" + path + ".atlas.json", json + "]}");
}

}  // namespace

// Sprites are registered under their names without the "(Clone)" ending, even when it is repeated.
TEST_F(ContentTest, AtlasSpritesByNameWithoutClone) {
    auto& log = eng->log();
    WriteAtlas(content, "PPAtlas/Box", {"amazonka(Clone)", "paypalka", "PPTargetPos(Clone)(Clone)"});
    SpriteManager& sm = *SpriteManager::Instance();
    sm.Add("PPAtlas/Box");
    ASSERT_TRUE(sm.GetSprite("amazonka"));
    EXPECT_TRUE(sm.GetSprite("paypalka"));
    EXPECT_TRUE(sm.GetSprite("PPTargetPos"));
    // Only the registered names are stripped, not the name asked for, so the full original name
    // finds nothing.
    EXPECT_FALSE(sm.GetSprite("amazonka(Clone)"));
    EXPECT_EQ(log.count("amazonka(Clone) not found", LogLevel::Error), 1);

    auto before = sm.GetSprite("paypalka");
    sm.Add("PPAtlas/Box");
    EXPECT_EQ(log.count("This sprite atlas already existed : PPAtlas/Box", LogLevel::Warning), 1);
    // Adding a known atlas again only warns: the count stays at 3 and the sprites stay the same
    // objects.
    EXPECT_EQ(sm.SpriteCount(), 3u);
    EXPECT_EQ(sm.GetSprite("paypalka"), before);

    sm.Remove("PPAtlas/Box");
    EXPECT_EQ(sm.SpriteCount(), 0u);
    sm.Remove("PPAtlas/Box");
    EXPECT_EQ(log.count("Not exist this sprite atlas : PPAtlas/Box", LogLevel::Warning), 1);
    // Removal also forgets the path, so the atlas can be added again without being taken for a
    // duplicate.
    sm.Add("PPAtlas/Box");
    EXPECT_TRUE(sm.GetSprite("amazonka"));
    EXPECT_EQ(sm.AtlasPaths(), (std::vector<std::string>{"PPAtlas/Box"}));
}

TEST_F(ContentTest, ADuplicateSpriteNameStopsTheAdd) {
    WriteAtlas(content, "PPAtlas/A", {"paypalka"});
    WriteAtlas(content, "PPAtlas/B", {"zeta", "paypalka(Clone)", "omega"});
    SpriteManager& sm = *SpriteManager::Instance();
    sm.Add("PPAtlas/A");
    try {
        sm.Add("PPAtlas/B");
        ADD_FAILURE() << "duplicate accepted";
    } catch (const std::runtime_error& e) {
        // The message names the atlas being added and the stripped sprite name, which is where the
        // two atlases clash.
        EXPECT_STREQ(e.what(), "PPAtlas/B出现重名精灵: paypalka");
    }
    EXPECT_TRUE(sm.GetSprite("zeta"));  // added before the duplicate
    // paypalka from A and zeta from B. omega comes after the duplicate and is not added; what was
    // added before it is not rolled back.
    EXPECT_EQ(sm.SpriteCount(), 2u);
}

TEST_F(ContentTest, SourceSpritesArePrivateCopies) {
    auto& log = eng->log();
    // Not square, and coloured differently at each pixel, so a flipped or transposed copy would
    // show.
    engine::Texture tex(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) tex.SetPixel(x, y, engine::Color{static_cast<float>(x) / 8.0f, static_cast<float>(y) / 4.0f, 0.5f, 1});
    ASSERT_TRUE(tex.SavePNG(content / "Resources/Tu/0.png"));
    SpriteManager& sm = *SpriteManager::Instance();
    auto a = sm.GetSourceSprite("Tu/0");
    auto b = sm.GetSourceSprite("Tu/0");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->texture(), b->texture());
    ASSERT_EQ(a->texture()->width(), 8);
    ASSERT_EQ(a->texture()->height(), 4);
    EXPECT_EQ(a->size(), (engine::Vec2{8, 4}));
    // The reference is read back from the PNG, so both sides have been through the same saving and
    // rounding of colours.
    auto original = engine::Texture::LoadFromFile(content / "Resources/Tu/0.png");
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(a->texture()->GetPixel(x, y), original->GetPixel(x, y)) << x << "," << y;
    a->texture()->SetPixel(0, 0, engine::Color::black());
    // The pixel started with blue 0.5, so black could only come from the write to the other copy.
    EXPECT_NE(sm.GetSourceSprite("Tu/0")->texture()->GetPixel(0, 0), engine::Color::black());

    EXPECT_FALSE(sm.GetSourceSprite("Tu/999"));
    EXPECT_EQ(log.count("GetSourceSprite: no sprite at Tu/999", LogLevel::Warning), 1);
}
