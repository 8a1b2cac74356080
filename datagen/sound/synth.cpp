// synth.cpp -- the generator's synthesiser: additive tones (every partial kept
// below the Nyquist frequency), filtered noise, and the instrument patches the
// music modules are built from.
#include "sound/synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Every phase step in the synthesiser is kTwoPi * hz / kSynthRate, the angle in radians that one
// sample advances.
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPartialLimitHz = 18000.0; // keep partials clear of 22050 Hz
// Instrument samples are played up to an octave above the note they were
// recorded at, so their partials stop at half the usual limit.
constexpr double kPatchPartialLimitHz = 8500.0;
constexpr double kEdgeFadeS = 0.004;   // struck tones: attack ramp
constexpr double kNoteReleaseS = 0.03; // struck tones: fade at the end of their length
constexpr double kPatchPeak = 0.9;     // every instrument sample is normalised to this
// Exactly one period of the fundamental, so the loop joins onto itself. Harmonic k then fits k
// whole periods.
constexpr int kCycleLength = 512;      // frames of a single-cycle loop
// 12800 frames over 100 cycles is 128 frames a cycle. The loop has to be this long because the
// voices drift apart by one whole cycle and are back in step only at its end.
constexpr int kChorusLength = 12800;   // frames of a detuned (chorus) loop
constexpr int kChorusCycles = 100;     // fundamental cycles in a chorus loop
constexpr double kVibratoHz = 5.2;

// --- deterministic noise ----------------------------------------------------
struct Lcg {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The same seed gives
    // the same samples on every run, so the output is repeatable.
    uint32_t state;
    explicit Lcg(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    double next() { // -1..1
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, so only the top 24 are used. They span
        // 0 to 2^24 - 1, which divided by 2^23 and shifted gives -1 up to just under 1.
        return double(state >> 8) / double(1u << 23) - 1.0;
    }
};

// A second-order section (Robert Bristow-Johnson's cookbook forms).
struct Biquad {
    // Coefficients are already divided by a0, so run() needs no division. The defaults pass the
    // input through unchanged.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    // The last two inputs and outputs. Each filter in a chain needs its own set, and one filter
    // must see its samples in order.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    static Biquad lowpass(double hz, double q) { return make(hz, q, false); }
    static Biquad highpass(double hz, double q) { return make(hz, q, true); }
    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

