// audio.cpp -- the background music and the sound effects (see audio.h).
#include "common/audio.h"

#include "common/file_checks.h"
#include "common/report.h"

#include <allegro.h>
#include <aldumb.h>
#include <cstdio>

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

int silent_fade_frames = 0; // frames into a fade requested with no track playing

} // namespace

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
    if (COMMON_file_missing(path)) {
        COMMON_REPORT(-1, "missing music: %s", path);
        return;
    }
    common_duh = COMMON_check_sound(path) ? dumb_load_xm_quick(path) : nullptr;
    if (!common_duh)
        COMMON_REPORT(-1, "unreadable music: %s (%s)", path, COMMON_unreadable_reason(path));
    else
        common_duhplyr = al_start_duh(common_duh, 2, 0, common_sound_muted ? 0.0f : kBgmStartVolume, 4096, 44100);
    common_bgm_fade_done = 0;
    common_duhvol = kBgmStartVolume;
    common_should_fade_bgm = 0;
    silent_fade_frames = 0;
}

int COMMON_get_bgm() { return common_curr_bgm; }

void COMMON_stop_music() {
    stop_music();
    common_curr_bgm = 0;
}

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
    if (COMMON_file_missing(path)) {
        COMMON_report(-1, source_file, function, line, "missing sound: %s", path);
    } else {
        sample = COMMON_check_sound(path) ? load_sample(path) : nullptr;
        if (!sample)
            COMMON_report(-1, source_file, function, line, "unreadable sound: %s (%s)", path,
                          COMMON_unreadable_reason(path));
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
