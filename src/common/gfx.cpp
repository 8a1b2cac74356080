// gfx.cpp -- textures, the sprite batch, the projections and the flip (see
// gfx.h). Every OpenGL call here goes through common/flush_before_gl.h.
#include "common/gfx.h"

#include "common/audio.h"
#include "common/file_checks.h"
#include "common/report.h"
#include "common/shared.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

// ==== module-private state ===================================================

namespace {

const double kDegreesPerRadian = 57.29577951308232;
const double kOrthoNear = -10, kOrthoFar = 100; // depths drawing uses lie between

GLuint texture_name = 1; // next handle handed out
GLuint prev_tex = 0;     // bind cache: the texture OpenGL has bound

} // namespace

// ==== textures ================================================================

namespace {

GLenum format_for_depth(int depth) {
    if (depth == 8)
        return GL_LUMINANCE;
    if (depth == 32)
        return GL_RGBA;
    return GL_RGB;
}

// Bytes a texel in tightly packed pixels of the format.
int channels_of(GLint format) {
    switch (format) {
    case GL_RGBA:
        return 4;
    case GL_LUMINANCE_ALPHA:
        return 2;
    case GL_LUMINANCE:
        return 1;
    default:
        return 3;
    }
}

// Packs grey RGBA texels (red, green and blue alike in each) into luminance
// and alpha pairs, in place; false, leaving them as they are, when one is not grey.
bool pack_grey(unsigned char *rgba, size_t texels) {
    for (size_t i = 0; i < texels; ++i) {
        const unsigned char *t = rgba + 4 * i;
        if (t[0] != t[1] || t[1] != t[2])
            return false;
    }
    for (size_t i = 0; i < texels; ++i) {
        rgba[2 * i] = rgba[4 * i];
        rgba[2 * i + 1] = rgba[4 * i + 3];
    }
    return true;
}

// The placeholder for a missing or unreadable image: one pure green pixel,
// uploaded from here so that it needs no allocation that could fail.
void upload_green_placeholder() {
    static const unsigned char kGreen[3] = {0, 255, 0};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, kGreen);
}

// Copies the bitmap's pixels as tightly packed R, G, B(, A) bytes, top row
// first, reading each row of the memory bitmap straight (no getpixel a pixel),
// and uploads them; a grey picture with alpha goes up as luminance and alpha.
// Without the memory for the copy the texture gets the placeholder.
void upload_bitmap(BITMAP *bmp, GLenum format, const char *path) {
    const int depth = bitmap_color_depth(bmp);
    const int channels = channels_of(GLint(format));
    const size_t texels = size_t(bmp->w) * size_t(bmp->h), bytes = texels * size_t(channels);
    unsigned char *pixels = static_cast<unsigned char *>(std::malloc(bytes ? bytes : 1));
    if (!pixels) {
        COMMON_REPORT(-1, "out of memory for the image %s (%zu bytes)", path, bytes);
        upload_green_placeholder();
        return;
    }
    unsigned char *out = pixels;
    const int bytes_per_pixel = (depth + 7) / 8;
    for (int y = 0; y < bmp->h; ++y) {
        const unsigned char *in = bmp->line[y];
        for (int x = 0; x < bmp->w; ++x, in += bytes_per_pixel) {
            int c = 0;
            std::memcpy(&c, in, size_t(bytes_per_pixel)); // little-endian, as Allegro stores it
            if (channels == 1) {
                *out++ = (unsigned char)(c & 0xff);
                continue;
            }
            const bool wide = depth == 32;
            *out++ = (unsigned char)(wide ? getr32(c) : depth == 24 ? getr24(c) : getr_depth(depth, c));
            *out++ = (unsigned char)(wide ? getg32(c) : depth == 24 ? getg24(c) : getg_depth(depth, c));
            *out++ = (unsigned char)(wide ? getb32(c) : depth == 24 ? getb24(c) : getb_depth(depth, c));
            if (channels == 4)
                *out++ = (unsigned char)(wide ? geta32(c) : geta_depth(depth, c));
        }
    }
    // Half the memory for a grey picture (the font), and drawn it shows the
    // same pixels: luminance stands for red, green and blue alike.
    if (channels == 4 && pack_grey(pixels, texels))
        format = GL_LUMINANCE_ALPHA;
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), bmp->w, bmp->h, 0, format, GL_UNSIGNED_BYTE, pixels);
    std::free(pixels);
}

