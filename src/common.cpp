// common.cpp -- the game core: the timers that pace the loop, platform setup and
// shutdown, textures and sprites, bitmap-font text, background music and reports.
#include "common.h"

#include "endings.h"

#include <xalleg.h> // xwin_set_window_name

#include <GL/gl.h>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>
#include <pwd.h>
#include <strings.h>
#include <unistd.h>

// ==== state shared with main and the game states ===========================

int common_curr_state = 0;
int common_next_state = 0;
int common_curr_state_done = 0;
int common_next_state_param = 0;
std::atomic<int> common_time_for_logic{0};
std::atomic<int> common_frames_this_sec{0};
std::atomic<int> common_frames_per_sec{0};

float common_aspect_ratio = 4.0f / 3.0f;
float common_effective_display_width = 800.0f;
char common_user_home_path[COMMON_PATH_MAX];
GLuint common_gamefont = 0;
int common_have_joysticks = 0;

int common_curr_bgm = 0;
DUH *common_duh = nullptr;
AL_DUH_PLAYER *common_duhplyr = nullptr;
float common_duhvol = 0.96f;
int common_should_fade_bgm = 0;
int common_bgm_fade_done = 0;
int common_sound_muted = 0;

// ==== module-private state ===================================================

namespace {

const float kBgmStartVolume = 0.96f;
const float kBgmFadeFactor = 0.96f;
const float kBgmSilent = 0.01f;
// Frames a fade takes from the start volume: the same wait when no track plays.
const int kBgmFadeFrames = 112;
const double kDegreesPerRadian = 57.29577951308232;

GLuint texture_name = 1;      // next handle handed out
GLuint prev_tex = 0;          // bind cache
int silent_fade_frames = 0;   // frames into a fade requested with no track playing

// The window's title and X class (instance and class names).
const char kWindowTitle[] = "Pinecrest";
const char kWindowInstance[] = "pinecrest";
const char kWindowClass[] = "Pinecrest";

void stop_music();

} // namespace

// ==== timers and the mouse =================================================

void game_heartbeat() { common_time_for_logic = 1; }
END_OF_FUNCTION(game_heartbeat)

void sample_framerate() { common_frames_per_sec = common_frames_this_sec.exchange(0); }
END_OF_FUNCTION(sample_framerate)

void COMMON_fixup_mouse_coords() {
    const float factor = 0.75f * common_aspect_ratio;
    mouse_x = int(factor * float(mouse_x));
}

// ==== reports ===============================================================

void COMMON_report(int red, const char *source_file, const char *function, int line, const char *format, ...) {
    // Reports name the module as "src/<module>.cpp", wherever the build ran.
    const char *shown = std::strstr(source_file, "src/");
    for (const char *p = shown; p; p = std::strstr(p + 1, "src/"))
        shown = p;
    if (!shown)
        shown = source_file;
    if (red)
        std::fprintf(stderr, "\n\033[31m%s, %s(), line %i\033[0m: ", shown, function, line);
    else
        std::fprintf(stderr, "\n%s, %s(), line %i: ", shown, function, line);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fflush(stderr);
}

// ==== platform setup and shutdown ==========================================

