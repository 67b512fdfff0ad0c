// Jigsaw content: the 42 piece shapes "Jigsaw/piece_<i>", the cash-cell markers
// "Jigsaw/marker_<i>", the piece template "Prefabs/Jigsaw", the marker template "Prefabs/PPKDI"
// and the outline material "Materials/bian2".
//
//   gen_jigsaw shapes <out-dir>
//   gen_jigsaw preview <out-dir> <picture.png>   (assembled board and pieces laid apart)
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "Shapes.h"
#include "common/Json.h"
#include "common/Parallel.h"

using namespace gen;
using namespace gen::jig;

namespace {

// Both modes cut with this seed, so the preview shows the same outlines that shapes writes.
// Changing it changes every outline, and files already written would no longer match.
constexpr uint64_t kCutSeed = 20240611;

// With the default pivot, (x, y) is the centre of the rectangle, which is what homeX() and homeY()
// supply.
Json rectAt(float x, float y, float w, float h, float px = 0.5f, float py = 0.5f) {
    // Anchored at the parent's pivot (its bottom-left), so anchored position = local position.
    return Json::object()
        .set("anchorMin", Json::array({0, 0}))
        .set("anchorMax", Json::array({0, 0}))
        .set("pivot", Json::array({px, py}))
        .set("anchoredPosition", Json::array({x, y}))
        .set("sizeDelta", Json::array({w, h}));
}

// The offset is half the board, (-521, -446.5), which puts the root's origin at the board's
// bottom-left corner. Children placed with rectAt() can then use board pixels directly.
Json boardRoot(const std::string& name) {
    // Origin at the bottom-left of the board area; centred on the parent's pivot.
    return Json::object()
        .set("name", name)
        .set("rect", Json::object()
                         .set("anchorMin", Json::array({0.5, 0.5}))
                         .set("anchorMax", Json::array({0.5, 0.5}))
                         .set("pivot", Json::array({0, 0}))
                         .set("anchoredPosition", Json::array({-kBoardW / 2.0, -kBoardH / 2.0}))
                         .set("sizeDelta", Json::array({kBoardW, kBoardH})));
}

Image shapeImage(const Piece& p, bool marker) {
    Image img(p.w, p.h);
    for (int j = 0; j < p.h; ++j)
        for (int i = 0; i < p.w; ++i) {
            float a = p.alpha[gridIndex(i, j, p.w)];
            // Texels outside the shape are skipped and keep the value the Image was created with.
            if (a <= 0) continue;
            RGB c{1, 1, 1};
            if (marker) {
                // Soft golden cell glow, brighter toward the middle of the cell.
                float dx = (float(p.left + i) + 0.5f - (float(p.cx) + 0.5f) * kBoardW / kCols) / (kBoardW / kCols);
                // dx and dy are measured in cells from the cell centre, so they are 0 there and
                // about 0.5 in size at the cell's sides.
                float dy = (float(p.bottom + j) + 0.5f - (float(p.cy) + 0.5f) * kBoardH / kRows) / (kBoardH / kRows);
                float r = std::sqrt(dx * dx + dy * dy);
                c = mix(hex(0xFFF6D8), hex(0xFFC94A), clamp01(r * 1.4f));
                // The centre is the palest but also the most transparent: opacity is scaled by
                // 0.55 there and by up to 0.9 once r passes about 0.77.
                a *= 0.55f + 0.35f * clamp01(r * 1.3f);
            }
            // PNG rows run top-down; the shape's row 0 is the bottom.
            img.at(i, p.h - 1 - j) = {c.r * a, c.g * a, c.b * a, a};
        }
    return img;
}

void writeShapes(const std::string& out, const std::vector<Piece>& pieces) {
    // Each work item writes only the two files named after its own piece index, so the items can
    // run in any order. An exception from one is rethrown here after the others have finished, and
    // then no JSON is written.
    parallelFor(int(pieces.size()), [&](int k) {
        const Piece& p = pieces[size_t(k)];
        std::string base = out + "/Resources/Jigsaw/";
        writePng(base + "piece_" + std::to_string(p.index) + ".png", shapeImage(p, false), 4);
        writePng(base + "marker_" + std::to_string(p.index) + ".png", shapeImage(p, true), 4);
    });
    // Both templates get the same root placement and, below, the same rectangles, so marker i lies
    // exactly over piece i.
    Json jigsaw = boardRoot("Jigsaw"), ppkdi = boardRoot("PPKDI");
    Json jc = Json::array(), mc = Json::array();
    for (const Piece& p : pieces) {
        std::string n = std::to_string(p.index);
        jc.push(Json::object()
                    .set("name", "piece_" + n)
                    .set("rect", rectAt(p.homeX(), p.homeY(), float(p.w), float(p.h)))
                    .set("components", Json::array({Json::object().set("type", "Image").set("sprite", "Jigsaw/piece_" + n)})));
        // Markers start inactive and are not raycast targets, unlike the pieces, which set neither
        // field.
        mc.push(Json::object()
                    .set("name", "marker_" + n)
                    .set("active", false)
                    .set("rect", rectAt(p.homeX(), p.homeY(), float(p.w), float(p.h)))
                    .set("components", Json::array({Json::object()
                                                         .set("type", "Image")
                                                         .set("sprite", "Jigsaw/marker_" + n)
                                                         .set("raycastTarget", false)})));
    }
    jigsaw.set("components", Json::array()).set("children", jc);
    ppkdi.set("components", Json::array()).set("children", mc);
    writeText(out + "/Resources/Prefabs/Jigsaw.json", jigsaw.dump());
    writeText(out + "/Resources/Prefabs/PPKDI.json", ppkdi.dump());
    writeText(out + "/Resources/Materials/bian2.json",
              Json::object().set("effect", "outline").set("color", Json::array({1.0, 1.0, 1.0, 0.9})).set("width", 3).dump());
}

// A texture as the board's cutting routine sees it: row 0 at the bottom, repeat wrap,
// texel centres at (k + 0.5) / size, bilinear with lerps.
struct Texture {
    int w = 0, h = 0;
    std::vector<Px> px;
    // The second modulo is needed because % keeps the sign in C++: for w = 5, x = -1 gives -1,
    // then 4, the last column.
    Px at(int x, int y) const { return px[gridIndex(((x % w) + w) % w, ((y % h) + h) % h, w)]; }
    Px bilinear(float u, float v) const {
        // Texel centres lie at half positions, so u = 0 gives x = -0.5, halfway between the last
        // column and the first under repeat wrap.
        float x = u * float(w) - 0.5f, y = v * float(h) - 0.5f;
        // floor is needed since a plain cast would turn -0.5 into 0 and make fx negative.
        int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        float fx = x - float(x0), fy = y - float(y0);
        auto lerpPx = [](Px a, Px b, float t) { return Px{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t}; };
        return lerpPx(lerpPx(at(x0, y0), at(x0 + 1, y0), fx), lerpPx(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx), fy);
    }
};

Texture loadPicture(const std::string& path) {
    int w, h, n;
    // The final 3 forces three bytes per pixel whatever the file holds; n only receives the file's
    // own channel count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!data) throw std::runtime_error("cannot read " + path);
    Texture t{w, h, std::vector<Px>(gridSize(w, h))};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The decoder returns rows top-down, so they are flipped here to put row 0 at the
            // bottom, as in board space.
            const unsigned char* p = data + gridIndex(x, h - 1 - y, w) * 3;
            t.px[gridIndex(x, y, w)] = {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1};
        }
    stbi_image_free(data);
    return t;
}