// Reports a missing image or one that fails the check, in the name of the
// function that asked; true when the loader may read it.
bool image_loadable(const char *path, const char *function, int line) {
    if (COMMON_file_missing(path)) {
        COMMON_report(-1, __FILE__, function, line, "missing image: %s", path);
        return false;
    }
    if (!COMMON_check_image(path)) {
        COMMON_report(-1, __FILE__, function, line, "unreadable image: %s (%s)", path, COMMON_unreadable_reason(path));
        return false;
    }
    return true;
}

} // namespace

int COMMON_vet_image(const char *path) { return image_loadable(path, __func__, __LINE__); }

GLuint COMMON_load_texture(const char *path, COMMON_texture_levels levels) {
    set_color_depth(24);
    set_color_conversion(COLORCONV_KEEP_ALPHA);

    BITMAP *bmp = nullptr;
    if (image_loadable(path, __func__, __LINE__)) {
        bmp = load_bitmap(path, nullptr);
        if (!bmp)
            COMMON_REPORT(-1, "unreadable image: %s (%s)", path, COMMON_unreadable_reason(path));
    }

    const GLuint name = texture_name;
    glBindTexture(GL_TEXTURE_2D, name);
    prev_tex = name;
    const bool mipmapped = levels == COMMON_MIPMAPPED;
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, mipmapped ? GL_TRUE : GL_FALSE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (bmp) {
        upload_bitmap(bmp, format_for_depth(bitmap_color_depth(bmp)), path);
        destroy_bitmap(bmp);
    } else {
        upload_green_placeholder();
    }

    ++texture_name;
    return name;
}

void COMMON_draw_quad(const GLfloat vertices[12], const GLfloat uv[8]) {
    glTexCoordPointer(2, GL_FLOAT, 0, uv);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
}

void COMMON_draw_texture_part(GLuint texture, float left, float top, float right, float bottom, float u0, float v0,
                              float u1, float v1) {
    const GLfloat uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
    const GLfloat vertices[12] = {left, top, 0, right, top, 0, right, bottom, 0, left, bottom, 0};
    COMMON_bind_texture(texture);
    glEnable(GL_TEXTURE_2D);
    glDisableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    COMMON_draw_quad(vertices, uv);
}

void COMMON_draw_blended_picture(GLuint texture, float left, float top, float right, float bottom, float alpha) {
    glColor4f(1, 1, 1, alpha);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    COMMON_draw_texture_part(texture, left, top, right, bottom, 0, 0, 1, 1);
}

GLuint COMMON_load_clamped_texture(const char *path, GLint wrap, COMMON_texture_levels levels) {
    const GLuint texture = COMMON_load_texture(path, levels); // leaves it bound
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return texture;
}

namespace {

// A level is kept alone only this far (in levels) from the size at which the
// filter would change to the next, as a driver's sums are not ours: one step
// of a level of detail worked to 8 bits of fraction, as graphics chips
// commonly work it. llvmpipe changes level within a hundredth of a pixel of
// the exact size; the combo pictures and the logo are drawn 0.008 levels past
// a change.
const float kLevelMargin = 1.0f / 256;

float pixels_per_unit_x() { return float(COMMON_DISPLAY_W) / common_effective_display_width; }
const float kPixelsPerUnitY = 1.0f; // the logical screen is as high as the display

// The level sampled of a picture texel_width wide drawn drawn units wide, or
// -1 too near a change of level. The filter's level of detail is log2 of the
// texels a pixel along the axis that shrinks most; linear-mipmap-nearest
// takes the level nearest it (level 0 when it magnifies).
int level_at(int texel_width, float drawn) {
    const float shown = drawn * std::min(pixels_per_unit_x(), kPixelsPerUnitY); // pixels across, least
    if (!(shown > 0) || texel_width <= 0)
        return -1;
    const float lod = std::log2(float(texel_width) / shown);
    if (lod <= 0)
        return 0;
    const int level = int(std::floor(lod + 0.5f));
    const float from_change = std::min(lod - (float(level) - 0.5f), (float(level) + 0.5f) - lod);
    return level == 0 || from_change >= kLevelMargin ? level : -1;
}

// Non-zero when every channel of every texel on the picture's outer ring is 0.
bool edge_clear(const unsigned char *pixels, int w, int h, int channels) {
    for (int y = 0; y < h; ++y) {
        const int step = y == 0 || y == h - 1 ? 1 : std::max(w - 1, 1);
        for (int x = 0; x < w; x += step)
            for (int c = 0; c < channels; ++c)
                if (pixels[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels) + size_t(c)] != 0)
                    return false;
    }
    return true;
}

