/*
 * Turns JSON templates into live object trees and checks the values, references, callback order
 * and error lines that result. A template is parsed from text or loaded by name; instantiating it
 * builds the tree, binds the fields of all components and only then lets Awake run. Marker and
 * Panel write to a shared journal, and Panel also keeps what it could reach during Awake, which is
 * how the tests prove that order. Panel, Marker and Bare are registered by calls in the fixture,
 * while Tint registers itself during static initialization. The error tests read the engine's log
 * and clear it between cases so that lines can be counted.
 */
#include <gtest/gtest.h>

#include "CallLog.h"
#include "support/TestEngine.h"
#include "platform/core/Registry.h"

#include <nlohmann/json.hpp>

using namespace engine;
using coretest::Journal;
using Lines = std::vector<std::string>;

namespace tmpltest {

class Marker : public Component {
public:
    Ref<GameObject> owner;
    std::string note;
    void Awake() override { Journal().push_back("Marker.Awake " + gameObject()->name()); }
    void OnEnable() override { Journal().push_back("Marker.OnEnable " + gameObject()->name()); }
};

// Has a field of each kind the tests bind: numbers of several widths, text, vectors, a colour,
// references to objects and to a component, and lists. It has no OnEnable, so it adds only its
// Awake line to the journal.
class Panel : public Component {
public:
    int count = 0;
    int64_t big = 0;
    float speed = 1;
    double ratio = 0;
    bool flag = false;
    std::string title;
    Vec2 v2;
    Vec3 v3;
    Color color;
    Ref<GameObject> bg;
    Ref<Marker> info;
    Ref<GameObject> up;
    std::vector<int> list;
    std::vector<Ref<GameObject>> items;
    // What Awake saw of the tree, to prove binding happened for every object first.
    bool sawInfo = false, sawChildOwner = false, sawTaggedChild = false;
    void Awake() override {
        Journal().push_back("Panel.Awake " + gameObject()->name());
        // Info awakens after this object, so a set reference here means that binding does not wait
        // for the target's own Awake.
        sawInfo = static_cast<bool>(info);
        // Goes one step further: the owner field inside the child component must be bound as well,
        // not just the reference to it.
        if (info) sawChildOwner = info->owner.get() == gameObject();
        // Info carries this tag in kAlert, so the lookup succeeds only if the new tree can already
        // be searched while it awakens.
        sawTaggedChild = GameObject::FindWithTag("ChildTag") != nullptr;
    }
};

// Covers registration with no field list at all.
class Bare : public Component {};

// A built-in-like component that reads its own entry.
class Tint : public Component {
public:
    Color color;
    std::string sprite;
};

}  // namespace tmpltest

using tmpltest::Marker;
using tmpltest::Panel;
using tmpltest::Tint;

// The macro builds the name RegisterComponent_Marker from its argument, so it needs a plain class
// name; the using declarations above make that possible.
REGISTER_COMPONENT(Marker, FIELD(owner), FIELD(note))
using tmpltest::Bare;
REGISTER_COMPONENT(Bare)
REGISTER_COMPONENT_AS(Panel, tmpltest::Panel, "Panel", FIELD(count), FIELD(big), FIELD(speed), FIELD(ratio), FIELD(flag),
                         FIELD(title), FIELD(v2), FIELD(v3), FIELD(color), FIELD(bg), FIELD(info), FIELD(up),
                         FIELD(list), FIELD(items))

