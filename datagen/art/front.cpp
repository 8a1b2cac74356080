// front.cpp -- generates the menu, background and cursor pictures: the title
// logo and highlight bar, six galaxies that tile top to bottom, the soft star,
// the pointer and the click shock ring.
#include "art/figures.h"
#include "formats/output.h"
#include "paint/layers.h"
#include "paint/random.h"
#include "paint/text.h"
#include "sections.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const Light kInk = {0.10f, 0.04f, 0.22f}; // deep night violet for outlines

// ---- main menu --------------------------------------------------------------

// The title, drawn 360 x 180: gold lettering over a string of the six gems.
Image make_logo() {
    const int w = 512, h = 256;
    const TextLook gold{{1.0f, 0.97f, 0.78f}, {1.0f, 0.6f, 0.14f}, kInk, 6.0, {1.0f, 0.7f, 0.3f}, 13.0f, 0.85f, 0.5f};
    Layer title = display_text(w, h, "Pinecrest", FontFace::Display, Box{24, 22, 464, 160}, 400.0, gold);

    // A golden thread with the six gems strung on it, under the word.
    Canvas canvas(w, h);
    cairo_t *cr = canvas.cr();
    const double thread_y = 214.0, spacing = 44.0, first = w * 0.5 - spacing * 2.5;
    cairo_move_to(cr, first - 70, thread_y);
    cairo_curve_to(cr, first - 20, thread_y - 6, first + 5 * spacing + 20, thread_y - 6, first + 5 * spacing + 70,
                   thread_y);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    paint_set(cr, colour_with_alpha(kInk, 0.9f));
    cairo_set_line_width(cr, 5.0);
    cairo_stroke_preserve(cr);
    paint_set(cr, Light{1.0f, 0.82f, 0.4f});
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    for (int i = 0; i < PAINT_GEM_COLOURS; ++i) {
        const double x = first + spacing * i;
        cairo_arc(cr, x, thread_y - 3, 15.5, 0, 2 * kPiF);
        paint_set(cr, colour_with_alpha(kInk, 0.85f));
        cairo_fill(cr);
        paint_gem(cr, i, x, thread_y - 3, 14.0);
    }
    Layer gems = layer_from(canvas.finish());
    Layer glow = gems;
    blur(glow, 6.0f);
    Layer out = tinted(glow, {1.0f, 0.75f, 0.4f}, 0.6f);
    over(out, gems);
    over(out, title);
    return image_from(out);
}

// The bar behind the highlighted item (drawn additively, tinted by the game):
// a soft band brightest along its middle, fading out towards both ends.
Image make_highlight() {
    const int w = 512, h = 64;
    Layer light(w, h);
    const Light tint = {0.78f, 0.74f, 1.0f};
    for (int y = 0; y < h; ++y) {
        const float dy = (float(y) + 0.5f - h * 0.5f) / (h * 0.5f);
        // A broad flat band (it is squared by the additive blend) with a brighter seam.
        const float across =
            0.85f * smoothstep(1.0f, 0.4f, std::fabs(dy)) + 0.2f * std::exp(-dy * dy / (2.0f * 0.08f * 0.08f));
        const float fence = smoothstep(1.0f, 0.9f, std::fabs(dy));
        for (int x = 0; x < w; ++x) {
            const float xf = (float(x) + 0.5f) / w;
            const float along = smoothstep(0.0f, 0.24f, xf) * smoothstep(1.0f, 0.76f, xf);
            const float v = across * along * fence * 0.85f;
            float *p = light.at(x, y);
            p[0] = tint.r * v;
            p[1] = tint.g * v;
            p[2] = tint.b * v;
            p[3] = 1.0f;
        }
    }
    return on_black(light);
}

// ---- galaxies ----------------------------------------------------------------
// Every layer of a galaxy picture repeats with the picture's height, so the
// scroll can stack a picture on itself without a seam. The scroll also stacks
// one picture on another (the one coming in above the one going out), so the
// edges of all six fade into one shared sky: see join_the_shared_band.

constexpr int kGalaxySide = 1024; // drawn as a W x W square
constexpr int kBandRows = 112;    // rows at the top and at the bottom that fade into the shared sky

