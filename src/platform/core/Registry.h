#pragma once
// Registry of component classes by name, with field tables, and the template format that
// instantiates trees of objects from JSON (templates under assets/Resources, scenes under
// assets/Scenes).
//
// One class per header; its registry entry in its .cpp, at global scope:
//   REGISTER_COMPONENT(Alert, FIELD(bg), FIELD(info))             // void RegisterComponent_Alert()
//   REGISTER_COMPONENT_AS(AudioSource, engine::AudioSource, "AudioSource", FIELD(loop))
// The build collects a layer's entries into RegisterLayerComponents_<layer>() (cmake/Layers.cmake),
// which the layer's register call runs; nothing else names the component.
//
// A field is bound from its JSON value by an overload of BindField(member&, const Json&,
// BindContext&) found for the member's type. The engine provides them for bool, int, int64,
// float, double, std::string, Vec2, Vec3, Color, Ref<GameObject>, Ref<Transform-owner components>
// (a relative path in the same tree: "Bg/Info", "" or "." for the root itself, "../X" upward),
// and std::vector of any of these. Other layers add overloads for their own types (sprites,
// templates, ...) by declaring them before the REGISTER_COMPONENT that uses them.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {

using Json = nlohmann::json;

// Where a value is bound: the tree being instantiated, for resolving paths and for error lines.
class BindContext {
public:
    BindContext(GameObject* root, GameObject* self, std::string file, std::string path)
        : root_(root), self_(self), file_(std::move(file)), path_(std::move(path)) {}
    GameObject* root() const { return root_; }
    GameObject* self() const { return self_; }
    const std::string& file() const { return file_; }
    const std::string& path() const { return path_; }  // object path inside the file, plus field
    void SetPath(std::string p) { path_ = std::move(p); }
    // Logs one line naming the file and the path inside it; binding then continues.
    void Fail(const std::string& message);
    bool failed() const { return failed_; }
    // Resolves an object path relative to the tree root ("" or "." = root; "../" climbs from self).
    GameObject* ResolveObject(const Json& value);

private:
    GameObject* root_;
    GameObject* self_;
    std::string file_, path_;
    bool failed_ = false;
};

bool BindField(bool& out, const Json& v, BindContext& ctx);
bool BindField(int& out, const Json& v, BindContext& ctx);
bool BindField(int64_t& out, const Json& v, BindContext& ctx);
bool BindField(float& out, const Json& v, BindContext& ctx);
bool BindField(double& out, const Json& v, BindContext& ctx);
bool BindField(std::string& out, const Json& v, BindContext& ctx);
bool BindField(Vec2& out, const Json& v, BindContext& ctx);
bool BindField(Vec3& out, const Json& v, BindContext& ctx);
bool BindField(Color& out, const Json& v, BindContext& ctx);
bool BindField(Ref<GameObject>& out, const Json& v, BindContext& ctx);

// Json array access for templated binders (kept out of line so the full JSON header stays in .cpp).
size_t JsonArraySize(const Json& v);  // 0 when not an array
const Json& JsonArrayAt(const Json& v, size_t i);
bool JsonIsArray(const Json& v);

template <class T, class = std::enable_if_t<std::is_base_of_v<Component, T>>>
bool BindField(Ref<T>& out, const Json& v, BindContext& ctx) {
    GameObject* go = ctx.ResolveObject(v);
    if (!go) { out = nullptr; return false; }
    T* c = go->GetComponent<T>();
    if (!c) { ctx.Fail("object has no component of the field's type"); return false; }
    out = c;
    return true;
}

template <class T>
bool BindField(std::vector<T>& out, const Json& v, BindContext& ctx) {
    if (!JsonIsArray(v)) { ctx.Fail("expected an array"); return false; }
    out.clear();
    bool ok = true;
    for (size_t i = 0; i < JsonArraySize(v); ++i) {
        T item{};
        ok = BindField(item, JsonArrayAt(v, i), ctx) && ok;
        out.push_back(std::move(item));
    }
    return ok;
}

struct FieldInfo {
    std::string name;
    std::function<bool(Component&, const Json&, BindContext&)> bind;
};

template <class C, class M>
FieldInfo MakeField(const char* name, M C::*member) {
    return FieldInfo{name, [member](Component& c, const Json& v, BindContext& ctx) {
                         return BindField(static_cast<C&>(c).*member, v, ctx);
                     }};
}

struct ComponentClass {
    std::string name;
    std::function<std::shared_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::type_index type = typeid(void);
    // Built-in components may read their whole JSON entry themselves (image colour, text, ...).
    std::function<bool(Component&, const Json& entry, BindContext&)> configure;
};