namespace {

// The static instance below registers Tint before main runs, so the fixture has no call for it.
// This is the route for a class that reads its JSON entry itself instead of listing fields.
struct TintRegistration {
    TintRegistration() {
        ComponentClass cls;
        cls.name = "Tint";
        cls.type = typeid(Tint);
        cls.create = [] { return std::make_shared<Tint>(); };
        // Receives the whole component entry, which is why color and sprite stand next to "type"
        // in the JSON and not under "fields". Either key may be absent, and the member then keeps
        // its default.
        cls.configure = [](Component& c, const Json& entry, BindContext& ctx) {
            auto& t = static_cast<Tint&>(c);
            if (entry.contains("color")) BindField(t.color, entry["color"], ctx);
            if (entry.contains("sprite")) BindField(t.sprite, entry["sprite"], ctx);
            return true;
        };
        ComponentRegistry::Register(std::move(cls));
    }
} s_tint;

// Paths are resolved from the object that holds the component: "Bg/Info" goes down from the root,
// "." is the object itself, and "../.." on Info climbs over Bg to CW_Alert. Off is inactive and
// has two Markers, the second one disabled, to cover the different ways a callback can be held
// back.
const char* kAlert = R"({
  "name": "CW_Alert", "tag": "Alert", "layer": 5,
  "rect": { "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
            "anchoredPosition": [0, -600], "sizeDelta": [640, 120] },
  "components": [ { "type": "Panel", "fields": {
      "count": 3, "big": 9000000000, "speed": 2.5, "ratio": 0.25, "flag": true, "title": "Hi",
      "v2": [1, 2], "v3": [1, 2, 3], "color": "#FF800040", "bg": "Bg", "info": "Bg/Info", "up": ".",
      "list": [4, 5, 6], "items": ["Bg", "Bg/Info", "Off"] } } ],
  "children": [
    { "name": "Bg", "rect": { "stretch": true },
      "components": [ { "type": "Tint", "color": [0, 0, 0, 0.75], "sprite": "UI/rounded" } ],
      "children": [
        { "name": "Info", "tag": "ChildTag", "rect": { "stretch": true, "padding": 16 },
          "components": [ { "type": "Marker", "fields": { "owner": "../.." } } ] } ] },
    { "name": "Off", "active": false,
      "components": [ { "type": "Marker", "fields": { "note": "sleeping" } },
                      { "type": "Marker", "enabled": false } ] }
  ]
})";

class TemplateTest : public ::testing::Test {
protected:
    // Registration is repeated for each test, before any template that names these classes is
    // instantiated.
    void SetUp() override {
        Journal().clear();
        RegisterComponent_Marker();
        RegisterComponent_Bare();
        RegisterComponent_Panel();
    }
    testsupport::TempDir content;
    // Has to follow content, whose path this initializer reads while the fixture is being built.
    testsupport::TestEngine eng{[this] {
        testsupport::TestEngine::Options o;
        o.extraAssetRoots = {content.path()};
        return o;
    }()};
};