  private:
    static Biquad make(double hz, double q, bool high) {
        // Keeps the corner between 10 Hz and 19845 Hz. At half the sample rate sin(w) would reach
        // 0 and the filter would lose its damping.
        hz = std::clamp(hz, 10.0, kSynthRate * 0.45);
        const double w = kTwoPi * hz / kSynthRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double c = std::cos(w);
        const double a0 = 1.0 + alpha;
        Biquad f;
        if (high) {
            f.b0 = (1.0 + c) / 2.0 / a0;
            // b1 is -2 * b0, so the three b terms sum to zero and a constant offset is removed.
            // The lowpass has b1 = +2 * b0 instead, which cancels the highest frequency.
            f.b1 = -(1.0 + c) / a0;
        } else {
            f.b0 = (1.0 - c) / 2.0 / a0;
            f.b1 = (1.0 - c) / a0;
        }
        f.b2 = f.b0;
        f.a1 = -2.0 * c / a0;
        f.a2 = (1.0 - alpha) / a0;
        return f;
    }
};

// --- struck timbres -----------------------------------------------------------
const Partial kBell[] = {{1.0, 1.0, 1.1},  {1.002, 0.3, 1.3}, {2.0, 0.4, 1.8},  {3.0, 0.15, 2.8},
                         {4.16, 0.2, 4.0}, {5.43, 0.1, 6.0},  {6.79, 0.05, 8.0}};
// Each entry is frequency ratio, amplitude and decay rate per second. A decay of 1.8 leaves
// exp(-1.8), about 17 percent, after one second. Ratios that are not whole numbers give the
// metallic colour.
const Partial kGlock[] = {{1.0, 1.0, 1.8}, {2.76, 0.3, 5.0}, {5.40, 0.12, 9.0}, {8.93, 0.05, 14.0}};
// The 0.999 partial sits just below the fundamental and beats slowly against it: at 440 Hz they
// differ by 0.44 Hz, one beat in a little over two seconds.
const Partial kMarimba[] = {{1.0, 1.0, 5.0}, {3.93, 0.3, 16.0}, {9.1, 0.07, 35.0}, {0.999, 0.2, 4.0}};
const Partial kEpiano[] = {{1.0, 1.0, 1.3}, {2.0, 0.3, 2.2}, {3.0, 0.1, 3.5}, {1.001, 0.25, 1.2}, {13.9, 0.06, 25.0}};
const Partial kChime[] = {{1.0, 1.0, 2.2}, {2.0, 0.3, 3.0}, {2.76, 0.2, 4.0}, {4.07, 0.12, 6.0}, {5.4, 0.08, 8.0}};
const Partial kHorn[] = {{1.0, 1.0, 0.8},  {2.0, 0.7, 1.0}, {3.0, 0.45, 1.4}, {4.0, 0.3, 1.8},
                         {5.0, 0.18, 2.3}, {6.0, 0.1, 2.8}, {7.0, 0.06, 3.3}, {8.0, 0.04, 4.0}};
const Partial kSoft[] = {{1.0, 1.0, 0.9}, {2.0, 0.12, 1.6}, {3.0, 0.04, 2.5}};

// Borrows a static partial array. The count travels with it because the pointer alone loses the
// array's size.
struct TimbreTable {
    const Partial *partials;
    int count;
    double attack_s;
};
// Indexed directly by SynthTimbre, so the rows must stay in the enum's order. A row left out at
// the end would be zero-filled and sound as silence.
const TimbreTable kTimbres[TIMBRE_COUNT] = {
    {kBell, int(std::size(kBell)), kEdgeFadeS},
    {kGlock, int(std::size(kGlock)), kEdgeFadeS},
    {kMarimba, int(std::size(kMarimba)), kEdgeFadeS},
    {kEpiano, int(std::size(kEpiano)), kEdgeFadeS},
    {kChime, int(std::size(kChime)), kEdgeFadeS},
    {kHorn, int(std::size(kHorn)), 0.025},
    {kSoft, int(std::size(kSoft)), 0.01},
};

// Raised-cosine ramp 0..1 over `len` samples.
double ramp(double i, double len) { return i >= len ? 1.0 : 0.5 - 0.5 * std::cos(M_PI * i / len); }

// Only ever grows the wave, filling with silence. That lets several layers be added into one
// buffer in whatever order, whatever their lengths.
void ensure_length(Wave &w, size_t n) {
    if (w.size() < n)
        w.resize(n, 0.0f);
}

// Sum of sines with optional decays into w[start..start+n).
void add_partials(Wave &w, size_t start, size_t n, double hz, const Partial *p, int count, double amp, double attack_s,
                  double limit_hz = kPartialLimitHz) {
    // Done before partials are tested, so a tone whose partials are all too high still occupies
    // its time as silence.
    ensure_length(w, start + n);
    const double attack = attack_s * kSynthRate;
    const double release = kNoteReleaseS * kSynthRate;
    for (int k = 0; k < count; ++k) {
        const double f = hz * p[k].ratio;
        // A partial above the limit would fold back as a wrong pitch. For a glockenspiel E7 near
        // 2637 Hz, ratio 5.40 gives 14240 Hz and stays, while 8.93 gives 23549 Hz and is dropped.
        if (f >= limit_hz)
            continue;
        const double step = kTwoPi * f / kSynthRate;
        // The decay as a factor per sample, so the loop multiplies instead of calling exp each
        // time.
        const double fall = std::exp(-p[k].decay / kSynthRate);
        double level = amp * p[k].amp;
        for (size_t i = 0; i < n; ++i) {
            // Both ramps are 0 at their outer end, so the first and last samples are silent. The
            // release lies inside the n samples and does not lengthen the tone; in a very short
            // tone the two ramps overlap and multiply.
            const double shape = ramp(double(i), attack) * ramp(double(n - 1 - i), release);
            w[start + i] += float(level * shape * std::sin(step * double(i)));
            level *= fall;
        }
    }
}

// Harmonic amplitudes of a plucked string.
int pluck_partials(double hz, double brightness, Partial *out, int max, double limit_hz) {
    // A harmonic with a node near this point is hardly excited. Brightness 0.2 gives 0.13, so
    // harmonic 8 has |sin(1.04 pi)|, only about 0.13.
    const double point = 0.08 + 0.25 * brightness; // pluck position along the string
    int n = 0;
    // Stops at the room in `out` or at the frequency limit, whichever comes first. At C5 (523 Hz)
    // harmonic 16 is 8372 Hz and harmonic 17 is too high; at C2 the limit of 64 entries applies.
    for (int k = 1; k <= max && hz * k < limit_hz; ++k) {
        const double amp = std::fabs(std::sin(M_PI * k * point)) / std::pow(double(k), 1.15);
        // High harmonics die sooner, as on a real string. With brightness 0.55 harmonic 1 decays
        // at about 1.3 per second and harmonic 8 at about 7.1.
        const double decay = (0.7 + 0.45 * std::pow(double(k), 1.2)) * (0.6 + brightness);
        out[n++] = {double(k), amp, decay};
    }
    return n;
}

// --- looped waves ----------------------------------------------------------------
// One loop of `length` frames holding `cycles` periods of harmonics amps[1..n]
// for each detuning in `spread` (extra cycles per loop), with fixed random phases.
Wave looped_wave(int length, int cycles, const double *amps, int n, const int *spread, int voices, uint32_t seed) {
    Wave w(size_t(length), 0.0f);
    Lcg rng(seed);
    for (int v = 0; v < voices; ++v) {
        const int c = cycles + spread[v];
        for (int k = 1; k <= n; ++k) {
            // Skipped before a phase is drawn, so changing an amplitude to or from zero also
            // changes the phases of the harmonics and voices after it.
            if (double(k) * c >= length * 0.45 || amps[k - 1] == 0.0)
                continue;
            // Maps -1..1 onto 0..2 pi. Different phases keep the harmonics and voices from all
            // starting in step.
            const double phase = M_PI * (rng.next() + 1.0);
            // k * c is a whole number of periods per loop, so the wave runs from the last frame
            // into the first without a jump.
            const double step = kTwoPi * double(k) * c / length;
            for (int i = 0; i < length; ++i)
                w[size_t(i)] += float(amps[k - 1] * std::sin(step * i + phase));
        }
    }
    return w;
}

// At a rate of middle C times 512 frames per second, the 512 frames pass once per period of middle
// C. Other notes follow by scaling that rate.
void set_single_cycle(SynthPatch *p, const double *amps, int n, uint32_t seed) {
    const int centre[] = {0};
    p->wave = looped_wave(kCycleLength, 1, amps, n, centre, 1, seed);
    p->c4_rate = kSynthMiddleC * kCycleLength;
    p->loop_start = 0;
    p->loop_length = kCycleLength;
}

// Three voices of 99, 100 and 101 cycles share the loop, so the outer two are 1 percent, about 17
// cents, off the middle one. At middle C the loop, and with it the beating, repeats about every
// 0.38 s.
void set_chorus(SynthPatch *p, const double *amps, int n, uint32_t seed) {
    const int spread[] = {-1, 0, 1};
    p->wave = looped_wave(kChorusLength, kChorusCycles, amps, n, spread, 3, seed);
    p->c4_rate = kSynthMiddleC * kChorusLength / kChorusCycles;
    p->loop_start = 0;
    p->loop_length = kChorusLength;
}

// Attack, decay and release are times in seconds; sustain is a level, with 1.0 meaning no drop
// after the attack.
void set_envelope(SynthPatch *p, double a, double d, double s, double r) {
    p->attack_s = a;
    p->decay_s = d;
    p->sustain = s;
    p->release_s = r;
}

// A one-shot recorded at note `midi` (its playback rate follows from it).
void set_one_shot(SynthPatch *p, double midi) {
    // The rate at which the recording sounds as middle C. A sample made at note 72, an octave
    // above, gets half of 44100, that is 22050.
    p->c4_rate = kSynthRate * kSynthMiddleC / synth_note_hz(midi);
    // Zero length means no loop. The flat envelope then leaves the shape to the decay already in
    // the samples.
    p->loop_length = 0;
    set_envelope(p, 0.0, 0.0, 1.0, 0.12);
}

// Adds into p->wave, so it expects the empty patch that synth_patch() prepares. With the lower
// partial limit the glockenspiel at note 84 loses its 8.93 partial (9345 Hz) but keeps 5.40 (5651
// Hz).
void struck_patch(SynthPatch *p, SynthTimbre t, double midi, double seconds) {
    const TimbreTable &tt = kTimbres[t];
    add_partials(p->wave, 0, size_t(seconds * kSynthRate), synth_note_hz(midi), tt.partials, tt.count, 1.0, tt.attack_s,
                 kPatchPartialLimitHz);
    set_one_shot(p, midi);
}

void pluck_patch(SynthPatch *p, double midi, double seconds, double brightness) {
    // The array size and the maximum passed to pluck_partials() must agree, since it writes up to
    // that many entries.
    Partial partials[64];
    const int n = pluck_partials(synth_note_hz(midi), brightness, partials, 64, kPatchPartialLimitHz);
    add_partials(p->wave, 0, size_t(seconds * kSynthRate), synth_note_hz(midi), partials, n, 1.0, 0.002,
                 kPatchPartialLimitHz);
    set_one_shot(p, midi);
}

// --- drums ------------------------------------------------------------------------
void kick(Wave &w) {
    const size_t n = size_t(0.42 * kSynthRate);
    ensure_length(w, n);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kSynthRate;
        // The pitch drops from 131 Hz towards 46 Hz and is near 51 Hz after 0.1 s.
        const double hz = 46.0 + 85.0 * std::exp(-t * 28.0);
        // The phase is summed step by step because the frequency changes; sin(2 pi * hz * t) would
        // sweep through wrong pitches.
        phase += kTwoPi * hz / kSynthRate;
        const double body = std::exp(-t * 7.5) * ramp(double(i), 0.002 * kSynthRate);
        w[i] += float(body * std::sin(phase));
    }
    synth_add_noise(w, 0.0, 0.012, 800.0, 4000.0, 0.25, 300.0, 11);
}

