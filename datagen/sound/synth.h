// synth.h -- sound synthesis for the generator: band-limited waves, bells,
// plucks, soft bass and drums, envelopes and filters, shared by the sound
// effects and the instruments of the music modules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kSynthRate = 44100;          // sample rate of everything we render
constexpr double kSynthMiddleC = 261.6256; // Hz of C-4 (MIDI note 60)

using Wave = std::vector<float>; // mono, nominal range -1..1

// One sine component of a struck tone: frequency ratio to the fundamental,
// starting amplitude, and exponential decay rate (1/s; 0 holds).
struct Partial {
    double ratio;
    double amp;
    double decay;
};

// Named struck timbres; their partial tables live in synth.cpp.
enum SynthTimbre {
    TIMBRE_BELL,    // warm tuned bell
    TIMBRE_GLOCK,   // bright glockenspiel bar
    TIMBRE_MARIMBA, // wooden bar, short
    TIMBRE_EPIANO,  // electric piano tine
    TIMBRE_CHIME,   // airy high chime for effects
    TIMBRE_HORN,    // brassy harmonic stack for fanfares
    TIMBRE_SOFT,    // rounded sine-like tone
    TIMBRE_COUNT
};

// Frequency of a MIDI note number (60 = middle C).
double synth_note_hz(double midi_note);

// Adds a struck tone of the timbre at `start_s` seconds: a short attack, the
// partials' own decays, and a release to silence at the end of `length_s`.
void synth_add_struck(Wave &w, double start_s, double hz, double length_s, SynthTimbre timbre, double amp);
// Adds a held band-limited tone of harmonics amps[k] (k = 1..n) with a linear
// attack and release (a soft, organ-like note for effects), with vibrato.
void synth_add_held(Wave &w, double start_s, double hz, double length_s, const double *amps, int n, double amp,
                    double attack_s, double release_s, double vibrato_cents);
// Adds filtered noise (band between low_hz and high_hz) with an exponential decay.
void synth_add_noise(Wave &w, double start_s, double length_s, double low_hz, double high_hz, double amp, double decay,
                     uint32_t seed);

// Fades the first and last stretch of the wave (no clicks at either end).
void synth_fade_edges(Wave &w, double in_s, double out_s);
// Scales the wave so its largest magnitude is `peak` (0..1).
void synth_normalise(Wave &w, double peak);
// Converts to 16-bit with rounding and clamping.
std::vector<int16_t> synth_to_pcm16(const Wave &w);

// A music instrument's sound and how it wants to be played.
struct SynthPatch {
    Wave wave;                   // the sample
    double c4_rate = kSynthRate; // playback rate (Hz) at which the sample sounds as middle C
    int loop_start = 0;          // frames; loop_length 0 means the sample plays once
    int loop_length = 0;
    double attack_s = 0.0; // volume envelope applied by the player
    double decay_s = 0.0;
    double sustain = 1.0; // 0..1 level held while the key is down
    double release_s = 0.1;
    int vibrato_depth = 0; // the player's auto-vibrato (XM units)
    int vibrato_rate = 0;
    int vibrato_sweep = 0;
};

// Builds the instrument named `kind` ("bell", "pluck", "warmpad", "kick", ...);
// false if the name is unknown.
bool synth_patch(const std::string &kind, SynthPatch *out);
// Every instrument name synth_patch knows, for messages.
const char *synth_patch_names();
