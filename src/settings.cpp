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
#include <sys/stat.h>

int settings_muted = 0;
int settings_notice_timer = 0;

// ==== module-private state ===================================================

namespace {

const char kMutedKey[] = "muted";
const char *const kFlagWords[] = {"no", "yes"}; // as written: index 1 is set
const size_t kFileMax = 1024;                   // a longer file is not ours

const char kSoundOff[] = "Sound Off", kSoundOn[] = "Sound On";
const float kNoticeTop = 8, kNoticeSize = 24, kNoticeSpacing = -6, kNoticeZ = 5;
const float kNoticePad = 6, kNoticePanelAlpha = 0.6f;
const int kNoticeFadeFrom = 30; // ticks: the note fades over its last half second

bool m_was_down = false;

// Reads "muted=yes" or "muted=no" from the file's lines; other lines and
// comments are skipped. False (with the line) when the value is not a flag.
bool parse_settings(char *text, int *muted, int *bad_line) {
    int line_number = 0;
    for (char *line = std::strtok(text, "\n"); line; line = std::strtok(nullptr, "\n")) {
        ++line_number;
        const size_t key_length = std::strlen(kMutedKey);
        if (std::strncmp(line, kMutedKey, key_length) != 0 || line[key_length] != '=')
            continue;
        const char *value = line + key_length + 1;
        if (std::strcmp(value, kFlagWords[1]) == 0) {
            *muted = -1;
        } else if (std::strcmp(value, kFlagWords[0]) == 0) {
            *muted = 0;
        } else {
            *bad_line = line_number;
            return false;
        }
    }
    return true;
}

void apply_sound() { COMMON_set_muted(settings_muted); }

} // namespace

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
    if (!SETTINGS_folder(folder, sizeof folder))
        return false;
    // Each parent in turn, as mkdir -p does.
    for (char *slash = std::strchr(folder + 1, '/');; slash = std::strchr(slash + 1, '/')) {
        if (slash)
            *slash = '\0';
        if (mkdir(folder, 0755) != 0 && errno != EEXIST)
            return false;
        if (!slash)
            return true;
        *slash = '/';
    }
}

// ==== the settings file ============================================================

void SETTINGS_load() {
    settings_muted = 0;
    char path[COMMON_PATH_MAX], why[COMMON_PATH_MAX + 64];
    char text[kFileMax + 1];
    if (!SETTINGS_path(SETTINGS_FILE_NAME, path, sizeof path)) {
        COMMON_REPORT(-1, "the settings path is too long; sound on");
        apply_sound();
        return;
    }
    struct stat st;
    if (lstat(path, &st) != 0 && errno == ENOENT) {
        COMMON_REPORT(0, "no settings file yet at %s; sound on", path);
        apply_sound();
        return;
    }
    const long got = COMMON_read_file(path, text, kFileMax + 1, why, sizeof why);
    int bad_line = 0;
    if (got < 0) {
        COMMON_REPORT(-1, "cannot read the settings file %s; sound on", why);
    } else if (size_t(got) > kFileMax) {
        COMMON_REPORT(-1, "the settings file %s is too long to be ours; sound on", path);
    } else {
        text[got] = '\0';
        int muted = 0;
        if (std::memchr(text, '\0', size_t(got)))
            COMMON_REPORT(-1, "the settings file %s is not text; sound on", path);
        else if (!parse_settings(text, &muted, &bad_line))
            COMMON_REPORT(-1, "the settings file %s has a bad value on line %d; sound on", path, bad_line);
        else
            settings_muted = muted;
    }
    apply_sound();
}

void SETTINGS_save() {
    char path[COMMON_PATH_MAX], why[COMMON_PATH_MAX + 64], text[64];
    if (!SETTINGS_path(SETTINGS_FILE_NAME, path, sizeof path) || !SETTINGS_make_folder()) {
        COMMON_REPORT(-1, "cannot make the settings folder; the sound setting is not kept");
        return;
    }
    const int length = std::snprintf(text, sizeof text, "# Pinecrest settings\n%s=%s\n", kMutedKey,
                                     kFlagWords[settings_muted ? 1 : 0]);
    if (!COMMON_write_file_atomically(path, text, size_t(length), why, sizeof why))
        COMMON_REPORT(-1, "cannot write the settings file %s", why);
}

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
    COMMON_draw_panel(x - kNoticePad, kNoticeTop - kNoticePad, x + width + kNoticePad,
                      kNoticeTop + kNoticeSize + kNoticePad, kNoticePanelAlpha * fade);
    glColor4f(1, 1, 1, fade);
    COMMON_glprint(common_gamefont, x, kNoticeTop, kNoticeZ, kNoticeSize, kNoticeSpacing, text);
}