TEST_F(TemplateTest, InstantiateBuildsTheTreeBindsEveryFieldThenAwakens) {
    auto t = Template::Parse(kAlert, "alert.json");
    ASSERT_TRUE(t);
    GameObject* root = t->Instantiate();
    ASSERT_TRUE(root);
    // Binding problems go to the log and do not make Instantiate fail, so the log has to be
    // checked separately.
    EXPECT_TRUE(eng.log().errors().empty()) << eng.log().dump();
    auto* p = root->GetComponent<Panel>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->count, 3);
    // Nine billion does not fit in 32 bits, so this shows that the value was read at full width.
    EXPECT_EQ(p->big, 9000000000LL);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_DOUBLE_EQ(p->ratio, 0.25);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->title, "Hi");
    EXPECT_EQ(p->v2, Vec2(1, 2));
    EXPECT_EQ(p->v3, Vec3(1, 2, 3));
    EXPECT_NEAR(p->color.r, 1, 1e-6);
    // The digits of "#FF800040" are red, green, blue and alpha: 0x80 is 128 and 0x40 is 64, each
    // divided by 255.
    EXPECT_NEAR(p->color.g, 128 / 255.0, 1e-6);
    EXPECT_NEAR(p->color.a, 64 / 255.0, 1e-6);
    EXPECT_EQ(p->bg.get(), root->FindChild("Bg"));
    // The path names an object only; the type of the field then picks the component on that
    // object.
    EXPECT_EQ(p->info.get(), root->FindChild("Bg/Info")->GetComponent<Marker>());
    EXPECT_EQ(p->up.get(), root);
    EXPECT_EQ(p->list, (std::vector<int>{4, 5, 6}));
    ASSERT_EQ(p->items.size(), 3u);
    // List elements keep the order of the document, and an inactive object can still be the target
    // of a reference.
    EXPECT_EQ(p->items[2].get(), root->FindChild("Off"));
    EXPECT_TRUE(p->sawInfo && p->sawChildOwner) << "children were bound before the root's Awake";
    EXPECT_TRUE(p->sawTaggedChild) << "the new tree is findable during its Awakes";

    EXPECT_EQ(root->tag(), "Alert");
    EXPECT_EQ(root->layer(), 5);
    EXPECT_EQ(root->transform().anchoredPosition(), Vec2(0, -600));
    EXPECT_EQ(root->transform().rect().size(), Vec2(640, 120));
    Transform& info = root->FindChild("Bg/Info")->transform();
    // Bg stretches over the whole 640 x 120 root, and Info loses 16 on each side: 640 - 32 = 608
    // and 120 - 32 = 88.
    EXPECT_EQ(info.rect().size(), Vec2(608, 88)) << "stretch with padding 16";
    auto* tint = root->FindChild("Bg")->GetComponent<Tint>();
    EXPECT_EQ(tint->sprite, "UI/rounded");
    // The array form of a colour holds fractions that are taken as they are, unlike the hex form
    // with its 0 to 255 bytes.
    EXPECT_FLOAT_EQ(tint->color.a, 0.75f);

    GameObject* off = root->FindChild("Off");
    EXPECT_FALSE(off->activeSelf());
    EXPECT_FALSE(off->GetComponents<Marker>()[1]->enabled());
    EXPECT_EQ(off->GetComponents<Marker>()[0]->note, "sleeping");
    // Parent before child, and no line at all from the two Markers on the inactive Off.
    EXPECT_EQ(Journal(), (Lines{"Panel.Awake CW_Alert", "Marker.Awake Info", "Marker.OnEnable Info"}));

    Journal().clear();
    off->SetActive(true);
    // The first Marker gets its OnEnable before the second gets its Awake, so activation goes
    // component by component and not in two passes over the object.
    EXPECT_EQ(Journal(), (Lines{"Marker.Awake Off", "Marker.OnEnable Off", "Marker.Awake Off"}))
        << "inactive parts awaken on first activation; a disabled component gets Awake only";
}

TEST_F(TemplateTest, InstantiateUnderAnInactiveParentWaitsForActivation) {
    auto t = Template::Parse(kAlert, "alert.json");
    auto* holder = GameObject::Create("Holder");
    // Must come before Instantiate, since an active parent would let the Awakes run at once.
    holder->SetActive(false);
    // Takes index 0, so that index 1 for the new tree shows it was appended.
    GameObject::Create("First", holder);
    GameObject* root = t->Instantiate(holder);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(root->transform().GetSiblingIndex(), 1) << "last child";
    EXPECT_EQ(root->transform().anchoredPosition(), Vec2(0, -600)) << "local layout kept";
    holder->SetActive(true);
    EXPECT_EQ(Journal().front(), "Panel.Awake CW_Alert");
    // The references were bound when the tree was built, so they are ready even though Awake came
    // much later.
    EXPECT_TRUE(root->GetComponent<Panel>()->sawInfo);
}

struct ErrorCase {
    const char* name;
    const char* text;
    const char* expected;  // the error line, after the file name
};