// Two short tones, at 185 Hz and about 329 Hz, under a longer noise burst that sets the total
// length of 0.28 s.
void snare(Wave &w) {
    const Partial body[] = {{1.0, 0.7, 22.0}, {1.78, 0.35, 30.0}};
    add_partials(w, 0, size_t(0.25 * kSynthRate), 185.0, body, 2, 1.0, 0.001);
    synth_add_noise(w, 0.0, 0.28, 1200.0, 9000.0, 1.1, 16.0, 23);
}

// Three 20 ms bursts start 11 ms apart and so overlap, then a longer tail follows at 33 ms. Each
// has its own seed, so the overlapping noise is not the same sequence twice.
void clap(Wave &w) {
    for (int burst = 0; burst < 3; ++burst)
        synth_add_noise(w, burst * 0.011, 0.02, 900.0, 3500.0, 0.8, 120.0, 31 + burst);
    synth_add_noise(w, 0.033, 0.22, 900.0, 3500.0, 0.8, 18.0, 37);
}

void hat(Wave &w, double seconds, double decay) { synth_add_noise(w, 0.0, seconds, 7000.0, 16000.0, 1.0, decay, 41); }

void shaker(Wave &w) {
    const size_t n = size_t(0.11 * kSynthRate);
    Wave grain;
    // Decay 0 keeps the noise level, as the swell below shapes it. It goes into its own buffer so
    // that only this noise is multiplied.
    synth_add_noise(grain, 0.0, 0.11, 4000.0, 11000.0, 1.0, 0.0, 53);
    ensure_length(w, n);
    for (size_t i = 0; i < n && i < grain.size(); ++i) {
        const double t = double(i) / kSynthRate;
        // Rises linearly for 25 ms and then decays. Both branches meet at 1 there, so the level
        // does not jump.
        const double shape = (t < 0.025) ? t / 0.025 : std::exp(-(t - 0.025) * 40.0);
        w[i] += float(grain[i] * shape);
    }
}