// ---- a picture drawn at its size once ----
// The renderer filters a picture of 8-bit colour (RGB or RGBA) that wraps
// round or clamps to its edge in 8-bit fixed point; such a picture drawn at
// one size on whole pixels can be kept as those sums show it, and drawn one
// texel a pixel with nearest filtering.

// The texel index i of a row or column n long as the wrap (GL_REPEAT or
// GL_CLAMP_TO_EDGE) reads it.
int wrapped(int i, int n, GLint wrap) {
    if (i >= 0 && i < n)
        return i;
    if (wrap == GL_REPEAT)
        return ((i % n) + n) % n;
    return i < 0 ? 0 : n - 1;
}

// Where the linear filter samples for the centre of pixel i of n drawn over
// a side of the picture texels long: the first texel's index and, in 256ths,
// the weight of the one after it, worked as the renderer works them (texel
// coordinates in 8.8 fixed point, rounded to the nearest step).
void filter_point(int i, int n, int texels, int *first, int *weight) {
    const float along = (float(i) + 0.5f) / float(n);
    const int at = int(std::nearbyint(along * float(texels * 256))) - 128;
    *first = at >> 8;
    *weight = at & 255;
}

// a to b by weight 256ths, rounded, as the renderer blends two texels.
int filter_lerp(int a, int b, int weight) { return (a + ((weight * (b - a) + 128) >> 8)) & 0xff; }

// The picture (w x h, channels bytes a texel, top row first) as the linear
// filter shows it drawn width x height pixels on whole pixels, one texel a
// pixel (the caller frees it); nullptr without the memory.
unsigned char *drawn_at_size(const unsigned char *pixels, int w, int h, int channels, GLint wrap, int width,
                             int height) {
    unsigned char *out = static_cast<unsigned char *>(std::malloc(size_t(width) * size_t(height) * size_t(channels)));
    if (!out)
        return nullptr;
    auto texel = [&](int x, int y, int c) -> int {
        const size_t tx = size_t(wrapped(x, w, wrap)), ty = size_t(wrapped(y, h, wrap));
        return pixels[(ty * size_t(w) + tx) * size_t(channels) + size_t(c)];
    };
    for (int y = 0; y < height; ++y) {
        int y0 = 0, wy = 0;
        filter_point(y, height, h, &y0, &wy);
        for (int x = 0; x < width; ++x) {
            int x0 = 0, wx = 0;
            filter_point(x, width, w, &x0, &wx);
            for (int c = 0; c < channels; ++c) {
                const int top = filter_lerp(texel(x0, y0, c), texel(x0 + 1, y0, c), wx);
                const int bottom = filter_lerp(texel(x0, y0 + 1, c), texel(x0 + 1, y0 + 1, c), wx);
                out[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels) + size_t(c)] =
                    static_cast<unsigned char>(filter_lerp(top, bottom, wy));
            }
        }
    }
    return out;
}

} // namespace

int COMMON_sampled_level(int texel_width, float drawn_least, float drawn_most) {
    const int least = level_at(texel_width, drawn_least), most = level_at(texel_width, drawn_most);
    return least == most ? least : -1;
}

