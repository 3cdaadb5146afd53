// The HEIC loader and the HEIC media resource over real files: heif-enc output, and files packed by
// the test's own HEIF writer from libx265 pictures (single items, tile grids, Exif items, broken
// parameter sets), plus truncated and garbage input.

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "ExifBlocks.h"
#include "HeifWriter.h"
#include "app/CreateMediaFileResource.h"
#include "app/HeicLoader.h"
#include "app/HeicMediaInfo.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "support/SpawnCapture.h"

namespace {

// Lets unique_ptr own a frame that libavutil allocated. av_frame_free takes the address of the
// pointer, so it gets the deleter's own copy, and the frame is released even when an ASSERT leaves
// the test early.
struct HeicLoaderFrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using HeicLoaderFramePtr = std::unique_ptr<AVFrame, HeicLoaderFrameDeleter>;

// Luma of tile t of the grid fixture.
int TileLuma(int t) {
    // The steps of 4 keep neighbouring tiles apart by more than the tests' tolerance of 3, so a
    // swapped tile shows up. Tile 0 has luma 16 and tile 47 has 16 + 188 = 204, which still fits
    // in a byte.
    return 16 + 4 * t;
}

// Holds the encoded pictures that the tests share. The HEVC streams are made once per suite
// because encoding is slow, and each test then packs them into the HEIF file it needs.
class HeicLoaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The folder has to exist before anything else here, because File() goes through media_. A
        // failed ASSERT returns from this function and leaves the later pointers null.
        media_ = new fwtest::TempFolder();
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=640x480:rate=1", "-frames:v", "1",
                                       File("picture.png")}));
        ASSERT_TRUE(fwtest::RunTool({"heif-enc", "-q", "60", "-o", File("encoded.heic"), File("picture.png")}));
        // A 640x480 picture whose top half is white and bottom half black.
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i",
                                       "color=black:s=640x480:r=1,drawbox=x=0:y=0:w=640:h=240:color=white:t=fill",
                                       "-frames:v", "1", "-pix_fmt", "yuv420p", "-c:v", "libx265", "-x265-params",
                                       "log-level=error", "-f", "hevc", File("half.hevc")}));
        // 48 flat 512x512 tiles, tile t at luma 16 + 4t.
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=black:s=512x512:r=25,format=gray,geq=lum=16+4*N",
                                       "-frames:v", "48", "-pix_fmt", "yuv420p", "-c:v", "libx265", "-x265-params",
                                       "keyint=1:bframes=0:qp=4:log-level=error", "-f", "hevc", File("tiles.hevc")}));
        // The streams stay in memory split into parameter sets and pictures, so WriteHalf and
        // WriteGrid can pack them again and again without running the encoder.
        half_ = new heiftest::HevcStream(heiftest::SplitAnnexB(heiftest::ReadFile(File("half.hevc"))));
        tiles_ = new heiftest::HevcStream(heiftest::SplitAnnexB(heiftest::ReadFile(File("tiles.hevc"))));
        // SplitAnnexB starts a picture at each first slice, so these counts show that the split
        // matched the encoded frames. The grid needs exactly 6 x 8 = 48 pictures to give every
        // tile its own luma.
        ASSERT_EQ(1u, half_->pictures.size());
        ASSERT_EQ(48u, tiles_->pictures.size());
    }
    static void TearDownTestSuite() {
        // Deleting a null pointer does nothing, so this also works after a set-up that stopped
        // halfway. The pointers are cleared so that a repeated run starts from the same state.
        delete half_;
        delete tiles_;
        delete media_;
        half_ = nullptr;
        tiles_ = nullptr;
        media_ = nullptr;
    }
    static std::string File(const std::string& name) { return media_->File(name); }

    static heiftest::Bytes ExifWithOrientation(int orientation) {
        // Tag 0x0112 is the Exif orientation, stored as a SHORT. It is the block's only entry, so
        // the rotation a test sees can come from nothing else.
        return exifblocks::Block(true, {exifblocks::Short(true, 0x0112, {static_cast<uint16_t>(orientation)})});
    }

    // The half-white picture as one coded item, with an Exif item when `orientation` > 0.
    static std::string WriteHalf(const std::string& name, int orientation, bool dropSps = false) {
        // An orientation of 0 leaves options.exif empty, and the writer then adds no Exif item at
        // all, which is a different case from an item that says 1 (upright).
        heiftest::Options options;
        options.outputWidth = options.tileWidth = 640;
        options.outputHeight = options.tileHeight = 480;
        options.dropSps = dropSps;
        if (orientation > 0) {
            options.exif = ExifWithOrientation(orientation);
        }
        // EXPECT is used because ASSERT can only stand in a function that returns void. On a write
        // error the path is still returned and the test goes on with a recorded failure.
        EXPECT_TRUE(heiftest::WriteFile(File(name), heiftest::Writer::Write(*half_, options)));
        return File(name);
    }

    static std::string WriteGrid(const std::string& name, bool dropSps = false) {
        heiftest::Options options;
        options.grid = true;
        // The tiles cover 8 x 512 = 4096 by 6 x 512 = 3072, which is 64 columns and 48 rows more
        // than the output size below. The loader therefore has to cut the right and bottom edges.
        options.rows = 6;
        options.columns = 8;
        options.tileWidth = options.tileHeight = 512;
        options.outputWidth = 4032;
        options.outputHeight = 3024;
        options.exif = ExifWithOrientation(1);
        options.dropSps = dropSps;
        EXPECT_TRUE(heiftest::WriteFile(File(name), heiftest::Writer::Write(*tiles_, options)));
        return File(name);
    }

    // Rows are linesize bytes apart, not width bytes, since libavutil may pad them. The
    // coordinates are not checked, so callers stay inside the frame.
    static int Luma(const AVFrame* frame, int x, int y) { return frame->data[0][y * frame->linesize[0] + x]; }

    static fwtest::TempFolder* media_;
    static heiftest::HevcStream* half_;
    static heiftest::HevcStream* tiles_;
};

