/*
 * Holds the one table that ties each theme's name to its drawing function, built on the first call
 * and handed out by reference.
 */
#include "Themes.h"

namespace gen::pic {

const std::vector<Theme>& themes() {
    // Order matters: an entry's index selects its six pictures, so "mountains" at index 6 covers
    // 36..41, and moving an entry renumbers pictures.
    static const std::vector<Theme> list = {
        {"meadows", drawMeadow},        {"sunset lakes", drawSunsetLake}, {"flowers", drawFlowers},
        {"city at dusk", drawSkyline},  {"stained glass", drawStainedGlass}, {"quilts", drawQuilt},
        {"mountains", drawMountains},   {"fractal spirals", drawMandelbrot}, {"still life", drawStillLife},
        {"mosaics", drawMosaic},        {"seaside", drawSeaside},        {"night sky", drawAurora},
        {"desert", drawDesert},         {"julia gardens", drawJulia},    {"autumn forest", drawAutumn},
        {"balloons", drawBalloons},     {"mandalas", drawMandala},       {"winter village", drawWinter},
        {"underwater", drawUnderwater}, {"sweets", drawSweets},          {"abstract", drawAbstract},
    };
    return list;
}

}  // namespace gen::pic