class ComponentRegistry {
public:
    static void Register(ComponentClass cls);
    template <class T>
    static void Register(const std::string& name, std::vector<FieldInfo> fields) {
        ComponentClass cls;
        cls.name = name;
        cls.create = [] { return std::make_shared<T>(); };
        cls.fields = std::move(fields);
        cls.type = typeid(T);
        Register(std::move(cls));
    }
    static const ComponentClass* Find(const std::string& name);
    static const ComponentClass* Find(std::type_index type);
    static std::shared_ptr<Component> Create(const std::string& name);
    static std::vector<std::string> Names();
};

#define PUZZLE_CAT2(a, b) a##b
#define PUZZLE_CAT(a, b) PUZZLE_CAT2(a, b)
#define FIELD(member) ::engine::MakeField(#member, &Self::member)
// A class's registry entry, written beside the class at global scope: defines
// `void RegisterComponent_<Id>()`. Nothing registers by being linked: the layer's register call
// runs its generated list of these functions, so a static link and a unity batch behave like a
// shared one. A test registers its own entries by calling them (DECLARE_COMPONENT_REGISTRATION).
#define REGISTER_COMPONENT_AS(Id, Cls, Name, ...)                                \
    void PUZZLE_CAT(RegisterComponent_, Id)() {                                  \
        using Self [[maybe_unused]] = Cls;                                       \
        ::engine::ComponentRegistry::Register<Cls>(Name, {__VA_ARGS__});         \
    }
#define REGISTER_COMPONENT(Cls, ...) REGISTER_COMPONENT_AS(Cls, Cls, #Cls, __VA_ARGS__)
#define DECLARE_COMPONENT_REGISTRATION(Id) void PUZZLE_CAT(RegisterComponent_, Id)()
// The generated list of a layer's entries (layer = the library name without "puzzle_").
#define DECLARE_LAYER_COMPONENTS(layer) void PUZZLE_CAT(RegisterLayerComponents_, layer)()

// Templates: parsed once per path and cached.
//
// Object entry: { "name", "tag", "active", "layer", "rect": {...}, "position": [x,y,z],
//   "rotation": z (or [x,y,z]: z is used), "scale": [x,y,z] or s, "components": [ { "type": Name, "enabled": bool,
//   "fields": { field: value } , ...built-in values... } ], "children": [ entries ] }
// "rect": { "anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta" } or
//   { "stretch": true, "padding": n } (anchors 0..1, size delta -2n).
// A child entry may be { "template": "Path/Of/Other", ...overrides of name/active/rect } to nest.
// Overrides replace whole keys of the nested root entry (any key but "children" and
// "components", which the nested template owns). Paths in the nested template's fields are
// relative to its own root.
// Errors (missing file, bad JSON, unknown class or field, a value of the wrong type, a bad
// reference) are logged as one line "Load error in <file> at <object path>[.components[i]
// (Type)[.fields.<name>]]: <what>"; the object is still created without that part.
// A registered class's `configure` runs before its "fields" are bound.
class Template {
public:
    // Loads assets/Resources/<path>.json (searched in every asset root). Null on error (logged).
    static std::shared_ptr<const Template> Load(const std::string& resourcePath);
    // Parses a template from text; `file` names it in error lines.
    static std::shared_ptr<const Template> Parse(const std::string& text, const std::string& file);
    static void ClearCache();

    // Instantiates the tree: objects, components and field bindings, then Awake/OnEnable of the
    // active part. Under `parent` as its last child keeping the local layout, or at the scene root.
    GameObject* Instantiate(GameObject* parent = nullptr) const;
    const std::string& file() const { return file_; }
    const Json& root() const { return *root_; }

    ~Template();

private:
    Template() = default;
    friend struct TemplateAccess;
    std::string file_;
    std::unique_ptr<Json> root_;
    std::weak_ptr<const Template> self_;
};

// Instantiates a template by resource path (Template::Load + Instantiate); null on error.
GameObject* Instantiate(const std::string& resourcePath, GameObject* parent = nullptr);
// Clones a live object tree (components through their registry class; fields copied by
// re-binding the template entry they came from when there is one, else default values).
// An object built from a template entry is rebuilt from that entry, then given the original's
// name, tag, layer, active flag and transform; its children follow the entry, not later edits.
// An object made in code is copied node by node (registered components only, default fields).
GameObject* Clone(GameObject* original, GameObject* parent = nullptr);

}  // namespace engine
