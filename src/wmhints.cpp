// wmhints.cpp -- the window's process id and icon for the desktop (taskbars,
// window lists, "kill the frozen window" tools), set once on Allegro's window.
#include "wmhints.h"

#include "common/file_checks.h"
#include "common/report.h"

#include <allegro.h>
#include <xalleg.h> // _xwin: Allegro's X display and window
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <unistd.h>

namespace {

// The largest icon side read; the generator writes 48 x 48.
const int kMaxIconSide = 64;
const int kIconHeaderWords = 2; // width, height, then ARGB pixels, top row first
// Xlib passes 32-bit properties as longs.
long icon_words[kIconHeaderWords + kMaxIconSide * kMaxIconSide];

// Fills icon_words from the picture; returns the number of words, 0 when the
// picture is missing, unreadable or too large.
int read_icon(const char *path) {
    if (COMMON_file_missing(path)) {
        COMMON_REPORT(-1, "missing image: %s (the window has no icon)", path);
        return 0;
    }
    if (!COMMON_check_image(path)) {
        COMMON_REPORT(-1, "unreadable image: %s (%s; the window has no icon)", path, COMMON_unreadable_reason(path));
        return 0;
    }
    const int old_depth = get_color_depth();
    set_color_depth(32);
    set_color_conversion(COLORCONV_KEEP_ALPHA);
    BITMAP *bmp = load_bitmap(path, nullptr);
    set_color_depth(old_depth);
    int words = 0;
    if (!bmp) {
        COMMON_REPORT(-1, "unreadable image: %s (the window has no icon)", path);
    } else if (bmp->w > kMaxIconSide || bmp->h > kMaxIconSide) {
        COMMON_REPORT(-1, "image too large for an icon: %s (%dx%d)", path, bmp->w, bmp->h);
    } else {
        const int depth = bitmap_color_depth(bmp);
        icon_words[0] = bmp->w;
        icon_words[1] = bmp->h;
        words = kIconHeaderWords;
        for (int y = 0; y < bmp->h; ++y)
            for (int x = 0; x < bmp->w; ++x) {
                const int c = getpixel(bmp, x, y);
                const unsigned long alpha = depth == 32 ? unsigned(geta_depth(depth, c)) : 0xffu;
                icon_words[words++] = long(alpha << 24 | unsigned(getr_depth(depth, c)) << 16 |
                                           unsigned(getg_depth(depth, c)) << 8 | unsigned(getb_depth(depth, c)));
            }
    }
    if (bmp)
        destroy_bitmap(bmp);
    return words;
}

} // namespace

bool WMHINTS_set(const char *icon_path) {
    if (!_xwin.display || !_xwin.window)
        return false;
    const int words = read_icon(icon_path);
    XLOCK();
    const long pid = long(getpid());
    XChangeProperty(_xwin.display, _xwin.window, XInternAtom(_xwin.display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(&pid), 1);
    if (words > 0)
        XChangeProperty(_xwin.display, _xwin.window, XInternAtom(_xwin.display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char *>(icon_words), words);
    XFlush(_xwin.display);
    XUNLOCK();
    return words > 0;
}
