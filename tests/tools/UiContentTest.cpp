// UI sprites, the cash icons and their templates, the reward atlas and the hint hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "ContentFiles.h"

using namespace content_test;
using nlohmann::json;

namespace {

// Checks generated interface content by reading the image files and the JSON beside them, without
// running the game. Small helpers reduce an image to its coverage, silhouette or mean colour, and
// the tests compare those figures with limits. Template tests follow the sprite names in the JSON
// to image files, so a renamed sprite shows up as a missing file. In several checks, optional keys
// are read with the failing value as default, which makes leaving a key out an error.
const char* const kSprites[] = {"rounded", "panel", "button_orange", "button_white", "circle", "bg_gradient",
                                "energy_on", "energy_off", "star_empty", "star_full", "key", "box_closed",
                                "box_open", "check", "hint", "menu", "picture", "gift", "spark", "glow",
                                "firework_particle", "hand", "icon_pp", "icon_am"};

// Averages alpha as a fraction, so a half-transparent pixel counts half. The limit of 0.01 used
// below asks a 100 x 100 sprite for more than 100 opaque pixels' worth. The image must have an
// alpha channel.
double alphaCoverage(const Png& p) {
    double s = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) s += p.at(x, y)[3] / 255.0;
    return s / (double(p.w) * p.h);
}

// Alpha mask resampled to n x n (nearest), for comparing silhouettes.
std::vector<bool> mask(const Png& p, int n) {
    std::vector<bool> m(gridSize(n, n));
    // Both axes are scaled separately to n, so images of different sizes can be compared cell by
    // cell, though their proportions are lost. At width 128 and n = 64, column 10 reads pixel 20;
    // the last index always stays inside the image.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) m[gridIndex(x, y, n)] = p.at(x * p.w / n, y * p.h / n)[3] > 127;
    return m;
}

// Mean colour of the opaque pixels.
std::array<double, 3> meanColour(const Png& p) {
    std::array<double, 3> s{0, 0, 0};
    double n = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (p.at(x, y)[3] > 200) {
                for (int c = 0; c < 3; ++c) s[size_t(c)] += p.at(x, y)[c];
                ++n;
            }
    // The lower bound of 1 gives black instead of a division by zero when no pixel is opaque.
    for (auto& v : s) v /= std::max(n, 1.0);
    return s;
}

}  // namespace

TEST(UiSprites, AllPresentWithAlphaAndSidecars) {
    for (const char* name : kSprites) {
        std::string path = std::string("UI/") + name;
        Png p = loadPng(resourcePath(path + ".png"));
        ASSERT_TRUE(p.ok()) << path;
        EXPECT_EQ(p.channels, 4) << path;
        double cov = alphaCoverage(p);
        EXPECT_GT(cov, 0.01) << path << " is empty";
        json side = readJson(resourcePath(path + ".sprite.json"));
        ASSERT_TRUE(side.is_object()) << path;
        ASSERT_TRUE(side["pivot"].is_array()) << path;
        for (double v : side["pivot"].get<std::vector<double>>()) {
            EXPECT_GE(v, 0.0) << path;
            EXPECT_LE(v, 1.0) << path;
        }
        // The border is optional here; the sprites that must have one are checked in the next
        // test.
        if (side.contains("border")) {
            auto b = side["border"].get<std::vector<int>>();
            ASSERT_EQ(b.size(), 4u) << path;
            // Entries 0 and 2 are the horizontal borders, 1 and 3 the vertical ones. The
            // comparison is strict, so at least one pixel is left to stretch.
            EXPECT_LT(b[0] + b[2], p.w) << path << ": 9-slice borders leave no middle";
            EXPECT_LT(b[1] + b[3], p.h) << path;
        }
    }
}

TEST(UiSprites, NineSliceSpritesHaveBorders) {
    for (const char* name : {"rounded", "panel", "button_orange", "button_white"}) {
        json side = readJson(resourcePath(std::string("UI/") + name + ".sprite.json"));
        ASSERT_TRUE(side.contains("border")) << name;
        // The rounded corner (radius 32) must lie inside the border.
        for (int v : side["border"].get<std::vector<int>>()) EXPECT_GE(v, 32) << name;
    }
    // The middle of a 9-slice sprite is flat, so stretching it shows no artefacts.
    Png r = loadPng(resourcePath("UI/rounded.png"));
    ASSERT_TRUE(r.ok());
    // Walks down the middle column only. Starting 40 pixels in keeps clear of the 32 pixel corner
    // radius at both ends.
    for (int y = 40; y < r.h - 40; ++y) EXPECT_EQ(r.at(r.w / 2, y)[3], 255) << y;
}

