#pragma once
// Cuts piece images out of a picture: the picture is stretched over the board area and every
// piece takes the part under its shape, sampled bilinearly once per board.
//
// For a shape of w x h pixels whose centre sits at `centre` (board units, origin bottom-left),
// pixel (i, j) samples the picture at u = (centre.x + i - w/2) / areaW, v = (centre.y + j - h/2) /
// areaH, clamped to the picture's border. It is opaque (the picture's alpha) where the shape's
// bilinear alpha at (i / w, j / h) is 1, and transparent elsewhere. The image is filled for i = 0..w
// and j = 0..h with repeat wrap, so the last column and row land on column 0 and row 0: every
// piece image has a transparent left column and bottom row, whose colour is that of the far edge.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace engine {
class Texture;
}

class PieceCutter {
public:
    // Which pixels of a piece image keep the picture's alpha: one bit per pixel, rows from the
    // bottom, each row padded to whole bytes. Derived from the shape alone.
    struct ShapeMask {
        int width = 0, height = 0, rowBytes = 0;
        std::vector<uint8_t> bits;
        bool opaque(int x, int y) const { return (bits[static_cast<size_t>(y) * static_cast<size_t>(rowBytes) + static_cast<size_t>(x / 8)] >> (x % 8)) & 1; }
    };
    static ShapeMask MakeMask(const engine::Texture& shape);

    // The mask of `shape`, made on first use and then kept while that texture lives and has not
    // been changed (Apply) since: every board after the first reuses the masks of its shapes.
    // A texture freed and another made at the same address never gets the old mask. Main thread.
    static std::shared_ptr<const ShapeMask> CachedMask(const std::shared_ptr<const engine::Texture>& shape);
    // Drops every kept mask (the next cut of each shape makes it again).
    static void ForgetMasks();
    static size_t CachedMaskCount();
    // Makes and keeps the masks of the piece shapes of template `path` ahead of the first board
    // (the picture list does, so no board pays for them). Returns how many shapes it found.
    static int KeepMasksOf(const std::string& path);
    // The same a shape at a time: the shape sprites named by the Image components of template
    // `path`'s children, in child order (empty, logged, when it cannot be read), and keeping the
    // mask of one of them (false when it has no texture).
    static std::vector<std::string> ShapeSpritesOf(const std::string& path);
    static bool KeepMaskOfSprite(const std::string& sprite);

    // A new texture of the shape's size (repeat wrap), applied. The shared form uses CachedMask.
    static std::shared_ptr<engine::Texture> Cut(const engine::Texture& picture, const engine::Texture& shape,
                                                engine::Vec2 centre, engine::Vec2 area);
    static std::shared_ptr<engine::Texture> Cut(const engine::Texture& picture,
                                                const std::shared_ptr<const engine::Texture>& shape,
                                                engine::Vec2 centre, engine::Vec2 area);
    // Writes the image into `out`: shape width x height RGBA8 pixels, rows from the top.
    static void CutInto(const engine::Texture& picture, const ShapeMask& mask, engine::Vec2 centre, engine::Vec2 area,
                        uint8_t* out);
};