namespace {

// HOME, or the home directory in the password database, or empty.
void find_home_path() {
    const char *home = std::getenv("HOME");
    if (!home || !*home) {
        const struct passwd *pw = getpwuid(getuid());
        home = (pw && pw->pw_dir) ? pw->pw_dir : "";
    }
    std::snprintf(common_user_home_path, sizeof common_user_home_path, "%s", home);
}

void move_to_executable_dir() {
    char exe[COMMON_PATH_MAX];
    get_executable_name(exe, sizeof exe);
    char *slash = std::strrchr(exe, '/');
    if (!slash)
        return;
    slash[slash == exe ? 1 : 0] = '\0'; // the root keeps its slash
    if (chdir(exe) != 0)
        COMMON_REPORT(-1, "cannot enter the game's directory %s", exe);
}

// The 800x600 picture needs a screen at least that big: a smaller desktop
// with no 800x600 video mode to switch to would show only part of it.
bool screen_fits_the_display() {
    int desktop_w = 0, desktop_h = 0;
    if (get_desktop_resolution(&desktop_w, &desktop_h) != 0 || desktop_w <= 0 || desktop_h <= 0)
        return true; // unknown: try
    if (desktop_w >= COMMON_DISPLAY_W && desktop_h >= COMMON_DISPLAY_H)
        return true;
    bool has_mode = false;
    if (GFX_MODE_LIST *modes = get_gfx_mode_list(GFX_XWINDOWS_FULLSCREEN)) {
        for (int i = 0; i < modes->num_modes; ++i)
            if (modes->mode[i].width == COMMON_DISPLAY_W && modes->mode[i].height == COMMON_DISPLAY_H)
                has_mode = true;
        destroy_gfx_mode_list(modes);
    }
    if (has_mode)
        return true;
    std::fprintf(stderr, "Pinecrest needs a screen of at least %dx%d pixels; this display is %dx%d.\n",
                 int(COMMON_DISPLAY_W), int(COMMON_DISPLAY_H), desktop_w, desktop_h);
    return false;
}

void shape_logical_screen(int fullscreen) {
    int desktop_w = 0, desktop_h = 0;
    if (fullscreen && get_desktop_resolution(&desktop_w, &desktop_h) == 0 && desktop_h > 0) {
        const double ratio = double(desktop_w) / double(desktop_h);
        common_aspect_ratio = float(ratio);
        common_effective_display_width = float(600.0 * ratio);
    } else {
        common_aspect_ratio = 1.3333334f;
        common_effective_display_width = 800.0f;
    }
}

} // namespace

int COMMON_setup(int fullscreen) {
    std::srand(unsigned(std::time(nullptr)));

    // A stop signal during start-up is kept and ends the run at its first pass.
    ENDINGS_save_crash_handlers();
    ENDINGS_catch_signals();
    ENDINGS_catch_x_loss();
    if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) {
        const char *display = std::getenv("DISPLAY");
        if (allegro_error[0])
            std::fprintf(stderr, "Pinecrest cannot start Allegro: %s\n", allegro_error);
        else if (!display || !*display)
            std::fprintf(stderr, "Pinecrest cannot start: no X display (DISPLAY is not set).\n");
        else
            std::fprintf(stderr, "Pinecrest cannot start: the X display %s cannot be opened.\n", display);
        return -1;
    }
    ENDINGS_catch_signals(); // Allegro has just put in its own handlers
    install_allegro_gl();
    if (install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) != 0 || !digi_driver || digi_driver->id == DIGI_NONE)
        COMMON_REPORT(0, "no sound device could be opened: the game plays without sound.");
    install_keyboard();
    install_mouse();
    if (install_joystick(JOY_TYPE_AUTODETECT) == 0)
        common_have_joysticks = -1;
    atexit(&dumb_exit);
    dumb_register_stdfiles();

    find_home_path();
    move_to_executable_dir();
    shape_logical_screen(fullscreen);

    if (!screen_fits_the_display())
        return -1;

    const int depth = desktop_color_depth();
    set_color_depth(depth != 0 ? depth : 16);
    allegro_gl_set(AGL_Z_DEPTH, get_color_depth());
    allegro_gl_set(AGL_COLOR_DEPTH, get_color_depth());
    allegro_gl_set(AGL_FULLSCREEN, fullscreen);
    allegro_gl_set(AGL_DOUBLEBUFFER, -1);
    allegro_gl_set(AGL_SUGGEST, AGL_FULLSCREEN | AGL_Z_DEPTH | AGL_DOUBLEBUFFER | AGL_COLOR_DEPTH);
    // The window's title, and its class so that a desktop can match it to the
    // game's menu entry.
    xwin_set_window_name(kWindowInstance, kWindowClass);
    set_window_title(kWindowTitle);
    if (set_gfx_mode(GFX_OPENGL, COMMON_DISPLAY_W, COMMON_DISPLAY_H, 0, 0) != 0) {
        std::fprintf(stderr, "Pinecrest cannot open its 800x600 OpenGL display (no OpenGL visual?): %s\n",
                     allegro_gl_error[0] ? allegro_gl_error : allegro_error);
        return -1;
    }
    ENDINGS_catch_close_button();
    ENDINGS_catch_x_loss(); // again, in case the display driver set its own

    if (exists("./gfx/font/gamefont.tga")) {
        common_gamefont = COMMON_load_texture("./gfx/font/gamefont.tga");
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }

    glFogf(GL_FOG_MODE, GL_LINEAR);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    glHint(GL_FOG_HINT, GL_FASTEST);
    glAlphaFunc(GL_GREATER, 0.5f);

    common_time_for_logic = 0;
    LOCK_FUNCTION(game_heartbeat);
    LOCK_FUNCTION(sample_framerate);
    install_int_ex(game_heartbeat, BPS_TO_TIMER(COMMON_LOGIC_HZ));
    install_int_ex(sample_framerate, SECS_TO_TIMER(1));

    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    return 0;
}