void rim(Wave &w) {
    const Partial click[] = {{1.0, 1.0, 60.0}, {2.3, 0.4, 80.0}};
    add_partials(w, 0, size_t(0.06 * kSynthRate), 1700.0, click, 2, 1.0, 0.0005);
    synth_add_noise(w, 0.0, 0.03, 2000.0, 8000.0, 0.4, 150.0, 61);
}

// At c4_rate = kSynthRate a drum sounds as made when played at middle C; other notes shift its
// pitch and speed. Levels inside a recipe matter only relative to each other, since synth_patch()
// normalises the mix.
void drum_patch(SynthPatch *p, void (*make)(Wave &)) {
    make(p->wave);
    p->c4_rate = kSynthRate;
    p->loop_length = 0;
    set_envelope(p, 0.0, 0.0, 1.0, 0.05);
}

// Both hats use the same noise and differ in length and decay. Each has faded to a few percent
// when it ends: exp(-4.2) here, exp(-3.6) for the open one.
void closed_hat(Wave &w) { hat(w, 0.07, 60.0); }
void open_hat(Wave &w) { hat(w, 0.4, 9.0); }

// --- held instruments ------------------------------------------------------------
// Looped: one cycle of the harmonics (with chorus, three cycles detuned from
// each other), the player's envelope and auto-vibrato. The harmonics are
// listed, or made as a series: harmonic k at exp(-k / rolloff) / k, every one
// (a saw's) or only the odd ones (a square's).
enum HarmonicSeries { HARMONICS_LISTED, HARMONICS_ALL, HARMONICS_ODD };
constexpr int kMostListedHarmonics = 8;
// Sizes the amplitude array in held_patch(), so no row may ask for more.
constexpr int kMostHarmonics = 20;

