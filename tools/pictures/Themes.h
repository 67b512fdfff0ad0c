#pragma once
// The picture themes, in the order of the picture list: theme k draws pictures 6k..6k+5.
#include <vector>

#include "common/Image.h"
#include "common/Rng.h"

namespace gen::pic {

using ThemeFn = void (*)(Image& img, Rng& rng, int variant);
struct Theme {
    const char* name;
    ThemeFn draw;
};

const std::vector<Theme>& themes();

// One function per theme; variant is 0..5 within the group.
void drawMeadow(Image&, Rng&, int);
void drawSunsetLake(Image&, Rng&, int);
void drawFlowers(Image&, Rng&, int);
void drawSkyline(Image&, Rng&, int);
void drawStainedGlass(Image&, Rng&, int);
void drawQuilt(Image&, Rng&, int);
void drawMandelbrot(Image&, Rng&, int);
void drawJulia(Image&, Rng&, int);
void drawStillLife(Image&, Rng&, int);
void drawMosaic(Image&, Rng&, int);
void drawMountains(Image&, Rng&, int);
void drawAurora(Image&, Rng&, int);
void drawSeaside(Image&, Rng&, int);
void drawDesert(Image&, Rng&, int);
void drawAutumn(Image&, Rng&, int);
void drawBalloons(Image&, Rng&, int);
void drawMandala(Image&, Rng&, int);
void drawWinter(Image&, Rng&, int);
void drawUnderwater(Image&, Rng&, int);
void drawSweets(Image&, Rng&, int);
void drawAbstract(Image&, Rng&, int);

}  // namespace gen::pic