TEST(CashIcons, DifferInShapeAsWellAsColour) {
    Png pp = loadPng(resourcePath("UI/icon_pp.png")), am = loadPng(resourcePath("UI/icon_am.png"));
    ASSERT_TRUE(pp.ok() && am.ok());
    auto a = mask(pp, 64), b = mask(am, 64);
    int both = 0, either = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    // Shared area divided by combined area, where 1 means identical outlines. Two masks of 2000
    // cells sharing 1700 give 1700 / 2300 = 0.74 and pass; sharing 1800 gives 1800 / 2200 = 0.82
    // and fails.
    EXPECT_LT(double(both) / either, 0.75) << "silhouettes too alike for colour-blind players";
    auto cp = meanColour(pp), ca = meanColour(am);
    EXPECT_GT(cp[1], cp[0]) << "cash icon should read green";
    // Red must exceed blue by more than 60 levels, while the check above only asks for more green
    // than red.
    EXPECT_GT(ca[0], ca[2] + 60) << "gift-card icon should read orange";
}

TEST(CashIcons, TemplatesNameTheirIcons) {
    struct Case { const char* path; const char* name; const char* sprite; };
    for (const Case& c : {Case{"Prefabs/ppimage.json", "pp", "UI/icon_pp"}, Case{"Prefabs/amimage.json", "am", "UI/icon_am"},
                          Case{"Prefabs/Hand.json", "Hand", "UI/hand"}}) {
        json t = readJson(resourcePath(c.path));
        ASSERT_TRUE(t.is_object()) << c.path;
        EXPECT_EQ(t["name"], c.name);
        ASSERT_TRUE(t["rect"].contains("sizeDelta")) << c.path;
        // The image has to be the first component, as the checks below look at no other.
        const json& img = t["components"][0];
        EXPECT_EQ(img["type"], "Image") << c.path;
        EXPECT_EQ(img["sprite"], c.sprite) << c.path;
        // A missing key reads as true and fails, so each template has to switch touches off
        // explicitly.
        EXPECT_EQ(img.value("raycastTarget", true), false) << c.path << " must not catch touches";
        EXPECT_TRUE(fileExists(resourcePath(std::string(c.sprite) + ".png"))) << c.sprite;
    }
}

TEST(HintHand, PivotSitsOnTheFingertip) {
    json t = readJson(resourcePath("Prefabs/Hand.json"));
    Png hand = loadPng(resourcePath("UI/hand.png"));
    ASSERT_TRUE(t.is_object() && hand.ok());
    auto pivot = t["rect"]["pivot"].get<std::vector<double>>();
    // Pivot is y-up; the fingertip is the topmost opaque pixel near the pivot's column.
    int px = int(pivot[0] * hand.w), py = int((1 - pivot[1]) * hand.h);
    int top = -1;
    // Scans from the top through a strip of at most 16 columns around the pivot. The break leaves
    // the inner loop, and top then ends the outer one; it stays -1 if the strip is transparent.
    for (int y = 0; y < hand.h && top < 0; ++y)
        for (int x = std::max(0, px - 8); x < std::min(hand.w, px + 8); ++x)
            if (hand.at(x, y)[3] > 127) { top = y; break; }
    ASSERT_GE(top, 0);
    EXPECT_NEAR(py, top, 6);
}