// The null start values matter when the set-up stops early, as TearDownTestSuite deletes whatever
// these hold.
fwtest::TempFolder* HeicLoaderTest::media_ = nullptr;
heiftest::HevcStream* HeicLoaderTest::half_ = nullptr;
heiftest::HevcStream* HeicLoaderTest::tiles_ = nullptr;

TEST_F(HeicLoaderTest, HeifEncPictureBecomesOneStillTrack) {
    // The raw pointer that comes back is owned by the caller, here through the unique_ptr. The
    // track and the thumbnail are read through the resource, so it has to outlive them.
    std::unique_ptr<MediaFileResource> resource(CreateMediaFileResource(nullptr, File("encoded.heic").c_str(), nullptr));
    ASSERT_NE(nullptr, resource);
    EXPECT_EQ("HEIC", resource->OpenWith());
    EXPECT_NE(nullptr, dynamic_cast<HeicMediaInfo*>(resource.get()));
    EXPECT_TRUE(resource->IsImage());
    EXPECT_FALSE(resource->IsTimeBased());
    EXPECT_EQ(MediaFileResource::MEDIA_IMAGE, resource->GetMediaType());
    ASSERT_EQ(1u, resource->GetTrackCount());
    auto* track = dynamic_cast<CVideoTrack*>(resource->GetTrack(0));
    ASSERT_NE(nullptr, track);
    EXPECT_EQ(640, track->GetWidth());
    EXPECT_EQ(480, track->GetHeight());
    EXPECT_EQ("hevc", std::string(track->GetCodec()));
    // A still has no frame rate of its own, so the track is expected to report a nominal 25/1 for
    // both rates.
    EXPECT_EQ((TrackRational{25, 1}), track->GetFrameRate());
    EXPECT_EQ((TrackRational{25, 1}), track->GetAvgFrameRate());
    EXPECT_EQ((TrackRational{640, 480}), track->GetAspect());  // not reduced
    EXPECT_EQ(0, track->GetRotate());
    EXPECT_EQ(0, track->GetIndex());
    ASSERT_NE(nullptr, resource->GetThumbnail());
    EXPECT_GT(resource->GetThumbnail()->GetWidth(), 0);
    EXPECT_NE(nullptr, resource->GetThumbnail()->GetData());

    // The same file is read through the loader alone, to check the frame that the resource does
    // not show directly.
    HeicLoader loader;
    loader.Open(File("encoded.heic"));
    // The frame belongs to the caller, so it goes straight into the owning pointer.
    HeicLoaderFramePtr frame(loader.GetFrame());
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(AV_PIX_FMT_YUVJ420P, frame->format);
    EXPECT_EQ(640, frame->width);
    EXPECT_EQ(480, frame->height);
    EXPECT_TRUE(loader.GetExifData().empty());  // no Exif item: upright
    EXPECT_EQ(0, loader.GetRotation());
}

