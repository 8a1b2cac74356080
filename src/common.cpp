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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <pwd.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// ==== state shared with main and the game states ===========================

int common_curr_state = 0;
int common_next_state = 0;
int common_curr_state_done = 0;
int common_next_state_param = 0;
std::atomic<int> common_time_for_logic{0};
std::atomic<int> common_frames_this_sec{0};
std::atomic<int> common_frames_per_sec{0};

float common_aspect_ratio = COMMON_WINDOW_ASPECT;
float common_effective_display_width = float(COMMON_DISPLAY_W);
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

// Where an installed game keeps its data tree (gfx/, snd/, bgm/, lvl/), set
// when the game is configured: as seen from the program's folder (so the
// installed tree can move to another prefix), and as a full path. A build
// tree keeps its data beside the executable instead.
#ifndef PINECREST_DATA_FROM_BINDIR
#define PINECREST_DATA_FROM_BINDIR "../share/games/pinecrest"
#endif
#ifndef PINECREST_INSTALL_DATA_DIR
#define PINECREST_INSTALL_DATA_DIR "/usr/local/share/games/pinecrest"
#endif

namespace {

const float kBgmStartVolume = 0.96f;
const float kBgmFadeFactor = 0.96f;
const float kBgmSilent = 0.01f;
// Frames a fade takes from the start volume: the same wait when no track plays.
const int kBgmFadeFrames = 112;
const double kDegreesPerRadian = 57.29577951308232;
// The logical screen is COMMON_DISPLAY_H units high and as wide as the
// display's shape makes it; mouse x is read in the 800-unit-wide window's
// pixels and rescaled to it.
const float kLogicalUnitsPerWindowPixel = float(COMMON_DISPLAY_H) / float(COMMON_DISPLAY_W); // times the aspect
const double kOrthoNear = -10, kOrthoFar = 100; // depths drawing uses lie between
const int kHeapKeptFree = 64 << 20;
const int kHeapGrowthStep = 4 << 20;

GLuint texture_name = 1;    // next handle handed out
GLuint prev_tex = 0;        // bind cache: the texture OpenGL has bound
int silent_fade_frames = 0; // frames into a fade requested with no track playing

// The window's title and X class (instance and class names).
const char kWindowTitle[] = "Pinecrest";
const char kWindowInstance[] = "pinecrest";
const char kWindowClass[] = "Pinecrest";
const int kLeastDesktopDepth = 24; // bits a pixel

void stop_music();

} // namespace

// ==== timers and the mouse =================================================

void game_heartbeat() { common_time_for_logic = 1; }
END_OF_FUNCTION(game_heartbeat)

void sample_framerate() { common_frames_per_sec = common_frames_this_sec.exchange(0); }
END_OF_FUNCTION(sample_framerate)

