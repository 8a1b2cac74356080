// figures.h -- the figures several screens share: the six faceted gems, the
// princess and a star-strewn sky.
#pragma once

#include "paint/paint.h"

#include <cairo.h>
#include <cstdint>

// ---- gems ----------------------------------------------------------------
// Gem colours 0..5: ruby red, sapphire blue, emerald green, topaz yellow,
// amethyst purple, diamond white-cyan. Each has its own shape (heart, square,
// rhombus, triangle, star, round) and its own brightness too, so the colours
// stay apart for colour-blind players.
enum { PAINT_GEM_COLOURS = 6 };
Colour gem_colour(int colour); // the gem's main hue (colour 0..5)
// The gem's hue at full brightness, for light drawn on black (hearts and sparks
// of image index i take colour i).
Light gem_light(int colour);
// A faceted gem of the colour, lit from the top left, fitting a circle of `radius`.
void paint_gem(cairo_t *cr, int colour, double cx, double cy, double radius);

// ---- the princess ----------------------------------------------------------
// The princess standing in a 32 x 64 box with its top-left corner at (x, y),
// scaled by `scale`. breath 0..1 lifts her chest and shoulders a little;
// eyes 1 open, 0 shut.
void paint_princess(cairo_t *cr, double x, double y, double scale, double breath, double eyes);

// ---- the sky -----------------------------------------------------------------
// Scatters `count` stars, small and dim most of them, with a few bright ones.
void paint_starfield(cairo_t *cr, double x, double y, double w, double h, int count, uint32_t seed);