GLuint COMMON_load_sized_texture(const char *path, float drawn_least, float drawn_most, GLint wrap,
                                 COMMON_placement placement) {
    const GLuint name = COMMON_load_clamped_texture(path, wrap); // mipmapped, left bound
    GLint w = 0, h = 0, format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    int level = COMMON_sampled_level(w, drawn_least, drawn_most);
    if (level < 0 || w <= 0 || h <= 0)
        return name;
    while (level > 0 && (w >> level) == 0 && (h >> level) == 0)
        --level; // past the smallest level the filter stays on the smallest
    const int lw = std::max(w >> level, 1), lh = std::max(h >> level, 1);
    const int channels = channels_of(format);
    const GLenum read_format = channels == 3 ? GL_RGB : GLenum(format); // the others read back as they are
    const bool has_alpha = channels == 4 || channels == 2;
    unsigned char *pixels = static_cast<unsigned char *>(std::malloc(size_t(lw) * size_t(lh) * size_t(channels)));
    if (!pixels)
        return name; // keeps its mipmaps: the same pixels, drawn slower
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // llvmpipe makes the smaller levels in its own threads, and read back at
    // once a level came back as zeros now and then (the menu's logo missing in
    // 2 of 6 starts): wait until they are made.
    glFinish();
    glGetTexImage(GL_TEXTURE_2D, level, read_format, GL_UNSIGNED_BYTE, pixels);
    // With a clear (all zero) edge, clamping to the edge samples the same as
    // wrapping round or a clear border would: llvmpipe's fast path clamps
    // only to the edge, and draws a picture with another wrap the slow way.
    const bool clear_edge = edge_clear(pixels, lw, lh, channels);
    if (clear_edge && (wrap == GL_REPEAT || (wrap == GL_CLAMP && has_alpha)))
        wrap = GL_CLAMP_TO_EDGE;
    // Always drawn at one size on whole pixels, magnified or shrunk, a
    // picture of 8-bit colour is kept as the filter shows it at that size:
    // drawn from that one texel a pixel, nearest, it shows the same pixels
    // for less work a frame.
    const bool one_size_on_pixels =
        drawn_least == drawn_most && COMMON_drawn_one_to_one() && placement == COMMON_ON_WHOLE_UNITS;
    const float drawn_h = drawn_least * float(lh) / float(lw);
    const bool filtered_in_8_bits = (channels == 3 || channels == 4) && (wrap == GL_REPEAT || wrap == GL_CLAMP_TO_EDGE);
    int kept_w = lw, kept_h = lh;
    if (one_size_on_pixels && float(lw) != drawn_least && drawn_least == std::floor(drawn_least) &&
        drawn_h == std::floor(drawn_h) && filtered_in_8_bits && COMMON_textures_of_any_size()) {
        unsigned char *drawn = drawn_at_size(pixels, lw, lh, channels, wrap, int(drawn_least), int(drawn_h));
        if (drawn) {
            std::free(pixels);
            pixels = drawn;
            kept_w = int(drawn_least);
            kept_h = int(drawn_h);
            wrap = GL_CLAMP_TO_EDGE;
        }
    }
    // The same name again, as a new texture holding that level alone.
    glDeleteTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    prev_tex = name;
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(read_format), kept_w, kept_h, 0, read_format, GL_UNSIGNED_BYTE, pixels);
    std::free(pixels);
    const bool nearest = one_size_on_pixels && float(kept_w) == drawn_least;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    return name;
}

GLuint COMMON_make_copy_texture(int width, int height) {
    const GLuint name = texture_name++;
    COMMON_bind_texture(name);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Blue, green, red, alpha: the frame's order here, so the framebuffer
    // blit copies the bytes as they are.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    return name;
}

int COMMON_textures_of_any_size() {
    const char *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, "GL_ARB_texture_non_power_of_two") != nullptr;
}

void COMMON_bind_full_level(GLuint texture, GLint *w, GLint *h) {
    COMMON_bind_texture(texture);
    *w = *h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, h);
}

namespace {

// The bound texture's w x h full-size level read back as format, channels
// bytes a texel (the caller frees it); nullptr without the memory.
unsigned char *read_full_level(GLenum format, int channels, GLint w, GLint h) {
    unsigned char *texels = static_cast<unsigned char *>(std::malloc(size_t(w) * size_t(h) * size_t(channels)));
    if (!texels)
        return nullptr;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, texels);
    return texels;
}

} // namespace

