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

// The window's shape (800 / 600), the logical screen's in a window.
constexpr float COMMON_WINDOW_ASPECT = float(COMMON_DISPLAY_W) / float(COMMON_DISPLAY_H);

// Difficulty codes, handed from the menu to a round: the number of gem colours
// on the board. Tables by difficulty (unlocked levels, best times) are indexed
// by code - COMMON_DIFFICULTY_EASY.
enum {
    COMMON_DIFFICULTY_EASY = 4,
    COMMON_DIFFICULTY_MEDIUM = 5,
    COMMON_DIFFICULTY_HARD = 6,
    COMMON_DIFFICULTIES = 3,
};

extern int common_curr_state;
extern int common_next_state;
extern int common_curr_state_done;  // non-zero: leave the current state
extern int common_next_state_param; // handed from one state to the next
// Shared with Allegro's timer thread.
extern std::atomic<int> common_time_for_logic; // set by the 60 Hz timer
extern std::atomic<int> common_frames_this_sec;
extern std::atomic<int> common_frames_per_sec;

// Counters that only grow are advanced through these, so months of play never
// overflow them. Animation clocks wrap at COMMON_CLOCK_WRAP ticks (about 16.7
// hours at 60 Hz), a multiple of 360, 400 and 180: a value taken modulo any of
// those runs on without a jump, and a float holds every value exactly.
enum { COMMON_CLOCK_WRAP = 3600000, COMMON_HELD_MAX = 1000000 };
inline int COMMON_advance_clock(int clock, int step = 1) { return (clock + step) % COMMON_CLOCK_WRAP; }
// Ticks a button has been held: 1 on the tick of the press, 0 while it is up,
// and no more than COMMON_HELD_MAX however long it is held.
inline int COMMON_count_held(int held, int down) { return !down ? 0 : held < COMMON_HELD_MAX ? held + 1 : held; }
// The mouse buttons' bits in Allegro's mouse_b.
enum { COMMON_MOUSE_LEFT = 1, COMMON_MOUSE_RIGHT = 2 };
// Counts the ticks each mouse button has been held (COMMON_count_held), from mouse_b.
inline void COMMON_count_buttons_held(int *left_held, int *right_held) {
    *left_held = COMMON_count_held(*left_held, mouse_b & COMMON_MOUSE_LEFT);
    *right_held = COMMON_count_held(*right_held, mouse_b & COMMON_MOUSE_RIGHT);
}
// A click is the tick a button goes down: a button held on is not clicked again.
inline bool COMMON_clicked(int held_ticks) { return held_ticks == 1; }

void game_heartbeat();   // 60 Hz timer callback
void sample_framerate(); // 1 Hz timer callback
// Rescales mouse_x from display pixels into logical-screen units (once a frame).
void COMMON_fixup_mouse_coords();

// ---- platform setup ------------------------------------------------------
enum { COMMON_PATH_MAX = 4096 };

extern float common_aspect_ratio;            // logical width / height
extern float common_effective_display_width; // logical width in units (height is COMMON_DISPLAY_H)
extern char common_user_home_path[COMMON_PATH_MAX];
extern GLuint common_gamefont; // 0 when the font image is missing
extern int common_have_joysticks;

// Sets common_user_home_path (done by COMMON_setup): HOME, or when it is unset
// or empty the home in the password database; empty when there is none or the
// name is too long to hold (a cut name would be some other folder).
void COMMON_find_home_path();

// Non-zero (-1) when dir holds a data tree (any of gfx/, snd/, bgm/, lvl/).
int COMMON_has_data_tree(const char *dir);
// The folder the game plays from: the first of places (null entries skipped)
// that holds a data tree; the game tries its own folder (a build tree), then
// the installed data tree. With none, places[0], where each missing file is
// then reported.
const char *COMMON_find_data_dir(const char *const places[], int count);

// Opens Allegro, the OpenGL display, sound, input and the timers. Returns 0 on
// success; on failure it has already said why on standard error.
int COMMON_setup(int fullscreen);
// Sets the C library's heap to keep its free memory (called first by setup).
void COMMON_keep_heap_still();
void COMMON_shutdown();

