// datagen_audio_test.cpp -- the generated sounds and music: every WAV loads
// with Allegro as clean 16-bit mono audio, every XM loads with DUMB, lasts a
// minute or more, loops, and renders audible music that never clips at the
// game's volume.
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
constexpr int kRate = 44100;
constexpr float kGameVolume = 0.96f;       // the volume the game starts every track at
constexpr float kDelta = 65536.0f / kRate; // DUMB position units per output sample
constexpr long kChunk = 4096;              // frames rendered per call
constexpr int kFullScale = 32767;
constexpr int kNoClipLimit = 32000;   // peaks stay clear of the rails
constexpr double kSilentRms = 200.0;  // below this a stretch counts as silence
constexpr int kUnsignedZero = 0x8000; // Allegro keeps 16-bit samples unsigned

struct SoundCase {
    const char *path;
    double min_seconds;
    double max_seconds;
};

const SoundCase kSounds[] = {
    {"./snd/rotate.wav", 0.03, 0.25}, {"./snd/match1.wav", 0.3, 1.2}, {"./snd/match2.wav", 0.3, 1.2},
    {"./snd/match3.wav", 0.3, 1.2},   {"./snd/match4.wav", 0.3, 1.2}, {"./snd/match5.wav", 0.3, 1.2},
    {"./snd/ready.wav", 0.2, 0.9},    {"./snd/go.wav", 0.3, 1.5},     {"./snd/win.wav", 0.8, 2.5},
    {"./snd/loss.wav", 0.8, 2.5},     {"./snd/start.wav", 0.3, 1.5},
};

const char *const kTracks[] = {"./bgm/99.xm", "./bgm/01.xm", "./bgm/02.xm", "./bgm/03.xm",
                               "./bgm/04.xm", "./bgm/05.xm", "./bgm/06.xm"};

int signed_at(const SAMPLE *s, long i) { return int(static_cast<const unsigned short *>(s->data)[i]) - kUnsignedZero; }

// Peak and RMS of a stretch of interleaved 16-bit audio.
struct Level {
    int peak = 0;
    double rms = 0.0;
};

Level level_of(const std::vector<short> &pcm) {
    Level l;
    double sum = 0.0;
    for (short v : pcm) {
        l.peak = std::max(l.peak, std::abs(int(v)));
        sum += double(v) * v;
    }
    l.rms = pcm.empty() ? 0.0 : std::sqrt(sum / double(pcm.size()));
    return l;
}

// Renders `seconds` of stereo audio from DUMB position `start` (in 1/65536 s).
std::vector<short> render(DUH *duh, long start, double seconds) {
    std::vector<short> out;
    DUH_SIGRENDERER *sr = duh_start_sigrenderer(duh, 0, 2, start);
    if (!sr)
        return out;
    std::vector<short> buf(size_t(kChunk) * 2);
    long left = long(seconds * kRate);
    while (left > 0) {
        const long n = duh_render(sr, 16, 0, kGameVolume, kDelta, std::min(left, kChunk), buf.data());
        if (n <= 0)
            break;
        out.insert(out.end(), buf.begin(), buf.begin() + n * 2);
        left -= n;
    }
    duh_end_sigrenderer(sr);
    return out;
}

class DatagenAudioTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { harness_start(); }
};

TEST_F(DatagenAudioTest, EverySoundLoadsAsModerate16BitMonoAt44100) {
    for (const SoundCase &c : kSounds) {
        SCOPED_TRACE(c.path);
        SAMPLE *s = load_sample(c.path);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->bits, 16);
        EXPECT_EQ(s->stereo, 0);
        EXPECT_EQ(s->freq, kRate);
        const double seconds = double(s->len) / kRate;
        EXPECT_GE(seconds, c.min_seconds);
        EXPECT_LE(seconds, c.max_seconds);
        int peak = 0;
        for (unsigned long i = 0; i < s->len; ++i)
            peak = std::max(peak, std::abs(signed_at(s, long(i))));
        EXPECT_GT(peak, kFullScale / 5) << "too quiet";
        EXPECT_LT(peak, kFullScale * 3 / 4) << "too loud beside the music";
        destroy_sample(s);
    }
}

TEST_F(DatagenAudioTest, SoundsStartAndEndAtSilenceSoTheyDoNotClick) {
    constexpr long kEdge = 16; // the outermost samples
    constexpr int kQuiet = kFullScale / 200;
    for (const SoundCase &c : kSounds) {
        SCOPED_TRACE(c.path);
        SAMPLE *s = load_sample(c.path);
        ASSERT_NE(s, nullptr);
        const long len = long(s->len);
        for (long i = 0; i < kEdge; ++i) {
            EXPECT_LE(std::abs(signed_at(s, i)), kQuiet) << "start, sample " << i;
            EXPECT_LE(std::abs(signed_at(s, len - 1 - i)), kQuiet) << "end, sample " << len - 1 - i;
        }
        destroy_sample(s);
    }
}

