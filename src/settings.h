// settings.h -- the player's settings (sound on or off) in a small file under
// the XDG config folder, the M key that mutes, and the note that shows it.
#pragma once

#include <cstddef>

enum {
    SETTINGS_NOTICE_TICKS = 120, // how long "Sound Off" / "Sound On" shows
};

#define SETTINGS_FOLDER_NAME "pinecrest"
#define SETTINGS_FILE_NAME "settings"

extern int settings_muted;        // -1 while music and effects are off
extern int settings_notice_timer; // ticks the sound note has left

// The game's config folder: $XDG_CONFIG_HOME/pinecrest when that is an
// absolute path, else <home>/.config/pinecrest. False when it does not fit.
bool SETTINGS_folder(char *out, size_t size);
// A file of the config folder ("settings", "best-times"); false when it does
// not fit. SETTINGS_make_folder creates the folder (and its parents).
bool SETTINGS_path(const char *name, char *out, size_t size);
bool SETTINGS_make_folder();

// Reads the settings file; a missing or bad one leaves the sound on and says
// so on standard error. Applies the sound setting.
void SETTINGS_load();
// Writes the settings file (atomically; pending while another copy of the game
// holds the lock), keeping the file's other lines; a failure is reported, not fatal.
void SETTINGS_save();
// Reads the sound setting from length bytes of the file's text: a line
// "muted=yes" or "muted=no" (blanks, CR line ends and any case allowed), the
// last one wins; other lines are skipped. False with the line number when the
// value is neither.
bool SETTINGS_parse(const char *text, size_t length, int *muted, int *bad_line);
// Mutes or unmutes music and effects, shows the note and saves the setting.
void SETTINGS_toggle_mute();
// One tick: M (a new press) toggles the sound; the note ages.
void SETTINGS_tick();
// Draws the sound note while it lasts (over whatever screen is current).
void SETTINGS_draw();