void COMMON_shutdown() {
    std::fputs("\n", stderr);
    stop_music();
    common_curr_bgm = 0;
    clear_keybuf();
    remove_int(game_heartbeat);
    remove_int(sample_framerate);
    glDeleteTextures(1, &common_gamefont);
    common_gamefont = 0;
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
}

// ==== textures and sprites ===================================================

namespace {

// Largest image side the loader accepts; bigger headers are corrupt here.
const int kMaxImageSide = 4096;
const size_t kTgaHeaderBytes = 18;
const size_t kPcxHeaderBytes = 128;
enum { TGA_TRUE_COLOUR = 2, TGA_GREY = 3, TGA_TRUE_COLOUR_RLE = 10, TGA_GREY_RLE = 11 };
const int kTgaRightToLeft = 0x10, kTgaInterleaved = 0xc0; // descriptor bits
const int kTgaRepeatPacket = 0x80, kTgaPacketCount = 0x7f;
enum { PCX_MAKER = 10, PCX_RUN_LENGTH = 1, PCX_RUN_FLAGS = 0xc0, PCX_RUN_COUNT = 0x3f };

int read_le16(const unsigned char *p) { return p[0] | (p[1] << 8); }

bool side_ok(int side) { return side >= 1 && side <= kMaxImageSide; }

// TGA: true colour (24/32 bits) or grey (8 bits), raw or run-length coded,
// stored left to right, not interleaved, with every pixel present and no
// run-length packet crossing the end of a row.
bool tga_is_sane(const unsigned char *data, size_t size) {
    if (size < kTgaHeaderBytes)
        return false;
    const int id_length = data[0], colour_map_type = data[1], image_type = data[2];
    const int width = read_le16(data + 12), height = read_le16(data + 14);
    const int bits = data[16], descriptor = data[17];
    const bool rle = image_type == TGA_TRUE_COLOUR_RLE || image_type == TGA_GREY_RLE;
    const bool true_colour =
        (image_type == TGA_TRUE_COLOUR || image_type == TGA_TRUE_COLOUR_RLE) && (bits == 24 || bits == 32);
    const bool grey = (image_type == TGA_GREY || image_type == TGA_GREY_RLE) && bits == 8;
    if (!(true_colour || grey) || colour_map_type != 0 || !side_ok(width) || !side_ok(height))
        return false;
    if (descriptor & (kTgaRightToLeft | kTgaInterleaved))
        return false;
    const size_t pixel_bytes = size_t(bits / 8);
    size_t at = kTgaHeaderBytes + size_t(id_length);
    if (!rle)
        return size >= at + size_t(width) * size_t(height) * pixel_bytes;
    for (int row = 0; row < height; ++row) {
        int left = width;
        while (left > 0) {
            if (at >= size)
                return false;
            const int packet = data[at++];
            const int count = (packet & kTgaPacketCount) + 1;
            if (count > left)
                return false;
            at += (packet & kTgaRepeatPacket) ? pixel_bytes : pixel_bytes * size_t(count);
            left -= count;
        }
    }
    return at <= size;
}

// PCX: run-length coded, 8 bits a plane, one plane (paletted) or three (RGB).
bool pcx_is_sane(const unsigned char *data, size_t size) {
    if (size < kPcxHeaderBytes)
        return false;
    const int width = read_le16(data + 8) - read_le16(data + 4) + 1;
    const int height = read_le16(data + 10) - read_le16(data + 6) + 1;
    const int planes = data[65], bytes_per_line = read_le16(data + 66);
    if (!(data[0] == PCX_MAKER && data[2] == PCX_RUN_LENGTH && data[3] == 8 && (planes == 1 || planes == 3) &&
          side_ok(width) && side_ok(height) && bytes_per_line >= width && bytes_per_line <= 2 * width + 2))
        return false;
    // Walk the run-length data: every line of every plane must be there.
    const size_t needed = size_t(bytes_per_line) * size_t(planes) * size_t(height);
    size_t got = 0, at = kPcxHeaderBytes;
    while (got < needed) {
        if (at >= size)
            return false;
        const unsigned char ch = data[at++];
        if ((ch & PCX_RUN_FLAGS) == PCX_RUN_FLAGS) {
            if (at >= size)
                return false;
            ++at;
            got += ch & PCX_RUN_COUNT;
        } else {
            ++got;
        }
    }
    return true;
}

} // namespace