struct Spiral {
    float x, y;   // centre, fraction of the picture
    float radius; // fraction of the picture
    float tilt;   // 1 face-on, smaller leans the disc away
    float angle;  // turn of the disc, radians
    float twist;  // how tightly the arms wind
};

struct GalaxyLook {
    uint32_t seed;
    Light deep;    // the empty sky
    Light cloud_a; // the nebula's two colours
    Light cloud_b;
    float cloud;     // nebula brightness
    float threshold; // how much of the sky stays clear (0..1)
    float warp;      // how much the clouds swirl
    float dust;      // strength of the dark lanes
    int cells;       // size of the largest cloud shapes (lattice cells across)
    int stars;       // number of stars
    int spirals;     // 0..2 spiral galaxies
    Spiral spiral[2];
    int specks; // tiny distant galaxies
};

// Shortest offset from a to b on a loop of length 1.
float wrapped(float d) { return d - std::floor(d + 0.5f); }

void add_light(Layer &layer, int x, int y, Light c, float k) {
    float *p = layer.at(((x % layer.w) + layer.w) % layer.w, ((y % layer.h) + layer.h) % layer.h);
    p[0] += c.r * k;
    p[1] += c.g * k;
    p[2] += c.b * k;
}

// A round blob of light, wrapping at the picture's edges.
void splat(Layer &layer, float cx, float cy, float sigma, Light c, float k) {
    const int reach = int(std::ceil(sigma * 3.0f));
    const int ix = int(std::floor(cx)), iy = int(std::floor(cy));
    for (int y = iy - reach; y <= iy + reach + 1; ++y) {
        for (int x = ix - reach; x <= ix + reach + 1; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float g = std::exp(-(dx * dx + dy * dy) / (2.0f * sigma * sigma));
            if (g > 0.002f)
                add_light(layer, x, y, c, k * g);
        }
    }
}

Light star_colour(Rng &rng) {
    static const Light kTints[] = {
        {0.75f, 0.85f, 1.0f}, {1.0f, 1.0f, 1.0f}, {0.85f, 0.9f, 1.0f}, {1.0f, 0.9f, 0.7f}, {1.0f, 0.8f, 0.85f},
    };
    return kTints[rng.next() % (sizeof kTints / sizeof kTints[0])];
}

float spiral_light(const Spiral &s, float u, float v, float mottle, Light &tone) {
    float dx = wrapped(u - s.x), dy = wrapped(v - s.y);
    const float ca = std::cos(s.angle), sa = std::sin(s.angle);
    const float px = (dx * ca + dy * sa) / s.radius;
    const float py = (-dx * sa + dy * ca) / (s.radius * s.tilt);
    const float r = std::sqrt(px * px + py * py);
    if (r > 1.6f)
        return 0.0f;
    const float theta = std::atan2(py, px);
    const float arm = 0.5f + 0.5f * std::cos(2.0f * (theta - s.twist * std::log(r + 0.06f)));
    const float arms = std::pow(arm, 3.0f) * (0.55f + 0.45f * mottle);
    const float disc = std::exp(-r * 3.2f) * (0.25f + 1.1f * arms);
    const float core = 1.4f * std::exp(-(r * r) / (2.0f * 0.07f * 0.07f)) + 0.4f * std::exp(-r * 9.0f);
    const float fade = smoothstep(1.6f, 1.0f, r);
    tone = colour_mix(Light{0.6f, 0.72f, 1.0f}, {1.0f, 0.9f, 0.72f}, clamp01(core / (core + disc + 1e-4f)));
    return (disc + core) * fade;
}

