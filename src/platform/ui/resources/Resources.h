#pragma once
// Content loading by resource path, searched through Application::assetRoots() (the source
// assets folder, then the build's generated content). Every loader caches by path and logs one
// line for a missing or broken resource, returning null / false.
//
// Conventions:
//   sprite   "A/B"            -> Resources/A/B.png, optional Resources/A/B.sprite.json
//                                { "pivot": [x, y], "border": [l, b, r, t] } (border in pixels)
//   atlas    "PPAtlas/X"      -> Resources/PPAtlas/X.png + Resources/PPAtlas/X.atlas.json
//            sprite "PPAtlas/X#name" is one sprite of it
//   material "Materials/bian2" -> Resources/Materials/bian2.json (see Material.h)
//   text     "Config/x"       -> Resources/Config/x (exact name), else with .txt, .json, .csv, .bytes
//   font     "Fonts/DejaVuSans.ttf" -> <root>/Fonts/..., <root>/Resources/Fonts/..., then
//                                /usr/share/fonts/truetype/dejavu/
//   bundle   "AssetBundles/audio" -> the zip file <root>/AssetBundles/audio
// Built-in sprites need no file: "Builtin/White", "Builtin/RoundedRect" (radius 32, 9-sliced;
// "Builtin/RoundedRect/<r>" for another radius), "Builtin/Circle", "Builtin/Shadow" (a soft
// rounded shadow, 9-sliced).
#include <memory>
#include <string>

#include "platform/ui/resources/AssetBundle.h"
#include "platform/ui/resources/Material.h"
#include "platform/ui/resources/Sprite.h"
#include "platform/ui/resources/SpriteAtlas.h"
#include "platform/ui/resources/Texture.h"

namespace engine {

class Resources {
public:
    static SpritePtr LoadSprite(const std::string& path);
    static std::shared_ptr<Texture> LoadTexture(const std::string& path);
    static std::shared_ptr<SpriteAtlas> LoadAtlas(const std::string& path);
    static MaterialPtr LoadMaterial(const std::string& path);
    static bool LoadText(const std::string& path, std::string& out);
    static std::shared_ptr<AssetBundle> LoadAssetBundle(const std::string& path);
    // Absolute path of a font file, or "" (logged) when no candidate exists.
    static std::string FindFont(const std::string& path);
    // Absolute path of <root>/Resources/<relative> in the first root holding it, or "".
    static std::string FindResourceFile(const std::string& relative);

    // Drops cache entries nobody else holds (after a scene load).
    static void UnloadUnusedAssets();
    // Forgets everything cached, including missing-resource marks (tests, root changes).
    static void ClearCache();
};

}  // namespace engine
