// xm.cpp -- serialises XM modules: header, order table, packed patterns,
// instruments with volume envelopes and delta-encoded 16-bit samples.
#include "formats/xm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Builds a whole XM file in memory and writes it out in one go. xm_encode first has check reject a
// module whose counts or indexes do not fit, then appends the header, the patterns through
// pack_cell and the instruments through write_instrument. The format has no padding or index
// between these parts, so the order and width of the Writer calls are the file layout. xm_write
// treats an empty result as failure and leaves the file untouched.
constexpr uint16_t kXmVersion = 0x0104;
constexpr uint32_t kHeaderSize = 276; // counted from the size field itself
constexpr uint32_t kPatternHeaderSize = 9;
// Covers everything write_instrument emits before the sample header. It must change with those
// fields, because readers use it to find what follows.
constexpr uint32_t kInstrumentHeaderSize = 263;
constexpr uint32_t kSampleHeaderSize = 40;
constexpr uint16_t kFlagLinearFrequencies = 1;
constexpr double kXmBaseRate = 8363.0; // C-4 with relative note 0

constexpr uint8_t kPackFlag = 0x80;
constexpr uint8_t kPackNote = 0x01, kPackInstrument = 0x02, kPackVolume = 0x04, kPackEffect = 0x08, kPackParam = 0x10;
constexpr uint8_t kEnvelopeOn = 1, kEnvelopeSustain = 2;
constexpr uint8_t kSampleLoopForward = 1, kSample16Bit = 0x10;

// Appends little-endian values to a growing buffer; wider values are built from u8.
class Writer {
  public:
    std::vector<uint8_t> bytes;
    void u8(int v) { bytes.push_back(uint8_t(v)); }
    void u16(unsigned v) {
        u8(v & 0xff);
        u8((v >> 8) & 0xff);
    }
    void u32(uint32_t v) {
        u16(v & 0xffff);
        u16(v >> 16);
    }
    // Fixed-width text field, padded with `pad`.
    void text(const std::string &s, size_t width, char pad = ' ') {
        for (size_t i = 0; i < width; ++i)
            u8(i < s.size() ? s[i] : pad);
    }
    void zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
};

// Writes a mask byte and then just the non-zero fields, in the order of the mask bits. An empty
// cell takes the single byte 0x80; note 49 with instrument 1 becomes 0x83, 49, 1.
void pack_cell(Writer &w, const XmCell &c) {
    uint8_t mask = 0;
    if (c.note)
        mask |= kPackNote;
    if (c.instrument)
        mask |= kPackInstrument;
    if (c.volume)
        mask |= kPackVolume;
    if (c.effect)
        mask |= kPackEffect;
    if (c.param)
        mask |= kPackParam;
    w.u8(kPackFlag | mask);
    if (mask & kPackNote)
        w.u8(c.note);
    if (mask & kPackInstrument)
        w.u8(c.instrument);
    if (mask & kPackVolume)
        w.u8(c.volume);
    if (mask & kPackEffect)
        w.u8(c.effect);
    if (mask & kPackParam)
        w.u8(c.param);
}

// Keeps a single message, so a later fault replaces an earlier one.
bool check(const XmModule &mod) {
    const char *problem = nullptr;
    if (mod.channels < 2 || mod.channels > kXmMaxChannels || mod.channels % 2 != 0)
        problem = "channel count must be even, 2 to 32";
    else if (mod.orders.empty() || mod.orders.size() > size_t(kXmMaxOrders))
        problem = "order table must hold 1 to 256 entries";
    else if (mod.patterns.empty() || mod.patterns.size() > 256)
        problem = "pattern count must be 1 to 256";
    else if (mod.instruments.size() > 128)
        problem = "too many instruments";
    else if (mod.restart < 0 || mod.restart >= int(mod.orders.size()))
        problem = "restart position outside the order table";
    for (uint8_t o : mod.orders)
        if (o >= mod.patterns.size())
            problem = "order table names a missing pattern";
    for (const XmPattern &p : mod.patterns)
        if (p.rows < 1 || p.rows > kXmMaxRows || p.cells.size() != size_t(p.rows) * mod.channels)
            problem = "pattern size does not match its rows and channels";
    // The size is cast to int so that a sustain point of -1 compares as below it; compared as
    // unsigned, -1 would be huge and fail.
    for (const XmInstrument &in : mod.instruments)
        if (in.envelope.size() > size_t(kXmMaxEnvelopePoints) || in.sustain_point >= int(in.envelope.size()) ||
            in.loop_start + in.loop_length > int(in.pcm.size()))
            problem = "instrument envelope or loop out of range";
    if (problem)
        std::fprintf(stderr, "xm: module \"%s\": %s\n", mod.name.c_str(), problem);
    return problem == nullptr;
}

