// common.h -- the game core: state-change variables, timers, platform setup and
// shutdown, textures and sprites, bitmap-font text, background music, reports.
#pragma once

#include <allegro.h>
#include <alleggl.h>
#include <aldumb.h>

#include <atomic>

// ---- game states and the main loop --------------------------------------
enum {
    COMMON_STATE_SPLASH = 0,
    COMMON_STATE_MAINMENU = 1,
    COMMON_STATE_GAMEPLAY = 2,
    COMMON_STATE_QUIT = 9999, // as next state: ends the program
};

enum {
    COMMON_LOGIC_HZ = 60,
    COMMON_DISPLAY_W = 800,
    COMMON_DISPLAY_H = 600,
};

extern int common_curr_state;
extern int common_next_state;
extern int common_curr_state_done;   // non-zero: leave the current state
extern int common_next_state_param;  // handed from one state to the next
// Shared with Allegro's timer thread.
extern std::atomic<int> common_time_for_logic; // set by the 60 Hz timer
extern std::atomic<int> common_frames_this_sec;
extern std::atomic<int> common_frames_per_sec;

void game_heartbeat();   // 60 Hz timer callback
void sample_framerate(); // 1 Hz timer callback
// Rescales mouse_x from display pixels into logical-screen units (once a frame).
void COMMON_fixup_mouse_coords();

// ---- platform setup ------------------------------------------------------
enum { COMMON_PATH_MAX = 4096 };

extern float common_aspect_ratio;             // logical width / height
extern float common_effective_display_width;  // logical width in units (height is 600)
extern char common_user_home_path[COMMON_PATH_MAX];
extern GLuint common_gamefont;                // 0 when the font image is missing
extern int common_have_joysticks;

// Opens Allegro, the OpenGL display, sound, input and the timers. Returns 0 on
// success; on failure it has already said why on standard error.
int COMMON_setup(int fullscreen);
void COMMON_shutdown();

// ---- textures and sprites --------------------------------------------------
// Loads a TGA or PCX image as a texture (left bound). A missing or unreadable
// image is reported and replaced by a one-pixel green texture.
GLuint COMMON_load_texture(const char *path);
// Non-zero when path is a TGA or PCX file whose header and data Allegro's
// loader can read safely (sides 1..4096, complete run-length rows).
int COMMON_check_image(const char *path);
void COMMON_bind_texture(GLuint texture);
void COMMON_draw_sprite(GLuint texture, float x, float y, float z, int width, int height);
// Corner brightness: top-left, top-right, bottom-right, bottom-left.
void COMMON_draw_lit_sprite(GLuint texture, float x, float y, float z, int width, int height,
                            float top_left, float top_right, float bottom_right, float bottom_left);
void COMMON_to_ortho();
void COMMON_to_perspective();
void COMMON_look_at(float eye_x, float eye_y, float eye_z, float target_x, float target_y, float target_z);
// Ends a frame: music step, buffer swap, clear, frame count.
void COMMON_flip_buffer();

// ---- bitmap font text ------------------------------------------------------
// Draws text as size x size glyphs, each placed size + spacing after the last.
void COMMON_glprint(GLuint texture, float x, float y, float z, float size, float spacing, const char *text);
void COMMON_show_fps();

// ---- background music ------------------------------------------------------
enum { COMMON_BGM_MENU = 99 };

extern int common_curr_bgm;
extern DUH *common_duh;
extern AL_DUH_PLAYER *common_duhplyr;
extern float common_duhvol;
extern int common_should_fade_bgm;
extern int common_bgm_fade_done;

extern int common_sound_muted; // -1: music and effects are silent

void COMMON_set_bgm(int track);
// Silences (non-zero) or restores the music and the sound effects.
void COMMON_set_muted(int muted);
int COMMON_get_bgm();
void COMMON_fade_bgm();

// ---- reports and sounds ------------------------------------------------------
// Writes the report header "\n<source>, <function>(), line <n>: " (in red when
// red is non-zero) and then the formatted message, on standard error.
void COMMON_report(int red, const char *source_file, const char *function, int line, const char *format, ...)
    __attribute__((format(printf, 5, 6)));
#define COMMON_REPORT(red, ...) COMMON_report((red), __FILE__, __func__, __LINE__, __VA_ARGS__)

// Loads a sound effect; a missing or unreadable file is reported as
// "missing sound: <path>" and replaced by a silent one-sample placeholder.
SAMPLE *COMMON_load_sample(const char *path, const char *source_file, const char *function, int line);
#define COMMON_LOAD_SAMPLE(path) COMMON_load_sample((path), __FILE__, __func__, __LINE__)
// Plays a sound effect once at full volume, centred, at its own pitch (not
// while the sound is muted).
void COMMON_play_sample(SAMPLE *sample);
