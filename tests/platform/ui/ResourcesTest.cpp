// Resources, textures, sprites, atlases, materials, bundles and template field binding.
#include <zip.h>

#include <filesystem>

#include "UiTestSupport.h"
#include "platform/core/Application.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/InputField.h"
#include "platform/ui/widgets/Text.h"
#include "platform/ui/resources/Resources.h"
#include "platform/ui/resources/TemplateRef.h"

using namespace engine;

namespace {

TEST(Textures, PixelsAreYUpAndWrapOrClamp) {
    Texture t(4, 2);
    t.SetPixel(0, 0, {1, 0, 0, 1});  // bottom-left
    // y counts from the bottom while data() starts at the top row. At 4 bytes per pixel, x 3 of
    // that row starts at byte 12, so its blue channel is byte 14, the index read below.
    t.SetPixel(3, 1, {0, 0, 1, 1});  // top-right
    EXPECT_EQ(t.GetPixel(0, 0), (Color{1, 0, 0, 1}));
    // Row 0 of the stored image (top) holds the top-right pixel.
    EXPECT_EQ(t.data()[3 * 4 + 2], 255);
    // Both axes wrap by the texture size: 4 mod 4 and 2 mod 2 give (0, 0). Negative coordinates
    // must wrap upwards, -1 to 3 and to 1, which the plain C++ remainder would not do.
    EXPECT_EQ(t.GetPixel(4, 2), t.GetPixel(0, 0)) << "repeat wraps";
    EXPECT_EQ(t.GetPixel(-1, -1), t.GetPixel(3, 1));
    t.SetPixel(4, 0, {0, 1, 0, 1});  // lands on column 0
    EXPECT_EQ(t.GetPixel(0, 0), (Color{0, 1, 0, 1}));
    t.wrapMode = TextureWrapMode::Clamp;
    // Clamping pins each axis to its nearest edge: x -5 becomes 0 and y 7 becomes 1.
    EXPECT_EQ(t.GetPixel(-5, 7), t.GetPixel(0, 1));
}

TEST(Textures, BilinearSamplesBlendNeighbours) {
    Texture t(2, 1);
    t.wrapMode = TextureWrapMode::Clamp;
    t.SetPixel(0, 0, {0, 0, 0, 1});
    t.SetPixel(1, 0, {1, 1, 1, 1});
    // The sample position is u * width - 0.5, because pixel centres sit at half coordinates. With
    // width 2, u 0.25 gives 0, u 0.5 gives 0.5 (an even mix) and u 0.75 gives 1.
    EXPECT_FLOAT_EQ(t.GetPixelBilinear(0.25f, 0.5f).r, 0);  // the first pixel's centre
    EXPECT_FLOAT_EQ(t.GetPixelBilinear(0.5f, 0.5f).r, 0.5f);
    EXPECT_FLOAT_EQ(t.GetPixelBilinear(0.75f, 0.5f).r, 1);
    t.wrapMode = TextureWrapMode::Repeat;
    // u 1 maps to position 1.5, half way between pixel 1 and pixel 2, and pixel 2 wraps to the
    // black pixel 0.
    EXPECT_FLOAT_EQ(t.GetPixelBilinear(1.0f, 0.5f).r, 0.5f) << "repeat blends across the seam";
    // NaN has no pixel index and survives ordinary range comparisons, so it needs its own answer,
    // the clear colour.
    EXPECT_EQ(t.GetPixelBilinear(NAN, 0.5f), Color::clear());
}

TEST(Textures, PngRoundTripAndBadBytes) {
    testsupport::LogCapture log;
    // These channels are exact in 8 bits (51, 102 and 153 of 255). The half alpha below is not, so
    // the round trip is compared with what t itself stores rather than with the floats passed in.
    Texture t(3, 2, {0.2f, 0.4f, 0.6f, 1});
    t.SetPixel(2, 1, {1, 0, 0, 0.5f});
    auto back = Texture::LoadFromBytes(t.EncodeToPNG(), "x");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetPixels(), t.GetPixels());
    EXPECT_EQ(Texture::LoadFromBytes("not a png", "broken"), nullptr);
    EXPECT_TRUE(log.contains("broken"));
}