// The RGB of a full-range pixel of the frame by the standard's equations for `matrix`.
std::array<double, 3> FullRangeRgb(const AVFrame* frame, int x, int y, int matrix) {
    // These are the BT.601 weights of red and blue, and every matrix not named below falls back to
    // them. Green's weight is what remains to 1, here 0.587.
    double kr = 0.299;
    double kb = 0.114;
    if (matrix == AVCOL_SPC_BT709) {
        kr = 0.2126;
        kb = 0.0722;
    } else if (matrix == AVCOL_SPC_BT2020_NCL) {
        kr = 0.2627;
        kb = 0.0593;
    }
    const double luma = frame->data[0][y * frame->linesize[0] + x];
    // In 4:2:0 one chroma sample serves a 2 x 2 block of pixels, hence the halved coordinates. A
    // value of 128 means no colour, so it is subtracted to get a signed difference.
    const double cb = frame->data[1][(y / 2) * frame->linesize[1] + x / 2] - 128.0;
    const double cr = frame->data[2][(y / 2) * frame->linesize[2] + x / 2] - 128.0;
    const double r = luma + 2.0 * (1.0 - kr) * cr;
    const double b = luma + 2.0 * (1.0 - kb) * cb;
    // Green comes from solving luma = kr*r + kg*g + kb*b. With BT.601 and samples 76, 85, 255, r
    // is 76 + 1.402 * 127 = 254.05, b is 76 - 1.772 * 43 = -0.2 and g is about 0.1, which is
    // nearly pure red. Results can leave 0..255, so the caller clamps them.
    const double g = (luma - kr * r - kb * b) / (1.0 - kr - kb);
    return {r, g, b};
}

