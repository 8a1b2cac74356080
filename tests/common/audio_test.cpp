// audio_test.cpp -- the background music (one track at a time, the fade, files
// missing or broken) and the sound effects' placeholders, on the real platform.
#include "platform.h"

#include "bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

// ---- background music ---------------------------------------------------------------

class MusicTest : public CommonTest {
  protected:
    // A scratch data tree whose bgm/ holds the menu tune under the given names.
    void SetUp() override {
        // Read before the scratch folder is made, and kept in memory so that
        // BrokenModuleIsNotHandedToDumb can damage a copy of it.
        menu_tune_ = read_file(harness_data_dir() + "/bgm/99.xm");
        ASSERT_GT(menu_tune_.size(), 1000u) << "the build writes bgm/99.xm";
        dir_ = std::make_unique<ScratchDir>();
        std::filesystem::create_directory("bgm");
        ASSERT_TRUE(write_file("bgm/99.xm", menu_tune_));
        ASSERT_TRUE(write_file("bgm/07.xm", menu_tune_));
        ASSERT_TRUE(write_file("bgm/123.xm", menu_tune_));
        // Starts with the signature text of a real XM module, so a check that looked no further
        // than those first bytes would accept it.
        ASSERT_TRUE(write_file("bgm/05.xm", std::string("Extended Module: this is no module at all")));
    }
    void TearDown() override {
        // Comes before the folder is dropped, while bgm/ is known to hold no 00.xm.
        COMMON_set_bgm(0); // no file: the music stops
        dir_.reset();
    }
    // Frames until the fade is done, up to a limit.
    static int frames_until_faded(int limit) {
        // Counts from 1 and looks at the flag after each flip, since the flip is what moves the
        // fade on: 112 means the flag was set during the 112th flip. A flag left over from an
        // earlier fade would give 1, and reaching the limit gives -1.
        for (int frame = 1; frame <= limit; ++frame) {
            COMMON_flip_buffer();
            if (common_bgm_fade_done)
                return frame;
        }
        return -1;
    }
    Bytes menu_tune_;
    std::unique_ptr<ScratchDir> dir_;
};

TEST_F(MusicTest, SameTrackTwiceStartsItOnce) {
    COMMON_set_bgm(99);
    ASSERT_NE(common_duhplyr, nullptr);
    AL_DUH_PLAYER *const player = common_duhplyr;
    COMMON_flip_buffer();
    COMMON_set_bgm(99);
    EXPECT_EQ(common_duhplyr, player);
    EXPECT_EQ(COMMON_get_bgm(), 99);
}

TEST_F(MusicTest, FadeIsDoneOnThe112thFrameAndStaysFadedForTheSameTrack) {
    COMMON_set_bgm(99);
    ASSERT_NE(common_duhplyr, nullptr);
    EXPECT_EQ(common_bgm_fade_done, 0);
    COMMON_fade_bgm();
    // A raised flag holds -1, not 1, so a comparison with 1 would fail here.
    EXPECT_EQ(common_should_fade_bgm, -1);
    EXPECT_EQ(frames_until_faded(200), 112);
    EXPECT_EQ(common_bgm_fade_done, -1);
    EXPECT_LT(common_duhvol, 0.01f);

    // Asking for the track that is already current must not undo the fade: volume and flag stay as
    // they were, even after another frame. Only a different number resets them, as the next test
    // shows.
    COMMON_set_bgm(99);
    COMMON_flip_buffer();
    EXPECT_EQ(common_bgm_fade_done, -1);
    EXPECT_LT(common_duhvol, 0.01f);
}

TEST_F(MusicTest, NewTrackClearsTheFade) {
    COMMON_set_bgm(99);
    COMMON_fade_bgm();
    ASSERT_EQ(frames_until_faded(200), 112);
    // 07.xm has the same bytes as 99.xm, so it is the changed number that counts as a new track,
    // not changed content.
    COMMON_set_bgm(7);
    ASSERT_NE(common_duhplyr, nullptr);
    EXPECT_EQ(common_bgm_fade_done, 0);
    EXPECT_EQ(common_should_fade_bgm, 0);
    EXPECT_FLOAT_EQ(common_duhvol, 0.96f);
}

struct TrackFileCase {
    int track;
    bool plays;
};

