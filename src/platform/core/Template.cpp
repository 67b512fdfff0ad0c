// Templates: parsing and caching template files, building object trees from their entries, and
// cloning live trees.
#include <algorithm>
#include <deque>
#include <exception>
#include <mutex>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/core/Application.h"
#include "platform/core/EngineInternals.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/TemplateInternals.h"

namespace engine {

// The factory for templates. Make stores in self_ a weak reference to the new object, so a
// template doesn't keep itself alive. Self turns that back into a shared owner for Instantiate,
// which has only *this at hand.
struct TemplateAccess {
    static std::shared_ptr<Template> Make(std::string file, Json root) {
        std::shared_ptr<Template> t(new Template());
        t->file_ = std::move(file);
        t->root_ = std::make_unique<Json>(std::move(root));
        t->self_ = t;
        return t;
    }
    static std::shared_ptr<const Template> Self(const Template& t) { return t.self_.lock(); }
};

// Defined here because root_ is a unique_ptr to Json, and destroying it needs the complete Json
// type, which this file includes.
Template::~Template() = default;

namespace {
using detail::Floats;
using detail::IntegralNumber;
}  // namespace

namespace {
void EntryError(const std::string& file, const std::string& path, const std::string& msg) {
    Log::Error("Load error in " + file + " at " + path + ": " + msg);
}

// A component waiting to be bound. Build only queues these and BindAll works through them later,
// when the whole tree exists. The entry pointer refers into the JSON of the template whose body
// held the component, so that JSON must outlive the BuildState. root is the root of the innermost
// template around the component, not always the root of the whole tree.
struct Bind {
    std::shared_ptr<Component> comp;
    const ComponentClass* cls;
    const Json* entry;
    GameObject* root;
    GameObject* self;
    std::string file;
    std::string path;
};

// Working data of one BuildTree call, passed through every recursion of Build. merged is a deque
// because Build keeps pointers to its elements while deeper calls append more; push_back on a
// deque leaves existing elements where they are, while a vector could move them.
struct BuildState {
    std::vector<Bind> binds;
    std::deque<Json> merged;
    std::vector<std::string> nesting;  // template paths being expanded
    size_t depth = 0;                  // objects between the tree's root and the one being built
};

// Objects nest one call deep each; real screens stay far below this, and a deeper tree would
// exhaust the stack before it could be shown.
constexpr size_t kMaxTemplateDepth = 128;
// Values nest two levels per object ({"children": [ ... ]}) plus the components' own values.
constexpr int kMaxTemplateJsonDepth = 512;

// False means that there is nothing to apply: an absent key is silent, a wrong shape is logged. In
// both cases out stays as it was, so callers must test the result before using it.
bool ReadVec2(const Json& obj, const char* key, Vec2& out, const std::string& file, const std::string& path) {
    auto it = obj.find(key);
    if (it == obj.end()) return false;
    float f[2];
    if (!Floats(*it, 2, 2, f)) {
        EntryError(file, path + "." + key, "expected [x, y]");
        return false;
    }
    out = {f[0], f[1]};
    return true;
}

// Every problem here is logged and skipped, so one bad value doesn't stop the rest of the rect
// from being applied.
void ApplyRect(Transform& t, const Json& r, const std::string& file, const std::string& path) {
    if (!r.is_object()) {
        EntryError(file, path, "\"rect\" must be an object");
        return;
    }
    t.SetIsRect(true);
    auto st = r.find("stretch");
    if (st != r.end()) {
        if (!st->is_boolean()) {
            EntryError(file, path + ".stretch", "expected true or false");
        } else if (st->get<bool>()) {
            // Padding is read only together with a true "stretch". It counts once per side, hence
            // the factor 2: a padding of 10 gives a size delta of -20 on both axes.
            float pad = 0;
            auto p = r.find("padding");
            if (p != r.end()) {
                if (p->is_number()) pad = p->get<float>();
                else EntryError(file, path + ".padding", "expected a number");
            }
            t.SetAnchorMin({0, 0});
            t.SetAnchorMax({1, 1});
            t.SetSizeDelta({-2 * pad, -2 * pad});
            t.SetAnchoredPosition({0, 0});
        }
    }
    // Explicit values come after the stretch preset, so they win over it: with "stretch" true and
    // a "sizeDelta" of [0, -40], the size delta ends as [0, -40] whatever the padding was.
    Vec2 v;
    if (ReadVec2(r, "anchorMin", v, file, path)) t.SetAnchorMin(v);
    if (ReadVec2(r, "anchorMax", v, file, path)) t.SetAnchorMax(v);
    if (ReadVec2(r, "pivot", v, file, path)) t.SetPivot(v);
    if (ReadVec2(r, "sizeDelta", v, file, path)) t.SetSizeDelta(v);
    if (ReadVec2(r, "anchoredPosition", v, file, path)) t.SetAnchoredPosition(v);
}

// Creates the object for one entry, then its components, then its children by recursion.
// Components are created and queued in st.binds but not filled in. Bad input is logged with file
// and path and then skipped or replaced by a default, so a flawed entry still yields an object.
// treeRoot is null for the outermost call only.
GameObject* Build(BuildState& st, const std::shared_ptr<const Template>& owner, const Json& entry,
                  GameObject* parent, GameObject* treeRoot, const std::string& file, const std::string& parentPath) {
    auto at = [&](const std::string& name) { return parentPath.empty() ? name : parentPath + "/" + name; };
    if (!entry.is_object()) {
        EntryError(file, at("?"), "an object entry must be a JSON object");
        // A placeholder object stands in for the bad entry, so the caller still gets an object.
        return GameObject::Create("GameObject", parent);
    }
    // props and body differ only when the entry names a template that loads. Then props is the
    // merged copy and body is the nested template's root. If the template can't be used, both stay
    // on the entry, and the entry's own components and children are built.
    const Json* props = &entry;  // name, tag, transform...
    const Json* body = &entry;   // components and children
    std::shared_ptr<const Template> bodyOwner = owner;
    std::string bodyFile = file;
    bool nestedRoot = false;
    std::string nestedPath;

    auto tIt = entry.find("template");
    if (tIt != entry.end()) {
        std::string here = at(entry.contains("name") && entry["name"].is_string() ? entry["name"].get<std::string>()
                                                                                  : std::string("?"));
        if (!tIt->is_string()) {
            // nesting holds just the templates being expanded at this moment, so siblings may use
            // the same template; only a template inside its own expansion, or too long a chain, is
            // refused.
            EntryError(file, here + ".template", "expected a template path (text)");
        } else if (st.nesting.size() > 16 ||
                   std::find(st.nesting.begin(), st.nesting.end(), tIt->get<std::string>()) != st.nesting.end()) {
            EntryError(file, here, "template \"" + tIt->get<std::string>() + "\" contains itself");
        } else if (Application::FindAsset("Resources/" + tIt->get<std::string>() + ".json").empty()) {
            EntryError(file, here,
                       "template \"" + tIt->get<std::string>() + "\" not found (no Resources/" +
                           tIt->get<std::string>() + ".json in the asset roots)");
        } else if (auto nested = Template::Load(tIt->get<std::string>())) {
            // The entry's properties override those of the nested root, key by key and not deeper:
            // an entry with "rect": {"pivot": [0, 0]} replaces the nested "rect" whole, including
            // its anchors. Components and children come from the nested template alone; any
            // written beside "template" are not used.
            Json m = nested->root();
            m.erase("children");
            m.erase("components");
            for (auto& [k, v] : entry.items())
                if (k != "template" && k != "children" && k != "components") m[k] = v;
            st.merged.push_back(std::move(m));
            props = &st.merged.back();
            body = &nested->root();
            bodyOwner = nested;
            bodyFile = nested->file();
            nestedRoot = true;
            nestedPath = tIt->get<std::string>();
        } else {
            EntryError(file, here, "cannot load template \"" + tIt->get<std::string>() + "\"");
        }
    }

    std::string name = "GameObject";
    auto nIt = props->find("name");
    if (nIt != props->end()) {
        if (nIt->is_string()) name = nIt->get<std::string>();
        else EntryError(file, at("?") + ".name", "expected a text");
    }
    const std::string path = at(name);
    // Paths inside a nested template start again at its root, because errors there are reported
    // against bodyFile. An object at "Screen/Panel" in the outer file is just "Panel" in the
    // nested one.
    const std::string bodyPath = nestedRoot ? name : path;
    GameObject* go = GameObject::Create(name, parent);
    // Records the entry as written, not the merged copy, which dies with the BuildState. Clone
    // reads this pair back and builds from the entry again, expanding its template anew. The entry
    // belongs to the owner's JSON, so the two must stay together.
    EngineInternals::SetSource(go, owner, &entry);
    // A nested template's root becomes the root for everything below it, so its components bind
    // against their own template's tree.
    GameObject* root = (!treeRoot || nestedRoot) ? go : treeRoot;

    for (auto& [k, v] : props->items()) {
        if (k == "name" || k == "children" || k == "components" || k == "template" || k == "rect") continue;
        if (k == "tag") {
            if (v.is_string()) go->SetTag(v.get<std::string>());
            else EntryError(file, path + ".tag", "expected a text");
        } else if (k == "active") {
            if (v.is_boolean()) EngineInternals::SetActiveFlag(go, v.get<bool>());
            else EntryError(file, path + ".active", "expected true or false");
        } else if (k == "layer") {
            int64_t l;
            // The upper limit of 1 << 30 (1073741824) fits in an int, so the cast loses nothing.
            if (IntegralNumber(v, 0, 1 << 30, l)) go->SetLayer(static_cast<int>(l));
            else EntryError(file, path + ".layer", "expected an integer");
        }
    }
    // The remaining properties are looked up by name rather than in the loop, which fixes their
    // order: the transform is made a rect before position, rotation and scale are written.
    auto rIt = props->find("rect");
    if (rIt != props->end()) ApplyRect(go->transform(), *rIt, file, path + ".rect");
    auto pIt = props->find("position");
    if (pIt != props->end()) {
        // The preset zeros supply z when only two numbers are given.
        float f[3] = {0, 0, 0};
        if (Floats(*pIt, 2, 3, f)) go->transform().SetLocalPosition({f[0], f[1], f[2]});
        else EntryError(file, path + ".position", "expected [x, y] or [x, y, z]");
    }
    auto roIt = props->find("rotation");
    if (roIt != props->end()) {
        float f[3] = {0, 0, 0};
        if (roIt->is_number()) go->transform().SetLocalRotationZ(roIt->get<float>());
        else if (Floats(*roIt, 3, 3, f)) go->transform().SetLocalRotationZ(f[2]);
        else EntryError(file, path + ".rotation", "expected degrees about z, or [x, y, z]");
    }
    auto sIt = props->find("scale");
    if (sIt != props->end()) {
        // Preset to 1 and not 0, so a two-number scale such as [2, 3] becomes (2, 3, 1) and
        // doesn't flatten z.
        float f[3] = {1, 1, 1};
        if (sIt->is_number()) {
            float s = sIt->get<float>();
            go->transform().SetLocalScale({s, s, s});
        } else if (Floats(*sIt, 2, 3, f)) {
            go->transform().SetLocalScale({f[0], f[1], f[2]});
        } else {
            EntryError(file, path + ".scale", "expected [x, y, z] or a number");
        }
    }

    auto cIt = body->find("components");
    if (cIt != body->end()) {
        if (!cIt->is_array()) {
            EntryError(bodyFile, bodyPath + ".components", "expected an array");
        } else {
            for (size_t i = 0; i < cIt->size(); ++i) {
                // The index in the path is the position in the JSON array, counting entries that
                // are skipped, so it can be looked up directly in the file.
                const Json& ce = (*cIt)[i];
                std::string cpath = bodyPath + ".components[" + std::to_string(i) + "]";
                if (!ce.is_object() || !ce.contains("type") || !ce["type"].is_string()) {
                    EntryError(bodyFile, cpath, "a component entry needs a \"type\" (text)");
                    continue;
                }
                std::string type = ce["type"].get<std::string>();
                const ComponentClass* cls = ComponentRegistry::Find(type);
                if (!cls || !cls->create) {
                    EntryError(bodyFile, cpath, "unknown component class \"" + type + "\"");
                    continue;
                }
                std::shared_ptr<Component> comp;
                try {
                    comp = cls->create();
                } catch (...) {
                    EntryError(bodyFile, cpath, "creating " + type + " failed: " + ExceptionText(std::current_exception()));
                    continue;
                }
                if (!comp) continue;
                auto eIt = ce.find("enabled");
                if (eIt != ce.end()) {
                    // Set before AddComponent, so the component already has its enabled state when
                    // it joins the object.
                    if (eIt->is_boolean()) EngineInternals::SetEnabledFlag(comp.get(), eIt->get<bool>());
                    else EntryError(bodyFile, cpath + ".enabled", "expected true or false");
                }
                // A component that the object doesn't take is never queued, so BindAll sees only
                // attached ones.
                if (!go->AddComponent(comp)) continue;
                st.binds.push_back({comp, cls, &ce, root, go, bodyFile, cpath + " (" + type + ")"});
            }
        }
    }

    auto chIt = body->find("children");
    if (chIt != body->end()) {
        if (!chIt->is_array()) {
            // The tree's root has depth 0, so objects at depth 128 can exist but get no children.
            // An empty "children" array at that depth is no error.
            EntryError(bodyFile, bodyPath + ".children", "expected an array");
        } else if (st.depth >= kMaxTemplateDepth && !chIt->empty()) {
            EntryError(bodyFile, bodyPath + ".children",
                       "objects nest deeper than " + std::to_string(kMaxTemplateDepth) + " levels; children left out");
        } else {
            // The path is pushed only around the children, since components can't expand
            // templates. Both push and depth are undone afterwards so that siblings start from the
            // same state.
            if (nestedRoot) st.nesting.push_back(nestedPath);
            ++st.depth;
            for (const Json& child : *chIt) Build(st, bodyOwner, child, go, root, bodyFile, bodyPath);
            --st.depth;
            if (nestedRoot) st.nesting.pop_back();
        }
    }
    return go;
}

// Second pass over the tree, in creation order. As every object exists by now, an entry may refer
// to objects that come later in the file. Each failure is reported through the context and binding
// goes on with the next field or component.
void BindAll(BuildState& st) {
    for (auto& b : st.binds) {
        // Binding an earlier component runs class code, which may have destroyed this one.
        if (b.comp->destroyed()) continue;
        BindContext ctx(b.root, b.self, b.file, b.path);
        // configure sees the whole entry first; "fields" are bound after it and so have the last
        // word on a value that both set.
        if (b.cls->configure) {
            try {
                b.cls->configure(*b.comp, *b.entry, ctx);
            } catch (...) {
                // configure has had the context and may have changed its path, so the path is set
                // back before the failure is reported.
                ctx.SetPath(b.path);
                ctx.Fail("reading the entry failed: " + ExceptionText(std::current_exception()));
            }
        }
        auto it = b.entry->find("fields");
        if (it == b.entry->end()) continue;
        if (!it->is_object()) {
            ctx.SetPath(b.path + ".fields");
            ctx.Fail("\"fields\" must be an object");
            continue;
        }
        for (auto& [k, v] : it->items()) {
            // Gives paths like "Panel.components[0] (T).fields.k", where T is the component's type
            // and k the field.
            ctx.SetPath(b.path + ".fields." + k);
            const FieldInfo* field = nullptr;
            for (auto& f : b.cls->fields)
                if (f.name == k) {
                    field = &f;
                    break;
                }
            if (!field) {
                ctx.Fail("unknown field \"" + k + "\" of " + b.cls->name);
                continue;
            }
            try {
                field->bind(*b.comp, v, ctx);
            } catch (...) {
                ctx.Fail(ExceptionText(std::current_exception()));
            }
        }
    }
}

// Parsed templates by asset path relative to the roots, such as "Resources/a/b.json". The mutex
// guards only the map; the templates are shared as const.
struct TemplateCache {
    std::mutex m;
    std::unordered_map<std::string, std::shared_ptr<const Template>> byPath;
};
TemplateCache& Cache() {
    // Allocated once and not destroyed, so code that runs during static destruction can still use
    // the cache.
    static TemplateCache* c = new TemplateCache;
    return *c;
}
}  // namespace

// Runs the two passes, Build and then BindAll, inside one deferral of awakes that covers nested
// templates too. beforeBind runs between them, when the tree is complete but no component has read
// its entry. An exception is logged and not passed on; if it comes from beforeBind or BindAll, the
// tree is still returned, since root is already set. A null owner is allowed and shows as "?" in
// messages.
GameObject* BuildTree(const std::shared_ptr<const Template>& owner, const Json& entry, GameObject* parent,
                      const std::function<void(GameObject*)>& beforeBind) {
    EngineInternals::BeginDeferAwake();
    GameObject* root = nullptr;
    try {
        BuildState st;
        root = Build(st, owner, entry, parent, nullptr, owner ? owner->file() : std::string("?"), "");
        if (beforeBind && root) beforeBind(root);
        BindAll(st);
    } catch (...) {
        Log::Error("Load error in " + (owner ? owner->file() : std::string("?")) + ": " +
                   ExceptionText(std::current_exception()));
    }
    // Placed after the catch so that it is reached on failure too; each BeginDeferAwake needs its
    // matching end.
    EngineInternals::EndDeferAwake();
    return root;
}

// Returns the cached template, or reads and parses the file. Failures are logged and not cached,
// so a later call tries again. The lock isn't held while reading and parsing: two threads may both
// parse the same file, and the later one replaces the cache entry while the other's result stays
// valid for its holder.
std::shared_ptr<const Template> LoadTemplateFile(const std::string& relative, const std::string& what) {
    auto& c = Cache();
    {
        std::lock_guard<std::mutex> lock(c.m);
        auto it = c.byPath.find(relative);
        if (it != c.byPath.end()) return it->second;
    }
    std::string file = Application::FindAsset(relative);
    if (file.empty()) {
        Log::Error("Load error: " + what + " not found (no " + relative + " in the asset roots)");
        return nullptr;
    }
    std::string text;
    if (!ReadFile(file, text)) {
        Log::Error("Load error in " + file + ": the file cannot be read");
        return nullptr;
    }
    auto t = Template::Parse(text, file);
    if (!t) return nullptr;
    std::lock_guard<std::mutex> lock(c.m);
    c.byPath[relative] = t;
    return t;
}

std::shared_ptr<const Template> Template::Load(const std::string& resourcePath) {
    return LoadTemplateFile("Resources/" + resourcePath + ".json", "template \"" + resourcePath + "\"");
}

std::shared_ptr<const Template> Template::Parse(const std::string& text, const std::string& file) {
    Json root;
    // Copying and comparing values recurse; a document this deep is no template, so it is refused
    // before anything walks it.
    bool tooDeep = false;
    try {
        // The callback can't stop the parser, but returning false discards values. Once the limit
        // is passed everything further is dropped, so the too-deep tree isn't built up. root is
        // then incomplete, which is why tooDeep is tested before root is looked at.
        root = Json::parse(text, [&tooDeep](int depth, Json::parse_event_t, Json&) {
            if (depth > kMaxTemplateJsonDepth) tooDeep = true;
            return !tooDeep;
        });
    } catch (const std::exception& e) {
        Log::Error("Load error in " + file + ": invalid JSON: " + e.what());
        return nullptr;
    }
    if (tooDeep) {
        Log::Error("Load error in " + file + ": values nest deeper than " + std::to_string(kMaxTemplateJsonDepth) +
                   " levels");
        return nullptr;
    }
    if (!root.is_object()) {
        Log::Error("Load error in " + file + ": the top level must be a JSON object");
        return nullptr;
    }
    return TemplateAccess::Make(file, std::move(root));
}

// Drops only the cache's own references. Templates held elsewhere stay alive, and the next Load
// reads the file again.
void Template::ClearCache() {
    std::lock_guard<std::mutex> lock(Cache().m);
    Cache().byPath.clear();
}

GameObject* Template::Instantiate(GameObject* parent) const {
    // Passes a shared owner and not a bare reference, because the built objects are linked to
    // entries inside this template's JSON.
    return BuildTree(TemplateAccess::Self(*this), *root_, parent);
}

GameObject* Instantiate(const std::string& resourcePath, GameObject* parent) {
    auto t = Template::Load(resourcePath);
    return t ? t->Instantiate(parent) : nullptr;
}

namespace {
// Copies an object that has no template entry, together with its children. Components are created
// fresh from their class and take over only the enabled flag; no other component state is copied
// here.
GameObject* CloneNode(GameObject* src, GameObject* parent) {
    GameObject* go = GameObject::Create(src->name(), parent);
    go->SetTag(src->tag());
    go->SetLayer(src->layer());
    EngineInternals::SetActiveFlag(go, src->activeSelf());
    EngineInternals::CopyTransform(go->transform(), src->transform());
    for (auto& c : src->components()) {
        if (c->destroyed()) continue;
        const Component& comp = *c;
        // typeid on a reference to a polymorphic object gives its actual class, so the copy is of
        // the derived type and not of Component.
        const ComponentClass* cls = ComponentRegistry::Find(std::type_index(typeid(comp)));
        if (!cls || !cls->create) {
            Log::Warning("Clone of \"" + src->name() + "\": " + c->className() + " is not registered and is left out");
            continue;
        }
        auto copy = cls->create();
        EngineInternals::SetEnabledFlag(copy.get(), c->enabled());
        go->AddComponent(copy);
    }
    for (auto& ch : src->children())
        if (!ch->destroyed()) CloneNode(ch.get(), go);
    return go;
}
}  // namespace

// An object with a recorded entry is built again from that entry; any other is copied node by node
// by CloneNode. Null or destroyed originals are logged and give null.
GameObject* Clone(GameObject* original, GameObject* parent) {
    if (!original || original->destroyed()) {
        Log::Error("Clone of a destroyed object");
        return nullptr;
    }
    const void* entry = EngineInternals::SourceEntry(original);
    auto tmpl = std::static_pointer_cast<const Template>(EngineInternals::SourceTemplate(original));
    if (entry && tmpl) {
        // Only the root's name, tag, layer, active flag and transform are taken from the live
        // object; components and children come from the JSON. The callback runs before binding, so
        // components already find these values on the root when they are configured.
        return BuildTree(tmpl, *static_cast<const Json*>(entry), parent, [original](GameObject* root) {
            root->SetName(original->name());
            root->SetTag(original->tag());
            root->SetLayer(original->layer());
            EngineInternals::SetActiveFlag(root, original->activeSelf());
            EngineInternals::CopyTransform(root->transform(), original->transform());
        });
    }
    EngineInternals::BeginDeferAwake();
    GameObject* root = nullptr;
    try {
        root = CloneNode(original, parent);
    } catch (...) {
        Log::Error("Clone of \"" + original->name() + "\" failed: " + ExceptionText(std::current_exception()));
    }
    EngineInternals::EndDeferAwake();
    return root;
}

}  // namespace engine