// The light of a galaxy picture, before it is flattened for the game.
Layer galaxy_light(const GalaxyLook &g) {
    const int n = kGalaxySide;
    Layer sky(n, n);
    const float inv = 1.0f / float(n);
    for (int y = 0; y < n; ++y) {
        const float v = (float(y) + 0.5f) * inv;
        for (int x = 0; x < n; ++x) {
            const float u = (float(x) + 0.5f) * inv;
            const float wx = periodic_fbm(u, v, 2, 4, 0.5f, g.seed + 1);
            const float wy = periodic_fbm(u, v, 2, 4, 0.5f, g.seed + 2);
            const float uu = u + g.warp * wx, vv = v + g.warp * wy;
            const float density = periodic_fbm(uu, vv, g.cells, 6, 0.55f, g.seed + 3) * 1.1f + 0.5f;
            const float hue = periodic_fbm(u, v, 2, 3, 0.5f, g.seed + 4) * 0.5f + 0.5f;
            const float lanes = 1.0f - std::fabs(periodic_fbm(uu, vv, g.cells * 2, 5, 0.5f, g.seed + 5));
            const float cloud = smoothstep(g.threshold, 0.95f, density);
            const float glowing = std::pow(cloud, 1.6f) * (1.0f - g.dust * smoothstep(0.75f, 1.0f, lanes));
            const Light tone = colour_mix(g.cloud_a, g.cloud_b, smoothstep(0.3f, 0.7f, hue));
            const float hot = std::pow(cloud, 4.0f) * 0.6f; // the densest knots run pale
            const float haze = 0.5f + 0.5f * smoothstep(0.2f, 0.8f, density);
            const float veil = 0.22f * g.cloud * smoothstep(g.threshold - 0.35f, g.threshold + 0.25f, density);
            float *p = sky.at(x, y);
            p[0] = g.deep.r * haze + veil * tone.r + g.cloud * glowing * (tone.r + hot);
            p[1] = g.deep.g * haze + veil * tone.g + g.cloud * glowing * (tone.g + hot);
            p[2] = g.deep.b * haze + veil * tone.b + g.cloud * glowing * (tone.b + hot);
            p[3] = 1.0f;
            for (int i = 0; i < g.spirals; ++i) {
                Light shade{};
                const float l = spiral_light(g.spiral[i], u, v, density, shade);
                p[0] += shade.r * l * 0.55f;
                p[1] += shade.g * l * 0.55f;
                p[2] += shade.b * l * 0.55f;
            }
        }
    }

    Rng rng(g.seed * 7919u + 17u, Rng::Stream::Xorshift64);
    // Far-off galaxies: faint smudges.
    for (int i = 0; i < g.specks; ++i) {
        const float cx = rng.range(0.0f, float(n)), cy = rng.range(0.0f, float(n));
        const Light c = colour_mix(Light{0.7f, 0.75f, 1.0f}, {1.0f, 0.85f, 0.75f}, rng.uniform());
        const float angle = rng.range(0.0f, kPiF), len = rng.range(2.0f, 5.0f);
        for (int k = -2; k <= 2; ++k)
            splat(sky, cx + std::cos(angle) * len * k * 0.5f, cy + std::sin(angle) * len * k * 0.5f, 1.3f, c,
                  0.05f * (1.0f - 0.2f * std::abs(k)));
    }
    // Stars: most of them faint pin-pricks, a few bright with a halo.
    for (int i = 0; i < g.stars; ++i) {
        const float cx = rng.range(0.0f, float(n)), cy = rng.range(0.0f, float(n));
        const float m = rng.uniform();
        const float bright = 0.06f + 0.95f * m * m * m * m;
        const Light c = star_colour(rng);
        splat(sky, cx, cy, 0.55f + 0.5f * bright, c, bright * 1.5f);
        if (bright > 0.55f)
            splat(sky, cx, cy, 4.0f, c, bright * 0.07f);
    }
    return sky;
}

// Fades the picture's first and last kBandRows rows into the same rows of the
// shared sky, fully at the edge rows. The shared sky repeats with its height
// like every galaxy, so its last row and its first are neighbours: wherever a
// picture's bottom meets another's top on screen, the two rows on either side
// of the join are neighbouring rows of one sky, whichever two pictures they are.
void join_the_shared_band(Layer &sky, const Layer &shared) {
    const int n = sky.h;
    for (int y = 0; y < n; ++y) {
        const int from_edge = std::min(y, n - 1 - y); // 0 on the first and the last row
        if (from_edge >= kBandRows)
            continue;
        const float k = smoothstep(float(kBandRows), 0.0f, float(from_edge));
        for (int x = 0; x < sky.w; ++x) {
            float *p = sky.at(x, y);
            const float *q = shared.at(x, y);
            for (int c = 0; c < 4; ++c)
                p[c] += (q[c] - p[c]) * k;
        }
    }
}