int COMMON_texture_opaque(GLuint texture, float u0, float v0, float u1, float v1) {
    GLint w = 0, h = 0, alpha_bits = 0;
    COMMON_bind_full_level(texture, &w, &h);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alpha_bits);
    if (alpha_bits == 0)
        return 1;
    if (w <= 0 || h <= 0)
        return 0;
    unsigned char *alpha = read_full_level(GL_ALPHA, 1, w, h);
    if (!alpha)
        return 0; // not known: drawn as if it were not
    const int x0 = int(u0 * float(w)), x1 = int(std::ceil(u1 * float(w)));
    const int y0 = int(v0 * float(h)), y1 = int(std::ceil(v1 * float(h)));
    int opaque = 1;
    for (int y = std::max(y0, 0); opaque && y < std::min(y1, int(h)); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, int(w)); ++x)
            if (alpha[y * w + x] != 255) {
                opaque = 0;
                break;
            }
    std::free(alpha);
    return opaque;
}

int COMMON_texture_ink(GLuint texture, int columns, int rows, COMMON_uv_box *parts) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            parts[r * columns + c] = COMMON_uv_box{float(c) / float(columns), float(r) / float(rows),
                                                   float(c + 1) / float(columns), float(r + 1) / float(rows)};
    GLint w = 0, h = 0, min_filter = 0;
    COMMON_bind_full_level(texture, &w, &h);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
    // A smaller level's texels reach further than one full-size texel.
    const bool one_level = min_filter == GL_LINEAR || min_filter == GL_NEAREST;
    if (!one_level || columns <= 0 || rows <= 0 || w <= 0 || h <= 0 || w % columns != 0 || h % rows != 0)
        return 0;
    unsigned char *texels = read_full_level(GL_RGBA, 4, w, h);
    if (!texels)
        return 0;
    const auto inked = [&](int x, int y) {
        x = wrapped(x, w, GL_REPEAT);
        y = wrapped(y, h, GL_REPEAT);
        const unsigned char *t = texels + (size_t(y) * size_t(w) + size_t(x)) * 4;
        return (t[0] | t[1] | t[2] | t[3]) != 0;
    };
    // Linear filtering at a point p (in texels, texel i spanning i..i+1) reads
    // the texels floor(p - 1/2) and the one after: a point a texel or more
    // away from every inked texel reads none.
    const int cell_w = w / columns, cell_h = h / rows;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int left = c * cell_w, top = r * cell_h;
            int x0 = left + cell_w + 1, y0 = top + cell_h + 1, x1 = left - 1, y1 = top - 1; // inked, ends past
            for (int y = top - 1; y <= top + cell_h; ++y)
                for (int x = left - 1; x <= left + cell_w; ++x)
                    if (inked(x, y)) {
                        x0 = std::min(x0, x);
                        y0 = std::min(y0, y);
                        x1 = std::max(x1, x + 1);
                        y1 = std::max(y1, y + 1);
                    }
            COMMON_uv_box &part = parts[r * columns + c];
            if (x1 < x0) {
                part.u1 = part.u0;
                part.v1 = part.v0;
                continue;
            }
            part = COMMON_uv_box{float(std::max(left, x0 - 1)) / float(w), float(std::max(top, y0 - 1)) / float(h),
                                 float(std::min(left + cell_w, x1 + 1)) / float(w),
                                 float(std::min(top + cell_h, y1 + 1)) / float(h)};
        }
    }
    std::free(texels);
    return 1;
}

void COMMON_set_nearest_filter(GLuint texture, int nearest) {
    COMMON_bind_texture(texture);
    GLint mipmapped = GL_FALSE;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, &mipmapped);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    nearest     ? GL_NEAREST
                    : mipmapped ? GL_LINEAR_MIPMAP_NEAREST
                                : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
}

void COMMON_bind_texture(GLuint texture) {
    COMMON_SPRITE_BARRIER(); // queued sprites are drawn with the texture bound now
    if (texture != prev_tex) {
        glBindTexture(GL_TEXTURE_2D, texture);
        prev_tex = texture;
    }
}

// ==== the sprite batch ========================================================

int common_sprites_queued = 0;
long common_sprite_draw_calls = 0;