// The location is the object names joined with "/", then the index of the component, then its
// class in brackets once that is known, then the field. For example, a bad bg on child K of R
// gives "R/K.components[0] (Panel).fields.bg". Tint's error stops at the class, because its values
// are bound by its own configure function and not from the field list.
const ErrorCase kErrorCases[] = {
    {"unknown class", R"({"name":"R","components":[{"type":"Nope"},{"type":"Marker"}]})",
     " at R.components[0]: unknown component class \"Nope\""},
    {"component without type", R"({"name":"R","components":[{"fields":{}}]})",
     " at R.components[0]: a component entry needs a \"type\""},
    {"unknown field", R"({"name":"R","components":[{"type":"Panel","fields":{"nope":1,"count":2}}]})",
     " at R.components[0] (Panel).fields.nope: unknown field \"nope\" of Panel"},
    {"wrong type", R"({"name":"R","components":[{"type":"Panel","fields":{"count":"three"}}]})",
     " at R.components[0] (Panel).fields.count: expected a 32-bit integer"},
    {"fraction for an int", R"({"name":"R","components":[{"type":"Panel","fields":{"count":2.5}}]})",
     " at R.components[0] (Panel).fields.count: expected a 32-bit integer"},
    {"bad reference", R"({"name":"R","children":[{"name":"K","components":[{"type":"Panel","fields":{"bg":"Missing/X"}}]}]})",
     " at R/K.components[0] (Panel).fields.bg: no object at path \"Missing/X\""},
    {"reference to a component that is not there", R"({"name":"R","components":[{"type":"Panel","fields":{"info":"."}}]})",
     " at R.components[0] (Panel).fields.info: object has no component of the field's type"},
    {"bad colour", R"({"name":"R","components":[{"type":"Panel","fields":{"color":"#12"}}]})",
     " at R.components[0] (Panel).fields.color: expected a colour"},
    {"bad rect", R"({"name":"R","rect":{"anchorMin":[1]}})", " at R.rect.anchorMin: expected [x, y]"},
    {"bad active", R"({"name":"R","children":[{"name":"C","active":"no"}]})", " at R/C.active: expected true or false"},
    {"missing nested template", R"({"name":"R","children":[{"template":"Nope/Missing","name":"K"}]})",
     " at R/K: template \"Nope/Missing\" not found (no Resources/Nope/Missing.json in the asset roots)"},
    {"configure error", R"({"name":"R","components":[{"type":"Tint","color":"red"}]})",
     " at R.components[0] (Tint): expected a colour"},
};

TEST_F(TemplateTest, EachLoadErrorIsOneLineNamingFileAndPathAndTheObjectIsStillMade) {
    for (const ErrorCase& c : kErrorCases) {
        SCOPED_TRACE(c.name);
        // Each case must produce exactly one error, so lines from the case before have to go
        // first.
        eng.log().clear();
        auto t = Template::Parse(c.text, "case.json");
        // These documents are all well-formed JSON, so parsing succeeds; what is wrong lies in
        // their content.
        ASSERT_TRUE(t);
        GameObject* root = t->Instantiate();
        ASSERT_TRUE(root);
        EXPECT_EQ(root->name(), "R");
        auto errors = eng.log().errors();
        ASSERT_EQ(errors.size(), 1u) << eng.log().dump();
        // Matches only at the start of the line, so the expected text may leave out whatever
        // follows it.
        EXPECT_EQ(errors[0].rfind(std::string("Load error in case.json") + c.expected, 0), 0u) << errors[0];
        GameObject::DestroyImmediate(root);
    }
}

// A tree nested past the object limit is cut there with one error line; a document nested past
// the value limit is refused whole. Either way nothing runs out of stack.
TEST_F(TemplateTest, DeepNestingIsCutWithAnErrorInsteadOfExhaustingTheStack) {
    struct Case {
        // Number of wrapping objects. The leaf goes inside the last one, so it would sit this many
        // levels below the root.
        int levels;
        bool parsed;
        int builtDepth;  // objects below the root that exist
    };
    // 128 is the deepest leaf that fits. At 129 the leaf itself is dropped, which leaves the 128
    // objects below the root, and 5000 levels do not get past the parser.
    const Case cases[] = {{100, true, 100}, {128, true, 128}, {129, true, 128}, {5000, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        eng.log().clear();
        std::string text;
        // Every level opens an object and an array, so the JSON values nest about twice as deep as
        // the objects do: 5000 levels make roughly 10000.
        for (int i = 0; i < c.levels; ++i) text += R"({"name":"n","children":[)";
        text += R"({"name":"leaf"})";
        for (int i = 0; i < c.levels; ++i) text += "]}";
        auto t = Template::Parse(text, "deep.json");
        ASSERT_EQ(t != nullptr, c.parsed);
        const auto errors = eng.log().errors();
        if (!t) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find("deep.json: values nest deeper than"), std::string::npos) << errors[0];
            // A refused document gives no template, so there is no tree to measure.
            continue;
        }
        GameObject* root = t->Instantiate();
        ASSERT_TRUE(root);
        int depth = 0;
        // Walks down the first child of each object and counts the steps until one has no
        // children.
        for (GameObject* go = root; go->transform().childCount() > 0; ++depth)
            go = go->transform().GetChild(0)->gameObject();
        EXPECT_EQ(depth, c.builtDepth);
        const auto lines = eng.log().errors();
        if (c.levels > 128) {
            ASSERT_EQ(lines.size(), 1u) << eng.log().dump();
            EXPECT_NE(lines[0].find("deep.json at "), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find("nest deeper than 128"), std::string::npos) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty()) << eng.log().dump();
        }
        GameObject::DestroyImmediate(root);
    }
}

