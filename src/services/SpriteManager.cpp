/*
 * Indexes the sprites of added atlases by name, so a lookup needs no atlas path. Add and Remove
 * maintain the path list and the index together, and GetSprite reads the index alone.
 * GetSourceSprite bypasses both: it cuts a sprite out of its texture into a new texture of its
 * own. The framework gets the single instance through a seam.
 */
#include "services/SpriteManager.h"
#include "services/ServicesLayer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "framework/boot/FrameworkSeams.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/resources/Resources.h"

namespace {
}  // namespace

void InstallSpriteManagerHooks() {
    // The instance outlasts an engine run; emptying it releases its sprite references and lets the
    // next run add the same atlases again.
    engine::Engine::AddShutdownHook(engine::Owner::Process(), [] { SpriteManager::Instance()->Reset(); });
    FrameworkSeams::RegisterSpriteManager([]() -> ISpriteManager* { return SpriteManager::Instance(); });
}

SpriteManager* SpriteManager::Instance() {
    static SpriteManager instance;
    return &instance;
}

void SpriteManager::Reset() {
    atlasPaths.clear();
    dic.clear();
}

std::string SpriteManager::IndexName(const std::string& spriteName) {
    static const std::string clone = "(Clone)";
    std::string n = spriteName;
    // Searches again after each erase, so "gem(Clone)(Clone)" becomes "gem".
    for (size_t p; (p = n.find(clone)) != std::string::npos;) n.erase(p, clone.size());
    return n;
}

void SpriteManager::Add(const std::string& atlasPath) {
    if (std::find(atlasPaths.begin(), atlasPaths.end(), atlasPath) != atlasPaths.end()) {
        engine::Log::Warning("This sprite atlas already existed : " + atlasPath);
        return;
    }
    auto atlas = engine::Resources::LoadAtlas(atlasPath);
    if (!atlas) {
        // Not recorded, so a later Add can try again once the atlas exists.
        engine::Log::Error("Sprite atlas not found : " + atlasPath);
        return;
    }
    atlasPaths.push_back(atlasPath);
    for (const auto& sprite : atlas->GetSprites()) {
        const std::string name = IndexName(sprite->name());
        // emplace leaves an existing entry alone, so the sprite indexed first keeps the name. A
        // duplicate throws, whether it comes from this atlas or an earlier one.
        if (!dic.emplace(name, sprite).second)
            throw std::runtime_error(atlasPath + "出现重名精灵: " + name);
    }
}

void SpriteManager::Remove(const std::string& atlasPath) {
    auto it = std::find(atlasPaths.begin(), atlasPaths.end(), atlasPath);
    if (it == atlasPaths.end()) {
        engine::Log::Warning("Not exist this sprite atlas : " + atlasPath);
        return;
    }
    // The atlas is loaded again just to learn which names to erase. Sprites that callers still
    // hold stay alive through their shared pointers.
    if (auto atlas = engine::Resources::LoadAtlas(atlasPath))
        for (const auto& sprite : atlas->GetSprites()) dic.erase(IndexName(sprite->name()));
    atlasPaths.erase(it);
}

std::shared_ptr<engine::Sprite> SpriteManager::GetSprite(const std::string& name) {
    // The name is matched as given, without IndexName: "gem(Clone)" is not found even when "gem"
    // is indexed.
    auto it = dic.find(name);
    if (it == dic.end()) {
        engine::Log::Error(name + " not found");
        return nullptr;
    }
    return it->second;
}

std::shared_ptr<engine::Sprite> SpriteManager::GetSourceSprite(const std::string& path) {
    auto src = engine::Resources::LoadSprite(path);
    if (!src || !src->texture()) {
        engine::Log::Warning("GetSourceSprite: no sprite at " + path);
        return nullptr;
    }
    const engine::Texture& tex = *src->texture();
    const engine::Rect r = src->rect();
    // Clips the rect to the texture: with a texture 64 pixels wide, x = 50 and width = 20 give w =
    // min(20, 14) = 14.
    const int x0 = std::max(0, static_cast<int>(r.x));
    const int y0 = std::max(0, static_cast<int>(r.y));
    const int w = std::min(static_cast<int>(r.width), tex.width() - x0);
    const int h = std::min(static_cast<int>(r.height), tex.height() - y0);
    if (w <= 0 || h <= 0) {
        engine::Log::Warning("GetSourceSprite: empty sprite at " + path);
        return nullptr;
    }
    auto copy = std::make_shared<engine::Texture>(w, h);
    // Pixel rows are stored from the top; the sprite rect counts from the bottom.
    for (int row = 0; row < h; ++row) {
        // With a texture 64 pixels high, y0 = 10 and h = 4, row 0 reads stored row 53 and writes
        // row 3, the bottom row of the copy.
        const int srcTop = tex.height() - 1 - (y0 + row);
        const int dstTop = h - 1 - row;
        // Every index here is clipped to the texture above, so none is negative.
        const size_t rowBytes = static_cast<size_t>(w) * 4;
        const size_t srcOffset =
            (static_cast<size_t>(srcTop) * static_cast<size_t>(tex.width()) + static_cast<size_t>(x0)) * 4;
        std::memcpy(copy->mutableData() + static_cast<size_t>(dstTop) * rowBytes, tex.data() + srcOffset, rowBytes);
    }
    copy->wrapMode = tex.wrapMode;
    copy->SetName(tex.name());
    copy->Apply();
    auto sprite = engine::Sprite::Create(copy, src->pivot());
    sprite->SetBorder(src->border());
    sprite->SetName(src->name());
    return sprite;
}
