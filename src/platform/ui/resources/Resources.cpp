/*
 * Finds content by resource path, builds the object for it and shares it through process-wide
 * caches. For textures, atlases, sprites and materials a load asks the cache, then finds a file,
 * builds the object and stores the result, even a null one, so a failure is remembered. LoadSprite
 * builds on LoadTexture and LoadAtlas, and LoadAtlas on LoadTexture, so sprites of one image can
 * share its texture. Text and font lookups are not cached here. Entries stay until
 * UnloadUnusedAssets or ClearCache removes them.
 */
#include "platform/ui/resources/Resources.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/Application.h"
#include "platform/ui/resources/detail/JsonRead.h"

namespace engine {

namespace {

template <class T>
struct Cache {
    std::map<std::string, std::shared_ptr<T>> items;  // null = known missing (logged once)
    // True with a null `out` is a remembered failure; false means there is no entry yet and the
    // caller has to load.
    bool Lookup(const std::string& k, std::shared_ptr<T>& out) const {
        auto it = items.find(k);
        if (it == items.end()) return false;
        out = it->second;
        return true;
    }
    // A count of 1 means the cache is the only owner. Null entries stay, so missing resources are
    // not searched for and logged again. The loop continues from the iterator erase returns, as
    // the erased one is no longer valid.
    void DropUnused() {
        for (auto it = items.begin(); it != items.end();)
            it = (it->second && it->second.use_count() == 1) ? items.erase(it) : std::next(it);
    }
};

struct Caches {
    Cache<Texture> textures;
    Cache<Sprite> sprites;
    Cache<SpriteAtlas> atlases;
    Cache<Material> materials;
    Cache<AssetBundle> bundles;
};
Caches& ResourceCaches() {
    static Caches c;
    return c;
}

// White pixels whose alpha falls with the distance from the inner square between the corner
// centres. The side is 2 * radius + 2, so borders of `radius` leave 2 pixels to stretch. With
// radius 32 and softness 1, lo = 32, hi = 34 and alpha is 31.5 minus the distance: halfway along
// an edge the outermost pixel (distance 31.5) gets 0 and the next one in (30.5) gets 1, so
// straight edges are crisp and only the corners get in-between values.
std::shared_ptr<Texture> MakeRoundedRect(int radius, float softness, float alpha) {
    int size = radius * 2 + 2;
    auto t = std::make_shared<Texture>(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance outside the rounded square of the inner corner centres.
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float lo = static_cast<float>(radius), hi = static_cast<float>(size - radius);
            float cx = std::clamp(px, lo, hi);
            float cy = std::clamp(py, lo, hi);
            float d = std::hypot(px - cx, py - cy) - (lo - softness);
            // The soft branch is full up to radius - softness and 0 from radius on. For the shadow
            // (48, 32), distance 40 gives d = 24 and a = 0.25, which the next step turns into
            // 0.15625 before `alpha` scales it by 0.35.
            float a = softness <= 1 ? std::clamp(0.5f - (d - softness + 1), 0.0f, 1.0f)
                                    : std::clamp(1.0f - d / softness, 0.0f, 1.0f);
            if (softness > 1) a = a * a * (3 - 2 * a);  // smooth falloff of the shadow
            t->SetPixel(x, y, {1, 1, 1, a * alpha});
        }
    t->wrapMode = TextureWrapMode::Clamp;
    t->Apply();
    return t;
}

// Null for an unknown name, which LoadSprite logs. The path must start with "Builtin/", as
// LoadSprite has checked; substr throws on a path shorter than 8 characters.
SpritePtr Builtin(const std::string& path) {
    const std::string name = path.substr(8);  // after "Builtin/"
    std::shared_ptr<Texture> tex;
    SpriteBorder border;
    if (name == "White") {
        tex = std::make_shared<Texture>(4, 4, Color::white());
    } else if (name.rfind("RoundedRect", 0) == 0) {
        int r = 32;
        // "RoundedRect/16" gives radius 16; text that is not a number counts as 0 and becomes 1,
        // and 900 becomes 512. A bare "RoundedRect/" is only 12 characters long and is rejected by
        // the next test.
        if (name.size() > 12 && name[11] == '/') r = std::clamp(std::atoi(name.c_str() + 12), 1, 512);
        else if (name != "RoundedRect") return nullptr;
        tex = MakeRoundedRect(r, 1, 1);
        // Borders as wide as the radius keep the corners out of the stretched area.
        border = {float(r), float(r), float(r), float(r)};
    } else if (name == "Circle") {
        tex = MakeRoundedRect(64, 1, 1);
    } else if (name == "Shadow") {
        tex = MakeRoundedRect(48, 32, 0.35f);
        border = {48, 48, 48, 48};
    } else {
        return nullptr;
    }
    tex->SetName(name);
    auto s = Sprite::Create(tex, Rect{0, 0, float(tex->width()), float(tex->height())}, {0.5f, 0.5f}, border);
    // "RoundedRect/16" names the sprite "RoundedRect", while the texture keeps the radius in its
    // name. Without a slash, find gives npos and the whole name is used.
    s->SetName(name.substr(0, name.find('/')));
    return s;
}

std::string BaseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string Resources::FindResourceFile(const std::string& relative) {
    return Application::FindAsset("Resources/" + relative);
}

std::shared_ptr<Texture> Resources::LoadTexture(const std::string& path) {
    std::shared_ptr<Texture> t;
    if (ResourceCaches().textures.Lookup(path, t)) return t;
    std::string file = FindResourceFile(path + ".png");
    if (file.empty()) {
        Log::Error("Resources: no texture \"" + path + "\" (Resources/" + path + ".png)");
    } else {
        t = Texture::LoadFromFile(file);
        if (t) t->SetName(BaseName(path));
    }
    ResourceCaches().textures.items[path] = t;
    return t;
}

// The image is the PNG of the same path, taken through LoadTexture. That call logs its own
// failure, so nothing is added here when only the image is missing.
std::shared_ptr<SpriteAtlas> Resources::LoadAtlas(const std::string& path) {
    std::shared_ptr<SpriteAtlas> a;
    if (ResourceCaches().atlases.Lookup(path, a)) return a;
    std::string descFile = FindResourceFile(path + ".atlas.json");
    std::string desc;
    if (descFile.empty() || !ReadFile(descFile, desc)) {
        Log::Error("Resources: no sprite atlas \"" + path + "\" (Resources/" + path + ".atlas.json)");
    } else if (auto tex = LoadTexture(path)) {
        a = SpriteAtlas::Build(BaseName(path), tex, desc);
    }
    ResourceCaches().atlases.items[path] = a;
    return a;
}

// Paths are told apart in this order: the built-in prefix, a '#' naming a sprite of an atlas, then
// a plain image. "PPAtlas/X#name" splits into atlas "PPAtlas/X" and sprite "name". The result is
// cached under the full path, '#' included.
SpritePtr Resources::LoadSprite(const std::string& path) {
    SpritePtr s;
    if (ResourceCaches().sprites.Lookup(path, s)) return s;
    if (path.rfind("Builtin/", 0) == 0) {
        s = Builtin(path);
        if (!s) Log::Error("Resources: no built-in sprite \"" + path + "\"");
    } else if (auto hash = path.find('#'); hash != std::string::npos) {
        if (auto atlas = LoadAtlas(path.substr(0, hash))) {
            s = atlas->GetSprite(path.substr(hash + 1));
            if (!s) Log::Error("Resources: atlas \"" + path.substr(0, hash) + "\" has no sprite \"" +
                               path.substr(hash + 1) + "\"");
        }
    } else if (auto tex = LoadTexture(path)) {
        // Centre pivot and no border, kept when there is no side file or it leaves a key out.
        float pivot[2] = {0.5f, 0.5f}, border[4] = {0, 0, 0, 0};
        std::string sideFile = FindResourceFile(path + ".sprite.json"), side;
        if (!sideFile.empty() && ReadFile(sideFile, side)) {
            // With exceptions off, broken text parses to a discarded value, which is not an object
            // and so ends in the error below.
            auto doc = nlohmann::json::parse(side, nullptr, false);
            bool ok = doc.is_object();
            if (ok && doc.contains("pivot")) ok = detail::JsonToFloats(doc["pivot"], pivot, 2);
            if (ok && doc.contains("border")) ok = detail::JsonToFloats(doc["border"], border, 4);
            if (!ok) Log::Error("Resources: \"" + sideFile + "\" is not {\"pivot\": [x, y], \"border\": [l, b, r, t]}; defaults used");
        }
        s = Sprite::Create(tex, Rect{0, 0, float(tex->width()), float(tex->height())}, {pivot[0], pivot[1]},
                           {border[0], border[1], border[2], border[3]});
        s->SetName(BaseName(path));
    }
    ResourceCaches().sprites.items[path] = s;
    return s;
}

MaterialPtr Resources::LoadMaterial(const std::string& path) {
    MaterialPtr m;
    if (ResourceCaches().materials.Lookup(path, m)) return m;
    std::string file = FindResourceFile(path + ".json"), text;
    if (file.empty() || !ReadFile(file, text)) {
        Log::Error("Resources: no material \"" + path + "\" (Resources/" + path + ".json)");
    } else {
        auto doc = nlohmann::json::parse(text, nullptr, false);
        if (!doc.is_object()) {
            Log::Error("Resources: material \"" + path + "\" is not a JSON object");
        } else {
            m = std::make_shared<Material>();
            m->name = BaseName(path);
            std::string effect = doc.value("effect", std::string("none"));
            if (effect == "outline") m->effect = MaterialEffect::Outline;
            else if (effect == "tint") m->effect = MaterialEffect::Tint;
            else if (effect == "grayscale") m->effect = MaterialEffect::Grayscale;
            else if (effect != "none") Log::Warning("Resources: material \"" + path + "\" has unknown effect \"" + effect + "\"; drawn plain");
            if (doc.contains("color") && !detail::JsonToColor(doc["color"], m->color))
                Log::Error("Resources: material \"" + path + "\" has a bad colour; white used");
            // A missing or non-numeric width keeps the default of 4; 100 becomes 64 and -1 becomes
            // 0.
            if (doc.contains("width") && doc["width"].is_number())
                m->width = std::clamp(doc["width"].get<float>(), 0.0f, 64.0f);
        }
    }
    ResourceCaches().materials.items[path] = m;
    return m;
}

bool Resources::LoadText(const std::string& path, std::string& out) {
    // The empty extension comes first, so an exact name wins. A file that is found but cannot be
    // read passes the search on to the next extension.
    for (const char* ext : {"", ".txt", ".json", ".csv", ".bytes"}) {
        std::string file = FindResourceFile(path + ext);
        if (!file.empty() && ReadFile(file, out)) return true;
    }
    Log::Error("Resources: no text asset \"" + path + "\"");
    return false;
}

std::shared_ptr<AssetBundle> Resources::LoadAssetBundle(const std::string& path) {
    std::shared_ptr<AssetBundle> b;
    // Unlike in the other cached loaders, a remembered failure or a bundle closed by Unload is no
    // hit, so the file is looked for again.
    if (ResourceCaches().bundles.Lookup(path, b) && b && b->loaded()) return b;
    std::string file = Application::FindAsset(path);
    if (file.empty()) Log::Error("Resources: no asset bundle \"" + path + "\" under any asset root");
    else b = AssetBundle::LoadFromFile(file);
    ResourceCaches().bundles.items[path] = b;
    return b;
}

std::string Resources::FindFont(const std::string& path) {
    // The path as given is tried through the asset roots first, then the same path under
    // Resources/.
    for (const std::string& cand : {path, "Resources/" + path}) {
        std::string f = Application::FindAsset(cand);
        if (!f.empty()) return f;
    }
    // Only the file name is kept, so "Fonts/DejaVuSans.ttf" is looked for as DejaVuSans.ttf in the
    // system folder.
    std::string sys = "/usr/share/fonts/truetype/dejavu/" + BaseName(path);
    if (FileExists(sys)) return sys;
    if (path.size() > 0 && path[0] == '/' && FileExists(path)) return path;
    return "";
}

// Erasing a sprite nobody else holds releases its texture, whose count can then fall to 1 and let
// the last step drop it in the same call. Bundles are left out and stay cached until ClearCache.
void Resources::UnloadUnusedAssets() {
    // Sprites first: they hold their textures.
    ResourceCaches().sprites.DropUnused();
    ResourceCaches().atlases.DropUnused();
    ResourceCaches().materials.DropUnused();
    ResourceCaches().textures.DropUnused();
}

// Objects still held elsewhere stay alive, but a later load of the same path builds a new one.
void Resources::ClearCache() {
    ResourceCaches().sprites.items.clear();
    ResourceCaches().atlases.items.clear();
    ResourceCaches().materials.items.clear();
    ResourceCaches().textures.items.clear();
    ResourceCaches().bundles.items.clear();
}

// Null and "" are valid and clear the field. A value of another type leaves `out` unchanged, while
// a path that cannot be loaded sets it to null; both report through ctx and return false.
bool BindField(std::shared_ptr<Material>& out, const nlohmann::json& v, BindContext& ctx) {
    if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) {
        out = nullptr;
        return true;
    }
    if (!v.is_string()) {
        ctx.Fail("a material field takes a resource path string");
        return false;
    }
    out = Resources::LoadMaterial(v.get<std::string>());
    if (!out) ctx.Fail("no material \"" + v.get<std::string>() + "\"");
    return out != nullptr;
}

}  // namespace engine
