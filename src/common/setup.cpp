// setup.cpp -- the platform under the game (see setup.h): Allegro, the OpenGL
// display, sound and input brought up and down, the data and home folders,
// Allegro's configuration file (a damaged one is skipped),
// the timers that pace the loop, and the mouse in logical units.
#include "common/setup.h"

#include "common/files.h"

#include "common/audio.h"
#include "common/gfx.h"
#include "common/report.h"
#include "common/shared.h"
#include "common/text.h"
#include "endings.h"
#include "wmhints.h"

#include <aldumb.h> // dumb_exit, dumb_register_stdfiles
#include <xalleg.h> // xwin_set_window_name

#include <GL/gl.h>
#include <X11/extensions/xf86vmode.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The logical screen is COMMON_DISPLAY_H units high and as wide as the
// display's shape makes it; mouse x is read in the 800-unit-wide window's
// pixels and rescaled to it.
const float kLogicalUnitsPerWindowPixel = float(COMMON_DISPLAY_H) / float(COMMON_DISPLAY_W); // times the aspect
const int kHeapKeptFree = 64 << 20;
const int kHeapGrowthStep = 4 << 20;

// The window's title and X class (instance and class names).
const char kWindowTitle[] = "Pinecrest";
const char kWindowInstance[] = "pinecrest";
const char kWindowClass[] = "Pinecrest";
const int kLeastDesktopDepth = 24; // bits a pixel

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

void COMMON_count_buttons_held(int *left_held, int *right_held) {
    *left_held = COMMON_count_held(*left_held, mouse_b & COMMON_MOUSE_LEFT);
    *right_held = COMMON_count_held(*right_held, mouse_b & COMMON_MOUSE_RIGHT);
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

// The 800x600 picture needs a screen at least that big. A smaller desktop is
// refused even when its display lists an 800x600 video mode: Allegro does not
// switch to a mode bigger than the desktop, so full screen would show only
// the picture's top-left corner, and a window would not fit. On a desktop of
// fewer than 24 bits a pixel the OpenGL picture stays black (seen with Mesa
// on a 16-bit display), so the game says so instead.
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
    std::fprintf(stderr, "Pinecrest needs a screen of at least %dx%d pixels; this display is %dx%d.\n",
                 int(COMMON_DISPLAY_W), int(COMMON_DISPLAY_H), desktop_w, desktop_h);
    return false;
}

// Whether the X server can switch video modes. Without it AllegroGL refuses
// the full screen only after choosing a visual and making a window for it,
// then starts again as a window: the game asks for that window at once.
bool display_switches_modes() {
    if (!_xwin.display)
        return true; // not known: AllegroGL finds out
    int event_base = 0, error_base = 0;
    XLOCK();
    const bool switches = XF86VidModeQueryExtension(_xwin.display, &event_base, &error_base);
    XUNLOCK();
    return switches;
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

// ==== Allegro's configuration file ==========================================

namespace {

const char kAllegroConfigName[] = "allegro.cfg";
const char kAllegroHomeConfigName[] = ".allegrorc";
const char *const kAllegroSystemConfigs[] = {"/etc/allegro.cfg", "/etc/allegrorc"};
// Where Allegro is pointed when every configuration file it would read is
// skipped: an empty configuration, and anything Allegro writes back is lost.
const char kEmptyAllegroConfig[] = "/dev/null";
const size_t kConfigReadChunk = 16 * 1024;
const int kMostAllegroConfigs = 6;

// Checks UTF-8 text a chunk at a time: a complete, shortest-form sequence for
// every character up to U+10FFFF, and no control characters but tab, line
// feed and carriage return.
struct TextCheck {
    int pending = 0;                       // continuation bytes still expected
    unsigned char low = 0x80, high = 0xBF; // range of the next continuation byte

    // False at the first byte that breaks the rules.
    bool take(unsigned char byte) {
        if (pending > 0) {
            if (byte < low || byte > high)
                return false;
            --pending;
            low = 0x80;
            high = 0xBF;
            return true;
        }
        if (byte < 0x20)
            return byte == '\t' || byte == '\n' || byte == '\r';
        if (byte < 0x80)
            return byte != 0x7F;
        if (byte >= 0xC2 && byte <= 0xDF) {
            pending = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            pending = 2;
            low = byte == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
            high = byte == 0xED ? 0x9F : 0xBF; // no surrogates
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            pending = 3;
            low = byte == 0xF0 ? 0x90 : 0x80;
            high = byte == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
        } else {
            return false; // a continuation byte with no lead, or no lead at all
        }
        return true;
    }
};

} // namespace

int COMMON_check_allegro_config(const char *path, char *why, size_t why_size) {
    why[0] = '\0';
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        std::snprintf(why, why_size, "it cannot be read (%s)", std::strerror(errno));
        return -1;
    }
    struct stat st;
    int result = -1;
    if (fstat(fd, &st) != 0) {
        std::snprintf(why, why_size, "it cannot be read (%s)", std::strerror(errno));
    } else if (!S_ISREG(st.st_mode)) {
        std::snprintf(why, why_size, "it is not a regular file");
    } else if (st.st_size > COMMON_ALLEGRO_CONFIG_MAX) {
        std::snprintf(why, why_size, "it is %lld bytes, more than the %d a configuration may have",
                      (long long)st.st_size, int(COMMON_ALLEGRO_CONFIG_MAX));
    } else {
        unsigned char chunk[kConfigReadChunk];
        TextCheck text;
        long long offset = 0;
        result = 0;
        for (;;) {
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                std::snprintf(why, why_size, "it cannot be read (%s)", std::strerror(errno));
                result = -1;
                break;
            }
            if (n == 0)
                break;
            if (offset + n > COMMON_ALLEGRO_CONFIG_MAX) { // it grew while being read
                std::snprintf(why, why_size, "it is more than the %d bytes a configuration may have",
                              int(COMMON_ALLEGRO_CONFIG_MAX));
                result = -1;
                break;
            }
            for (ssize_t i = 0; i < n && result == 0; ++i)
                if (!text.take(chunk[i])) {
                    std::snprintf(why, why_size, "it is not text: byte 0x%02X at offset %lld", unsigned(chunk[i]),
                                  offset + i);
                    result = -1;
                }
            if (result != 0)
                break;
            offset += n;
        }
        if (result == 0 && text.pending > 0) {
            std::snprintf(why, why_size, "it is not text: it ends inside a character");
            result = -1;
        }
    }
    close(fd);
    return result;
}

