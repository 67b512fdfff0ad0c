// Registry entries of the built-in UI components: each reads its own template entry (see the
// component headers for the keys). Reference fields ("content", "targetGraphic", ...) are
// object paths relative to the template's root, resolved like program fields.
#include <nlohmann/json.hpp>

#include "platform/core/Registry.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/render/Canvas.h"
#include "platform/ui/widgets/Gradient.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/InputField.h"
#include "platform/ui/widgets/LayoutGroup.h"
#include "platform/ui/render/Mask.h"
#include "platform/ui/render/RectMask2D.h"
#include "platform/ui/resources/Resources.h"
#include "platform/ui/widgets/ScrollRect.h"
#include "platform/ui/widgets/Slider.h"
#include "platform/ui/widgets/Text.h"
#include "platform/ui/widgets/Toggle.h"
#include "platform/ui/widgets/ToggleGroup.h"
#include "platform/ui/resources/detail/JsonRead.h"
#include "platform/ui/runtime/detail/Runtime.h"

namespace engine {

namespace {

using detail::EntryReader;
using Configure = std::function<void(Component&, EntryReader&)>;

// Ties a component name and type T to a typed reader. The registry handles plain Component
// references, so configure wraps fn: it builds an EntryReader over the template entry, casts the
// component to T and calls fn. The reader runs to its end even after a failure, and the result
// comes from ctx.failed() afterwards, so a reader reports a problem by calling Fail and not by a
// return value.
template <class T>
void Register(const char* name, std::function<void(T&, EntryReader&)> fn, std::vector<FieldInfo> fields = {}) {
    ComponentClass cls;
    cls.name = name;
    cls.create = [] { return std::make_shared<T>(); };
    cls.type = typeid(T);
    cls.fields = std::move(fields);
    // An empty fn, as GraphicRaycaster and RectMask2D pass, leaves configure unset, so such a
    // component reads nothing from its entry.
    if (fn)
        cls.configure = [fn](Component& c, const Json& entry, BindContext& ctx) {
            EntryReader r(entry, ctx);
            fn(static_cast<T&>(c), r);
            return !ctx.failed();
        };
    // The cast inside configure is unchecked. It holds because create in this same entry makes a
    // T, so the two must stay paired.
    ComponentRegistry::Register(std::move(cls));
}

// Resolves an object path and then looks for a C on that object. An object without a C fails the
// context with a message naming key and object; an unresolved path returns null with no failure
// raised here. Callers test r.Get(key) first, because assigning this result for an absent key
// would overwrite the current reference with null.
template <class C>
Ref<C> ComponentAt(EntryReader& r, const char* key) {
    GameObject* go = r.Object(key);
    if (!go) return nullptr;
    C* c = go->template GetComponent<C>();
    if (!c) r.ctx().Fail(std::string("\"") + key + "\": the object \"" + go->name() + "\" has no such component");
    return c;
}

// ReadAnchor casts an index in this table straight to TextAnchor, so the order must match the
// enumerators. It runs row by row from the top, left to right: "center" is index 4.
const char* const kAnchors[] = {"upperLeft", "upperCenter", "upperRight", "middleLeft", "center",
                                "middleRight", "lowerLeft", "lowerCenter", "lowerRight"};

// Reads an anchor, trying the short forms before the full names of kAnchors. Returns false and
// leaves out as it was when the key is absent or Enum rejects the value. For example "top" matches
// an alias and gives UpperCenter at once, while "upperLeft" matches none and is looked up by Enum.
bool ReadAnchor(EntryReader& r, const char* key, TextAnchor& out) {
    auto* v = r.Get(key);
    if (!v) return false;
    if (v->is_string()) {
        // Short forms: "left", "right", "top", "bottom", "middleCenter".
        std::string s = v->get<std::string>();
        static const std::pair<const char*, TextAnchor> alias[] = {
            {"left", TextAnchor::MiddleLeft}, {"right", TextAnchor::MiddleRight}, {"top", TextAnchor::UpperCenter},
            {"bottom", TextAnchor::LowerCenter}, {"middleCenter", TextAnchor::MiddleCenter}};
        for (auto& [n, a] : alias)
            if (s == n) { out = a; return true; }
    }
    // Enum works on an int, so the value goes through one, starting from the current anchor. The
    // other enum fields in these readers use the same pattern.
    int i = static_cast<int>(out);
    if (!r.Enum(key, i, kAnchors)) return false;
    out = static_cast<TextAnchor>(i);
    return true;
}

// Reads the fields shared by Image, Text and Gradient, whose readers call it before reading their
// own keys.
void ReadGraphic(Graphic& g, EntryReader& r) {
    r.ColorValue("color", g.color);
    r.Bool("raycastTarget", g.raycastTarget);
    std::string mat;
    // An empty name is a valid request that clears the material to null. A name that loads nothing
    // also leaves null, but fails the context.
    if (r.String("material", mat)) {
        g.material = mat.empty() ? nullptr : Resources::LoadMaterial(mat);
        if (!mat.empty() && !g.material) r.ctx().Fail("no material \"" + mat + "\"");
    }
}

// Reads the fields shared by Button, Toggle, Slider and InputField.
void ReadSelectable(Selectable& s, EntryReader& r) {
    r.Bool("interactable", s.interactable);
    // The Get test keeps the present targetGraphic when the entry does not mention the key.
    if (r.Get("targetGraphic")) s.targetGraphic = ComponentAt<Graphic>(r, "targetGraphic");
    int tr = static_cast<int>(s.transition);
    // The position of a name is its SelectableTransition value, so new names must go in at the
    // place of their enumerator.
    const char* const names[] = {"none", "colorTint"};
    if (r.Enum("transition", tr, names)) s.transition = static_cast<SelectableTransition>(tr);
    r.ColorValue("normalColor", s.normalColor);
    r.ColorValue("pressedColor", s.pressedColor);
    r.ColorValue("disabledColor", s.disabledColor);
    r.Float("pressScale", s.pressScale);
}

void ReadLayoutGroup(HorizontalOrVerticalLayoutGroup& g, EntryReader& r) {
    r.Float("spacing", g.spacing);
    float p[4];
    // The four numbers fill the padding struct in the order its members are declared, so
    // reordering those members would change what existing templates mean.
    if (r.Floats4("padding", p)) g.padding = {p[0], p[1], p[2], p[3]};
    ReadAnchor(r, "childAlignment", g.childAlignment);
    r.Bool("childControlWidth", g.childControlWidth);
    r.Bool("childControlHeight", g.childControlHeight);
    r.Bool("childForceExpandWidth", g.childForceExpandWidth);
    r.Bool("childForceExpandHeight", g.childForceExpandHeight);
    r.Bool("reverseArrangement", g.reverseArrangement);
}

}  // namespace

// Adds each component under the name templates use for it. Readers start from the values a new
// component already has and change just what the entry gives. Where a setter depends on other
// fields, those fields are read first, so the order of lines in such readers matters.
void detail::RegisterUiComponents() {
    Register<Canvas>("Canvas", [](Canvas& c, EntryReader& r) {
        r.Int("sortOrder", c.sortOrder);
        r.Vector2("referenceResolution", c.referenceResolution);
        r.Float("match", c.matchWidthOrHeight);
    });
    Register<CanvasScaler>("CanvasScaler", [](CanvasScaler& c, EntryReader& r) {
        r.Vector2("referenceResolution", c.referenceResolution);
        r.Float("match", c.matchWidthOrHeight);
    });
    Register<GraphicRaycaster>("GraphicRaycaster", {});
    Register<Image>("Image", [](Image& img, EntryReader& r) {
        ReadGraphic(img, r);
        std::string sp;
        // Unlike "material", an empty sprite name is ignored and leaves the sprite as it is. A
        // name that cannot be loaded fails the context.
        if (r.String("sprite", sp) && !sp.empty()) {
            img.sprite = Resources::LoadSprite(sp);
            if (!img.sprite) r.ctx().Fail("no sprite \"" + sp + "\"");
        }
        int i = static_cast<int>(img.type);
        const char* const types[] = {"simple", "sliced", "filled"};
        if (r.Enum("imageType", i, types)) img.type = static_cast<ImageType>(i);
        i = static_cast<int>(img.fillMethod);
        const char* const methods[] = {"horizontal", "vertical", "radial360"};
        if (r.Enum("fillMethod", i, methods)) img.fillMethod = static_cast<FillMethod>(i);
        r.Int("fillOrigin", img.fillOrigin);
        r.Float("fillAmount", img.fillAmount);
        r.Bool("fillClockwise", img.fillClockwise);
        r.Bool("preserveAspect", img.preserveAspect);
        r.Float("alphaHitThreshold", img.alphaHitTestMinimumThreshold);
        // A request and not a stored setting: true calls SetNativeSize once, false does nothing.
        // It stands last so that the sprite of this entry is already assigned when the call is
        // made.
        bool native = false;
        if (r.Bool("nativeSize", native) && native) img.SetNativeSize();
    }, {MakeField("sprite", &Image::sprite), MakeField("material", &Image::material)});
    Register<Text>("Text", [](Text& t, EntryReader& r) {
        ReadGraphic(t, r);
        r.String("text", t.text);
        r.String("font", t.font);
        // The font style changes only when the entry has a usable "bold", so false actively sets
        // Normal while a missing key keeps the present style.
        bool bold = false;
        if (r.Bool("bold", bold)) t.fontStyle = bold ? FontStyle::Bold : FontStyle::Normal;
        r.Int("fontSize", t.fontSize);
        ReadAnchor(r, "align", t.alignment);
        r.Bool("richText", t.supportRichText);
        // The starting true is not a default for the component: without a value from the entry,
        // horizontalOverflow is left alone.
        bool wrap = true;
        if (r.Bool("wrap", wrap)) t.horizontalOverflow = wrap ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow;
        int v = static_cast<int>(t.verticalOverflow);
        const char* const vo[] = {"truncate", "overflow"};
        if (r.Enum("verticalOverflow", v, vo)) t.verticalOverflow = static_cast<VerticalWrapMode>(v);
        r.Float("lineSpacing", t.lineSpacing);
    });
    Register<Gradient>("Gradient", [](Gradient& g, EntryReader& r) {
        ReadGraphic(g, r);
        r.ColorValue("from", g.from);
        r.ColorValue("to", g.to);
        // The flag runs opposite to the index: "vertical" is 0 and "horizontal" is 1, hence the
        // swap here and the d == 0 test on the way back.
        int d = g.vertical ? 0 : 1;
        const char* const dirs[] = {"vertical", "horizontal"};
        if (r.Enum("direction", d, dirs)) g.vertical = d == 0;
    });
    Register<Mask>("Mask", [](Mask& m, EntryReader& r) { r.Bool("showMaskGraphic", m.showMaskGraphic); });
    Register<RectMask2D>("RectMask2D", {});
    Register<Button>("Button", [](Button& b, EntryReader& r) { ReadSelectable(b, r); });
    Register<ToggleGroup>("ToggleGroup", [](ToggleGroup& g, EntryReader& r) { r.Bool("allowSwitchOff", g.allowSwitchOff); });
    Register<Toggle>("Toggle", [](Toggle& t, EntryReader& r) {
        ReadSelectable(t, r);
        if (r.Get("graphic")) t.graphic = ComponentAt<Graphic>(r, "graphic");
        // The group is set before "isOn" is applied, so SetIsOnWithoutNotify runs with the toggle
        // already in its group. An object without a ToggleGroup fails the context and passes null
        // here.
        if (r.Get("group")) t.SetGroup(ComponentAt<ToggleGroup>(r, "group").get());
        bool on = false;
        if (r.Bool("isOn", on)) t.SetIsOnWithoutNotify(on);
    });
    Register<Slider>("Slider", [](Slider& s, EntryReader& r) {
        ReadSelectable(s, r);
        if (r.Get("fillRect")) s.fillRect = r.Object("fillRect");
        if (r.Get("handleRect")) s.handleRect = r.Object("handleRect");
        // Range, rounding and direction are read ahead of the value, so SetValueWithoutNotify
        // works with this entry's limits and not with those of a new slider.
        r.Float("minValue", s.minValue);
        r.Float("maxValue", s.maxValue);
        r.Bool("wholeNumbers", s.wholeNumbers);
        int d = static_cast<int>(s.direction);
        const char* const dirs[] = {"leftToRight", "rightToLeft", "bottomToTop", "topToBottom"};
        if (r.Enum("direction", d, dirs)) s.direction = static_cast<SliderDirection>(d);
        float v = s.value();
        if (r.Float("value", v)) s.SetValueWithoutNotify(v);
        // Called even when the entry gives no value, because the rects, range or direction read
        // above may have changed what has to be shown.
        s.UpdateVisuals();
    });
    Register<InputField>("InputField", [](InputField& f, EntryReader& r) {
        ReadSelectable(f, r);
        if (r.Get("textComponent")) f.textComponent = ComponentAt<Text>(r, "textComponent");
        if (r.Get("placeholder")) f.placeholder = ComponentAt<Graphic>(r, "placeholder");
        // Content type and character limit are assigned before the text, so SetTextWithoutNotify
        // runs with both already in place.
        int c = static_cast<int>(f.contentType);
        const char* const types[] = {"standard", "email", "integer", "decimal", "alphanumeric", "password", "pin"};
        if (r.Enum("contentType", c, types)) f.contentType = static_cast<ContentType>(c);
        r.Int("characterLimit", f.characterLimit);
        std::string t;
        if (r.String("text", t)) f.SetTextWithoutNotify(t);
    });
    Register<ScrollRect>("ScrollRect", [](ScrollRect& s, EntryReader& r) {
        // These two references are plain objects, so they are taken from r.Object directly and no
        // component is looked up on them.
        if (r.Get("content")) s.content = r.Object("content");
        if (r.Get("viewport")) s.viewport = r.Object("viewport");
        r.Bool("horizontal", s.horizontal);
        r.Bool("vertical", s.vertical);
        int m = static_cast<int>(s.movementType);
        const char* const types[] = {"unrestricted", "elastic", "clamped"};
        if (r.Enum("movementType", m, types)) s.movementType = static_cast<MovementType>(m);
        r.Float("elasticity", s.elasticity);
        r.Bool("inertia", s.inertia);
        r.Float("decelerationRate", s.decelerationRate);
        r.Float("scrollSensitivity", s.scrollSensitivity);
    }, {MakeField("content", &ScrollRect::content), MakeField("viewport", &ScrollRect::viewport)});
    Register<VerticalLayoutGroup>("VerticalLayoutGroup", [](VerticalLayoutGroup& g, EntryReader& r) { ReadLayoutGroup(g, r); });
    Register<HorizontalLayoutGroup>("HorizontalLayoutGroup", [](HorizontalLayoutGroup& g, EntryReader& r) { ReadLayoutGroup(g, r); });
    Register<LayoutElement>("LayoutElement", [](LayoutElement& e, EntryReader& r) {
        r.Bool("ignoreLayout", e.ignoreLayout);
        r.Float("preferredWidth", e.preferredWidth);
        r.Float("preferredHeight", e.preferredHeight);
    });
    Register<ContentSizeFitter>("ContentSizeFitter", [](ContentSizeFitter& f, EntryReader& r) {
        // The two axes are read independently and share one name table, so an entry may fit one of
        // them and leave the other unchanged.
        int h = static_cast<int>(f.horizontalFit), v = static_cast<int>(f.verticalFit);
        const char* const modes[] = {"unconstrained", "preferredSize"};
        if (r.Enum("horizontalFit", h, modes)) f.horizontalFit = static_cast<ContentSizeFitter::FitMode>(h);
        if (r.Enum("verticalFit", v, modes)) f.verticalFit = static_cast<ContentSizeFitter::FitMode>(v);
    });
}

}  // namespace engine
