#pragma once
// Shared helpers of the GL tests: the compile context made current for a test, small decoded frames
// with padded rows, and read-back of a texture.

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gl/ShaderCompiler.h"

extern "C" {
#include <libavutil/frame.h>
}

class CColorParameter;
class CGLPainter;
class VideoTexture;

// Whether the run demands GL: the test command sets FW_REQUIRE_GL=1, and then a test that cannot get
// what it draws with (an EGL context, an X server for the on-screen device) fails instead of skipping.
// Local runs without the variable may skip.
bool glRequired();

// Ends the test when the compile context has no EGL context: a failure when GL is required, else a
// skip. For test bodies and SetUp (both return void).
#define FW_GL_CONTEXT_OR_SKIP() FW_GL_UNAVAILABLE_IF(!glContextAvailable(), "no EGL context available")

// Ends the test when `condition` holds: a failure with `reason` when GL is required, else a skip.
#define FW_GL_UNAVAILABLE_IF(condition, reason)                                       \
    do {                                                                              \
        if (condition) {                                                              \
            if (glRequired()) {                                                       \
                GTEST_FAIL() << (reason) << " (GL is required: FW_REQUIRE_GL=1)";    \
            }                                                                         \
            GTEST_SKIP() << (reason);                                                 \
        }                                                                             \
    } while (false)

// Whether the process-wide compile context exists.
bool glContextAvailable();

// Makes the compile context current for each test, and gives a painter.
class GlFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CGLPainter& painter();

    bool current_ = false;
};

struct Rgba {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 0;
};

// A frame of that format with rows padded beyond the width (64-byte aligned rows).
AVFrame* makeFrame(int format, int width, int height);
// An 8-bit 4:2:0 frame (YUV420P or NV12) whose every sample is drawn at random (fixed seed), the
// extremes 0 and 255 included: neighbouring chroma samples differ by up to the whole range, so any
// difference in a chroma filter's rounding shows.
AVFrame* noiseFrame(int format, int width, int height, unsigned seed);
// A smooth 8-bit 4:2:0 frame (YUV420P or NV12): luma rises to the right (downwards when `vertical`),
// one chroma channel downwards and the other to the right, so that a shifted, flipped or differently
// sited sampling shows as a difference, while one linear resampling before or after a colour change
// gives nearly the same levels.
AVFrame* gradientFrame(int format, int width, int height, bool vertical = false);
// A colour description of that matrix and range (AVCOL_SPC_*, AVCOL_RANGE_*).
CColorParameter described(int matrix, int range);
// Fills an 8-bit 4:2:0 frame (YUV420P or NV12) with constant samples.
void fillYuv8(AVFrame* frame, int y, int u, int v);
// Fills a 10-bit 4:2:0 frame (YUV420P10LE or P010LE) with constant 10-bit samples.
void fillYuv10(AVFrame* frame, int y, int u, int v);

// One picture of FFmpeg's testsrc2 source, width x height (odd sizes too), converted by ffmpeg to
// YUV420P and stored in a frame of `format` (YUV420P or YUVJ420P, the same samples) with padded rows;
// made in `folder`, null when ffmpeg fails.
AVFrame* testsrc2Frame(int format, int width, int height, const std::string& folder);

// Converts an 8-bit planar 4:2:0 frame with the painter's three-plane program, each plane in a
// single-channel texture of its own, into an RGBA picture of the frame's size, read back as
// readTexture does.
std::vector<uint8_t> drawThreePlanes(CGLPainter& painter, const AVFrame* frame, const CColorParameter& colour);

// The largest and the mean difference of two pictures' bytes; a largest of 256 when their sizes
// differ or they are empty.
struct PictureDifference {
    int largest = 0;
    double mean = 0.0;
};
PictureDifference comparePictures(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
// The largest difference of R, G or B between two RGBA pictures of width x height over the pixels
// whose neighbours up to `radius` away in `reference` have its colour (inside areas of one colour),
// with the count of those pixels.
struct FlatDifference {
    int largest = 0;
    int count = 0;
};
FlatDifference compareFlatAreas(const std::vector<uint8_t>& reference, const std::vector<uint8_t>& other, int width,
                                int height, int radius);

// Reads the texture's picture back (bottom row first) through a framebuffer.
std::vector<uint8_t> readTexture(VideoTexture* texture);
Rgba pixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y);

// Clears a width x height target to `background`, sets the painter's viewport (with `scale`), runs
// `draw` with source-alpha blending, as the preview draws its overlays, and reads the target back.
std::vector<uint8_t> drawOverlay(CGLPainter& painter, int width, int height, double scale, Rgba background,
                                 const std::function<void()>& draw);

// The preview and an export drawing at the same time: two threads, each with an offscreen context of
// its own in the compile context's share group, current while its calls run. `prepare(i)` runs on
// each thread in turn (one at a time: references drawn alone), then both run `race(i)` at the same
// moment, then `finish(i)` (releases what the context made). Returns for each thread whether its
// context could be made (a thread without one runs nothing).
std::array<bool, 2> raceOnTwoSharedContexts(const std::function<void(int)>& prepare,
                                            const std::function<void(int)>& race,
                                            const std::function<void(int)>& finish);

// A digit picture for the painter's numbers: w x h, its top half opaque white, its bottom half clear
// (so that a picture drawn upside down shows).
struct DigitPicture {
    int digit = 0;
    bool doubleSize = false;
    int width = 0;
    int height = 0;
};

// Writes the pictures as "<digit>.png" / "<digit>_2x.png" into `folder` with FFmpeg; true when all
// were written.
bool writeDigitPictures(const std::string& folder, const std::vector<DigitPicture>& pictures);
