/*
 * Checks that OpenLocalMediaInput opens a plain local media file and turns down paths or file
 * contents that would lead the reader elsewhere. The fixture makes one short clip in a temporary
 * folder shared by the suite, and tests add their own lists and pictures beside it. A successful
 * open hands back a context that the test probes and then closes; a refused one must leave the
 * pointer null. IsRefusedMediaReader is tested on its own, by reader name.
 */
#include "platform/LocalMediaInput.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include "support/MediaFixtures.h"

namespace {

class LocalMediaInputTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so tests may add files to the folder but must
    // leave clip.mp4 as it is.
    static void SetUpTestSuite() {
        folder_ = new fwtest::TempFolder();
        ASSERT_TRUE(fwtest::MakeVideoOnly(folder_->File("clip.mp4"), 1.0));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static fwtest::TempFolder* folder_;
};

fwtest::TempFolder* LocalMediaInputTest::folder_ = nullptr;

TEST_F(LocalMediaInputTest, OpensAPlainLocalFile) {
    AVFormatContext* context = nullptr;
    std::string reason;
    ASSERT_EQ(0, OpenLocalMediaInput(folder_->File("clip.mp4"), &context, &reason)) << reason;
    ASSERT_NE(nullptr, context);
    EXPECT_GE(avformat_find_stream_info(context, nullptr), 0);
    EXPECT_EQ(1u, context->nb_streams);
    CloseLocalMediaInput(&context);
    EXPECT_EQ(nullptr, context);
    CloseLocalMediaInput(&context);  // closing twice is harmless
}

// A path that names a protocol, a device, a folder or nothing is never handed to a reader.
TEST_F(LocalMediaInputTest, RefusesWhatIsNotAPlainFile) {
    const std::string clip = folder_->File("clip.mp4");
    // Several entries wrap the real clip in a protocol prefix, so a refusal there comes from the
    // form of the path and not from a missing file.
    const std::vector<std::string> paths = {
        "",
        "concat:" + clip + "|" + clip,
        "subfile,,start,0,end,100,,:" + clip,
        "file:" + clip,
        "http://127.0.0.1:9/x.mp4",
        "/dev/zero",
        folder_->Path(),
        folder_->File("missing.mp4"),
    };
    for (const std::string& path : paths) {
        AVFormatContext* context = nullptr;
        std::string reason;
        EXPECT_LT(OpenLocalMediaInput(path, &context, &reason), 0) << path;
        EXPECT_EQ(nullptr, context) << path;
        EXPECT_FALSE(reason.empty()) << path;
    }
}

// Lists that name other files are refused whatever their file name says.
TEST_F(LocalMediaInputTest, RefusesFilesThatPointToOtherFiles) {
    const std::string clip = folder_->File("clip.mp4");
    const std::string concatList = folder_->File("list.mp4");
    // FFmpeg knows a concat list by its first line, so the .mp4 name does not hide it, and the
    // entry names a clip that exists.
    ASSERT_TRUE(fwtest::WriteText(concatList, "ffconcat version 1.0\nfile '" + clip + "'\n"));
    const std::string playlist = folder_->File("playlist.m3u8");
    ASSERT_TRUE(fwtest::WriteText(
        playlist, "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" + clip + "\n#EXT-X-ENDLIST\n"));
    const std::string disguisedPlaylist = folder_->File("song.mp3");
    ASSERT_TRUE(fwtest::WriteText(disguisedPlaylist,
                                  "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nhttp://127.0.0.1:9/a.ts\n"
                                  "#EXT-X-ENDLIST\n"));
    for (const std::string& path : {concatList, playlist, disguisedPlaylist}) {
        AVFormatContext* context = nullptr;
        std::string reason;
        EXPECT_LT(OpenLocalMediaInput(path, &context, &reason), 0) << path;
        EXPECT_EQ(nullptr, context) << path;
    }
}

// A file name that looks like an image-sequence pattern is read as that one file; the reader
// never expands it into its neighbours.
TEST_F(LocalMediaInputTest, ImagePatternNameIsReadAsOneFile) {
    ASSERT_TRUE(fwtest::MakePicture(folder_->File("img001.bmp")));  // 160x90 neighbour
    const std::string literal = folder_->File("img%03d.bmp");
    // With -update 1 the image2 writer takes the name literally; without it %03d would be replaced
    // by a number.
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=80x44:rate=1", "-frames:v", "1", "-f",
                                   "image2", "-update", "1", literal}));
    AVFormatContext* context = nullptr;
    std::string reason;
    ASSERT_EQ(0, OpenLocalMediaInput(literal, &context, &reason)) << reason;
    ASSERT_GE(avformat_find_stream_info(context, nullptr), 0);
    ASSERT_EQ(1u, context->nb_streams);
    // The width tells the files apart: 80 is the literal file, 160 would mean the pattern was
    // expanded to img001.bmp.
    EXPECT_EQ(80, context->streams[0]->codecpar->width);
    CloseLocalMediaInput(&context);
}

// FFmpeg joins a reader's aliases with commas, so the match must be on a whole alias:
// "concatenated" is not "concat", and a null name is not refused.
TEST(RefusedMediaReaderTest, MatchesEveryAliasOfAName) {
    EXPECT_TRUE(IsRefusedMediaReader("concat"));
    EXPECT_TRUE(IsRefusedMediaReader("hls,applehttp"));
    EXPECT_TRUE(IsRefusedMediaReader("dash"));
    EXPECT_FALSE(IsRefusedMediaReader("mov,mp4,m4a,3gp,3g2,mj2"));
    EXPECT_FALSE(IsRefusedMediaReader("concatenated"));
    EXPECT_FALSE(IsRefusedMediaReader(nullptr));
}

}  // namespace
