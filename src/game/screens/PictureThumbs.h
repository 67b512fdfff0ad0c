#pragma once
// Reduced copies of the pictures for the small buttons of the picture list. The list shows all
// 126 pictures at once; full-size copies would cost about 3.7 MB each, so every picture is read
// once, averaged down to the button's size and kept at that size for the rest of the run.
#include <memory>
#include <string>

#include "platform/ui/resources/Sprite.h"
#include "platform/ui/resources/Texture.h"

class PictureThumbs {
public:
    // The reduced texture of picture `index` ("Tu/<index>") at width x height pixels, made on first
    // use and shared afterwards; null (logged) when the picture is missing.
    static std::shared_ptr<engine::Texture> Get(int index, int width, int height);
    // Whether Get would return at once, without reading the picture.
    static bool Ready(int index, int width, int height);
    // A w x h texture in which every pixel is the average of the source pixels it covers.
    static std::shared_ptr<engine::Texture> Downscale(const engine::Texture& source, int width, int height);
    static size_t CachedCount();
    static void Clear();
};