struct HeldPatch {
    const char *name;
    HarmonicSeries series;
    int harmonics;                       // how many (1 .. kMostHarmonics)
    // A listed row may not ask for more than kMostListedHarmonics, because held_patch() copies
    // that many from here. Unwritten entries are zero.
    double listed[kMostListedHarmonics]; // their amplitudes, when listed
    // A larger value keeps more of the high harmonics. It is a divisor for a series and is not
    // read for a listed row.
    double rolloff;                      // of a series
    bool chorus;
    uint32_t seed; // of the cycles' phases
    struct {
        double attack_s, decay_s, sustain, release_s;
    } envelope;
    struct {
        int depth, rate, sweep; // XM units; all 0: none
    } vibrato;
};

// Rows are found by name, so their order is free. Changing a seed changes the waveform's shape but
// not the strength of its harmonics.
const HeldPatch kHeldPatches[] = {
    // name, series, harmonics, listed, rolloff, chorus, seed, envelope, vibrato
    {"flute", HARMONICS_LISTED, 4, {1.0, 0.1, 0.045, 0.015}, 0, false, 101, {0.06, 0.25, 0.8, 0.25}, {6, 14, 40}},
    {"square", HARMONICS_ODD, 15, {}, 10.0, false, 103, {0.01, 0.3, 0.65, 0.15}, {4, 14, 30}},
    {"saw", HARMONICS_ALL, 16, {}, 9.0, false, 107, {0.01, 0.4, 0.6, 0.2}, {4, 14, 30}},
    {"organ", HARMONICS_LISTED, 8, {1.0, 0.6, 0.35, 0.3, 0, 0.15, 0, 0.12}, 0, false, 109, {0.02, 0, 1.0, 0.1}, {}},
    {"softbass", HARMONICS_LISTED, 4, {1.0, 0.3, 0.1, 0.04}, 0, false, 113, {0.005, 0.6, 0.6, 0.08}, {}},
    {"synthbass", HARMONICS_ALL, 14, {}, 5.0, false, 127, {0.003, 0.25, 0.45, 0.06}, {}},
    {"warmpad", HARMONICS_ALL, 20, {}, 6.0, true, 131, {0.5, 1.0, 0.8, 0.8}, {}},
    {"glasspad", HARMONICS_LISTED, 4, {1.0, 0.35, 0.12, 0.1}, 0, true, 137, {0.3, 0.8, 0.7, 0.9}, {}},
    {"strings", HARMONICS_ALL, 20, {}, 9.0, true, 139, {0.25, 0.5, 0.85, 0.5}, {3, 12, 60}},
};