TEST_F(TemplateTest, GoodPartsSurviveABadPart) {
    // Places something bad ahead of something good at two levels: an unknown class before two
    // known ones, and an unknown field before count. Each must be skipped alone, without ending
    // the loop around it.
    auto t = Template::Parse(
        R"({"name":"R","components":[{"type":"Nope"},{"type":"Panel","fields":{"nope":1,"count":2}},{"type":"Bare"}],
            "children":[{"name":"K"}]})",
        "case.json");
    GameObject* root = t->Instantiate();
    ASSERT_TRUE(root->GetComponent<Panel>());
    EXPECT_EQ(root->GetComponent<Panel>()->count, 2);
    EXPECT_TRUE(root->GetComponent<Bare>()) << "a class registered without fields";
    EXPECT_EQ(root->GetComponent<Bare>()->className(), "Bare");
    EXPECT_TRUE(root->FindChild("K"));
}

TEST_F(TemplateTest, FilesLoadFromTheAssetRootsAndAreCached) {
    content.Write("Resources/Prefabs/Alert.json", kAlert);
    // Cut off after the key, so the file is found but cannot be parsed, which has to be reported
    // differently from a missing file.
    content.Write("Resources/Prefabs/Broken.json", "{ \"name\": ");
    auto a = Template::Load("Prefabs/Alert");
    ASSERT_TRUE(a);
    // The name passed to Load gets "Resources/" in front and ".json" behind, below the asset root
    // where the file was found.
    EXPECT_EQ(a->file(), content.path() + "/Resources/Prefabs/Alert.json");
    EXPECT_EQ(Template::Load("Prefabs/Alert"), a) << "parsed once";
    GameObject* go = engine::Instantiate("Prefabs/Alert");
    ASSERT_TRUE(go);
    EXPECT_EQ(go->name(), "CW_Alert");

    EXPECT_EQ(Template::Load("Prefabs/Missing"), nullptr);
    EXPECT_TRUE(eng.log().contains(
        "Load error: template \"Prefabs/Missing\" not found (no Resources/Prefabs/Missing.json in the asset roots)"));
    // Unlike a bad field, a file that cannot be parsed yields no object at all.
    EXPECT_EQ(engine::Instantiate("Prefabs/Broken"), nullptr);
    EXPECT_TRUE(eng.log().contains("Load error in " + content.path() + "/Resources/Prefabs/Broken.json: invalid JSON"))
        << eng.log().dump();
    Template::ClearCache();
    // With the cache emptied the file is parsed again, which gives a different template object for
    // the same name.
    EXPECT_NE(Template::Load("Prefabs/Alert"), a);
}