// Each test gets its own content directory and an engine reading from it. Members are destroyed in
// reverse order, so content must stay declared before eng: the engine then goes first, while its
// directory object still exists. Tests may add files after SetUp, as the bundle tests do, because
// they are looked up when a load asks for them.
class ResourceFiles : public ::testing::Test {
protected:
    testsupport::TempDir content;
    std::unique_ptr<testsupport::TestEngine> eng;

    void SetUp() override {
        // A 4 x 4 atlas: left half red, right half green; a plain sprite with a sidecar.
        Texture atlas(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) atlas.SetPixel(x, y, x < 2 ? Color{1, 0, 0, 1} : Color{0, 1, 0, 1});
        // A single odd pixel in one corner makes a flipped y axis visible; the red and green
        // halves look the same upside down.
        atlas.SetPixel(3, 3, {0, 0, 1, 1});  // top-right corner blue
        content.Write("Resources/PPAtlas/Test.png", atlas.EncodeToPNG());
        // Atlas rects count y from the top of the image, loaded sprites from the bottom. "corner"
        // has y 0 and height 1 in a texture 4 high, so it loads with y 4 - 0 - 1 = 3. "bad" would
        // reach 3 + 4 = 7, past the edge at 4.
        content.Write("Resources/PPAtlas/Test.atlas.json",
                      R"({"sprites":[{"name":"red","rect":[0,0,2,4]},{"name":"corner","rect":[3,0,1,1],"pivot":[0,1]},)"
                      R"({"name":"bad","rect":[3,3,4,4]}]})");
        content.Write("Resources/UI/panel.png", Texture(64, 32, Color::white()).EncodeToPNG());
        content.Write("Resources/UI/panel.sprite.json", R"({"pivot":[0,0],"border":[8,4,8,4]})");
        content.Write("Resources/UI/bad.png", Texture(2, 2).EncodeToPNG());
        // Deliberately malformed JSON beside a valid image, so the fallback to default sprite
        // settings can be told apart from a missing texture.
        content.Write("Resources/UI/bad.sprite.json", "{oops");
        content.Write("Resources/Materials/tint.json", R"({"effect":"tint","color":"#FF000080"})");
        content.Write("Resources/Config/table.csv", "a,b\n1,2\n");
        eng = std::make_unique<testsupport::TestEngine>(uitest::Options({content.path()}));
    }
};

TEST_F(ResourceFiles, SpritesComeWithTheirSidecarAndAtlasSpritesWithTheirRects) {
    auto panel = Resources::LoadSprite("UI/panel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->name(), "panel");
    EXPECT_EQ(panel->size(), (Vec2{64, 32}));
    EXPECT_EQ(panel->pivot(), (Vec2{0, 0}));
    EXPECT_EQ(panel->border(), (SpriteBorder{8, 4, 8, 4}));
    // This compares pointers, so a second load has to hand out the same object and not an equal
    // copy.
    EXPECT_EQ(Resources::LoadSprite("UI/panel"), panel) << "cached";

    // The part before '#' names the atlas and the part after it the sprite within. "red" spans the
    // full height, so turning y over leaves its rect unchanged: 4 - 0 - 4 = 0.
    auto red = Resources::LoadSprite("PPAtlas/Test#red");
    ASSERT_TRUE(red);
    EXPECT_EQ(red->rect(), (Rect{0, 0, 2, 4}));
    EXPECT_FLOAT_EQ(red->AlphaAt(0.5f, 0.5f), 1);
    // "corner" is the PNG's top-row pixel at x 3: bottom-left origin row 3, blue.
    auto corner = Resources::LoadSprite("PPAtlas/Test#corner");
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->rect(), (Rect{3, 3, 1, 1}));
    EXPECT_EQ(corner->texture()->GetPixel(3, 3), (Color{0, 0, 1, 1}));
    EXPECT_EQ(corner->pivot(), (Vec2{0, 1}));
    auto atlas = Resources::LoadAtlas("PPAtlas/Test");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->spriteCount(), 2u) << "the sprite outside the texture is skipped";
    EXPECT_TRUE(eng->log().contains("\"bad\" lies outside the texture"));
}

