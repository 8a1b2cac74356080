// fonts.cpp -- loads the generator's fonts through FreeType for Cairo.
#include "paint/fonts.h"

#include <cairo-ft.h>
#include <cstdio>
#include <cstdlib>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace {
// Turns a FontFace into a Cairo font face the first time it is asked for and keeps it in a table
// indexed by the enum's value, so later requests return the same pointer. One FreeType library
// handle, started by the first load, serves every face.
FT_Library g_library = nullptr;
// One slot per FontFace value: a new enumerator needs a slot here and a case in font_file.
cairo_font_face_t *g_faces[3] = {nullptr, nullptr, nullptr};
} // namespace

const char *font_file(FontFace face) {
    switch (face) {
    case FontFace::DejaVuSansBold:
        return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    case FontFace::DejaVuSansMonoBold:
        return "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
    case FontFace::Display:
        return "/usr/share/fonts/opentype/lobster/lobster.otf";
    }
    return "";
}

cairo_font_face_t *font_face(FontFace face) {
    const int index = static_cast<int>(face);
    if (g_faces[index])
        return g_faces[index];
    if (!g_library && FT_Init_FreeType(&g_library) != 0) {
        std::fprintf(stderr, "pinecrest-datagen: FreeType failed to start\n");
        std::exit(1);
    }
    FT_Face ft = nullptr;
    if (FT_New_Face(g_library, font_file(face), 0, &ft) != 0) {
        std::fprintf(stderr, "pinecrest-datagen: cannot read font %s\n", font_file(face));
        std::exit(1);
    }
    // Cairo keeps reading glyphs through ft, so ft must stay open as long as this face is in use.
    g_faces[index] = cairo_ft_font_face_create_for_ft_face(ft, 0);
    return g_faces[index];
}
