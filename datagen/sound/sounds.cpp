// sounds.cpp -- generates the sound effects: the turn click, the five match
// chimes, the countdown chimes, the win fanfare, the loss phrase and the menu
// start sparkle (16-bit mono WAV, 44100 Hz, softly faded at both ends).
#include "formats/output.h"
#include "formats/wav.h"
#include "sections.h"
#include "sound/synth.h"

#include <cstdio>

namespace {
constexpr double kFadeInS = 0.002;  // no click where a sound starts
constexpr double kFadeOutS = 0.03;  // nor where it ends
constexpr double kClickPeak = 0.40; // peak levels, well below full scale
constexpr double kChimePeak = 0.50;
constexpr double kPhrasePeak = 0.55;
constexpr int kMatchSounds = 5;

void save_sound(const char *relative, Wave w, double peak) {
    synth_normalise(w, peak);
    synth_fade_edges(w, kFadeInS, kFadeOutS);
    if (!write_wav16(output_path(relative), synth_to_pcm16(w), kSynthRate, 1))
        output_failed(relative);
}

// A soft wooden tick with a breath of noise: one quarter turn of the gems.
Wave rotate_click() {
    Wave w;
    synth_add_struck(w, 0.0, synth_note_hz(91), 0.07, TIMBRE_MARIMBA, 0.6); // G6
    synth_add_struck(w, 0.0, synth_note_hz(79), 0.07, TIMBRE_MARIMBA, 0.4); // G5
    synth_add_noise(w, 0.0, 0.02, 1500.0, 6000.0, 0.35, 220.0, 7);
    return w;
}

// Match chime n (1..5): the higher the combo, the higher and fuller the chime.
Wave match_chime(int n) {
    static const int kRoot[kMatchSounds] = {72, 74, 76, 79, 81}; // C5 D5 E5 G5 A5
    const double root = kRoot[n - 1];
    Wave w;
    synth_add_struck(w, 0.0, synth_note_hz(root), 0.7, TIMBRE_CHIME, 0.8);
    synth_add_struck(w, 0.05, synth_note_hz(root + 12), 0.6, TIMBRE_GLOCK, 0.35);
    if (n >= 3)
        synth_add_struck(w, 0.10, synth_note_hz(root + 7), 0.55, TIMBRE_CHIME, 0.35);
    if (n >= 4)
        synth_add_struck(w, 0.15, synth_note_hz(root + 16), 0.5, TIMBRE_GLOCK, 0.25);
    if (n >= 5)
        synth_add_struck(w, 0.20, synth_note_hz(root + 24), 0.5, TIMBRE_GLOCK, 0.2);
    return w;
}

Wave ready_chime() {
    Wave w;
    synth_add_struck(w, 0.0, synth_note_hz(81), 0.55, TIMBRE_BELL, 0.8); // A5
    synth_add_struck(w, 0.0, synth_note_hz(69), 0.55, TIMBRE_SOFT, 0.3); // A4
    return w;
}

Wave go_chime() {
    Wave w;
    synth_add_struck(w, 0.0, synth_note_hz(93), 0.9, TIMBRE_BELL, 0.6);  // A6
    synth_add_struck(w, 0.0, synth_note_hz(88), 0.9, TIMBRE_BELL, 0.45); // E6
    synth_add_struck(w, 0.0, synth_note_hz(81), 0.9, TIMBRE_BELL, 0.5);  // A5
    synth_add_struck(w, 0.0, synth_note_hz(69), 0.9, TIMBRE_SOFT, 0.4);  // A4
    return w;
}

// A rising horn call that lands on a bright major chord with sparkles.
Wave win_fanfare() {
    Wave w;
    const int call[] = {67, 72, 76}; // G4 C5 E5
    const double step = 0.12;
    for (int k = 0; k < 3; ++k)
        synth_add_struck(w, k * step, synth_note_hz(call[k]), 0.3, TIMBRE_HORN, 0.5);
    const int chord[] = {72, 76, 79, 84}; // C5 E5 G5 C6
    for (int note : chord)
        synth_add_struck(w, 3 * step, synth_note_hz(note), 1.1, TIMBRE_HORN, 0.35);
    const int sparkle[] = {91, 96, 100}; // G6 C7 E7
    for (int k = 0; k < 3; ++k)
        synth_add_struck(w, 3 * step + 0.08 * k, synth_note_hz(sparkle[k]), 0.6, TIMBRE_GLOCK, 0.12);
    return w;
}

// A gentle falling phrase on a soft, breathy voice, ending low and unresolved.
Wave loss_phrase() {
    Wave w;
    const double flute[] = {1.0, 0.15, 0.05};
    const int notes[] = {67, 64, 62, 59}; // G4 E4 D4 B3
    const double starts[] = {0.0, 0.28, 0.56, 0.84};
    const double lengths[] = {0.36, 0.36, 0.36, 0.9};
    for (int k = 0; k < 4; ++k)
        synth_add_held(w, starts[k], synth_note_hz(notes[k]), lengths[k], flute, 3, 0.45, 0.04, 0.12,
                       k == 3 ? 12.0 : 4.0);
    synth_add_struck(w, 0.84, synth_note_hz(47), 0.9, TIMBRE_SOFT, 0.25); // B2 underneath
    return w;
}

// A quick upward sparkle over a soft swell: the menu's "here we go".
Wave start_sparkle() {
    Wave w;
    const int notes[] = {72, 76, 79, 84, 88}; // C5 E5 G5 C6 E6
    for (int k = 0; k < 5; ++k)
        synth_add_struck(w, 0.055 * k, synth_note_hz(notes[k]), 0.6, TIMBRE_CHIME, 0.5);
    const double swell[] = {1.0, 0.3, 0.1};
    synth_add_held(w, 0.0, synth_note_hz(60), 0.8, swell, 3, 0.2, 0.15, 0.45, 0.0);
    return w;
}
} // namespace

void gen_sounds() {
    save_sound("snd/rotate.wav", rotate_click(), kClickPeak);
    for (int n = 1; n <= kMatchSounds; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "snd/match%d.wav", n);
        save_sound(name, match_chime(n), kChimePeak);
    }
    save_sound("snd/ready.wav", ready_chime(), kChimePeak);
    save_sound("snd/go.wav", go_chime(), kChimePeak);
    save_sound("snd/win.wav", win_fanfare(), kPhrasePeak);
    save_sound("snd/loss.wav", loss_phrase(), kPhrasePeak);
    save_sound("snd/start.wav", start_sparkle(), kChimePeak);
}