TEST_F(ResourceFiles, MissingOrBrokenResourcesAreLoggedOnceAndGiveNull) {
    EXPECT_EQ(Resources::LoadSprite("UI/none"), nullptr);
    EXPECT_EQ(Resources::LoadSprite("UI/none"), nullptr);
    // Two requests for the same missing path must leave exactly one message, so the failure has to
    // be remembered between calls.
    EXPECT_EQ(eng->log().count("no texture \"UI/none\""), 1);
    EXPECT_EQ(Resources::LoadSprite("PPAtlas/Test#nope"), nullptr);
    EXPECT_TRUE(eng->log().contains("has no sprite \"nope\""));
    EXPECT_EQ(Resources::LoadMaterial("Materials/none"), nullptr);
    std::string text;
    EXPECT_FALSE(Resources::LoadText("Config/none", text));
    // A broken sidecar keeps the sprite with default pivot and no border.
    auto bad = Resources::LoadSprite("UI/bad");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->pivot(), (Vec2{0.5f, 0.5f}));
    EXPECT_TRUE(eng->log().contains("bad.sprite.json"));
}

TEST_F(ResourceFiles, MaterialsTextAndFonts) {
    auto tint = Resources::LoadMaterial("Materials/tint");
    ASSERT_TRUE(tint);
    EXPECT_EQ(tint->effect, MaterialEffect::Tint);
    // The last two hex digits of the material's colour are alpha: 80 is 128 of 255, about 0.502.
    EXPECT_NEAR(tint->color.a, 128 / 255.0f, 1e-6);
    std::string text;
    ASSERT_TRUE(Resources::LoadText("Config/table", text));
    EXPECT_EQ(text, "a,b\n1,2\n");
    // SetUp writes no font files, so these paths must resolve to something other than the
    // fixture's own content. An empty string would mean that nothing was found.
    EXPECT_NE(Resources::FindFont("Fonts/DejaVuSans.ttf"), "");
    EXPECT_NE(Resources::FindFont("Fonts/DejaVuSans-Bold.ttf"), "");
}

TEST_F(ResourceFiles, UnusedAssetsAreReleasedAfterTheLastHolderGoes) {
    // A weak pointer watches the sprite without keeping it alive, so it can tell whether the
    // cache's own reference was dropped.
    std::weak_ptr<Sprite> weak;
    {
        auto s = Resources::LoadSprite("UI/panel");
        weak = s;
        Resources::UnloadUnusedAssets();
        EXPECT_FALSE(weak.expired()) << "still held";
    }
    // The local pointer has left its scope, so the cache is the last place that could hold the
    // sprite, and this call must let go of it.
    Resources::UnloadUnusedAssets();
    EXPECT_TRUE(weak.expired());
}

// ---- bundles ----

std::string MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    for (auto& [name, data] : entries) {
        // The final 0 tells libzip not to free the buffer. libzip reads it only when the archive
        // is closed, so the entries must stay alive until then; the caller's argument does.
        zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
        // The overwrite flag makes a repeated name replace the earlier entry. The returned index
        // is what the compression call needs.
        zip_int64_t i = zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);  // bytes stay findable
    }
    // libzip writes the archive to disk here, so the bytes can be read back only after this call.
    zip_close(z);
    std::string bytes;
    ReadFile(path, bytes);
    return bytes;
}