void COMMON_fixup_mouse_coords() {
    const float factor = kLogicalUnitsPerWindowPixel * common_aspect_ratio;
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

void COMMON_keep_heap_still() {
    // Mesa allocates and frees buffers every frame. With glibc's defaults the
    // top of the heap is given back to the system whenever enough of it is free
    // and taken again a moment later: in the first rounds that trim-and-regrow
    // cycle (memmove, sysmalloc, systrim) took 20-40 ms a frame. Keeping up to
    // 64 MiB of free heap, and asking for heap in steps of 4 MiB, stops it.
    mallopt(M_TRIM_THRESHOLD, kHeapKeptFree);
    mallopt(M_TOP_PAD, kHeapGrowthStep);
}

namespace {

// The folder of the running executable (from /proc/self/exe, else Allegro's
// guess), without a trailing slash except for the root itself.
void executable_dir(char *out, size_t size) {
    char exe[COMMON_PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0)
        exe[n] = '\0';
    else
        get_executable_name(exe, sizeof exe);
    char *slash = std::strrchr(exe, '/');
    if (!slash) {
        std::snprintf(out, size, ".");
        return;
    }
    slash[slash == exe ? 1 : 0] = '\0'; // the root keeps its slash
    std::snprintf(out, size, "%s", exe);
}

// The 800x600 picture needs a screen at least that big: a smaller desktop
// with no 800x600 video mode to switch to would show only part of it. On a
// desktop of fewer than 24 bits a pixel the OpenGL picture stays black (seen
// with Mesa on a 16-bit display), so the game says so instead.
bool display_is_usable() {
    const int depth = desktop_color_depth();
    if (depth != 0 && depth < kLeastDesktopDepth) {
        std::fprintf(stderr, "Pinecrest needs a desktop of 24 or 32 bits a pixel; this display has %d.\n", depth);
        return false;
    }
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

// The folders of the data tree, and the places it is looked for ("." is the
// game's own folder, the working directory once setup has moved there).
const char *const kDataFolders[] = {"gfx", "snd", "bgm", "lvl"};

bool is_directory(const char *place, const char *folder) {
    char path[COMMON_PATH_MAX];
    struct stat st;
    const int n = std::snprintf(path, sizeof path, "%s/%s", place, folder);
    return n > 0 && n < int(sizeof path) && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// One line naming the data folders found in none of the places, and where
// they were looked for; the per-file reports follow as the game loads.
void report_missing_data_folders(const char *const places[], int count) {
    char missing[64] = "", looked[2 * COMMON_PATH_MAX] = "";
    size_t used = 0;
    for (const char *folder : kDataFolders) {
        bool found = false;
        for (int i = 0; i < count; ++i)
            found = found || (places[i] && is_directory(places[i], folder));
        if (!found)
            used += size_t(std::snprintf(missing + used, sizeof missing - used, "%s%s/", used ? ", " : "", folder));
    }
    if (!used)
        return;
    used = 0;
    for (int i = 0; i < count; ++i) {
        if (!places[i])
            continue;
        const int n = std::snprintf(looked + used, sizeof looked - used, "%s%s", used ? ", " : "", places[i]);
        if (n < 0 || size_t(n) >= sizeof looked - used)
            break;
        used += size_t(n);
    }
    COMMON_REPORT(-1, "data missing: no %s in %s; the game goes on without it", missing, looked);
}

// Enters the folder that holds the data tree: all data files are opened by
// paths relative to it.
void move_to_data_dir() {
    char exe_dir[COMMON_PATH_MAX];
    char installed[COMMON_PATH_MAX + sizeof PINECREST_DATA_FROM_BINDIR + 1];
    executable_dir(exe_dir, sizeof exe_dir);
    std::snprintf(installed, sizeof installed, "%s/%s", exe_dir, PINECREST_DATA_FROM_BINDIR);
    const char *const places[] = {exe_dir, installed, PINECREST_INSTALL_DATA_DIR};
    const int count = int(sizeof places / sizeof places[0]);
    report_missing_data_folders(places, count);
    const char *dir = COMMON_find_data_dir(places, count);
    if (chdir(dir) != 0)
        COMMON_REPORT(-1, "cannot enter the game's directory %s", dir);
}

void shape_logical_screen(int fullscreen) {
    int desktop_w = 0, desktop_h = 0;
    if (fullscreen && get_desktop_resolution(&desktop_w, &desktop_h) == 0 && desktop_h > 0) {
        const double ratio = double(desktop_w) / double(desktop_h);
        common_aspect_ratio = float(ratio);
        common_effective_display_width = float(double(COMMON_DISPLAY_H) * ratio);
    } else {
        common_aspect_ratio = COMMON_WINDOW_ASPECT;
        common_effective_display_width = float(COMMON_DISPLAY_W);
    }
}

} // namespace

int COMMON_has_data_tree(const char *dir) {
    for (const char *folder : kDataFolders)
        if (is_directory(dir, folder))
            return -1;
    return 0;
}

const char *COMMON_find_data_dir(const char *const places[], int count) {
    for (int i = 0; i < count; ++i)
        if (places[i] && COMMON_has_data_tree(places[i]))
            return places[i];
    return places[0];
}

void COMMON_find_home_path() {
    const char *home = std::getenv("HOME");
    if (!home || !*home) {
        const struct passwd *pw = getpwuid(getuid());
        home = (pw && pw->pw_dir) ? pw->pw_dir : "";
    }
    if (std::strlen(home) >= sizeof common_user_home_path) {
        COMMON_REPORT(-1, "the home directory's name is too long (%zu characters); progress will not be saved",
                      std::strlen(home));
        home = "";
    }
    std::snprintf(common_user_home_path, sizeof common_user_home_path, "%s", home);
}

int COMMON_setup(int fullscreen) {
    COMMON_keep_heap_still();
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
    if (!display_is_usable())
        return -1;
    install_allegro_gl();
    if (install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) != 0 || !digi_driver || digi_driver->id == DIGI_NONE)
        COMMON_REPORT(0, "no sound device could be opened: the game plays without sound.");
    install_keyboard();
    install_mouse();
    if (install_joystick(JOY_TYPE_AUTODETECT) == 0)
        common_have_joysticks = -1;
    atexit(&dumb_exit);
    dumb_register_stdfiles();

    COMMON_find_home_path();
    move_to_data_dir();
    shape_logical_screen(fullscreen);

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
    } else {
        COMMON_REPORT(-1, "missing image: ./gfx/font/gamefont.tga"); // text is drawn without it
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
// Largest image file read for the check: a 4096 x 4096 picture at 32 bits,
// with room for worst-case run-length coding.
const long kMaxImageFileBytes = 2L * kMaxImageSide * kMaxImageSide * 4 + 4096;
const size_t kPcxHeaderBytes = 128;
enum { TGA_TRUE_COLOUR = 2, TGA_GREY = 3, TGA_TRUE_COLOUR_RLE = 10, TGA_GREY_RLE = 11 };
const int kTgaRightToLeft = 0x10, kTgaInterleaved = 0xc0; // descriptor bits
const int kTgaRepeatPacket = 0x80, kTgaPacketCount = 0x7f;
enum { PCX_MAKER = 10, PCX_RUN_LENGTH = 1, PCX_RUN_FLAGS = 0xc0, PCX_RUN_COUNT = 0x3f };

int read_le16(const unsigned char *p) { return p[0] | (p[1] << 8); }

// True when path ends in the extension (".tga"), in any case.
bool has_extension(const char *path, const char *extension) {
    const char *dot = std::strrchr(path, '.');
    return dot && strcasecmp(dot, extension) == 0;
}

// Reads a whole regular file of at most max_bytes into data; false when it
// cannot be opened or read, or is larger (a checked file is never huge).
bool read_whole_file(const char *path, long max_bytes, std::vector<unsigned char> *data) {
    data->clear();
    std::FILE *f = std::fopen(path, "rb");
    if (!f)
        return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && size <= max_bytes && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok && size > 0) {
        data->resize(size_t(size));
        ok = std::fread(data->data(), 1, data->size(), f) == data->size();
    }
    std::fclose(f);
    return ok;
}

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
    const bool tga = has_extension(path, ".tga"), pcx = has_extension(path, ".pcx");
    if (!tga && !pcx)
        return 0;
    std::vector<unsigned char> data;
    if (!read_whole_file(path, kMaxImageFileBytes, &data))
        return 0;
    return tga ? tga_is_sane(data.data(), data.size()) : pcx_is_sane(data.data(), data.size());
}

// ==== sound files: checked before Allegro and DUMB see them ===================

namespace {

const long kMaxSoundFileBytes = 64L * 1024 * 1024;

uint32_t read_le32(const unsigned char *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// ---- WAV ----------------------------------------------------------------------

const size_t kRiffHeaderBytes = 12, kChunkIdBytes = 4, kChunkHeaderBytes = 8, kWavFormatBytes = 16;
const int kWavPcm = 1;
const uint32_t kWavMaxRate = 192000;

// PCM WAV as Allegro's reader walks it: "RIFF", "WAVE", then chunks (an id and
// a length, no padding) of which a "fmt " chunk (PCM, 1 or 2 channels, 8 or 16
// bits, a rate of 1 to 192000) comes before exactly one "data" chunk whose
// length is a whole number of frames, at least one, all inside the file, and
// no cut chunk header after the last chunk.
// Allegro takes the data length as a signed number and sizes the sample from
// it before reading: a negative or overlong length must not reach it.
bool wav_is_sane(const unsigned char *data, size_t size) {
    if (size < kRiffHeaderBytes || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return false;
    size_t at = kRiffHeaderBytes;
    size_t frame_bytes = 0;
    bool have_data = false;
    while (size - at >= kChunkHeaderBytes) {
        const unsigned char *id = data + at;
        const uint32_t length = read_le32(data + at + 4);
        at += kChunkHeaderBytes;
        if (length > size - at)
            return false;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (length < kWavFormatBytes || have_data)
                return false;
            const unsigned char *fmt = data + at;
            const int tag = read_le16(fmt), channels = read_le16(fmt + 2), bits = read_le16(fmt + 14);
            const uint32_t rate = read_le32(fmt + 4);
            if (tag != kWavPcm || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < 1 ||
                rate > kWavMaxRate)
                return false;
            frame_bytes = size_t(channels) * size_t(bits / 8);
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (have_data || frame_bytes == 0 || length == 0 || length % frame_bytes != 0)
                return false;
            have_data = true;
        }
        at += length;
    }
    // Allegro reads a chunk id wherever four bytes remain and then takes the
    // end of the file for its length: a cut "data" header at the end made it
    // size a second sample from that and fail.
    return have_data && size - at < kChunkIdBytes;
}

// ---- XM -----------------------------------------------------------------------

const size_t kXmFixedHeaderBytes = 60, kXmSongFields = 20, kXmOrderBytes = 256;
const size_t kXmPatternHeaderMin = 9, kXmInstrumentHeaderMin = 29, kXmSampleHeaderBytes = 40;
const size_t kXmInstrumentExtraMin = 214; // sample header size .. reserved, when samples follow
const int kXmMaxChannels = 32, kXmMaxPatterns = 256, kXmMaxInstruments = 128, kXmMaxRows = 256;
// The song's opening speed (ticks a row) and tempo (BPM) as trackers allow
// them: DUMB divides by its tick length, which a huge tempo rounds to zero.
const int kXmMaxSpeed = 31, kXmMinTempo = 32, kXmMaxTempo = 255;
const int kXmMaxSamples = 16, kXmMaxEnvelopePoints = 12, kXmNoteOff = 97, kXmLastEffect = 35;
const int kXmPacked = 0x80, kXmHasNote = 0x01, kXmHasInstrument = 0x02, kXmHasVolume = 0x04, kXmHasEffect = 0x08,
          kXmHasParam = 0x10;
const int kXmSample16Bit = 0x10, kXmLoopBits = 0x03;
const char kXmSignature[] = "Extended Module: ";

// One pattern's packed cells: exactly rows x channels cells, each note, instrument
// and effect in range, ending at the packed size.
bool xm_cells_are_sane(const unsigned char *p, size_t packed, int cells, int instruments) {
    size_t at = 0;
    for (int c = 0; c < cells; ++c) {
        if (at >= packed)
            return false;
        int mask = kXmHasNote | kXmHasInstrument | kXmHasVolume | kXmHasEffect | kXmHasParam;
        if (p[at] & kXmPacked)
            mask = p[at++];
        const int fields[] = {kXmHasNote, kXmHasInstrument, kXmHasVolume, kXmHasEffect, kXmHasParam};
        for (int field : fields) {
            if (!(mask & field))
                continue;
            if (at >= packed)
                return false;
            const int v = p[at++];
            if ((field == kXmHasNote && v > kXmNoteOff) || (field == kXmHasInstrument && v > instruments) ||
                (field == kXmHasEffect && v > kXmLastEffect))
                return false;
        }
    }
    return at == packed;
}

// An instrument, its sample headers and sample data starting at *at.
bool xm_instrument_is_sane(const unsigned char *data, size_t size, size_t *at) {
    if (size - *at < kXmInstrumentHeaderMin)
        return false;
    const unsigned char *in = data + *at;
    const uint32_t header = read_le32(in);
    const int samples = read_le16(in + 27);
    if (header < kXmInstrumentHeaderMin || header > size - *at || samples > kXmMaxSamples)
        return false;
    if (samples == 0) {
        *at += header;
        return true;
    }
    if (header < kXmInstrumentHeaderMin + kXmInstrumentExtraMin)
        return false;
    const uint32_t sample_header = read_le32(in + 29);
    const unsigned char *keymap = in + 33;
    for (int k = 0; k < 96; ++k)
        if (keymap[k] >= samples)
            return false;
    const int volume_points = in[225], panning_points = in[226];
    const int volume_marks[] = {in[227], in[228], in[229]}, panning_marks[] = {in[230], in[231], in[232]};
    if (volume_points > kXmMaxEnvelopePoints || panning_points > kXmMaxEnvelopePoints)
        return false;
    for (int mark : volume_marks)
        if (volume_points > 0 && mark >= volume_points)
            return false;
    for (int mark : panning_marks)
        if (panning_points > 0 && mark >= panning_points)
            return false;
    *at += header;
    if (sample_header < kXmSampleHeaderBytes || sample_header > (size - *at) / size_t(samples))
        return false;
    size_t sample_bytes = 0;
    for (int s = 0; s < samples; ++s) {
        const unsigned char *h = data + *at + size_t(s) * sample_header;
        const uint32_t length = read_le32(h), loop_start = read_le32(h + 4), loop_length = read_le32(h + 8);
        const int type = h[14];
        const bool wide = type & kXmSample16Bit;
        if (length > size || (wide && length % 2 != 0))
            return false;
        if ((type & kXmLoopBits) && (loop_start > length || loop_length > length - loop_start ||
                                     (wide && (loop_start % 2 != 0 || loop_length % 2 != 0))))
            return false;
        sample_bytes += length;
    }
    *at += size_t(samples) * sample_header;
    if (sample_bytes > size - *at)
        return false;
    *at += sample_bytes;
    return true;
}

// FastTracker 2 XM as DUMB reads it: the signature and version 1.04, a song
// header of sane counts whose order table names existing patterns, then
// every pattern (its packed cells walked, see above) and every instrument
// with its samples, all inside the file. DUMB trusts these numbers while it
// plays, so a bad note, instrument or count reads outside its tables.
bool xm_is_sane(const unsigned char *data, size_t size) {
    if (size < kXmFixedHeaderBytes + kXmSongFields + kXmOrderBytes ||
        std::memcmp(data, kXmSignature, sizeof kXmSignature - 1) != 0 || data[37] != 0x1a ||
        read_le16(data + 58) != 0x0104)
        return false;
    const unsigned char *song = data + kXmFixedHeaderBytes;
    const uint32_t header = read_le32(song);
    const int orders = read_le16(song + 4), restart = read_le16(song + 6), channels = read_le16(song + 8);
    const int patterns = read_le16(song + 10), instruments = read_le16(song + 12);
    const int speed = read_le16(song + 16), tempo = read_le16(song + 18);
    if (header < kXmSongFields + kXmOrderBytes || header > size - kXmFixedHeaderBytes || orders < 1 ||
        orders > int(kXmOrderBytes) || restart >= orders || channels < 1 || channels > kXmMaxChannels || patterns < 1 ||
        patterns > kXmMaxPatterns || instruments > kXmMaxInstruments || speed < 1 || speed > kXmMaxSpeed ||
        tempo < kXmMinTempo || tempo > kXmMaxTempo)
        return false;
    for (int o = 0; o < orders; ++o)
        if (song[kXmSongFields + size_t(o)] >= patterns)
            return false;
    size_t at = kXmFixedHeaderBytes + header;
    for (int p = 0; p < patterns; ++p) {
        if (size - at < kXmPatternHeaderMin)
            return false;
        const uint32_t pattern_header = read_le32(data + at);
        const int packing = data[at + 4], rows = read_le16(data + at + 5), packed = read_le16(data + at + 7);
        if (pattern_header < kXmPatternHeaderMin || pattern_header > size - at || packing != 0 || rows < 1 ||
            rows > kXmMaxRows)
            return false;
        at += pattern_header;
        if (size_t(packed) > size - at)
            return false;
        if (packed > 0 && !xm_cells_are_sane(data + at, size_t(packed), rows * channels, instruments))
            return false;
        at += size_t(packed);
    }
    for (int i = 0; i < instruments; ++i)
        if (!xm_instrument_is_sane(data, size, &at))
            return false;
    return true;
}

} // namespace

// Allegro's WAV reader and DUMB's XM reader trust what the file says; only a
// file that passes these checks is handed to them.
int COMMON_check_sound(const char *path) {
    const bool wav = has_extension(path, ".wav"), xm = has_extension(path, ".xm");
    std::vector<unsigned char> data;
    if ((!wav && !xm) || !read_whole_file(path, kMaxSoundFileBytes, &data))
        return 0;
    return wav ? wav_is_sane(data.data(), data.size()) : xm_is_sane(data.data(), data.size());
}

namespace {

GLenum format_for_depth(int depth) {
    if (depth == 8)
        return GL_LUMINANCE;
    if (depth == 32)
        return GL_RGBA;
    return GL_RGB;
}

// The placeholder for a missing or unreadable image: one pure green pixel,
// uploaded from here so that it needs no allocation that could fail.
void upload_green_placeholder() {
    static const unsigned char kGreen[3] = {0, 255, 0};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, kGreen);
}

// Copies the bitmap's pixels as tightly packed R, G, B(, A) bytes, top row
// first, reading each row of the memory bitmap straight (no getpixel a pixel).
// Without the memory for the copy the texture gets the placeholder.
void upload_bitmap(BITMAP *bmp, GLenum format, const char *path) {
    const int depth = bitmap_color_depth(bmp);
    const int channels = format == GL_RGBA ? 4 : format == GL_LUMINANCE ? 1 : 3;
    const size_t bytes = size_t(bmp->w) * size_t(bmp->h) * size_t(channels);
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
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), bmp->w, bmp->h, 0, format, GL_UNSIGNED_BYTE, pixels);
    std::free(pixels);
}