namespace {

// Room for this many quads (two triangles each); a full batch is sent at once.
const int kBatchQuads = 1024;
const int kQuadVertices = 6;
const int kBatchVertices = kBatchQuads * kQuadVertices;
// A lit sprite is a fan of four triangles around its centre.
const int kLitVertices = 12;

struct BatchVertex {
    GLfloat x, y, z;
    GLfloat u, v;
    GLfloat r, g, b, a;
};

BatchVertex batch[kBatchVertices];
int batch_vertices = 0;
GLuint batch_texture = 0;
int batching = 1;
GLfloat colour[4] = {1, 1, 1, 1}; // the colour the game last asked for

struct Corner {
    GLfloat x, y, u, v, level;
};

// Sends the queued triangles, all with the batch texture.
void send_batch() {
    const int count = batch_vertices;
    batch_vertices = 0;
    common_sprites_queued = 0;
    if (count == 0)
        return;
    COMMON_bind_texture(batch_texture);
    glEnable(GL_TEXTURE_2D);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(BatchVertex), &batch[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(BatchVertex), &batch[0].u);
    glColorPointer(4, GL_FLOAT, sizeof(BatchVertex), &batch[0].r);
    glDrawArrays(GL_TRIANGLES, 0, count);
    ++common_sprite_draw_calls;
    glDisableClientState(GL_COLOR_ARRAY);
    // The current colour is left as the game set it, whatever the array held.
    (glColor4f)(colour[0], colour[1], colour[2], colour[3]);
}

// Makes room for n more vertices of texture's run: a new texture or a full
// batch sends what is queued first.
BatchVertex *reserve(GLuint texture, int n) {
    if (batch_vertices > 0 && (texture != batch_texture || batch_vertices + n > kBatchVertices))
        send_batch();
    batch_texture = texture;
    BatchVertex *out = batch + batch_vertices;
    batch_vertices += n;
    common_sprites_queued = 1;
    return out;
}

// One vertex of the batch, in the colour rgba.
void put(BatchVertex *out, const Corner &c, GLfloat z, const GLfloat *rgba) {
    *out = BatchVertex{c.x, c.y, z, c.u, c.v, rgba[0], rgba[1], rgba[2], rgba[3]};
}

// Queues the quad a, b, c, d (clockwise from the top-left) as the triangles
// a-b-c and a-c-d: the two a four-vertex fan a, b, c, d draws.
void queue_quad(GLuint texture, const Corner (&k)[4], GLfloat z) {
    BatchVertex *out = reserve(texture, kQuadVertices);
    const int order[kQuadVertices] = {0, 1, 2, 0, 2, 3};
    for (int i : order)
        put(out++, k[i], z, colour);
}

} // namespace

void COMMON_track_colour(float r, float g, float b, float a) {
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
    colour[3] = a;
}

void COMMON_flush_sprites() { send_batch(); }

void COMMON_set_sprite_batching(int on) {
    send_batch();
    batching = on;
}

void COMMON_draw_sprite(GLuint texture, float x, float y, float z, int width, int height) {
    COMMON_draw_sprite_part(texture, x, y, x + float(width), y + float(height), z, 0, 0, 1, 1);
}

void COMMON_draw_lit_sprite(GLuint texture, float x, float y, float z, int width, int height, float top_left,
                            float top_right, float bottom_right, float bottom_left) {
    const float w = float(width), h = float(height);
    const float centre = (top_left + top_right + bottom_right + bottom_left) * 0.25f;
    // The fan: centre, then the corners clockwise from the top-left and back.
    const Corner fan[6] = {
        {x + w / 2, y + h / 2, 0.5f, 0.5f, centre}, {x, y, 0, 0, top_left},        {x + w, y, 1, 0, top_right},
        {x + w, y + h, 1, 1, bottom_right},         {x, y + h, 0, 1, bottom_left}, {x, y, 0, 0, top_left}};
    if (batching) {
        BatchVertex *out = reserve(texture, kLitVertices);
        for (int t = 1; t <= 4; ++t) {
            for (const Corner &c : {fan[0], fan[t], fan[t + 1]}) {
                const GLfloat grey[4] = {c.level, c.level, c.level, 1.0f};
                put(out++, c, z, grey);
            }
        }
        return;
    }
    COMMON_bind_texture(texture);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnable(GL_TEXTURE_2D);
    GLfloat vertices[6 * 3], uv[6 * 2], colours[6 * 4];
    for (int i = 0; i < 6; ++i) {
        const GLfloat v[3] = {fan[i].x, fan[i].y, z}, t[2] = {fan[i].u, fan[i].v};
        const GLfloat c[4] = {fan[i].level, fan[i].level, fan[i].level, 1.0f};
        std::memcpy(vertices + i * 3, v, sizeof v);
        std::memcpy(uv + i * 2, t, sizeof t);
        std::memcpy(colours + i * 4, c, sizeof c);
    }
    glColorPointer(4, GL_FLOAT, 0, colours);
    glTexCoordPointer(2, GL_FLOAT, 0, uv);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 6);
}