const GalaxyLook kGalaxies[6] = {
    // 1: violet veil with a tilted spiral
    {101,
     {0.02f, 0.015f, 0.07f},
     {0.45f, 0.2f, 0.8f},
     {0.15f, 0.28f, 0.85f},
     0.55f,
     0.42f,
     0.18f,
     0.6f,
     3,
     1500,
     1,
     {{0.68f, 0.34f, 0.16f, 0.45f, 0.5f, 2.4f}, {}},
     40},
    // 2: rose nebula with heavy dust
    {202,
     {0.03f, 0.012f, 0.06f},
     {0.8f, 0.22f, 0.55f},
     {0.28f, 0.16f, 0.7f},
     0.6f,
     0.38f,
     0.25f,
     0.85f,
     2,
     1300,
     0,
     {{}, {}},
     25},
    // 3: teal drift with two small spirals
    {303,
     {0.01f, 0.03f, 0.07f},
     {0.1f, 0.55f, 0.7f},
     {0.32f, 0.24f, 0.8f},
     0.5f,
     0.45f,
     0.22f,
     0.5f,
     3,
     1400,
     2,
     {{0.26f, 0.72f, 0.09f, 0.6f, 1.2f, 2.8f}, {0.78f, 0.15f, 0.06f, 0.35f, -0.4f, 2.0f}},
     50},
    // 4: sapphire haze with amber streaks
    {404,
     {0.015f, 0.02f, 0.075f},
     {0.2f, 0.3f, 0.8f},
     {0.8f, 0.5f, 0.25f},
     0.65f,
     0.46f,
     0.3f,
     0.7f,
     4,
     1700,
     0,
     {{}, {}},
     60},
    // 5: aurora of green and violet, strongly swirled
    {505,
     {0.01f, 0.025f, 0.055f},
     {0.12f, 0.62f, 0.45f},
     {0.42f, 0.2f, 0.75f},
     0.5f,
     0.44f,
     0.35f,
     0.55f,
     2,
     1300,
     0,
     {{}, {}},
     30},
    // 6: deep field: thin clouds, a large face-on spiral and many far galaxies
    {606,
     {0.012f, 0.012f, 0.05f},
     {0.25f, 0.3f, 0.75f},
     {0.5f, 0.25f, 0.65f},
     0.35f,
     0.55f,
     0.15f,
     0.4f,
     3,
     1600,
     1,
     {{0.42f, 0.55f, 0.26f, 0.85f, 0.3f, 3.0f}, {}},
     160},
};

// The sky every galaxy's top and bottom edges fade into: a dim blue-violet
// night with faint clouds and ordinary stars, between the six in colour.
const GalaxyLook kSharedSky = {
    707, {0.015f, 0.015f, 0.062f}, {0.32f, 0.24f, 0.78f}, {0.2f, 0.3f, 0.8f}, 0.4f, 0.48f, 0.15f, 0.5f, 3, 1300, 0,
    {{}, {}}, 25};

// A soft star for the falling star field (drawn additively, 14 to 20 units).
Image make_star() {
    return centred_light(64, [](float dx, float dy) {
        const float r2 = dx * dx + dy * dy, r = std::sqrt(r2);
        const float core = 1.2f * std::exp(-r2 / (2.0f * 3.2f * 3.2f));
        const float halo = 0.45f * std::exp(-r2 / (2.0f * 9.0f * 9.0f));
        const float spikes =
            0.35f * (std::exp(-dx * dx / 1.6f) + std::exp(-dy * dy / 1.6f)) * std::pow(clamp01(1.0f - r / 30.0f), 2.0f);
        const float v = (core + halo + spikes) * smoothstep(32.0f, 27.0f, r);
        return Light{v * 0.88f, v * 0.92f, v};
    });
}