// Reports a missing image or one that fails the check, in the name of the
// function that asked; true when the loader may read it.
bool image_loadable(const char *path, const char *function, int line) {
    if (!exists(path)) {
        COMMON_report(-1, __FILE__, function, line, "missing image: %s", path);
        return false;
    }
    if (!COMMON_check_image(path)) {
        COMMON_report(-1, __FILE__, function, line, "unreadable image: %s", path);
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
            COMMON_REPORT(-1, "unreadable image: %s", path);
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

void COMMON_draw_blended_picture(GLuint texture, float left, float top, float right, float bottom, float alpha) {
    const GLfloat uv[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const GLfloat vertices[] = {left, top, 0, right, top, 0, right, bottom, 0, left, bottom, 0};
    glColor4f(1, 1, 1, alpha);
    COMMON_bind_texture(texture);
    glEnable(GL_TEXTURE_2D);
    glDisableClientState(GL_COLOR_ARRAY);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    COMMON_draw_quad(vertices, uv);
}

GLuint COMMON_load_clamped_texture(const char *path, GLint wrap) {
    const GLuint texture = COMMON_load_texture(path); // leaves it bound
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return texture;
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
    const float w = float(width), h = float(height);
    if (batching) {
        const Corner k[4] = {{x, y, 0, 0, 1}, {x + w, y, 1, 0, 1}, {x + w, y + h, 1, 1, 1}, {x, y + h, 0, 1, 1}};
        queue_quad(texture, k, z);
        return;
    }
    COMMON_bind_texture(texture);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnable(GL_TEXTURE_2D);
    const GLfloat uv[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const GLfloat vertices[] = {x, y, z, x + w, y, z, x + w, y + h, z, x, y + h, z};
    COMMON_draw_quad(vertices, uv);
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
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ++common_frames_this_sec;
}

// ==== bitmap font text =======================================================

void COMMON_glprint(GLuint texture, float x, float y, float z, float size, float spacing, const char *text) {
    const float advance = size + spacing;
    for (size_t i = 0; text[i]; ++i) {
        const int m = int(static_cast<signed char>(text[i])) - 32;
        const float column = float(m % 16), row = float(m / 16);
        const float left = x + float(i) * advance;
        const float u0 = column / 16, u1 = (column + 1) / 16, v0 = row / 8, v1 = (row + 1) / 8;
        const Corner k[4] = {{left, y, u0, v0, 1},
                             {left + size, y, u1, v0, 1},
                             {left + size, y + size, u1, v1, 1},
                             {left, y + size, u0, v1, 1}};
        if (batching) {
            queue_quad(texture, k, z);
            continue;
        }
        COMMON_bind_texture(texture);
        glDisableClientState(GL_COLOR_ARRAY);
        glEnable(GL_TEXTURE_2D);
        const GLfloat uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
        const GLfloat quad[12] = {left, y, z, left + size, y, z, left + size, y + size, z, left, y + size, z};
        COMMON_draw_quad(quad, uv);
    }
}

float COMMON_text_width(const char *text, float size, float spacing) {
    const size_t n = std::strlen(text);
    return n ? (size + spacing) * float(n - 1) + size : 0;
}

void COMMON_draw_panel(float left, float top, float right, float bottom, float alpha) {
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, alpha);
    glRectf(left, top, right, bottom);
    glEnable(GL_TEXTURE_2D);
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
    if (!exists(path)) {
        COMMON_REPORT(-1, "missing music: %s", path);
        return;
    }
    common_duh = COMMON_check_sound(path) ? dumb_load_xm_quick(path) : nullptr;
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

// One frame of music: the fade, then feeding the stream. A fade asked for
// while no track plays completes after the frames a real fade would take.
void COMMON_step_music() {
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

// ==== sound effects ==========================================================

SAMPLE *COMMON_load_sample(const char *path, const char *source_file, const char *function, int line) {
    SAMPLE *sample = nullptr;
    if (!exists(path)) {
        COMMON_report(-1, source_file, function, line, "missing sound: %s", path);
    } else {
        sample = COMMON_check_sound(path) ? load_sample(path) : nullptr;
        if (!sample)
            COMMON_report(-1, source_file, function, line, "unreadable sound: %s", path);
    }
    // The silent placeholder; should even it fail, the sound stays null,
    // which COMMON_play_sample and destroy_sample both accept.
    if (!sample)
        sample = create_sample(8, 0, 1, 1);
    return sample;
}

void COMMON_play_sample(SAMPLE *sample) {
    if (sample && !common_sound_muted)
        play_sample(sample, 255, 128, 1000, 0);
}

// ==== crash-safe files =========================================================

namespace {

enum {
    FILE_PATH_MAX = 2 * COMMON_PATH_MAX,
    MAX_LINK_HOPS = 40,  // as the kernel allows
    TEMP_SUFFIX_LEN = 7, // ".XXXXXX"
    // Another copy holds the lock for a few milliseconds, but its flush can take
    // seconds on a busy disk (a wait of 1 s once ran out beside a build, and the
    // racing saves lost a win): wait up to 10 s, then write without the lock, so
    // a copy stuck while holding it never freezes the game.
    LOCK_TRIES = 500,
};
const long kLockRetryNs = 20L * 1000 * 1000;
const mode_t kNewFileMode = 0644;

// Follows symbolic links from path to the file they end at (which need not
// exist yet). False when the name grows too long or the links loop.
bool resolve_links(const char *path, char (&out)[FILE_PATH_MAX]) {
    if (std::snprintf(out, sizeof out, "%s", path) >= int(sizeof out))
        return false;
    for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
        struct stat st;
        if (lstat(out, &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        char target[FILE_PATH_MAX];
        const ssize_t n = readlink(out, target, sizeof target - 1);
        if (n < 0)
            return true;
        target[n] = '\0';
        if (target[0] == '/') {
            std::snprintf(out, sizeof out, "%s", target);
        } else {
            char *slash = std::strrchr(out, '/');
            char joined[FILE_PATH_MAX];
            const int len = slash ? std::snprintf(joined, sizeof joined, "%.*s/%s", int(slash - out), out, target)
                                  : std::snprintf(joined, sizeof joined, "%s", target);
            if (len >= int(sizeof joined))
                return false;
            std::snprintf(out, sizeof out, "%s", joined);
        }
    }
    errno = ELOOP;
    return false;
}

// The folder that holds path ("." for a bare name, "/" for the root).
void folder_of(const char *path, char (&out)[FILE_PATH_MAX]) {
    const char *slash = std::strrchr(path, '/');
    if (!slash)
        std::snprintf(out, sizeof out, ".");
    else if (slash == path)
        std::snprintf(out, sizeof out, "/");
    else
        std::snprintf(out, sizeof out, "%.*s", int(slash - path), path);
}

// Locks the folder against other copies of the game; a lock that cannot be had
// within a second is done without (progress matters more than the race).
int lock_folder(const char *folder) {
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const timespec pause = {0, kLockRetryNs};
    for (int i = 0; i < LOCK_TRIES && flock(fd, LOCK_EX | LOCK_NB) != 0; ++i)
        nanosleep(&pause, nullptr);
    return fd;
}

void unlock_folder(int fd) {
    if (fd >= 0)
        close(fd); // closing drops the lock
}

// Opens path for reading only if it is a regular file, without ever blocking
// (a FIFO or a device in its place is refused). -1 with errno on failure.
int open_regular(const char *path, struct stat *st) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    if (fstat(fd, st) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(st->st_mode)) {
        close(fd);
        errno = S_ISDIR(st->st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    return fd;
}

// Reads up to size bytes; the count read, or -1.
ssize_t read_up_to(int fd, unsigned char *buffer, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += size_t(n);
    }
    return ssize_t(got);
}

bool write_all(int fd, const unsigned char *data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

const char *reason_of(int error) { return error == EINVAL ? "not a regular file" : std::strerror(error); }

bool fail(char *why, size_t why_size, const char *path, const char *reason) {
    if (why && why_size)
        std::snprintf(why, why_size, "%s: %s", path, reason);
    return false;
}

mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return kNewFileMode & ~mask;
}

} // namespace

bool COMMON_write_file_atomically(const char *path, const void *data, size_t size, char *why, size_t why_size,
                                  COMMON_merge_fn merge, void *context) {
    char target[FILE_PATH_MAX], folder[FILE_PATH_MAX], temp[FILE_PATH_MAX];
    if (!resolve_links(path, target))
        return fail(why, why_size, path, errno == ELOOP ? std::strerror(ELOOP) : "name too long");
    if (std::snprintf(temp, sizeof temp, "%s.XXXXXX", target) >= int(sizeof temp))
        return fail(why, why_size, path, "name too long");
    folder_of(target, folder);
    const int lock = lock_folder(folder);
    if (lock < 0) {
        const int error = errno;
        return fail(why, why_size, path, std::strerror(error));
    }

    // The current file: its mode is kept, its content offered to the merge. A file
    // that is there but cannot be read is never replaced.
    struct stat st;
    mode_t mode = new_file_mode();
    bool existed = false;
    unsigned char current[COMMON_MERGE_MAX];
    ssize_t current_size = 0;
    const int old = open_regular(target, &st);
    if (old < 0 && errno != ENOENT) {
        const int error = errno;
        unlock_folder(lock);
        return fail(why, why_size, path, reason_of(error));
    }
    if (old >= 0) {
        existed = true;
        mode = st.st_mode & 07777;
        current_size = read_up_to(old, current, sizeof current);
        const int error = errno;
        close(old);
        if (current_size < 0) {
            unlock_folder(lock);
            return fail(why, why_size, path, std::strerror(error));
        }
    }
    if (merge)
        merge(current, size_t(current_size), context);

    const int fd = mkostemp(temp, O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        unlock_folder(lock);
        return fail(why, why_size, path, std::strerror(error));
    }
    bool ok = fchmod(fd, mode) == 0;
    if (ok && existed && geteuid() == 0 && fchown(fd, st.st_uid, st.st_gid) != 0) {
        // Root saving a player's file keeps the player as its owner where it can.
    }
    ok = ok && write_all(fd, static_cast<const unsigned char *>(data), size) && fsync(fd) == 0;
    int error = errno;
    ok = (close(fd) == 0) && ok;
    if (ok && rename(temp, target) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        unlink(temp);
        unlock_folder(lock);
        return fail(why, why_size, path, std::strerror(error ? error : EIO));
    }
    fsync(lock); // the folder: makes the rename itself durable
    unlock_folder(lock);
    return true;
}

long COMMON_read_file(const char *path, void *buffer, size_t size, char *why, size_t why_size) {
    char target[FILE_PATH_MAX];
    if (!resolve_links(path, target))
        return fail(why, why_size, path, errno == ELOOP ? std::strerror(ELOOP) : "name too long"), -1;
    struct stat st;
    const int fd = open_regular(target, &st);
    if (fd < 0) {
        const int error = errno;
        return fail(why, why_size, path, reason_of(error)), -1;
    }
    const ssize_t n = read_up_to(fd, static_cast<unsigned char *>(buffer), size);
    const int error = errno;
    close(fd);
    if (n < 0)
        return fail(why, why_size, path, std::strerror(error)), -1;
    return long(n);
}

int COMMON_clear_atomic_leftovers(const char *path, COMMON_leftover_fn take, void *context) {
    char target[FILE_PATH_MAX], folder[FILE_PATH_MAX], leftover[FILE_PATH_MAX];
    if (!resolve_links(path, target))
        return 0;
    folder_of(target, folder);
    const char *slash = std::strrchr(target, '/');
    const char *name = slash ? slash + 1 : target;
    const size_t name_len = std::strlen(name);
    const int lock = lock_folder(folder);
    if (lock < 0)
        return 0;
    struct stat saved;
    const bool have_saved = stat(target, &saved) == 0;
    DIR *dir = opendir(folder);
    int removed = 0;
    for (const dirent *entry = dir ? readdir(dir) : nullptr; entry; entry = readdir(dir)) {
        // Only names mkostemp gave: "<name>." and six more characters.
        if (std::strlen(entry->d_name) != name_len + TEMP_SUFFIX_LEN ||
            std::strncmp(entry->d_name, name, name_len) != 0 || entry->d_name[name_len] != '.')
            continue;
        if (std::snprintf(leftover, sizeof leftover, "%s/%s", folder, entry->d_name) >= int(sizeof leftover))
            continue;
        struct stat st;
        const int fd = open_regular(leftover, &st);
        if (fd < 0)
            continue; // not a regular file: not ours
        unsigned char content[COMMON_MERGE_MAX];
        const ssize_t n = read_up_to(fd, content, sizeof content);
        close(fd);
        const bool newer = !have_saved || st.st_mtim.tv_sec > saved.st_mtim.tv_sec ||
                           (st.st_mtim.tv_sec == saved.st_mtim.tv_sec && st.st_mtim.tv_nsec > saved.st_mtim.tv_nsec);
        if (take && n >= 0)
            take(content, size_t(n), newer, context);
        if (unlink(leftover) == 0)
            ++removed;
    }
    if (dir)
        closedir(dir);
    unlock_folder(lock);
    return removed;
}