// Allegro's loaders trust the header: a TGA claiming a huge size, for one,
// makes load_bitmap write outside the picture. Only files that pass these
// checks are handed to it.
int COMMON_check_image(const char *path) {
    const char *dot = std::strrchr(path, '.');
    const bool tga = dot && strcasecmp(dot, ".tga") == 0;
    const bool pcx = dot && strcasecmp(dot, ".pcx") == 0;
    if (!tga && !pcx)
        return 0;
    std::FILE *f = std::fopen(path, "rb");
    if (!f)
        return 0;
    std::vector<unsigned char> data;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        std::rewind(f);
        if (size > 0) {
            data.resize(size_t(size));
            data.resize(std::fread(data.data(), 1, data.size(), f));
        }
    }
    std::fclose(f);
    return tga ? tga_is_sane(data.data(), data.size()) : pcx_is_sane(data.data(), data.size());
}

namespace {

GLenum format_for_depth(int depth) {
    if (depth == 8)
        return GL_LUMINANCE;
    if (depth == 32)
        return GL_RGBA;
    return GL_RGB;
}

BITMAP *green_placeholder() {
    BITMAP *bmp = create_bitmap_ex(24, 1, 1);
    putpixel(bmp, 0, 0, makecol24(0, 255, 0));
    return bmp;
}

// Copies the bitmap's pixels as tightly packed R, G, B(, A) bytes, top row first.
void upload_bitmap(BITMAP *bmp, GLenum format) {
    const int depth = bitmap_color_depth(bmp);
    const int channels = format == GL_RGBA ? 4 : format == GL_LUMINANCE ? 1 : 3;
    const size_t bytes = size_t(bmp->w) * size_t(bmp->h) * size_t(channels);
    unsigned char *pixels = static_cast<unsigned char *>(std::malloc(bytes ? bytes : 1));
    if (!pixels)
        return;
    unsigned char *out = pixels;
    for (int y = 0; y < bmp->h; ++y) {
        for (int x = 0; x < bmp->w; ++x) {
            const int c = getpixel(bmp, x, y);
            if (channels == 1) {
                *out++ = (unsigned char)(c & 0xff);
                continue;
            }
            *out++ = (unsigned char)getr_depth(depth, c);
            *out++ = (unsigned char)getg_depth(depth, c);
            *out++ = (unsigned char)getb_depth(depth, c);
            if (channels == 4)
                *out++ = (unsigned char)geta_depth(depth, c);
        }
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), bmp->w, bmp->h, 0, format, GL_UNSIGNED_BYTE, pixels);
    std::free(pixels);
}

} // namespace