TEST_F(ResourceFiles, BundlesReadEntriesByName) {
    std::string big(20000, 'x');
    // 7919 mod 26 is 15, which shares no factor with 26, so the text steps through all the letters
    // (a, p, e, ...) before repeating. Data read from a wrong offset would show unless it were off
    // by a multiple of 26.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + (i * 7919) % 26);
    MakeZip(content / "AssetBundles/audio", {{"Assets/New0303/Music/btn.mp3", "ID3 fake"}, {"Assets/big.bin", big}});
    auto b = Resources::LoadAssetBundle("AssetBundles/audio");
    ASSERT_TRUE(b) << eng->log().dump();
    EXPECT_TRUE(b->Contains("Assets/New0303/Music/btn.mp3"));
    EXPECT_FALSE(b->Contains("Assets/none"));
    std::string out;
    ASSERT_TRUE(b->LoadBytes("Assets/big.bin", out));
    EXPECT_EQ(out, big);
    EXPECT_EQ(b->GetAllAssetNames().size(), 2u);
    EXPECT_FALSE(b->LoadBytes("Assets/none", out));
    EXPECT_EQ(out, big) << "a failed read leaves the output alone";
    b->Unload();
    // The bundle object is still held after Unload, and reads on it must fail cleanly rather than
    // touch the closed archive.
    EXPECT_FALSE(b->LoadBytes("Assets/big.bin", out));
}

TEST_F(ResourceFiles, DamagedBundlesAreRefusedNotMisread) {
    std::string big(20000, 'q');
    // Stored uncompressed, the entry makes the archive larger than 20000 bytes, so cutting it in
    // half ends inside the entry's data. A zip keeps its directory at the end, and that is lost.
    std::string bytes = MakeZip(content / "whole.zip", {{"a.bin", big}});
    // Truncated archive: no central directory.
    content.Write("AssetBundles/cut", bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(Resources::LoadAssetBundle("AssetBundles/cut"), nullptr);
    EXPECT_TRUE(eng->log().contains("cannot open"));
    // Flipped bytes inside the stored data: the CRC check must fail the read.
    std::string flipped = MakeZip(content / "plain.zip", {{"a.txt", std::string(100, 'a')}});
    size_t at = flipped.find(std::string(100, 'a'));
    ASSERT_NE(at, std::string::npos);
    // The XOR turns 'a' (0x61) into '4' (0x34). Length and headers stay the same, so opening
    // succeeds and only reading the entry can notice.
    flipped[at + 5] ^= 0x55;
    content.Write("AssetBundles/flipped", flipped);
    auto b = Resources::LoadAssetBundle("AssetBundles/flipped");
    ASSERT_TRUE(b) << "the directory is intact";
    // Filled beforehand so that a read which writes partial data before failing its check would be
    // seen.
    std::string out = "untouched";
    EXPECT_FALSE(b->LoadBytes("a.txt", out));
    EXPECT_EQ(out, "untouched");
    EXPECT_TRUE(eng->log().contains("is damaged")) << eng->log().dump();
}

// ---- field binding of program components ----

class Holder : public Component {
public:
    SpritePtr icon;
    std::vector<SpritePtr> stars;
    MaterialPtr mat;
    // Unlike the sprite and material fields, which receive loaded objects, this one keeps the path
    // and builds the objects when Instantiate is called.
    TemplateRef prefab;
};
REGISTER_COMPONENT(Holder, FIELD(icon), FIELD(stars), FIELD(mat), FIELD(prefab))

TEST_F(ResourceFiles, TemplateFieldsTakeSpriteMaterialAndTemplatePaths) {
    // The template names its component type as text, so Holder has to be registered before that
    // name is looked up.
    RegisterComponent_Holder();
    auto t = Template::Parse(R"({"name":"Root","components":[{"type":"Holder","fields":{
        "icon":"UI/panel","stars":["PPAtlas/Test#red","Builtin/White"],"mat":"Materials/tint",
        "prefab":"UITest/SettingsPanel"}}]})", "inline");
    ASSERT_TRUE(t);
    GameObject* go = t->Instantiate();
    ASSERT_NE(go, nullptr);
    auto* h = go->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    // Field binding and a direct load must share the cache, so the pointers are equal, not just
    // the contents.
    EXPECT_EQ(h->icon, Resources::LoadSprite("UI/panel"));
    ASSERT_EQ(h->stars.size(), 2u);
    EXPECT_EQ(h->stars[0]->name(), "red");
    EXPECT_EQ(h->mat, Resources::LoadMaterial("Materials/tint"));
    EXPECT_EQ(h->prefab.path, "UITest/SettingsPanel");
    GameObject* panel = h->prefab.Instantiate();
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->FindChild("Panel/OkButton"), nullptr);
    EXPECT_FALSE(eng->log().contains("Load error")) << eng->log().dump();

    // A bad path names the file and field and leaves the field empty.
    auto bad = Template::Parse(R"({"name":"Root","components":[{"type":"Holder","fields":{"icon":"UI/missing","mat":7}}]})", "bad-inline");
    // Unusable field values do not stop the object from being built: it still gets its Holder,
    // with those fields left unset.
    GameObject* b = bad->Instantiate();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetComponent<Holder>()->icon, nullptr);
    EXPECT_TRUE(eng->log().contains("bad-inline"));
    EXPECT_TRUE(eng->log().contains("a material field takes a resource path string"));
}

