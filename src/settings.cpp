// settings.cpp -- the player's settings (sound on or off) in a small file under
// the XDG config folder, the M key that mutes, and the note that shows it.
#include "settings.h"

#include "common/audio.h"
#include "common/files.h"
#include "common/flush_before_gl.h"
#include "common/report.h"
#include "common/shared.h"
#include "common/text.h"
#include "input.h"

#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

int settings_muted = 0;
int settings_notice_timer = 0;

// ==== module-private state ===================================================

namespace {

const char kMutedKey[] = "muted";
const char *const kFlagWords[] = {"no", "yes"}; // as written: index 1 is set
const char kHeader[] = "# Pinecrest settings\n";

const char kSoundOff[] = "Sound Off", kSoundOn[] = "Sound On";
const float kNoticeTop = 8, kNoticeSize = 24, kNoticeSpacing = -6, kNoticeZ = 5;
const float kNoticePad = 6, kNoticePanelAlpha = 0.6f;
const int kNoticeFadeFrom = 30; // ticks: the note fades over its last half second

bool m_was_down = false;
char file_text[COMMON_FILE_MAX + 1]; // the file as read (main thread only)

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// True when [p, end) is the word, in any case.
bool is_word(const char *p, const char *end, const char *word) {
    return size_t(end - p) == std::strlen(word) && strncasecmp(p, word, size_t(end - p)) == 0;
}

// A line "muted = <value>" (blanks anywhere around the words, a CR at the
// end): true with the value's bounds.
bool is_muted_line(const char *p, const char *end, const char **value, const char **value_end) {
    while (p < end && is_blank(*p))
        ++p;
    while (end > p && is_blank(end[-1]))
        --end;
    const char *equals = static_cast<const char *>(std::memchr(p, '=', size_t(end - p)));
    if (!equals)
        return false;
    const char *key_end = equals;
    while (key_end > p && is_blank(key_end[-1]))
        --key_end;
    if (!is_word(p, key_end, kMutedKey))
        return false;
    *value = equals + 1;
    while (*value < end && is_blank(**value))
        ++*value;
    *value_end = end;
    return true;
}

void apply_sound() { COMMON_set_muted(settings_muted); }

// Under the save's lock: the file's other lines stay as they are, the first
// muted line takes the new value (later ones go), and a file without one gets
// it at the end.
long produce_save(const unsigned char *current, size_t size, bool whole, unsigned char *out, size_t out_size, char *why,
                  size_t why_size, void *) {
    if (!whole) {
        std::snprintf(why, why_size, "longer than %d bytes, so not the game's file; left as it is", COMMON_FILE_MAX);
        return -1;
    }
    const char *text = reinterpret_cast<const char *>(current), *stop = text + size;
    char *o = reinterpret_cast<char *>(out);
    char setting[32];
    const int setting_length =
        std::snprintf(setting, sizeof setting, "%s=%s\n", kMutedKey, kFlagWords[settings_muted ? 1 : 0]);
    size_t at = 0;
    bool written = false;
    const auto put = [&](const char *bytes, size_t n) {
        if (at + n <= out_size)
            std::memcpy(o + at, bytes, n);
        at += n;
    };
    if (size < sizeof kHeader - 1 || std::memcmp(text, kHeader, sizeof kHeader - 1) != 0)
        put(kHeader, sizeof kHeader - 1);
    for (const char *line = text; line < stop;) {
        const char *next = static_cast<const char *>(std::memchr(line, '\n', size_t(stop - line)));
        const char *end = next ? next : stop, *value = nullptr, *value_end = nullptr;
        if (!is_muted_line(line, end, &value, &value_end)) {
            put(line, size_t(end - line));
            put("\n", 1);
        } else if (!written) {
            put(setting, size_t(setting_length));
            written = true;
        }
        line = next ? next + 1 : stop;
    }
    if (!written)
        put(setting, size_t(setting_length));
    if (at > out_size) {
        std::snprintf(why, why_size, "the settings do not fit in %zu bytes", out_size);
        return -1;
    }
    return long(at);
}

// One try of the save; another copy holding the lock leaves it pending.
COMMON_write_status save_now(char *why, size_t why_size) {
    char path[COMMON_PATH_MAX], folder[COMMON_PATH_MAX];
    if (!SETTINGS_path(SETTINGS_FILE_NAME, path, sizeof path) || !SETTINGS_folder(folder, sizeof folder)) {
        COMMON_REPORT(-1, "the settings path is too long; the sound setting is not kept");
        return COMMON_WRITE_FAILED;
    }
    if (!COMMON_make_folders(folder)) {
        COMMON_REPORT(-1, "cannot make the settings folder %s: %s; the sound setting is not kept", folder,
                      std::strerror(errno));
        return COMMON_WRITE_FAILED;
    }
    const COMMON_write_status status = COMMON_write_file_produced(path, produce_save, nullptr, why, why_size, 0);
    if (status == COMMON_WRITE_FAILED)
        COMMON_REPORT(-1, "cannot write the settings file %s", why);
    return status;
}

// A temporary of this save begins with the file's header (or a part of it,
// when the save was killed early); anything else is not the game's and stays.
bool take_leftover(const unsigned char *content, size_t size, bool, void *) {
    const size_t header = sizeof kHeader - 1;
    return std::memcmp(content, kHeader, size < header ? size : header) == 0;
}

} // namespace