// ---- textures and sprites --------------------------------------------------
// Which levels a texture keeps: mipmaps for a picture drawn smaller than it
// is, or the full-size level alone for one drawn at about its own size (the
// mipmaps would take a third more memory and their making time, unused).
enum COMMON_texture_levels { COMMON_MIPMAPPED, COMMON_FULL_SIZE_ONLY };
// Loads a TGA or PCX image as a texture (left bound). A missing or unreadable
// image is reported and replaced by a one-pixel green texture.
GLuint COMMON_load_texture(const char *path, COMMON_texture_levels levels = COMMON_MIPMAPPED);
// The same for a picture drawn edge to edge, whose sides must not wrap round:
// wrap is GL_CLAMP (the edge fades into the clear border, as gems and the
// cursor have it) or GL_CLAMP_TO_EDGE (the edge pixels go on, as the wipes need).
GLuint COMMON_load_clamped_texture(const char *path, GLint wrap);
// Non-zero when path is a TGA or PCX file whose header and data Allegro's
// loader can read safely (sides 1..4096, complete run-length rows).
int COMMON_check_image(const char *path);
// Reports a missing or unreadable image as the loader does, without loading
// it (for a picture loaded later, when it is first needed); non-zero when the
// loader can read it.
int COMMON_vet_image(const char *path);
// Non-zero when path is a PCM WAV or an XM module whose headers, sizes and
// pattern data Allegro's and DUMB's readers can take safely.
int COMMON_check_sound(const char *path);
void COMMON_bind_texture(GLuint texture);
void COMMON_draw_sprite(GLuint texture, float x, float y, float z, int width, int height);
// Draws one quad at once (not batched) as a triangle fan, in the current
// state: four corners (x, y, z each) and their texture coordinates (u, v each).
void COMMON_draw_quad(const GLfloat vertices[12], const GLfloat uv[8]);
// Draws a whole picture at once (not batched) stretched over the box from
// (left, top) to (right, bottom) at depth 0, blended by its alpha times alpha:
// the round's Ready, Go, win and loss banners.
void COMMON_draw_blended_picture(GLuint texture, float left, float top, float right, float bottom, float alpha);
// Corner brightness: top-left, top-right, bottom-right, bottom-left.
void COMMON_draw_lit_sprite(GLuint texture, float x, float y, float z, int width, int height, float top_left,
                            float top_right, float bottom_right, float bottom_left);
// Sprites and glyphs are gathered into one batch (fixed client-side arrays) and
// sent with one glDrawArrays per run of the same texture; each quad keeps the
// colour current when it was queued. The batch is sent before anything else
// touches OpenGL (see the wrappers at the end of this file) and before the
// buffer swap, so the screen shows exactly what drawing each sprite at once
// would show. COMMON_set_sprite_batching(0) draws every sprite at once instead
// (the reference the pixel tests compare the batch with).
void COMMON_flush_sprites();
void COMMON_set_sprite_batching(int on);
// Sprites queued and not yet sent (0 when nothing waits).
extern int common_sprites_queued;
// Draw calls the batch has sent since the start (a figure for the benchmark).
extern long common_sprite_draw_calls;
// Records the colour later sprites are queued with (the glColor wrappers call it).
void COMMON_track_colour(float r, float g, float b, float a);
void COMMON_to_ortho();
void COMMON_to_perspective();
void COMMON_look_at(float eye_x, float eye_y, float eye_z, float target_x, float target_y, float target_z);
// Ends a frame: COMMON_step_music, buffer swap, clear, frame count.
void COMMON_flip_buffer();

// ---- bitmap font text ------------------------------------------------------
// Draws text as size x size glyphs, each placed size + spacing after the last.
void COMMON_glprint(GLuint texture, float x, float y, float z, float size, float spacing, const char *text);
// The width COMMON_glprint covers with text: the first glyph's left edge to the last one's right edge.
float COMMON_text_width(const char *text, float size, float spacing);
// A see-through black backing panel (opacity alpha) that keeps text or a picture
// drawn over it readable; leaves alpha blending on and texturing enabled.
void COMMON_draw_panel(float left, float top, float right, float bottom, float alpha);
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
// One frame of music: the fade, then feeding the stream. COMMON_flip_buffer
// runs it for every frame shown; a frame ticked but not shown runs it alone.
void COMMON_step_music();