// ---- mouse --------------------------------------------------------------------

constexpr double kCursorUnits = 32.0; // the cursor is drawn 32 x 32
constexpr double kHotSpot = 4.0;      // the tip, in from the top-left corner

constexpr double kRim = 0.9; // the violet rim, each side of the edge

// The arrow's outline; its rim reaches out to the hot spot and no further.
void arrow_path(cairo_t *cr, double dx, double dy) {
    const double tip = kHotSpot + kRim * 0.7071;
    const double pts[][2] = {{tip, tip},   {tip, 25.5},  {9.8, 20.6}, {13.8, 28.6},
                             {17.8, 26.7}, {14.0, 18.9}, {21.2, 18.9}};
    cairo_move_to(cr, pts[0][0] + dx, pts[0][1] + dy);
    for (const auto &p : pts)
        cairo_line_to(cr, p[0] + dx, p[1] + dy);
    cairo_close_path(cr);
}

// A gold arrow with a violet rim and a soft shadow; its tip is the hot spot.
Image make_cursor() {
    const int side = 64;
    const double k = side / kCursorUnits;
    Layer shadow;
    {
        Canvas canvas(side, side);
        cairo_scale(canvas.cr(), k, k);
        arrow_path(canvas.cr(), 1.2, 1.8);
        cairo_set_source_rgba(canvas.cr(), 0, 0, 0, 0.6);
        cairo_fill(canvas.cr());
        shadow = layer_from(canvas.finish());
        blur(shadow, 2.0f);
    }
    Canvas canvas(side, side);
    cairo_t *cr = canvas.cr();
    cairo_scale(cr, k, k);
    arrow_path(cr, 0, 0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    paint_set(cr, kInk);
    cairo_set_line_width(cr, 2.0 * kRim);
    cairo_stroke_preserve(cr);
    paint_fill_pattern(
        cr,
        paint_linear(kHotSpot, kHotSpot, 16, 27,
                     {{0.0, {1.0, 1.0, 0.95, 1.0}}, {0.45, {1.0, 0.86, 0.45, 1.0}}, {1.0, {0.9, 0.55, 0.15, 1.0}}}));
    // A glint along the left edge.
    cairo_move_to(cr, 6.2, 9.0);
    cairo_line_to(cr, 6.2, 20.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    Layer arrow = layer_from(canvas.finish());
    over(shadow, arrow);
    return image_from(shadow);
}

// The click ring: a bright thin rim with a softer glow inside, black beyond.
Image make_shockring() {
    const int side = 256;
    return centred_light(side, [](float dx, float dy) {
        const float r = std::sqrt(dx * dx + dy * dy) / (side * 0.5f);
        const float rim = std::exp(-std::pow((r - 0.84f) / 0.035f, 2.0f));
        const float inner = 0.4f * std::exp(-std::pow((r - 0.76f) / 0.1f, 2.0f));
        const float outer = 0.25f * std::exp(-std::pow((r - 0.88f) / 0.05f, 2.0f));
        const float fence = smoothstep(1.0f, 0.95f, r);
        const Light hue = colour_mix(Light{0.55f, 0.75f, 1.0f}, {1.0f, 1.0f, 1.0f}, rim);
        const float v = (rim + inner + outer) * fence;
        return Light{hue.r * v, hue.g * v, hue.b * v};
    });
}

} // namespace

void gen_front_art() {
    save_tga("gfx/mainmenu/logo.tga", make_logo(), true);
    save_pcx("gfx/mainmenu/highlight.pcx", make_highlight());
    char name[64];
    const Layer shared = galaxy_light(kSharedSky);
    for (int i = 0; i < 6; ++i) {
        std::snprintf(name, sizeof name, "gfx/background/bgscroll%d.tga", i + 1);
        Layer sky = galaxy_light(kGalaxies[i]);
        join_the_shared_band(sky, shared);
        save_tga(name, on_black(sky), false);
    }
    save_tga("gfx/background/star.tga", make_star(), false);
    save_tga("gfx/mouse/cursor.tga", make_cursor(), true);
    save_pcx("gfx/mouse/shockring.pcx", make_shockring());
}