bool SETTINGS_parse(const char *text, size_t length, int *muted, int *bad_line) {
    int line_number = 0;
    for (const char *line = text, *stop = text + length; line < stop;) {
        const char *next = static_cast<const char *>(std::memchr(line, '\n', size_t(stop - line)));
        const char *end = next ? next : stop, *value = nullptr, *value_end = nullptr;
        ++line_number;
        if (is_muted_line(line, end, &value, &value_end)) {
            if (is_word(value, value_end, kFlagWords[1])) {
                *muted = -1;
            } else if (is_word(value, value_end, kFlagWords[0])) {
                *muted = 0;
            } else {
                *bad_line = line_number;
                return false;
            }
        }
        line = next ? next + 1 : stop;
    }
    return true;
}

// ==== the config folder ==========================================================

bool SETTINGS_folder(char *out, size_t size) {
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return std::snprintf(out, size, "%s/%s", xdg, SETTINGS_FOLDER_NAME) < int(size);
    return std::snprintf(out, size, "%s/.config/%s", common_user_home_path, SETTINGS_FOLDER_NAME) < int(size);
}

bool SETTINGS_path(const char *name, char *out, size_t size) {
    char folder[COMMON_PATH_MAX];
    return SETTINGS_folder(folder, sizeof folder) && std::snprintf(out, size, "%s/%s", folder, name) < int(size);
}

bool SETTINGS_make_folder() {
    char folder[COMMON_PATH_MAX];
    return SETTINGS_folder(folder, sizeof folder) && COMMON_make_folders(folder);
}

// ==== the settings file ============================================================

void SETTINGS_load() {
    settings_muted = 0;
    char path[COMMON_PATH_MAX], why[COMMON_PATH_MAX + 64];
    if (!SETTINGS_path(SETTINGS_FILE_NAME, path, sizeof path)) {
        COMMON_REPORT(-1, "the settings path is too long; sound on");
        apply_sound();
        return;
    }
    COMMON_clear_atomic_leftovers(path, take_leftover); // temporaries of saves that were killed
    struct stat st;
    if (lstat(path, &st) != 0 && errno == ENOENT) {
        COMMON_REPORT(0, "no settings file yet at %s; sound on", path);
        apply_sound();
        return;
    }
    const long got = COMMON_read_file(path, file_text, sizeof file_text, why, sizeof why);
    int bad_line = 0, muted = 0;
    if (got < 0)
        COMMON_REPORT(-1, "cannot read the settings file %s; sound on", why);
    else if (got > COMMON_FILE_MAX)
        COMMON_REPORT(-1, "the settings file %s is too long to be ours; sound on", path);
    else if (!SETTINGS_parse(file_text, size_t(got), &muted, &bad_line))
        COMMON_REPORT(-1, "the settings file %s has a bad value on line %d; sound on", path, bad_line);
    else
        settings_muted = muted;
    apply_sound();
}

void SETTINGS_save() { COMMON_save_soon(save_now); }

void SETTINGS_toggle_mute() {
    settings_muted = settings_muted ? 0 : -1;
    apply_sound();
    settings_notice_timer = SETTINGS_NOTICE_TICKS;
    SETTINGS_save();
}

// ==== the M key and the note ======================================================

void SETTINGS_tick() {
    const bool down = INPUT_key_down(KEY_M) != 0; // a tap between two ticks too
    if (down && !m_was_down)
        SETTINGS_toggle_mute();
    m_was_down = down;
    if (settings_notice_timer > 0)
        --settings_notice_timer;
}

void SETTINGS_draw() {
    if (settings_notice_timer <= 0)
        return;
    const char *text = settings_muted ? kSoundOff : kSoundOn;
    const float width = COMMON_text_width(text, kNoticeSize, kNoticeSpacing);
    const float x = (common_effective_display_width - width) / 2;
    const float fade = settings_notice_timer >= kNoticeFadeFrom ? 1.0f : float(settings_notice_timer) / kNoticeFadeFrom;
    COMMON_load_font(); // M pressed before the first frame: the note is the run's first text
    COMMON_draw_panel(x - kNoticePad, kNoticeTop - kNoticePad, x + width + kNoticePad,
                      kNoticeTop + kNoticeSize + kNoticePad, kNoticePanelAlpha * fade);
    glColor4f(1, 1, 1, fade);
    COMMON_glprint(common_gamefont, x, kNoticeTop, kNoticeZ, kNoticeSize, kNoticeSpacing, text);
}