// Built-in integer settings read from a template: a value the int cannot hold is refused with the
// key named and the setting keeps its default; fractions within range are cut as before.
TEST_F(ResourceFiles, TemplateIntegersOutsideTheIntRangeAreRefused) {
    struct Case {
        const char* type;
        const char* key;
        // Kept as raw JSON text, so forms such as 3e9 and 24.7 reach the parser exactly as
        // written.
        const char* value;
        bool accepted;
        int expected;  // when accepted
    };
    // An int ends at 2147483647, so 3e9 is out of range while the limit itself is accepted. The
    // lowest int is spelled -2147483647 - 1 because the literal 2147483648 does not fit an int
    // before the minus is applied.
    const Case cases[] = {
        {"Text", "fontSize", "3e9", false, 0},
        {"Text", "fontSize", "-3e9", false, 0},
        {"Text", "fontSize", "1e308", false, 0},
        {"Text", "fontSize", "2147483647", true, 2147483647},
        {"Text", "fontSize", "24.7", true, 24},
        {"Canvas", "sortOrder", "3e9", false, 0},
        {"Canvas", "sortOrder", "-2147483648", true, -2147483647 - 1},
        {"Image", "fillOrigin", "3e9", false, 0},
        {"Image", "fillOrigin", "2", true, 2},
        {"InputField", "characterLimit", "-1e10", false, 0},
        {"InputField", "characterLimit", "12", true, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.key + " = " + c.value);
        // Without this, a refusal logged by an earlier case would count for the present one.
        eng->log().clear();
        // The pieces join to, for example,
        // {"name":"R","components":[{"type":"Text","fontSize":3e9}]}. Built-in settings sit
        // directly in the component, not under "fields" as Holder's do.
        auto t = Template::Parse(std::string(R"({"name":"R","components":[{"type":")") + c.type + R"(",")" + c.key +
                                     "\":" + c.value + "}]}",
                                 "ints.json");
        ASSERT_TRUE(t);
        GameObject* go = t->Instantiate();
        ASSERT_NE(go, nullptr);
        const std::string key = c.key;
        // fresh comes from a newly made component, so the expected default follows the class and
        // is not repeated here.
        int read = 0, fresh = 0;
        if (key == "fontSize") read = go->GetComponent<Text>()->fontSize, fresh = Text().fontSize;
        if (key == "sortOrder") read = go->GetComponent<Canvas>()->sortOrder, fresh = Canvas().sortOrder;
        if (key == "fillOrigin") read = go->GetComponent<Image>()->fillOrigin, fresh = Image().fillOrigin;
        if (key == "characterLimit")
            read = go->GetComponent<InputField>()->characterLimit, fresh = InputField().characterLimit;
        EXPECT_EQ(read, c.accepted ? c.expected : fresh);
        const bool named = eng->log().contains("ints.json") && eng->log().contains(std::string("\"") + c.key + "\"");
        // The check works in both directions: a refused value must name file and key, and an
        // accepted one must not.
        EXPECT_EQ(named, !c.accepted) << eng->log().dump();
        GameObject::DestroyImmediate(go);
    }
}

}  // namespace