int COMMON_choose_allegro_config(const char *exe_dir) {
    char paths[kMostAllegroConfigs][COMMON_PATH_MAX];
    int count = 0;
    const auto add = [&](const char *folder, const char *name) {
        if (!folder || !*folder)
            return;
        const int n = std::snprintf(paths[count], sizeof paths[count], "%s/%s", folder, name);
        if (n > 0 && n < int(sizeof paths[count]))
            ++count;
    };
    add(exe_dir, kAllegroConfigName);
    add(std::getenv("ALLEGRO"), kAllegroConfigName);
    add(std::getenv("HOME"), kAllegroConfigName);
    add(std::getenv("HOME"), kAllegroHomeConfigName);
    for (const char *system_config : kAllegroSystemConfigs)
        std::snprintf(paths[count++], sizeof paths[0], "%s", system_config);

    int skipped = 0;
    for (int i = 0; i < count; ++i) {
        if (access(paths[i], F_OK) != 0)
            continue; // Allegro looks further too
        char why[160];
        if (COMMON_check_allegro_config(paths[i], why, sizeof why) == 0) {
            if (skipped)
                set_config_file(paths[i]);
            return skipped;
        }
        COMMON_REPORT(-1, "Allegro's configuration file %s is skipped: %s; %s", paths[i], why,
                      "the game starts without it.");
        ++skipped;
    }
    if (skipped)
        set_config_file(kEmptyAllegroConfig);
    return skipped;
}

int COMMON_setup(int fullscreen) {
    COMMON_keep_heap_still();
    std::srand(unsigned(std::time(nullptr)));

    // A stop signal during start-up is kept and ends the run at its first pass.
    ENDINGS_save_crash_handlers();
    ENDINGS_catch_signals();
    ENDINGS_catch_x_loss();
    char exe_dir[COMMON_PATH_MAX];
    executable_dir(exe_dir, sizeof exe_dir);
    COMMON_choose_allegro_config(exe_dir); // a damaged one would hang Allegro's start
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
    // No depth buffer: everything is drawn flat, in order. Mesa's software
    // renderer keeps its fast path (whole rows copied or blended at once) for
    // a display without one.
    allegro_gl_set(AGL_Z_DEPTH, 0);
    allegro_gl_set(AGL_COLOR_DEPTH, get_color_depth());
    allegro_gl_set(AGL_FULLSCREEN, fullscreen && display_switches_modes());
    allegro_gl_set(AGL_DOUBLEBUFFER, -1);
    allegro_gl_set(AGL_REQUIRE, AGL_Z_DEPTH);
    allegro_gl_set(AGL_SUGGEST, AGL_FULLSCREEN | AGL_DOUBLEBUFFER | AGL_COLOR_DEPTH);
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
    WMHINTS_set(WMHINTS_ICON_PATH);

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
    COMMON_finish_pending_saves(COMMON_FINAL_SAVE_WAIT_MS); // a save that waited for another copy's lock
    std::fputs("\n", stderr);
    COMMON_stop_music();
    clear_keybuf();
    remove_int(game_heartbeat);
    remove_int(sample_framerate);
    COMMON_unload_font();
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
}