void COMMON_draw_sprite_part(GLuint texture, float left, float top, float right, float bottom, float z, float u0,
                             float v0, float u1, float v1) {
    const Corner k[4] = {
        {left, top, u0, v0, 1}, {right, top, u1, v0, 1}, {right, bottom, u1, v1, 1}, {left, bottom, u0, v1, 1}};
    if (batching) {
        queue_quad(texture, k, z);
        return;
    }
    COMMON_bind_texture(texture);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnable(GL_TEXTURE_2D);
    const GLfloat uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
    const GLfloat quad[12] = {left, top, z, right, top, z, right, bottom, z, left, bottom, z};
    COMMON_draw_quad(quad, uv);
}

// ==== projections and the frame ================================================

void COMMON_to_ortho() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, double(COMMON_DISPLAY_H) * common_aspect_ratio, COMMON_DISPLAY_H, 0, kOrthoNear, kOrthoFar);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void COMMON_to_perspective() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-common_aspect_ratio, common_aspect_ratio, -1, 1, 2, 4096);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
}

void COMMON_look_at(float eye_x, float eye_y, float eye_z, float target_x, float target_y, float target_z) {
    const double dx = double(target_x) - eye_x, dy = double(target_y) - eye_y, dz = double(target_z) - eye_z;
    glRotated(-std::atan2(dy, std::hypot(dx, dz)) * kDegreesPerRadian, 1, 0, 0);
    glRotated(-std::atan2(-dx, -dz) * kDegreesPerRadian, 0, 1, 0);
    glTranslated(-eye_x, -eye_y, -eye_z);
}

void COMMON_flip_buffer() {
    send_batch();
    COMMON_step_music();
    allegro_gl_flip();
    glClear(GL_COLOR_BUFFER_BIT); // the display has no depth buffer (see COMMON_setup)
    ++common_frames_this_sec;
}

// ==== pixels of the display ======================================================

namespace {

// The first pixel whose centre is at or past the logical edge at pixel p.
int first_pixel_from(float p, int limit) {
    const int i = int(std::ceil(p - 0.5f));
    return i < 0 ? 0 : i > limit ? limit : i;
}

} // namespace

COMMON_pixel_box COMMON_pixels_of(float left, float top, float right, float bottom) {
    const float sx = pixels_per_unit_x();
    return COMMON_pixel_box{
        first_pixel_from(left * sx, COMMON_DISPLAY_W), first_pixel_from(top * kPixelsPerUnitY, COMMON_DISPLAY_H),
        first_pixel_from(right * sx, COMMON_DISPLAY_W), first_pixel_from(bottom * kPixelsPerUnitY, COMMON_DISPLAY_H)};
}

void COMMON_logical_box(const COMMON_pixel_box &box, float *left, float *top, float *right, float *bottom) {
    const float sx = pixels_per_unit_x();
    *left = float(box.x0) / sx;
    *right = float(box.x1) / sx;
    *top = float(box.y0) / kPixelsPerUnitY;
    *bottom = float(box.y1) / kPixelsPerUnitY;
}

int COMMON_drawn_one_to_one() { return pixels_per_unit_x() == 1.0f && kPixelsPerUnitY == 1.0f; }

void COMMON_clip_to(const COMMON_pixel_box &box) {
    // OpenGL counts rows from the bottom.
    glScissor(box.x0, COMMON_DISPLAY_H - box.y1, box.x1 - box.x0, box.y1 - box.y0);
    glEnable(GL_SCISSOR_TEST);
}

void COMMON_unclip() { glDisable(GL_SCISSOR_TEST); }