// ---- reports and sounds ------------------------------------------------------
// Writes the report header "\n<source>, <function>(), line <n>: " (in red when
// red is non-zero) and then the formatted message, on standard error.
void COMMON_report(int red, const char *source_file, const char *function, int line, const char *format, ...)
    __attribute__((format(printf, 5, 6)));
#define COMMON_REPORT(red, ...) COMMON_report((red), __FILE__, __func__, __LINE__, __VA_ARGS__)

// Loads a sound effect; a missing file is reported as "missing sound: <path>",
// an unreadable one as "unreadable sound: <path>", and either is replaced by a
// silent one-sample placeholder.
SAMPLE *COMMON_load_sample(const char *path, const char *source_file, const char *function, int line);
#define COMMON_LOAD_SAMPLE(path) COMMON_load_sample((path), __FILE__, __func__, __LINE__)
// Plays a sound effect once at full volume, centred, at its own pitch (not
// while the sound is muted).
void COMMON_play_sample(SAMPLE *sample);

// ---- crash-safe files ----------------------------------------------------------
// Longest file content handed to a merge or leftover callback (its first bytes).
enum { COMMON_MERGE_MAX = 4096 };

// Called with the target's current content (empty when there is none) just
// before the new content is written, so the caller can fold it into its data.
typedef void (*COMMON_merge_fn)(const unsigned char *current, size_t size, void *context);
// Called for each temporary file that a killed write left behind: its content,
// and whether it is newer than the file it was meant to replace.
typedef void (*COMMON_leftover_fn)(const unsigned char *content, size_t size, bool newer, void *context);

// Replaces the file at path with size bytes of data so that, whatever happens
// (a kill, a full disk), the file holds either its old or its new content. A
// symbolic link is followed to its target, which is replaced beside itself: a
// temporary "<target>.XXXXXX" is written and flushed to disk, renamed over the
// target, and the folder flushed. The file keeps its mode (0644 less the umask
// when it is new). A target that exists but is not a readable regular file is
// left alone. Writes (and merge) run under a lock on the folder that other
// copies of the game take too. On failure returns false with "<path>: <reason>"
// in why; the old file is then untouched and no temporary file stays.
bool COMMON_write_file_atomically(const char *path, const void *data, size_t size, char *why, size_t why_size,
                                  COMMON_merge_fn merge = nullptr, void *context = nullptr);
// Reads at most size bytes from the start of path (through symbolic links) if it
// is a regular file, never blocking: a FIFO or a folder in its place is refused.
// The count read, or -1 with "<path>: <reason>" in why.
long COMMON_read_file(const char *path, void *buffer, size_t size, char *why, size_t why_size);
// Hands each temporary file left by a killed write of path to take (if given),
// then removes it. Returns how many were removed.
int COMMON_clear_atomic_leftovers(const char *path, COMMON_leftover_fn take = nullptr, void *context = nullptr);