GLuint COMMON_load_texture(const char *path) {
    set_color_depth(24);
    set_color_conversion(COLORCONV_KEEP_ALPHA);

    BITMAP *bmp = nullptr;
    if (exists(path)) {
        bmp = COMMON_check_image(path) ? load_bitmap(path, nullptr) : nullptr;
        if (!bmp)
            COMMON_REPORT(-1, "unreadable image: %s", path);
    } else {
        COMMON_REPORT(-1, "missing image: %s", path);
    }
    if (!bmp)
        bmp = green_placeholder();

    const GLenum format = format_for_depth(bitmap_color_depth(bmp));
    const GLuint name = texture_name;
    glBindTexture(GL_TEXTURE_2D, name);
    prev_tex = name;
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    upload_bitmap(bmp, format);
    destroy_bitmap(bmp);

    ++texture_name;
    return name;
}

void COMMON_bind_texture(GLuint texture) {
    if (texture != prev_tex) {
        glBindTexture(GL_TEXTURE_2D, texture);
        prev_tex = texture;
    }
}

void COMMON_draw_sprite(GLuint texture, float x, float y, float z, int width, int height) {
    COMMON_bind_texture(texture);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnable(GL_TEXTURE_2D);
    const float w = float(width), h = float(height);
    const GLfloat uv[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const GLfloat vertices[] = {x, y, z, x + w, y, z, x + w, y + h, z, x, y + h, z};
    glTexCoordPointer(2, GL_FLOAT, 0, uv);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
}

void COMMON_draw_lit_sprite(GLuint texture, float x, float y, float z, int width, int height,
                            float top_left, float top_right, float bottom_right, float bottom_left) {
    COMMON_bind_texture(texture);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnable(GL_TEXTURE_2D);
    const float w = float(width), h = float(height);
    const float centre = (top_left + top_right + bottom_right + bottom_left) * 0.25f;
    const GLfloat vertices[] = {x + w / 2, y + h / 2, z, x, y, z, x + w, y, z,
                                x + w, y + h, z, x, y + h, z, x, y, z};
    const GLfloat uv[] = {0.5f, 0.5f, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
    const float level[] = {centre, top_left, top_right, bottom_right, bottom_left, top_left};
    GLfloat colours[6 * 4];
    for (int i = 0; i < 6; ++i) {
        colours[i * 4 + 0] = colours[i * 4 + 1] = colours[i * 4 + 2] = level[i];
        colours[i * 4 + 3] = 1.0f;
    }
    glColorPointer(4, GL_FLOAT, 0, colours);
    glTexCoordPointer(2, GL_FLOAT, 0, uv);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 6);
}

void COMMON_to_ortho() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 600.0 * common_aspect_ratio, 600, 0, -10, 100);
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

namespace {

// One frame of music: the fade, then feeding the stream. A fade asked for
// while no track plays completes after the frames a real fade would take.
void music_step() {
    if (!common_duhplyr) {
        if (common_should_fade_bgm && !common_bgm_fade_done && ++silent_fade_frames >= kBgmFadeFrames)
            common_bgm_fade_done = -1;
        return;
    }
    if (common_should_fade_bgm) {
        common_duhvol *= kBgmFadeFactor;
        al_duh_set_volume(common_duhplyr, common_sound_muted ? 0.0f : common_duhvol);
        if (common_duhvol < kBgmSilent)
            common_bgm_fade_done = -1;
    }
    al_poll_duh(common_duhplyr);
}

} // namespace