TEST_F(MusicTest, TrackNumbersNameTwoDigitFiles) {
    // Numbers are padded on the left to at least two digits: 7 opens 07.xm and 123 opens 123.xm.
    // 70 must not find 07.xm, and 1 has no 01.xm here.
    const TrackFileCase cases[] = {{7, true}, {123, true}, {99, true}, {1, false}, {70, false}};
    for (const TrackFileCase &c : cases) {
        SCOPED_TRACE(c.track);
        std::string err = capture_stderr([&] { COMMON_set_bgm(c.track); });
        // The number is remembered even when nothing plays.
        EXPECT_EQ(COMMON_get_bgm(), c.track);
        EXPECT_EQ(common_duhplyr != nullptr, c.plays);
        char missing[64];
        std::snprintf(missing, sizeof missing, "missing music: ./bgm/%02d.xm", c.track);
        EXPECT_EQ(err.find(missing) != std::string::npos, !c.plays) << "a missing track is reported: " << err;
    }
}

TEST_F(MusicTest, GarbageModuleIsReportedAndSilent) {
    const std::string err = capture_stderr([] { COMMON_set_bgm(5); });
    EXPECT_EQ(COMMON_get_bgm(), 5);
    EXPECT_EQ(common_duhplyr, nullptr);
    EXPECT_EQ(common_duh, nullptr);
    EXPECT_NE(err.find("unreadable music: ./bgm/05.xm"), std::string::npos) << err;
    COMMON_flip_buffer(); // no player to feed
}

struct SilentFadeCase {
    const char *why;
    int track;
};

// The fade has to count frames without a player, or code waiting for common_bgm_fade_done would
// wait forever after a missing or broken track.
TEST_F(MusicTest, FadeWithoutATrackStillCompletesAfter112Frames) {
    const SilentFadeCase cases[] = {{"missing file", 42}, {"garbage file", 5}};
    for (const SilentFadeCase &c : cases) {
        SCOPED_TRACE(c.why);
        // The first case ends with the done flag set. If it survived into the second,
        // frames_until_faded would return 1 instead of 112.
        COMMON_set_bgm(99); // a fresh fade state
        capture_stderr([&] { COMMON_set_bgm(c.track); });
        ASSERT_EQ(common_duhplyr, nullptr);
        COMMON_fade_bgm();
        EXPECT_EQ(frames_until_faded(300), 112);
    }
}

TEST_F(CommonTest, UnreadableSoundIsReportedAsUnreadableAndSilent) {
    const Bytes wav = read_file(harness_data_dir() + "/snd/rotate.wav");
    ScratchDir dir;
    // The length field follows the four-byte chunk id, hence the + 4. Read as a signed 32-bit
    // number, 0xfffffff0 is -16.
    ASSERT_TRUE(write_file("negative.wav", with(wav, chunk_at(wav, "data") + 4, le32(0xfffffff0u))));
    SAMPLE *broken = nullptr, *missing = nullptr;
    const std::string err = capture_stderr([&] {
        broken = COMMON_LOAD_SAMPLE("negative.wav");
        missing = COMMON_LOAD_SAMPLE("./snd/not-there.wav");
    });
    EXPECT_NE(err.find("unreadable sound: negative.wav"), std::string::npos) << err;
    EXPECT_EQ(err.find("missing sound: negative.wav"), std::string::npos) << err;
    EXPECT_NE(err.find("missing sound: ./snd/not-there.wav"), std::string::npos) << err;
    for (SAMPLE *sample : {broken, missing}) {
        // A failed load still gives a sample, so callers can play and destroy it without a null
        // test. Both are destroyed here, so each load must return one of its own.
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->len, 1u) << "the silent placeholder";
        COMMON_play_sample(sample);
        destroy_sample(sample);
    }
}

TEST_F(MusicTest, BrokenModuleIsNotHandedToDumb) {
    Bytes tune = menu_tune_;
    // One note byte is changed in an otherwise good module. 0xff lies beyond the XM note range,
    // which ends at 97 (key off), so the header alone cannot reveal the damage.
    tune[xm_places(tune).note] = 0xff;
    ASSERT_TRUE(write_file("bgm/06.xm", tune));
    const std::string err = capture_stderr([] { COMMON_set_bgm(6); });
    EXPECT_EQ(common_duh, nullptr);
    EXPECT_NE(err.find("unreadable music: ./bgm/06.xm"), std::string::npos) << err;
}