// ---- keeping the sprite batch in order ----------------------------------------
// Every OpenGL call the game makes that draws, reads, or changes state a queued
// sprite depends on first sends the queued sprites, so the order of drawing on
// screen stays the order of the calls. The colour calls only record the colour,
// which queued sprites keep per vertex. (A function-like macro does not expand
// inside itself, so each name still reaches the real OpenGL function.)
#define COMMON_SPRITE_BARRIER() (common_sprites_queued ? COMMON_flush_sprites() : (void)0)
#define COMMON_BEFORE_GL(call) (COMMON_SPRITE_BARRIER(), call)
#define glAlphaFunc(...) COMMON_BEFORE_GL(glAlphaFunc(__VA_ARGS__))
#define glBegin(...) COMMON_BEFORE_GL(glBegin(__VA_ARGS__))
#define glBindTexture(...) COMMON_BEFORE_GL(glBindTexture(__VA_ARGS__))
#define glBlendFunc(...) COMMON_BEFORE_GL(glBlendFunc(__VA_ARGS__))
#define glClear(...) COMMON_BEFORE_GL(glClear(__VA_ARGS__))
#define glClearColor(...) COMMON_BEFORE_GL(glClearColor(__VA_ARGS__))
#define glColorPointer(...) COMMON_BEFORE_GL(glColorPointer(__VA_ARGS__))
#define glDeleteTextures(...) COMMON_BEFORE_GL(glDeleteTextures(__VA_ARGS__))
#define glDisable(...) COMMON_BEFORE_GL(glDisable(__VA_ARGS__))
#define glDisableClientState(...) COMMON_BEFORE_GL(glDisableClientState(__VA_ARGS__))
#define glDrawArrays(...) COMMON_BEFORE_GL(glDrawArrays(__VA_ARGS__))
#define glEnable(...) COMMON_BEFORE_GL(glEnable(__VA_ARGS__))
#define glEnableClientState(...) COMMON_BEFORE_GL(glEnableClientState(__VA_ARGS__))
#define glFinish(...) COMMON_BEFORE_GL(glFinish(__VA_ARGS__))
#define glFlush(...) COMMON_BEFORE_GL(glFlush(__VA_ARGS__))
#define glFogf(...) COMMON_BEFORE_GL(glFogf(__VA_ARGS__))
#define glFrustum(...) COMMON_BEFORE_GL(glFrustum(__VA_ARGS__))
#define glGetFloatv(...) COMMON_BEFORE_GL(glGetFloatv(__VA_ARGS__))
#define glGetIntegerv(...) COMMON_BEFORE_GL(glGetIntegerv(__VA_ARGS__))
#define glGetTexParameteriv(...) COMMON_BEFORE_GL(glGetTexParameteriv(__VA_ARGS__))
#define glLoadIdentity(...) COMMON_BEFORE_GL(glLoadIdentity(__VA_ARGS__))
#define glMatrixMode(...) COMMON_BEFORE_GL(glMatrixMode(__VA_ARGS__))
#define glOrtho(...) COMMON_BEFORE_GL(glOrtho(__VA_ARGS__))
#define glPopMatrix(...) COMMON_BEFORE_GL(glPopMatrix(__VA_ARGS__))
#define glPushMatrix(...) COMMON_BEFORE_GL(glPushMatrix(__VA_ARGS__))
#define glReadBuffer(...) COMMON_BEFORE_GL(glReadBuffer(__VA_ARGS__))
#define glReadPixels(...) COMMON_BEFORE_GL(glReadPixels(__VA_ARGS__))
#define glRectf(...) COMMON_BEFORE_GL(glRectf(__VA_ARGS__))
#define glRotated(...) COMMON_BEFORE_GL(glRotated(__VA_ARGS__))
#define glRotatef(...) COMMON_BEFORE_GL(glRotatef(__VA_ARGS__))
#define glScalef(...) COMMON_BEFORE_GL(glScalef(__VA_ARGS__))
#define glTexCoordPointer(...) COMMON_BEFORE_GL(glTexCoordPointer(__VA_ARGS__))
#define glTexEnvi(...) COMMON_BEFORE_GL(glTexEnvi(__VA_ARGS__))
#define glTexImage2D(...) COMMON_BEFORE_GL(glTexImage2D(__VA_ARGS__))
#define glTexParameterf(...) COMMON_BEFORE_GL(glTexParameterf(__VA_ARGS__))
#define glTexParameteri(...) COMMON_BEFORE_GL(glTexParameteri(__VA_ARGS__))
#define glTranslated(...) COMMON_BEFORE_GL(glTranslated(__VA_ARGS__))
#define glTranslatef(...) COMMON_BEFORE_GL(glTranslatef(__VA_ARGS__))
#define glVertexPointer(...) COMMON_BEFORE_GL(glVertexPointer(__VA_ARGS__))
inline void common_gl_color(float r, float g, float b, float a) {
    COMMON_track_colour(r, g, b, a);
    (glColor4f)(r, g, b, a);
}
inline float common_unit(GLubyte level) { return float(level) / 255.0f; }
#define glColor3f(r, g, b) common_gl_color((r), (g), (b), 1.0f)
#define glColor4f(r, g, b, a) common_gl_color((r), (g), (b), (a))
#define glColor3ub(r, g, b) common_gl_color(common_unit(r), common_unit(g), common_unit(b), 1.0f)
#define glColor4ub(r, g, b, a) common_gl_color(common_unit(r), common_unit(g), common_unit(b), common_unit(a))
