// fonts.h -- the free fonts the generator draws text with (see CREDITS).
#pragma once

#include <cairo.h>

enum class FontFace {
    DejaVuSansBold,     // the game's bitmap font and small captions
    DejaVuSansMonoBold, // the bitmap font's narrow letters, cut to fill a fixed step
    Display,            // banners, announcements and the logo
};

// A Cairo font face backed by FreeType; owned by the generator, valid until exit.
cairo_font_face_t *font_face(FontFace face);
// The file a face is read from.
const char *font_file(FontFace face);