// The colours of a picture follow its colour description as libheif reads it (heif-convert is the
// reference): heif-enc's file has none, so libheif's default (BT.601, full range) holds and the
// samples are taken as they are; files packed with an nclx box of BT.709 in limited range, BT.2020
// in full range and a matrix the player cannot read (FCC), which libheif converts itself. Stripes
// of solid colour, each read in its middle.
TEST_F(HeicLoaderTest, ColoursReadAsLibheifReadsTheFile) {
    // Four stripes of 64 columns fill the width of 256. They are wide enough that the middle of
    // each lies far from the edges, where halved chroma mixes neighbouring colours.
    const std::string stripes =
        "color=black:s=256x64:r=1,drawbox=x=0:y=0:w=64:h=64:color=0xFE0000:t=fill,"
        "drawbox=x=64:y=0:w=64:h=64:color=0x00FC00:t=fill,drawbox=x=128:y=0:w=64:h=64:color=0x00FFFF:t=fill,"
        "drawbox=x=192:y=0:w=64:h=64:color=0xC87828:t=fill";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", stripes, "-frames:v", "1", "-pix_fmt", "rgb24",
                                   File("stripes.png")}));
    ASSERT_TRUE(fwtest::RunTool({"heif-enc", "-q", "95", "-o", File("stripes.heic"), File("stripes.png")}));
    struct Case {
        const char* name;
        const char* scale;  // how the HEVC samples are made; empty: heif-enc's file
        int matrix;         // the nclx codes
        int primaries;
        bool fullRange;
        int read;           // the matrix the frame reads with, -1: any (libheif converts these itself)
    };
    const Case cases[] = {
        {"stripes.heic", "", 0, 0, true, AVCOL_SPC_SMPTE170M},
        {"bt709-tv.heic", "out_color_matrix=bt709:out_range=tv", AVCOL_SPC_BT709, 1, false, -1},
        {"bt2020-pc.heic", "out_color_matrix=bt2020:out_range=pc", AVCOL_SPC_BT2020_NCL, 9, true, -1},
        {"fcc-tv.heic", "out_color_matrix=fcc:out_range=tv", AVCOL_SPC_FCC, 1, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty scale marks the file heif-enc has already made. The other cases are encoded and
        // packed here, so their nclx box is known exactly.
        if (c.scale[0] != '\0') {
            const std::string hevc = File(std::string(c.name) + ".hevc");
            // The scale filter converts the RGB stripes to the matrix and range that the nclx box
            // will name. If samples and box disagreed, libheif would decode other colours and the
            // reference would no longer be the stripes.
            ASSERT_TRUE(fwtest::RunFfmpeg({"-i", File("stripes.png"), "-vf", std::string("scale=") + c.scale + ",format=yuv420p",
                                           "-pix_fmt", "yuv420p", "-c:v", "libx265", "-x265-params",
                                           "qp=2:log-level=error", "-f", "hevc", hevc}));
            heiftest::Options options;
            options.outputWidth = options.tileWidth = 256;
            options.outputHeight = options.tileHeight = 64;
            options.nclx = true;
            options.matrix = c.matrix;
            options.primaries = c.primaries;
            options.transfer = 1;
            options.fullRange = c.fullRange;
            const heiftest::HevcStream stream = heiftest::SplitAnnexB(heiftest::ReadFile(hevc));
            ASSERT_TRUE(heiftest::WriteFile(File(c.name), heiftest::Writer::Write(stream, options)));
        }
        const std::string png = File(std::string(c.name) + ".png");
        // The expected pixels come from libheif's own tool and not from the stripe colours. Losses
        // from the encoding are thus in the reference too, and only the reading of the colours is
        // compared.
        ASSERT_TRUE(fwtest::RunTool({"heif-convert", File(c.name), png}));
        const auto reference =
            fwtest::RunCapture({"ffmpeg", "-v", "error", "-i", png, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
        // Three bytes for each of 256 x 64 pixels make 49152. The size is checked first because
        // the loop below indexes the buffer directly.
        ASSERT_TRUE(reference && reference->size() == 256u * 64 * 3);
        HeicLoader loader;
        loader.Open(File(c.name));
        HeicLoaderFramePtr frame(loader.GetFrame());
        ASSERT_NE(nullptr, frame);
        EXPECT_EQ(AV_PIX_FMT_YUVJ420P, frame->format);
        // With -1 the matrix is left open, and the checks below still demand full range and the
        // same matrix in the loader, the frame and the track.
        if (c.read >= 0) {
            EXPECT_EQ(c.read, loader.GetColour().matrix);
        }
        EXPECT_EQ(AVCOL_RANGE_JPEG, loader.GetColour().range);
        EXPECT_EQ(loader.GetColour().matrix, frame->colorspace);
        // The media resource describes the picture as the frame reads.
        std::unique_ptr<MediaFileResource> resource(CreateMediaFileResource(nullptr, File(c.name).c_str(), nullptr));
        ASSERT_NE(nullptr, resource);
        auto* track = dynamic_cast<CVideoTrack*>(resource->GetTrack(0));
        ASSERT_TRUE(track != nullptr && track->GetColorParameter() != nullptr);
        EXPECT_EQ(loader.GetColour().matrix, track->GetColorParameter()->matrix);
        for (int stripe = 0; stripe < 4; ++stripe) {
            // The sampled columns are 32, 96, 160 and 224, the middle of each stripe.
            const int x = 64 * stripe + 32;
            const int y = 32;
            const std::array<double, 3> got = FullRangeRgb(frame.get(), x, y, loader.GetColour().matrix);
            for (int k = 0; k < 3; ++k) {
                // The cast keeps bytes above 127 from turning negative where char is signed. For
                // stripe 1 the red byte is at (32 * 256 + 96) * 3 = 24864.
                const int expected = static_cast<unsigned char>((*reference)[(static_cast<size_t>(y) * 256 + x) * 3 + k]);
                // The clamp brings small overshoots such as -0.2 back to what an 8-bit picture can
                // hold. The tolerance of 3 leaves room for rounding in the two conversions.
                EXPECT_NEAR(std::clamp(got[static_cast<size_t>(k)], 0.0, 255.0), expected, 3.0)
                    << "stripe " << stripe << ", component " << k;
            }
        }
    }
}

TEST_F(HeicLoaderTest, ExifOrientationGivesTheRotation) {
    struct Case {
        int orientation;  // 0: no Exif item
        int rotation;
    };
    // Orientations 6, 3 and 8 are the pure turns. Orientation 5 also mirrors the picture and is
    // expected to give 0, the same as an upright picture and a file with no Exif item.
    for (const Case& c : {Case{6, 90}, Case{3, 180}, Case{8, 270}, Case{5, 0}, Case{1, 0}, Case{0, 0}}) {
        const std::string path = WriteHalf("turned" + std::to_string(c.orientation) + ".heic", c.orientation);
        HeicLoader loader;
        loader.Open(path);
        EXPECT_EQ(c.rotation, loader.GetRotation()) << c.orientation;
        std::unique_ptr<MediaFileResource> resource(CreateMediaFileResource(nullptr, path.c_str(), nullptr));
        ASSERT_NE(nullptr, resource) << c.orientation;
        auto* track = dynamic_cast<CVideoTrack*>(resource->GetTrack(0));
        ASSERT_NE(nullptr, track);
        EXPECT_EQ(c.rotation, track->GetRotate()) << c.orientation;
        EXPECT_EQ(640, track->GetWidth());  // the stored picture's size, before turning

        // One turned case is enough to check that the thumbnail's pixels are rotated as well, not
        // just the reported angle.
        if (c.orientation == 6) {
            // Turned a quarter clockwise: the white top is now the right side.
            const Thumbnail* thumb = resource->GetThumbnail();
            ASSERT_NE(nullptr, thumb);
            // The reads below use columns 1 and width - 2, so a very narrow thumbnail must not get
            // that far.
            ASSERT_GT(thumb->GetWidth(), 4);
            EXPECT_LT(thumb->GetWidth(), thumb->GetHeight());
            // The middle row crosses both halves of the turned picture. Pixels take four bytes,
            // and as the picture is black and white, one byte of each is enough to tell the sides
            // apart.
            const uint8_t* row = thumb->GetData() + (thumb->GetHeight() / 2) * thumb->GetLineSize();
            EXPECT_GT(row[(thumb->GetWidth() - 2) * 4], 200);
            EXPECT_LT(row[1 * 4], 50);
        }
    }
}

TEST_F(HeicLoaderTest, GridTilesAreAssembledAndCutToTheOutputSize) {
    HeicLoader loader;
    loader.Open(WriteGrid("grid.heic"));
    EXPECT_EQ(0, loader.GetRotation());
    HeicLoaderFramePtr frame(loader.GetFrame());
    ASSERT_NE(nullptr, frame);
    ASSERT_EQ(4032, frame->width);
    ASSERT_EQ(3024, frame->height);
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 8; ++c) {
            // Tiles are numbered row by row. Row 2, column 3 is tile 19 with luma 16 + 76 = 92,
            // read at x = 1736, y = 1224, well inside the tile and away from its borders.
            const int t = r * 8 + c;
            EXPECT_NEAR(TileLuma(t), Luma(frame.get(), c * 512 + 200, r * 512 + 200), 3) << r << "," << c;
        }
    }
    // The last column shows 448 columns of its tiles, the last row 464 rows.
    EXPECT_NEAR(TileLuma(7), Luma(frame.get(), 7 * 512, 10), 3);
    // Column 7 * 512 + 447 = 4031 is the last one in the frame, so this and the next two reads
    // touch the cut edges themselves.
    EXPECT_NEAR(TileLuma(7), Luma(frame.get(), 7 * 512 + 447, 10), 3);
    EXPECT_NEAR(TileLuma(40), Luma(frame.get(), 10, 5 * 512 + 463), 3);
    EXPECT_NEAR(TileLuma(47), Luma(frame.get(), 4031, 3023), 3);
    // The tiles are grey, so chroma has to be neutral up to the last sample. That is column 2015
    // of row 1511, in planes of 2016 x 1512.
    EXPECT_NEAR(128, frame->data[1][(3023 / 2) * frame->linesize[1] + 4031 / 2], 3);

    std::unique_ptr<MediaFileResource> resource(CreateMediaFileResource(nullptr, File("grid.heic").c_str(), nullptr));
    ASSERT_NE(nullptr, resource);
    EXPECT_EQ(4032, dynamic_cast<CVideoTrack*>(resource->GetTrack(0))->GetWidth());
}