void write_instrument(Writer &w, const XmInstrument &in) {
    w.u32(kInstrumentHeaderSize);
    w.text(in.name, 22, '\0');
    w.u8(0); // type
    // The sample count, 0 or 1, decides how the rest of the header is read.
    w.u16(in.pcm.empty() ? 0 : 1);
    if (in.pcm.empty()) {
        // A header without samples is just the first 29 bytes, padded to its size.
        w.zeros(kInstrumentHeaderSize - 29);
        return;
    }
    w.u32(kSampleHeaderSize);
    w.zeros(96); // every note uses sample 0
    for (int i = 0; i < kXmMaxEnvelopePoints; ++i) {
        const bool used = i < int(in.envelope.size());
        // All 12 point slots are written, with unused ones as zero; the point count further down
        // tells how many are real.
        w.u16(used ? in.envelope[i].tick : 0);
        w.u16(used ? in.envelope[i].level : 0);
    }
    w.zeros(kXmMaxEnvelopePoints * 4); // no panning envelope
    w.u8(int(in.envelope.size()));
    w.u8(0);
    // The format has no value for "none", so -1 is written as 0 and the sustain flag in vol_type
    // stays clear.
    w.u8(std::max(in.sustain_point, 0));
    w.u8(0); // volume loop start
    w.u8(0); // volume loop end
    w.u8(0); // panning sustain, loop start, loop end
    w.u8(0);
    w.u8(0);
    uint8_t vol_type = 0;
    if (!in.envelope.empty())
        vol_type |= kEnvelopeOn;
    if (in.sustain_point >= 0)
        vol_type |= kEnvelopeSustain;
    w.u8(vol_type);
    w.u8(0); // panning envelope off
    w.u8(in.vibrato_type);
    w.u8(in.vibrato_sweep);
    w.u8(in.vibrato_depth);
    w.u8(in.vibrato_rate);
    w.u16(unsigned(in.fadeout));
    w.zeros(22); // reserved

    // The sample header; lengths are in bytes.
    w.u32(uint32_t(in.pcm.size() * 2));
    w.u32(uint32_t(in.loop_start * 2));
    w.u32(uint32_t(in.loop_length * 2));
    w.u8(std::clamp(in.volume, 0, kXmMaxVolume));
    w.u8(uint8_t(int8_t(std::clamp(in.finetune, -128, 127))));
    w.u8((in.loop_length > 0 ? kSampleLoopForward : 0) | kSample16Bit);
    w.u8(std::clamp(in.panning, 0, 255));
    w.u8(uint8_t(int8_t(std::clamp(in.relative_note, -96, 95))));
    w.u8(0);
    w.text(in.name, 22, '\0');

    // Sample data, delta-encoded.
    int16_t previous = 0;
    for (int16_t s : in.pcm) {
        // The difference may wrap at 16 bits, and the reader's sum wraps back. From 30000 to
        // -30000 the step is -60000, stored as 5536, and 30000 + 5536 wraps to -30000.
        w.u16(uint16_t(int16_t(s - previous)));
        previous = s;
    }
}
} // namespace

// Splits the distance from the base rate into whole semitones and 1/128 steps. 44100 Hz lies about
// 28.78 semitones up, giving 28 and 100. Floor keeps the fine part non-negative below the base
// too: 8000 Hz gives -1 and 30. The rate must be above zero.
void xm_tune_to_rate(XmInstrument &inst, double rate) {
    const double semitones = 12.0 * std::log2(rate / kXmBaseRate);
    int rel = int(std::floor(semitones));
    int fine = int(std::lround((semitones - rel) * 128.0));
    // Rounding can reach a full semitone, which is carried over because finetune ends at 127.
    if (fine >= 128) {
        fine -= 128;
        ++rel;
    }
    inst.relative_note = rel;
    inst.finetune = fine;
}

double xm_duration_seconds(const XmModule &mod) {
    long rows = 0;
    for (uint8_t o : mod.orders)
        if (o < mod.patterns.size())
            rows += mod.patterns[o].rows;
    // A tick lasts 2.5 / bpm seconds, so one 64-row pattern at speed 6 and 125 bpm takes 7.68
    // seconds.
    return double(rows) * mod.speed * 2.5 / mod.bpm;
}

std::vector<uint8_t> xm_encode(const XmModule &mod) {
    if (!check(mod))
        return {};
    Writer w;
    w.text("Extended Module: ", 17);
    w.text(mod.name, 20);
    w.u8(0x1a);
    w.text("pinecrest-datagen", 20);
    w.u16(kXmVersion);
    w.u32(kHeaderSize);
    w.u16(unsigned(mod.orders.size()));
    w.u16(unsigned(mod.restart));
    w.u16(unsigned(mod.channels));
    w.u16(unsigned(mod.patterns.size()));
    w.u16(unsigned(mod.instruments.size()));
    w.u16(kFlagLinearFrequencies);
    w.u16(unsigned(mod.speed));
    w.u16(unsigned(mod.bpm));
    // The table has a fixed 256 slots, which the header size counts on, so the rest is filled with
    // zeros.
    for (int i = 0; i < kXmMaxOrders; ++i)
        w.u8(i < int(mod.orders.size()) ? mod.orders[i] : 0);

    for (const XmPattern &p : mod.patterns) {
        // Packed apart because its size goes in front of it. The largest pattern, 256 rows by 32
        // channels at 6 bytes a cell, is 49152 bytes and fits the 16-bit field.
        Writer packed;
        for (const XmCell &c : p.cells)
            pack_cell(packed, c);
        w.u32(kPatternHeaderSize);
        w.u8(0); // packing type
        w.u16(unsigned(p.rows));
        w.u16(unsigned(packed.bytes.size()));
        w.bytes.insert(w.bytes.end(), packed.bytes.begin(), packed.bytes.end());
    }
    for (const XmInstrument &in : mod.instruments)
        write_instrument(w, in);
    return w.bytes;
}

bool xm_write(const std::string &path, const XmModule &mod) {
    // Encoding comes before fopen, so a rejected module does not truncate an existing file.
    const std::vector<uint8_t> bytes = xm_encode(mod);
    if (bytes.empty())
        return false;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return (std::fclose(f) == 0) && wrote;
}
