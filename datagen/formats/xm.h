// xm.h -- our writer for FastTracker 2 "Extended Module" files (XM 1.04), the
// music format the game plays through DUMB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kXmMaxChannels = 32;
constexpr int kXmMaxRows = 256;
constexpr int kXmMaxOrders = 256;
constexpr int kXmMaxEnvelopePoints = 12;
constexpr int kXmNoteOff = 97; // the key-off "note"
constexpr int kXmMiddleC = 49; // C-4
constexpr int kXmMaxVolume = 64;

// One cell of a pattern; 0 in a field means "nothing there".
struct XmCell {
    uint8_t note = 0;       // 1..96 (C-0..B-7), kXmNoteOff, or 0
    uint8_t instrument = 0; // 1-based
    uint8_t volume = 0;     // volume column byte (0x10 + 0..64 sets the volume)
    uint8_t effect = 0;
    uint8_t param = 0;
};

struct XmPattern {
    int rows = 64;
    std::vector<XmCell> cells; // rows x channels, row by row

    XmPattern(int row_count, int channels) : rows(row_count), cells(size_t(row_count) * channels) {}
};

struct XmEnvelopePoint {
    uint16_t tick;  // position in ticks from the note start
    uint16_t level; // 0..64
};

// An instrument with one sample (which is all our tunes need).
struct XmInstrument {
    std::string name;
    std::vector<int16_t> pcm;              // 16-bit mono sample data
    int loop_start = 0;                    // in sample frames
    int loop_length = 0;                   // 0: plays once
    int volume = kXmMaxVolume;             // default volume 0..64
    int panning = 128;                     // 0 left .. 255 right
    int relative_note = 0;                 // semitones from C-4 = 8363 Hz
    int finetune = 0;                      // -128..127, 1/128 semitone
    std::vector<XmEnvelopePoint> envelope; // empty: no volume envelope
    int sustain_point = -1;                // index into envelope, -1 none
    int fadeout = 0;                       // volume fade per tick after key-off
    int vibrato_type = 0, vibrato_sweep = 0, vibrato_depth = 0, vibrato_rate = 0;
};

struct XmModule {
    std::string name;
    int channels = 8;
    int speed = 6;   // ticks per row
    int bpm = 125;   // one tick lasts 2.5 / bpm seconds
    int restart = 0; // order position the song loops back to
    std::vector<uint8_t> orders;
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
};

// Sets relative_note and finetune so that C-4 plays the sample at `rate` Hz.
void xm_tune_to_rate(XmInstrument &inst, double rate);
// Seconds from the start until the order table loops (no speed effects used).
double xm_duration_seconds(const XmModule &mod);
// Serialises the module; empty on a structural error (reported on stderr).
std::vector<uint8_t> xm_encode(const XmModule &mod);
// Writes the module to a file; false on any error.
bool xm_write(const std::string &path, const XmModule &mod);