// Cuts one piece out of the picture exactly as the board does.
Texture cutPiece(const Piece& p, const Texture& picture) {
    Texture shape{p.w, p.h, std::vector<Px>(gridSize(p.w, p.h))};
    for (size_t k = 0; k < shape.px.size(); ++k) {
        // Without this rounding, an alpha of 0.999 would fail the sa < 1 test below, although it
        // is stored as 255 and reads back as 1.
        float a = std::round(p.alpha[k] * 255) / 255;  // as stored in the PNG
        shape.px[k] = {1, 1, 1, a};
    }
    Texture out{p.w, p.h, std::vector<Px>(gridSize(p.w, p.h))};
    // Both loops run one step past the end, and the modulo on the write wraps that step to column
    // 0 or row 0. It comes last and carries alpha 0, so it overwrites the earlier value and leaves
    // the first column and row transparent. Reversing the loops would change the result.
    for (int i = 0; i <= p.w; ++i)
        for (int j = 0; j <= p.h; ++j) {
            // The position reduces to left + i and bottom + j, a texel corner and not its centre.
            // Dividing by the board size stretches a picture of any resolution over the whole
            // board.
            Px c = picture.bilinear((p.homeX() + float(i) - float(p.w) * 0.5f) / kBoardW, (p.homeY() + float(j) - float(p.h) * 0.5f) / kBoardH);
            // Sampling at i / w falls between texels i - 1 and i, and likewise for j, so sa
            // averages four texels. One partly covered texel among them is enough to bring it
            // below 1.
            float sa = shape.bilinear(float(i) / float(p.w), float(j) / float(p.h)).a;
            // The cut is hard: a texel keeps the picture's full alpha or gets none.
            c.a = (sa < 1 || j == 0 || i == p.w || j == p.h) ? 0 : c.a;
            out.px[gridIndex(i % p.w, j % p.h, p.w)] = c;
        }
    return out;
}