TEST_F(HeicLoaderTest, FailuresThrowTableTexts) {
    // A real PNG under a .heic name shows that the loader judges the content, since the extension
    // alone would let it pass.
    std::filesystem::copy_file(File("picture.png"), File("real-png.heic"),
                               std::filesystem::copy_options::overwrite_existing);
    struct Case {
        std::string path;
        std::string message;
        std::string function;
    };
    // The first two files fail while loading. Those without a sequence parameter set are
    // well-formed HEIF, so they get through Load and fail only in GetImageData, for a single item
    // and for a grid alike.
    const std::vector<Case> cases = {
        {File("real-png.heic"), "", "Load"},
        {File("missing.heic"), "FILE OPEN ERROR", "Load"},
        {WriteHalf("nosps.heic", 6, true), "HEVC HEADlERROR", "GetImageData"},
        {WriteGrid("grid-nosps.heic", true), "HEVC HEADlERROR", "GetImageData"},
    };
    for (const Case& c : cases) {
        HeicLoader loader;
        try {
            loader.Open(c.path);
            // Reached only when Open returns normally, which would otherwise let the case pass
            // without a check.
            ADD_FAILURE() << "no exception for " << c.path;
        } catch (const MyException& error) {
            if (!c.message.empty()) {
                EXPECT_EQ(c.message, error.Message()) << c.path;
            } else {
                // No exact text is required for the PNG, but the code behind it must be a real
                // error from the table, neither success nor the fallback for unknown codes.
                EXPECT_NE("UNKNOWN ERROR TYPE", error.Message());
                EXPECT_NE("OK", error.Message());
            }
            EXPECT_EQ(c.function, error.Function()) << c.path;
            EXPECT_EQ("../heic/filestream", error.File());
            EXPECT_GT(error.Line(), 0);
        }
    }
    // A loader that never loaded has no frame to give.
    HeicLoader empty;
    // GetFrame reports the missing picture by throwing, while GetRotation has a plain default of 0
    // and can be called at any time.
    EXPECT_THROW(empty.GetFrame(), MyException);
    EXPECT_EQ(0, empty.GetRotation());

    // The media resource turns the exception into a failed probe with a log line.
    LogCapture log;
    EXPECT_EQ(nullptr, CreateMediaFileResource(nullptr, File("real-png.heic").c_str(), nullptr));
    EXPECT_TRUE(log.Has(LOG_WARN, "../heic/filestream"));
}