TEST_F(TemplateTest, NestedTemplatesTakeOverridesAndResolveTheirOwnPaths) {
    // "Icon" lies inside this template, but ".." on its root points out of it, to whichever object
    // the row is nested under.
    content.Write("Resources/Parts/Row.json", R"({
        "name": "Row", "active": true, "rect": {"sizeDelta": [10, 10]},
        "components": [{"type": "Panel", "fields": {"bg": "Icon", "up": ".."}}],
        "children": [{"name": "Icon"}]})");
    // Names itself as its own child, so expanding it without a check would never end.
    content.Write("Resources/Parts/Loop.json", R"({"name":"Loop","children":[{"template":"Parts/Loop"}]})");
    // Keys next to "template" replace those of the nested root: Row1 gets size 300 x 40 instead of
    // 10 x 10, and Row2 becomes inactive although Row.json says active. What an entry leaves out,
    // such as the components, still comes from Row.json.
    auto t = Template::Parse(R"({"name": "List", "children": [
        {"template": "Parts/Row", "name": "Row1", "rect": {"sizeDelta": [300, 40]}},
        {"template": "Parts/Row", "name": "Row2", "active": false}]})",
                             "list.json");
    GameObject* list = t->Instantiate();
    GameObject* row1 = list->FindChild("Row1");
    GameObject* row2 = list->FindChild("Row2");
    ASSERT_TRUE(row1 && row2);
    EXPECT_EQ(row1->transform().sizeDelta(), Vec2(300, 40));
    EXPECT_FALSE(row2->activeSelf());
    EXPECT_EQ(row1->GetComponent<Panel>()->bg.get(), row1->FindChild("Icon")) << "paths from the nested root";
    // Works only if the row is already attached to List when its fields are bound.
    EXPECT_EQ(row1->GetComponent<Panel>()->up.get(), list);
    EXPECT_TRUE(eng.log().errors().empty()) << eng.log().dump();

    GameObject* loop = Template::Load("Parts/Loop")->Instantiate();
    // The self-reference is cut with an error, and the outer object is still made.
    ASSERT_TRUE(loop);
    EXPECT_TRUE(eng.log().contains("template \"Parts/Loop\" contains itself")) << eng.log().dump();
}

TEST_F(TemplateTest, CloneRebindsInsideTheCopyAndCopiesLiveTransform) {
    auto t = Template::Parse(kAlert, "alert.json");
    GameObject* original = t->Instantiate();
    // The position and name are changed on the live object and not in the template, so finding
    // them in the copy shows that Clone reads the live state.
    original->transform().SetAnchoredPosition({11, 22});
    original->SetName("Moved");
    Journal().clear();
    GameObject* copy = Clone(original);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->name(), "Moved");
    EXPECT_EQ(copy->transform().anchoredPosition(), Vec2(11, 22));
    auto* p = copy->GetComponent<Panel>();
    // 3 is the value from the document and not the class default of 0.
    EXPECT_EQ(p->count, 3);
    // A plain copy of the reference would still point at the Bg of the original.
    EXPECT_EQ(p->bg.get(), copy->FindChild("Bg")) << "references point into the copy";
    // The journal was cleared before cloning, so its first line comes from the copy, which already
    // has its new name when it awakens.
    EXPECT_EQ(Journal().front(), "Panel.Awake Moved");

    // Built in code with no template behind it: Clone still reproduces its components, children
    // and position, but the edited note falls back to the default.
    auto* code = GameObject::Create("Code");
    code->transform().SetLocalPosition({5, 6, 0});
    auto* m = code->AddComponent<Marker>();
    m->note = "changed";
    GameObject::Create("Kid", code)->AddComponent<tmpltest::Marker>();
    // The second argument is the parent of the copy, and the local position carries over unchanged
    // beneath it.
    GameObject* c2 = Clone(code, original);
    EXPECT_EQ(c2->parent(), original);
    EXPECT_EQ(c2->transform().localPosition(), Vec3(5, 6, 0));
    ASSERT_TRUE(c2->GetComponent<Marker>());
    EXPECT_EQ(c2->GetComponent<Marker>()->note, "") << "code-made objects clone with default fields";
    ASSERT_TRUE(c2->FindChild("Kid"));
    EXPECT_TRUE(c2->FindChild("Kid")->GetComponent<Marker>());
}

}  // namespace