void writePreview(const std::string& out, const std::vector<Piece>& pieces, const std::string& picturePath) {
    Texture pic = loadPicture(picturePath);
    std::vector<Texture> cut(pieces.size());
    // The vector is sized beforehand and each item fills only its own slot, while the picture is
    // only read, so no locking is needed.
    parallelFor(int(pieces.size()), [&](int k) { cut[size_t(k)] = cutPiece(pieces[size_t(k)], pic); });
    auto draw = [&](Image& img, const Piece& p, const Texture& t, float ox, float oy, bool shadow) {
        for (int j = 0; j < t.h; ++j)
            for (int i = 0; i < t.w; ++i) {
                const Px& c = t.px[gridIndex(i, j, t.w)];
                if (c.a <= 0) continue;
                // Board y runs up and image y runs down, so board row 0 lands on image row 892 of
                // the assembled picture.
                int x = int(std::lround(ox)) + p.left + i, y = img.height() - 1 - (int(std::lround(oy)) + p.bottom + j);
                if (shadow) {
                    // The shadow is the same silhouette moved 4 pixels right and 5 down. The
                    // bounds test is repeated for the moved position.
                    if (img.inside(x + 4, y + 5)) img.blend(x + 4, y + 5, {0.1f, 0.1f, 0.15f}, 0.25f);
                } else if (img.inside(x, y)) {
                    img.blend(x, y, {c.r, c.g, c.b}, c.a);
                }
            }
    };
    Image board(kBoardW, kBoardH, Px{1, 0, 1, 1});  // magenta shows any hole
    for (size_t k = 0; k < pieces.size(); ++k) draw(board, pieces[k], cut[k], 0, 0, false);
    writePng(out + "/jigsaw_assembled.png", board, 3);
    const float spread = 0.45f;
    // Room for the board at 1.45 times its size plus 60 pixels on each side, which comes to 1630 x
    // 1414.
    int aw = int(kBoardW * (1 + spread)) + 120, ah = int(kBoardH * (1 + spread)) + 120;
    Image apart(aw, ah, Px{0.90f, 0.92f, 0.96f, 1});
    // The first pass draws all the shadows and the second all the pieces, so no shadow falls on
    // top of a neighbouring piece.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t k = 0; k < pieces.size(); ++k) {
            const Piece& p = pieces[k];
            // Each piece moves by 45 percent of its own home position, which opens a gap of
            // roughly 67 pixels between neighbouring cells.
            float ox = 60 + p.homeX() * spread, oy = 60 + p.homeY() * spread;
            draw(apart, p, cut[k], ox, oy, pass == 0);
        }
    writePng(out + "/jigsaw_apart.png", apart, 3);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // argc is tested first so that argv[1] and argv[2] exist before they are read. Extra
        // arguments are ignored.
        if (argc >= 3 && std::string(argv[1]) == "shapes") {
            writeShapes(argv[2], cutBoard(kCutSeed));
            return 0;
        }
        if (argc >= 4 && std::string(argv[1]) == "preview") {
            writePreview(argv[2], cutBoard(kCutSeed), argv[3]);
            return 0;
        }
    } catch (const std::exception& e) {
        // Failures thrown while cutting, reading or writing end up here with exit code 1, distinct
        // from 2 for wrong usage.
        std::fprintf(stderr, "gen_jigsaw: %s\n", e.what());
        return 1;
    }
    // Also reached when the mode is known but an argument is missing, such as preview without a
    // picture.
    std::fprintf(stderr, "usage: gen_jigsaw shapes <out-dir> | preview <out-dir> <picture.png>\n");
    return 2;
}