// For an odd series `harmonics` is the highest number reached, so the square's 15 gives eight
// sines. With rolloff 10 its harmonic 1 is exp(-0.1), about 0.90, and harmonic 3 is exp(-0.3) / 3,
// about 0.25.
void held_patch(SynthPatch *p, const HeldPatch &h) {
    // Must start at zero: an odd series leaves the even entries untouched, and looped_wave() skips
    // zero amplitudes.
    double amps[kMostHarmonics] = {};
    if (h.series == HARMONICS_LISTED)
        std::copy(h.listed, h.listed + h.harmonics, amps);
    else
        for (int k = 1; k <= h.harmonics; k += h.series == HARMONICS_ODD ? 2 : 1)
            amps[k - 1] = std::exp(-double(k) / h.rolloff) / k;
    if (h.chorus)
        set_chorus(p, amps, h.harmonics, h.seed);
    else
        set_single_cycle(p, amps, h.harmonics, h.seed);
    set_envelope(p, h.envelope.attack_s, h.envelope.decay_s, h.envelope.sustain, h.envelope.release_s);
    p->vibrato_depth = h.vibrato.depth;
    p->vibrato_rate = h.vibrato.rate;
    p->vibrato_sweep = h.vibrato.sweep;
}

// --- the patch table ---------------------------------------------------------------
struct PatchMaker {
    // The lambdas below capture nothing, which is what lets them convert to this plain function
    // pointer.
    const char *name;
    void (*make)(SynthPatch *);
};

// The numbers are the recorded note and the length in seconds; plucks add a brightness. Recording
// higher leaves fewer partials below the patch limit.
const PatchMaker kPatches[] = {
    {"bell", [](SynthPatch *p) { struck_patch(p, TIMBRE_BELL, 72, 2.2); }},
    {"glock", [](SynthPatch *p) { struck_patch(p, TIMBRE_GLOCK, 84, 1.4); }},
    {"marimba", [](SynthPatch *p) { struck_patch(p, TIMBRE_MARIMBA, 72, 0.8); }},
    {"epiano", [](SynthPatch *p) { struck_patch(p, TIMBRE_EPIANO, 66, 1.8); }},
    {"pluck", [](SynthPatch *p) { pluck_patch(p, 72, 0.9, 0.55); }},
    {"harp", [](SynthPatch *p) { pluck_patch(p, 72, 1.4, 0.3); }},
    {"pluckbass", [](SynthPatch *p) { pluck_patch(p, 36, 1.4, 0.2); }},
    {"kick", [](SynthPatch *p) { drum_patch(p, kick); }},
    {"snare", [](SynthPatch *p) { drum_patch(p, snare); }},
    {"clap", [](SynthPatch *p) { drum_patch(p, clap); }},
    {"hat", [](SynthPatch *p) { drum_patch(p, closed_hat); }},
    {"ohat", [](SynthPatch *p) { drum_patch(p, open_hat); }},
    {"shaker", [](SynthPatch *p) { drum_patch(p, shaker); }},
    {"rim", [](SynthPatch *p) { drum_patch(p, rim); }},
};
} // namespace

// Note 69 is 440 Hz and 12 steps double it, so 60 gives about 261.6 Hz. Fractions of a semitone
// work too.
double synth_note_hz(double midi_note) { return 440.0 * std::pow(2.0, (midi_note - 69.0) / 12.0); }

// Mixes into what `w` already holds and extends it if needed. The result can exceed 1.0, so levels
// are settled later by synth_normalise().
void synth_add_struck(Wave &w, double start_s, double hz, double length_s, SynthTimbre timbre, double amp) {
    const TimbreTable &t = kTimbres[timbre];
    add_partials(w, size_t(start_s * kSynthRate), size_t(length_s * kSynthRate), hz, t.partials, t.count, amp,
                 t.attack_s);
}

void synth_add_held(Wave &w, double start_s, double hz, double length_s, const double *amps, int n, double amp,
                    double attack_s, double release_s, double vibrato_cents) {
    const size_t start = size_t(start_s * kSynthRate);
    const size_t len = size_t(length_s * kSynthRate);
    ensure_length(w, start + len);
    const double attack = attack_s * kSynthRate, release = release_s * kSynthRate;
    double phase = 0.0;
    for (size_t i = 0; i < len; ++i) {
        const double t = double(i) / kSynthRate;
        // 1200 cents make an octave. A depth of 12 cents bends the pitch by at most about 0.7
        // percent each way, and 0 gives a factor of exactly 1.
        const double bend = std::pow(2.0, vibrato_cents * std::sin(kTwoPi * kVibratoHz * t) / 1200.0);
        // Harmonics are multiples of this one running phase, so they stay locked together while
        // the pitch bends.
        phase += kTwoPi * hz * bend / kSynthRate;
        double s = 0.0;
        for (int k = 1; k <= n; ++k)
            if (hz * k < kPartialLimitHz)
                s += amps[k - 1] * std::sin(phase * k);
        w[start + i] += float(amp * s * ramp(double(i), attack) * ramp(double(len - 1 - i), release));
    }
}