TEST(RewardAtlas, HoldsTheFourSpritesInsideTheImage) {
    json a = readJson(resourcePath("PPAtlas/PPBoxRewardAtlas.atlas.json"));
    Png img = loadPng(resourcePath("PPAtlas/PPBoxRewardAtlas.png"));
    ASSERT_TRUE(a.is_object() && img.ok());
    ASSERT_EQ(img.channels, 4);
    std::vector<std::string> names;
    std::vector<std::array<int, 4>> rects;
    for (const json& s : a["sprites"]) {
        names.push_back(s["name"]);
        // x, y, width and height in pixels, with y counted from the top like the image rows.
        auto r = s["rect"].get<std::array<int, 4>>();
        EXPECT_GE(r[0], 0);
        EXPECT_GE(r[1], 0);
        EXPECT_LE(r[0] + r[2], img.w);
        EXPECT_LE(r[1] + r[3], img.h);
        // Something is drawn in it.
        int opaque = 0;
        for (int y = r[1]; y < r[1] + r[3]; ++y)
            for (int x = r[0]; x < r[0] + r[2]; ++x) opaque += img.at(x, y)[3] > 127;
        // More than a quarter of the rectangle must be opaque, so 40 x 40 needs over 400 such
        // pixels. This also notices a rectangle that points at an empty part of the atlas.
        EXPECT_GT(opaque, r[2] * r[3] / 4) << s["name"];
        // Compares only with rectangles already seen, which covers each pair once. Touching edges
        // are allowed: for x ranges 0 to 10 and 10 to 20, the test 10 < 10 is false.
        for (const auto& o : rects)
            EXPECT_FALSE(r[0] < o[0] + o[2] && o[0] < r[0] + r[2] && r[1] < o[1] + o[3] && o[1] < r[1] + r[3]) << s["name"] << " overlaps";
        rects.push_back(r);
    }
    // Sorting makes the order in the file irrelevant. Capitals sort before lower case, so the
    // expected list must be kept in that order. An extra or repeated name fails too.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"AmazonTargetPos", "PPTargetPos", "amazonka", "paypalka"}));
}

TEST(Fonts, AreCopied) {
    for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        auto bytes = readFile(genDir() + "/Fonts/" + f);
        // Must stop the test on failure, because the next lines index the first bytes.
        ASSERT_GE(bytes.size(), 4u) << f;
        EXPECT_EQ(bytes[0], 0);
        EXPECT_EQ(bytes[1], 1);  // TrueType outlines
    }
}

namespace {
// Walks the node and its children depth first and gathers each sprite name, whatever the component
// type. Nodes without components or children are fine, and repeated names are kept.
void collectSprites(const json& node, std::vector<std::string>& out) {
    if (node.contains("components"))
        for (const json& c : node["components"])
            if (c.contains("sprite")) out.push_back(c["sprite"]);
    if (node.contains("children"))
        for (const json& ch : node["children"]) collectSprites(ch, out);
}
}  // namespace

TEST(EffectTemplates, ExistAndDrawOnlyGeneratedSpritesWithoutCatchingTouches) {
    struct Case { const char* path; const char* component; };
    for (const Case& c : {Case{"FPX/OneTrue", "FxBurst"}, Case{"FPX/lastfpx", "FxPulse"}, Case{"FPX/valuefpx", "FxGrowFade"},
                          Case{"Prefabs/FIRE0", "FxFirework"}, Case{"Prefabs/FIRE1", "FxFirework"}, Case{"Prefabs/FIRE2", "FxFirework"},
                          Case{"Prefabs/FIRE3", "FxFirework"}, Case{"Prefabs/PPSpark", "PPSpark"}}) {
        json t = readJson(resourcePath(std::string(c.path) + ".json"));
        ASSERT_TRUE(t.is_object()) << c.path;
        bool found = false;
        // Only the root's own components are searched, so an effect component placed on a child
        // does not count.
        for (const json& comp : t["components"]) found |= comp.value("type", "") == c.component;
        EXPECT_TRUE(found) << c.path << " lacks " << c.component;
        std::vector<std::string> sprites;
        collectSprites(t, sprites);
        // Without this check, a template that draws nothing would pass the file test below with an
        // empty loop.
        EXPECT_FALSE(sprites.empty()) << c.path;
        for (const auto& s : sprites) EXPECT_TRUE(fileExists(resourcePath(s + ".png"))) << c.path << ": " << s;
        std::vector<uint8_t> bytes = readFile(resourcePath(std::string(c.path) + ".json"));
        std::string text(bytes.begin(), bytes.end());
        // Searching the raw text covers every depth of the tree at once. The pattern contains one
        // space after the colon, so it depends on how the JSON is formatted.
        EXPECT_EQ(text.find("\"raycastTarget\": true"), std::string::npos) << c.path;
    }
    json spark = readJson(resourcePath("Prefabs/PPSpark.json"));
    // The spark's values are read from its second component, so the order of components in that
    // template matters.
    const json& f = spark["components"][1]["fields"];
    EXPECT_EQ(f["Leftx"], -1080);
    EXPECT_EQ(f["RightX"], 2160);
    EXPECT_EQ(f["time"], 5);
}