TEST_F(DatagenAudioTest, MatchChimesRiseInPitchWithTheCombo) {
    // The opening 40 ms holds only the chime's own note: count its zero crossings.
    constexpr long kWindow = kRate / 25;
    int previous = 0;
    for (int n = 1; n <= 5; ++n) {
        char path[32];
        std::snprintf(path, sizeof path, "./snd/match%d.wav", n);
        SCOPED_TRACE(path);
        SAMPLE *s = load_sample(path);
        ASSERT_NE(s, nullptr);
        int crossings = 0;
        for (long i = 1; i < kWindow && i < long(s->len); ++i)
            if ((signed_at(s, i - 1) < 0) != (signed_at(s, i) < 0))
                ++crossings;
        EXPECT_GT(crossings, previous);
        previous = crossings;
        destroy_sample(s);
    }
}

TEST_F(DatagenAudioTest, EveryTrackLoadsAndLastsOneToTwoMinutes) {
    for (const char *path : kTracks) {
        SCOPED_TRACE(path);
        DUH *quick = dumb_load_xm_quick(path); // what the game loads
        EXPECT_NE(quick, nullptr);
        if (quick)
            unload_duh(quick);
        DUH *duh = dumb_load_xm(path);
        ASSERT_NE(duh, nullptr);
        const double seconds = duh_get_length(duh) / 65536.0;
        EXPECT_GE(seconds, 60.0);
        EXPECT_LE(seconds, 120.0);
        unload_duh(duh);
    }
}

TEST_F(DatagenAudioTest, EveryTrackPlaysThroughAudibleAndUnclippedAtTheGameVolume) {
    constexpr double kStretch = 4.0; // seconds per checked stretch
    for (const char *path : kTracks) {
        SCOPED_TRACE(path);
        DUH *duh = dumb_load_xm(path);
        ASSERT_NE(duh, nullptr);
        const double seconds = duh_get_length(duh) / 65536.0;
        const std::vector<short> pcm = render(duh, 0, seconds);
        ASSERT_GE(pcm.size(), size_t(seconds * kRate) * 2 - 2 * kChunk);
        const Level whole = level_of(pcm);
        EXPECT_LT(whole.peak, kNoClipLimit) << "clips";
        EXPECT_GT(whole.rms, 1000.0) << "too quiet";
        // No stretch of the tune falls silent.
        const size_t per = size_t(kStretch * kRate) * 2;
        for (size_t at = 0; at + per <= pcm.size(); at += per) {
            const Level part = level_of(std::vector<short>(pcm.begin() + long(at), pcm.begin() + long(at + per)));
            EXPECT_GT(part.rms, kSilentRms) << "silent at " << double(at) / 2 / kRate << " s";
        }
        unload_duh(duh);
    }
}

TEST_F(DatagenAudioTest, EveryTrackLoopsBackToItsStartAndKeepsPlaying) {
    for (const char *path : kTracks) {
        SCOPED_TRACE(path);
        DUH *duh = dumb_load_xm(path);
        ASSERT_NE(duh, nullptr);
        const long length = duh_get_length(duh);
        // The last two seconds and the two after the loop point.
        const std::vector<short> pcm = render(duh, length - 2 * 65536, 4.0);
        ASSERT_EQ(pcm.size(), size_t(4 * kRate) * 2);
        const size_t half = pcm.size() / 2;
        EXPECT_GT(level_of(std::vector<short>(pcm.begin(), pcm.begin() + long(half))).rms, kSilentRms);
        EXPECT_GT(level_of(std::vector<short>(pcm.begin() + long(half), pcm.end())).rms, kSilentRms);
        unload_duh(duh);
    }
}

TEST_F(DatagenAudioTest, EveryTrackHasItsOwnTempo) {
    constexpr size_t kBpmOffset = 78; // after the 60-byte intro and eight header words
    std::vector<int> tempos;
    for (const char *path : kTracks) {
        const std::vector<unsigned char> bytes = read_file(path);
        ASSERT_GT(bytes.size(), kBpmOffset + 1) << path;
        tempos.push_back(bytes[kBpmOffset] | (bytes[kBpmOffset + 1] << 8));
    }
    std::vector<int> sorted = tempos;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    // The menu tune is the calmest.
    EXPECT_EQ(*std::min_element(tempos.begin(), tempos.end()), tempos[0]);
}
} // namespace