TEST_F(HeicLoaderTest, OversizedPicturesAreRefusedBeforeDecoding) {
    heiftest::Options options;
    // Only the declared sizes are 20000 wide, the coded picture is still 640 x 480. The refusal
    // therefore has to come from the size in the file's boxes.
    options.outputWidth = options.tileWidth = 20000;
    options.outputHeight = options.tileHeight = 480;
    ASSERT_TRUE(heiftest::WriteFile(File("wide.heic"), heiftest::Writer::Write(*half_, options)));
    HeicLoader loader;
    try {
        loader.Open(File("wide.heic"));
        ADD_FAILURE() << "no exception";
    } catch (const MyException& error) {
        // The text is searched for and not compared whole, so the message may carry more around
        // it.
        EXPECT_NE(std::string::npos, error.Message().find("IMAGE TOO LARGE")) << error.Message();
    }
}

TEST_F(HeicLoaderTest, ErrorTableEnds) {
    EXPECT_STREQ("OK", HeicErrorText(0));
    EXPECT_STREQ("INVALID EXIF DATA", HeicErrorText(31));
    EXPECT_STREQ("HEVC HEADlERROR", HeicErrorText(33));
    // Code 40 is the last with a text of its own. 41 and -1 lie just outside the table on either
    // side and must give the fallback instead of reading past it.
    EXPECT_STREQ("DECODER ERROR", HeicErrorText(40));
    EXPECT_STREQ("UNKNOWN ERROR TYPE", HeicErrorText(41));
    EXPECT_STREQ("UNKNOWN ERROR TYPE", HeicErrorText(-1));
}

