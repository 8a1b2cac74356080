// audio.h -- the background music (one XM track at a time, its fade) and the
// sound effects, both silent while the sound is muted.
#pragma once

// Allegro's and DUMB's types, by name only: their headers stay with audio.cpp.
struct SAMPLE;
struct DUH;
struct AL_DUH_PLAYER;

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
// Stops and unloads the music, leaving no track current (at shutdown).
void COMMON_stop_music();

// Loads a sound effect; a missing file is reported as "missing sound: <path>",
// an unreadable one as "unreadable sound: <path>", and either is replaced by a
// silent one-sample placeholder.
SAMPLE *COMMON_load_sample(const char *path, const char *source_file, const char *function, int line);
#define COMMON_LOAD_SAMPLE(path) COMMON_load_sample((path), __FILE__, __func__, __LINE__)
// Plays a sound effect once at full volume, centred, at its own pitch (not
// while the sound is muted).
void COMMON_play_sample(SAMPLE *sample);