void COMMON_flip_buffer() {
    music_step();
    allegro_gl_flip();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ++common_frames_this_sec;
}

// ==== bitmap font text =======================================================

void COMMON_glprint(GLuint texture, float x, float y, float z, float size, float spacing, const char *text) {
    COMMON_bind_texture(texture);
    glDisableClientState(GL_COLOR_ARRAY);
    glEnable(GL_TEXTURE_2D);
    GLfloat uv[8];
    GLfloat vertices[12];
    glTexCoordPointer(2, GL_FLOAT, 0, uv);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    const float advance = size + spacing;
    for (size_t i = 0; i < std::strlen(text); ++i) {
        const int m = int(static_cast<signed char>(text[i])) - 32;
        const float column = float(m % 16), row = float(m / 16);
        const float left = x + float(i) * advance;
        const float u0 = column / 16, u1 = (column + 1) / 16, v0 = row / 8, v1 = (row + 1) / 8;
        const GLfloat quad_uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
        const GLfloat quad[12] = {left, y, z, left + size, y, z, left + size, y + size, z, left, y + size, z};
        std::memcpy(uv, quad_uv, sizeof uv);
        std::memcpy(vertices, quad, sizeof vertices);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }
}

void COMMON_show_fps() {
    const int fps = common_frames_per_sec;
    if (fps < 30)
        glColor4f(1, 0, 0, 1);
    else if (fps < 40)
        glColor4f(1, 1, 0, 1);
    else
        glColor4f(0, 1, 0, 1);
    char text[16];
    std::snprintf(text, sizeof text, "FPS: %03d", fps);
    COMMON_glprint(common_gamefont, 8, 8, 0, 16, 0, text);
}

// ==== background music =======================================================

namespace {

void stop_music() {
    if (common_duhplyr)
        al_stop_duh(common_duhplyr);
    common_duhplyr = nullptr;
    if (common_duh)
        unload_duh(common_duh);
    common_duh = nullptr;
}

} // namespace

void COMMON_set_bgm(int track) {
    if (track == common_curr_bgm)
        return;
    common_curr_bgm = track;
    char path[2048];
    std::snprintf(path, sizeof path, "./bgm/%02d.xm", track);
    stop_music();
    if (!exists(path))
        return;
    common_duh = dumb_load_xm_quick(path);
    if (!common_duh)
        COMMON_REPORT(-1, "unreadable music: %s", path);
    else
        common_duhplyr = al_start_duh(common_duh, 2, 0, common_sound_muted ? 0.0f : kBgmStartVolume, 4096, 44100);
    common_bgm_fade_done = 0;
    common_duhvol = kBgmStartVolume;
    common_should_fade_bgm = 0;
    silent_fade_frames = 0;
}

int COMMON_get_bgm() { return common_curr_bgm; }

void COMMON_set_muted(int muted) {
    common_sound_muted = muted ? -1 : 0;
    if (common_duhplyr)
        al_duh_set_volume(common_duhplyr, common_sound_muted ? 0.0f : common_duhvol);
}

void COMMON_fade_bgm() {
    if (!common_should_fade_bgm)
        silent_fade_frames = 0;
    common_should_fade_bgm = -1;
}

// ==== sound effects ==========================================================

SAMPLE *COMMON_load_sample(const char *path, const char *source_file, const char *function, int line) {
    SAMPLE *sample = exists(path) ? load_sample(path) : nullptr;
    if (!sample) {
        COMMON_report(-1, source_file, function, line, "missing sound: %s", path);
        sample = create_sample(8, 0, 1, 1);
    }
    return sample;
}

void COMMON_play_sample(SAMPLE *sample) {
    if (sample && !common_sound_muted)
        play_sample(sample, 255, 128, 1000, 0);
}