TEST_F(HeicLoaderTest, StreamStaysInsideTheFile) {
    ASSERT_TRUE(fwtest::WriteText(File("ten.bin"), "0123456789"));
    FileStreamInterface stream(File("ten.bin"));
    ASSERT_TRUE(stream.IsOpen());
    EXPECT_EQ(10, stream.size());
    char buffer[16] = {};
    EXPECT_EQ(4, stream.read(buffer, 4));
    EXPECT_EQ(4, stream.tell());
    // A refused seek returns false and leaves the position where it was, which the tell() after
    // the two attempts confirms.
    EXPECT_FALSE(stream.absoluteSeek(-1));
    EXPECT_FALSE(stream.absoluteSeek(11));
    EXPECT_EQ(4, stream.tell());
    // Position 10 equals the size and is allowed: it is the end of the file, where a read gives 0
    // bytes. Position 11 was refused above.
    EXPECT_TRUE(stream.absoluteSeek(10));
    EXPECT_EQ(0, stream.read(buffer, 4));
    EXPECT_TRUE(stream.absoluteSeek(8));
    // A read across the end is cut short. From position 8 of 10 bytes, a request for 4 gives the
    // two bytes '8' and '9'.
    EXPECT_EQ(2, stream.read(buffer, 4));
    EXPECT_EQ('8', buffer[0]);

    FileStreamInterface missing(File("nothing-here.bin"));
    EXPECT_FALSE(missing.IsOpen());
    // A file that did not open reports a size of -1, which keeps it apart from an empty file with
    // size 0. Reads, seeks and tell() still work on it and do nothing.
    EXPECT_EQ(-1, missing.size());
    EXPECT_EQ(0, missing.read(buffer, 4));
    EXPECT_FALSE(missing.absoluteSeek(0));
    EXPECT_EQ(0, missing.tell());
}

TEST_F(HeicLoaderTest, TruncatedAndGarbageFilesFailCleanly) {
    const heiftest::Bytes whole = heiftest::ReadFile(WriteHalf("whole.heic", 6));
    const heiftest::Bytes grid = heiftest::ReadFile(WriteGrid("whole-grid.heic"));
    std::vector<heiftest::Bytes> inputs;
    for (const heiftest::Bytes* source : {&whole, &grid}) {
        // The cuts run from an empty file over partial header boxes to a file short of just its
        // last byte. With two sources this gives 12 inputs.
        for (size_t length : {size_t{0}, size_t{7}, size_t{40}, size_t{200}, source->size() / 2, source->size() - 1}) {
            inputs.emplace_back(source->begin(), source->begin() + static_cast<std::ptrdiff_t>(length));
        }
    }
    // The fixed seed gives the same inputs on every run, so a failing index can be reproduced.
    std::mt19937 random(1234);
    for (int i = 0; i < 24; ++i) {
        heiftest::Bytes flipped = i % 2 == 0 ? whole : grid;
        // Flips bytes in the header boxes, where sizes, counts and offsets live.
        const size_t headerEnd = std::min<size_t>(flipped.size(), 900);
        // Four bytes are replaced at random positions. A position can repeat or get its old value
        // back, so a changed file may still be readable.
        for (int k = 0; k < 4; ++k) {
            flipped[random() % headerEnd] = static_cast<uint8_t>(random());
        }
        inputs.push_back(std::move(flipped));
    }
    heiftest::Bytes garbage(5000);
    for (uint8_t& b : garbage) {
        b = static_cast<uint8_t>(random());
    }
    inputs.push_back(garbage);

    for (size_t i = 0; i < inputs.size(); ++i) {
        // Each round overwrites the same file, and WriteFile truncates it first, so nothing of a
        // longer earlier input is left behind.
        const std::string path = File("broken.heic");
        ASSERT_TRUE(heiftest::WriteFile(path, inputs[i]));
        HeicLoader loader;
        // Both outcomes are accepted: a frame that is not null, or a MyException with a text. Any
        // other exception escapes this handler and fails the test.
        try {
            loader.Open(path);
            HeicLoaderFramePtr frame(loader.GetFrame());
            EXPECT_NE(nullptr, frame);
            loader.GetRotation();
        } catch (const MyException& error) {
            EXPECT_FALSE(error.Message().empty()) << i;
        }
        // The same input goes through the media resource, which has to turn a failure into null
        // and must not let the exception out. A resource that does come back has exactly one
        // track.
        std::unique_ptr<MediaFileResource> resource(CreateMediaFileResource(nullptr, path.c_str(), nullptr));
        if (resource != nullptr) {
            EXPECT_EQ(1u, resource->GetTrackCount());
        }
    }
}

}  // namespace
