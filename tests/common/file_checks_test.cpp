// file_checks_test.cpp -- the image and sound checks with no display: the game's
// own data passes, and cut, overlong or foreign files are refused.
#include "harness.h"

#include "bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The build folder, beside this program, holds the generated data tree.
std::string data_dir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

} // namespace

TEST(FileChecksTest, ImageChecksPassWellFormedPicturesAndRefuseBrokenOnes) {
    ScratchDir dir;
    for (const ImageFile &image : well_formed_images()) {
        ASSERT_TRUE(write_file(image.name, image.bytes));
        EXPECT_TRUE(COMMON_check_image(image.name)) << image.name;
    }
    for (const ImageFile &image : broken_images()) {
        // Must stop the test on failure: a file that was never written is refused too, as the last
        // line shows, and the case would pass without testing its content.
        ASSERT_TRUE(write_file(image.name, image.bytes));
        EXPECT_FALSE(COMMON_check_image(image.name)) << image.name;
    }
    EXPECT_FALSE(COMMON_check_image("not-there.tga"));
}

TEST(FileChecksTest, GameImagesPassTheCheck) {
    int checked = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(data_dir() + "/gfx")) {
        const std::string path = entry.path().string();
        const std::string ext = entry.path().extension().string();
        // The comparison is case-sensitive, so other files in the tree, and names ending in
        // capitals, are passed over and not counted.
        if (ext != ".tga" && ext != ".pcx")
            continue;
        EXPECT_TRUE(COMMON_check_image(path.c_str())) << path;
        ++checked;
    }
    // Without a minimum, a folder with no pictures would pass, as the loop would have checked
    // nothing.
    EXPECT_GE(checked, 20) << "the build writes the game's pictures";
}

// ---- sound files: checked before Allegro's and DUMB's readers see them -----------

struct SoundFile {
    // Also the name the bytes are written under, so its extension is part of the case: module.wav
    // and sound.xm hold good data of the other kind and must still be refused.
    const char *name;
    Bytes bytes;
};

TEST(FileChecksTest, SoundChecksPassTheGameDataAndRefuseBrokenFiles) {
    std::vector<std::string> data_files;
    for (const char *folder : {"/snd", "/bgm"})
        for (const auto &entry : std::filesystem::directory_iterator(data_dir() + folder))
            data_files.push_back(entry.path().string());
    ASSERT_GE(data_files.size(), 12u);
    for (const std::string &path : data_files)
        EXPECT_TRUE(COMMON_check_sound(path.c_str())) << path;

    // The broken files are mostly edits of these two, which have just passed the check as part of
    // the data tree, so a refusal comes from the edit.
    const Bytes wav = read_file(data_dir() + "/snd/rotate.wav");
    const Bytes xm = read_file(data_dir() + "/bgm/99.xm");
    const size_t fmt = chunk_at(wav, "fmt "), data = chunk_at(wav, "data");
    const XmPlaces places = xm_places(xm);
    // The helpers return 0 for a place they cannot find. Going on with 0 would put the edits at
    // the start of the file and break something other than what the case names.
    ASSERT_TRUE(fmt && data && places.note && places.instrument);
    // WAV edits count from a chunk's id: + 4 is its length, and in "fmt " + 8 is the format tag, +
    // 10 the channels, + 12 the rate and + 22 the bits per sample. overlong_data claims the whole
    // file's size, more than can follow the data header; half_frame claims one byte less than what
    // follows it. In the XM, 58 is the version, 68 the channel count and 80 the start of the order
    // table; a pattern header has its rows at + 5 and its packed size at + 7.
    const SoundFile broken[] = {
        {"empty.wav", {}},
        {"text.wav", Bytes{'R', 'I', 'F', 'F', 'h', 'e', 'l', 'l', 'o'}},
        {"negative_length.wav", with(wav, data + 4, le32(0x80000000u))},
        {"overlong_data.wav", with(wav, data + 4, le32(uint32_t(wav.size())))},
        {"cut_data.wav", cut(wav, wav.size() - 7)},
        {"cut_chunk_after_data.wav", joined(wav, Bytes{'d', 'a', 't', 'a', 0x97, 0x75})},
        {"half_frame.wav", with(wav, data + 4, le32(uint32_t(wav.size() - data - 8 - 1)))},
        {"not_pcm.wav", with(wav, fmt + 8, {3})},
        {"three_channels.wav", with(wav, fmt + 10, {3})},
        {"no_rate.wav", with(wav, fmt + 12, le32(0))},
        {"twelve_bits.wav", with(wav, fmt + 22, {12})},
        {"no_format.wav", with(wav, fmt, {'j', 'u', 'n', 'k'})},
        {"module.wav", xm},
        {"empty.xm", {}},
        {"cut_header.xm", cut(xm, 200)},
        {"cut_samples.xm", cut(xm, xm.size() - 1)},
        {"wrong_version.xm", with(xm, 58, {0x02, 0x01})},
        {"no_channels.xm", with(xm, 68, {0, 0})},
        {"order_past_patterns.xm", with(xm, 80, {0xff})},
        {"rows_ffff.xm", with(xm, places.pattern + 5, {0xff, 0xff})},
        {"packed_ffff.xm", with(xm, places.pattern + 7, {0xff, 0xff})},
        {"note_ff.xm", with(xm, places.note, {0xff})},
        {"instrument_ff.xm", with(xm, places.instrument, {0xff})},
        {"sound.xm", wav},
        {"sound.ogg", wav},
    };
    ScratchDir dir;
    for (const SoundFile &sound : broken) {
        SCOPED_TRACE(sound.name);
        ASSERT_TRUE(write_file(sound.name, sound.bytes));
        EXPECT_FALSE(COMMON_check_sound(sound.name));
    }
}