// `amp` is the level before filtering, so a narrow band comes out quieter than it suggests. A
// decay of 0 holds the level steady.
void synth_add_noise(Wave &w, double start_s, double length_s, double low_hz, double high_hz, double amp, double decay,
                     uint32_t seed) {
    const size_t start = size_t(start_s * kSynthRate);
    const size_t len = size_t(length_s * kSynthRate);
    ensure_length(w, start + len);
    Lcg rng(seed);
    // Each filter is run twice for a steeper slope. The copies are taken before any sample has
    // passed, so each starts with an empty history of its own.
    Biquad hp1 = Biquad::highpass(low_hz, 0.707), hp2 = hp1;
    Biquad lp1 = Biquad::lowpass(high_hz, 0.707), lp2 = lp1;
    const double fall = std::exp(-decay / kSynthRate);
    // About 44 samples of fade-in, and four times that at the end. Cutting the noise off abruptly
    // would click.
    const double edge = 0.001 * kSynthRate;
    double level = amp;
    for (size_t i = 0; i < len; ++i) {
        const double x = lp2.run(lp1.run(hp2.run(hp1.run(rng.next()))));
        w[start + i] += float(level * x * ramp(double(i), edge) * ramp(double(len - 1 - i), edge * 4));
        level *= fall;
    }
}

// Works in place and keeps the length. A fade time of 0 leaves that edge alone, because ramp()
// returns 1 at once when its length is 0.
void synth_fade_edges(Wave &w, double in_s, double out_s) {
    const double in = in_s * kSynthRate, out = out_s * kSynthRate;
    const size_t n = w.size();
    for (size_t i = 0; i < n; ++i)
        w[i] *= float(ramp(double(i), in) * ramp(double(n - 1 - i), out));
}

namespace {
// Largest magnitude in the wave.
double peak_of(const Wave &w) {
    double peak = 0.0;
    for (float s : w)
        peak = std::max(peak, double(std::fabs(s)));
    return peak;
}
} // namespace

// Scales up as well as down, so it sets the peak and does not merely limit it. Fading after it can
// only lower the peak.
void synth_normalise(Wave &w, double peak) {
    const double now = peak_of(w);
    // An empty or silent wave has no peak to scale by, and dividing by it would fail.
    if (now <= 0.0)
        return;
    const float gain = float(peak / now);
    for (float &s : w)
        s *= gain;
}

std::vector<int16_t> synth_to_pcm16(const Wave &w) {
    std::vector<int16_t> out(w.size());
    // Clamping comes before the cast, because a value outside 16 bits would not survive it. The
    // range is symmetric, so -32768 is not produced; 0.5 becomes 16383.5 and rounds to 16384.
    for (size_t i = 0; i < w.size(); ++i)
        out[i] = int16_t(std::lround(std::clamp(double(w[i]) * 32767.0, -32767.0, 32767.0)));
    return out;
}

// Returns false for an unknown kind, with *out already reset to a default patch. The reset also
// gives the makers the empty wave they add into.
bool synth_patch(const std::string &kind, SynthPatch *out) {
    *out = SynthPatch();
    const PatchMaker *maker =
        std::find_if(std::begin(kPatches), std::end(kPatches), [&](const PatchMaker &m) { return kind == m.name; });
    const HeldPatch *held = std::find_if(std::begin(kHeldPatches), std::end(kHeldPatches),
                                         [&](const HeldPatch &h) { return kind == h.name; });
    // The one-shot table wins if a name stands in both.
    if (maker != std::end(kPatches))
        maker->make(out);
    else if (held != std::end(kHeldPatches))
        held_patch(out, *held);
    else
        return false;
    // Done once here for every kind, since summed partials and noise layers have no fixed peak of
    // their own.
    synth_normalise(out->wave, kPatchPeak);
    return true;
}

const char *synth_patch_names() {
    // Kept by hand: synth_patch() does not read it, so a new row in kPatches or kHeldPatches needs
    // its name added here too.
    return "bell glock marimba epiano pluck harp pluckbass flute square saw organ softbass synthbass warmpad "
           "glasspad strings kick snare clap hat ohat shaker rim";
}
