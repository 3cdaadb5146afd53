/*
 * Builds test pictures, draws them through the painter into textures, and reads the results back
 * as RGBA bytes that tests can compare. GlFixture holds the compile context current for the length
 * of a test, and the drawing and read-back helpers rely on a context being current when they are
 * called. Frames start in makeFrame, which the noise, gradient and testsrc2 makers then fill;
 * pixels come back through readTexture, which the two drawing helpers call after unbinding their
 * own framebuffer. A helper that fails reports it in its result, as a null frame, an empty vector
 * or false. The two-thread race is separate: it makes a context for each thread rather than using
 * the fixture's.
 */
#include "GlTestSupport.h"

#include <algorithm>
#include <barrier>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "support/RunTool.h"
#include "frame/CColorParameter.h"
#include "gl/CGLDevice.h"
#include "gl/CGLPainter.h"
#include "gl/FrameBufferObject.h"
#include "gl/GLDeviceFactory.h"
#include "gl/VideoTexture.h"
#include "platform/EglContext.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace {

// Null until painter() is first called. Later tests in the process get the same object, so a test
// must not count on a freshly made painter.
CGLPainter* gPainter = nullptr;

}  // namespace

// Only the exact text "1" counts: an unset variable, an empty one, "0" or "true" all leave GL
// optional.
bool glRequired() {
    const char* value = std::getenv("FW_REQUIRE_GL");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

bool glContextAvailable() {
    return ShaderCompiler::instance().device()->isReady();
}

void GlFixture::SetUp() {
    // The macro returns from SetUp when there is no context, so current_ stays false. GoogleTest
    // still runs TearDown after a skip or failure here, and the flag is what keeps it from
    // touching GL.
    FW_GL_CONTEXT_OR_SKIP();
    ShaderCompiler& compiler = ShaderCompiler::instance();
    compiler.makeCurrent();
    current_ = true;
}

void GlFixture::TearDown() {
    if (current_) {
        // Must come before doneCurrent, because glGetError needs a current context. It turns an
        // error left behind by any GL call of the test body into a failure of that test.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        ShaderCompiler& compiler = ShaderCompiler::instance();
        compiler.doneCurrent();
        // Each makeCurrent of the test must have had its doneCurrent: a compile context still
        // current here is still locked by this thread, and the next test that takes it on another
        // thread would wait for ever.
        const auto* context = static_cast<const EglContext*>(compiler.getShareContext());
        EXPECT_TRUE(context == nullptr || eglGetCurrentContext() != context->handle())
            << "the test left the compile context current";
    }
}

CGLPainter& GlFixture::painter() {
    // Made once in the compile context and kept: the programs are process-wide anyway.
    if (gPainter == nullptr) {
        gPainter = new CGLPainter();
    }
    return *gPainter;
}

// The caller owns the frame and releases it with av_frame_free; null means the buffers could not
// be allocated. The samples are not a picture yet, since every plane holds only the filler byte.
AVFrame* makeFrame(int format, int width, int height) {
    AVFrame* frame = av_frame_alloc();
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame, 64) < 0) {
        av_frame_free(&frame);
        return nullptr;
    }
    // Make the padding visible: rows must be read with their line size, never their width.
    for (int p = 0; p < 3 && frame->data[p] != nullptr; ++p) {
        // Chroma rows round up, so a height of 5 gives 3 rows. For NV12 the loop ends after two
        // planes because data[2] is null.
        int rows = p == 0 ? height : (height + 1) / 2;
        std::memset(frame->data[p], 0xEE, static_cast<size_t>(frame->linesize[p]) * rows);
    }
    return frame;
}

// Both layouts draw the numbers in the same order, all luma first and then u before v for each
// chroma position. One seed therefore gives the same picture as NV12 and as YUV420P, and the two
// can be compared with each other.
AVFrame* noiseFrame(int format, int width, int height, unsigned seed) {
    AVFrame* frame = makeFrame(format, width, height);
    if (frame == nullptr) {
        return nullptr;
    }
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> level(0, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(level(random));
        }
    }
    for (int y = 0; y < (height + 1) / 2; ++y) {
        for (int x = 0; x < (width + 1) / 2; ++x) {
            if (format == AV_PIX_FMT_NV12) {
                frame->data[1][y * frame->linesize[1] + 2 * x] = static_cast<uint8_t>(level(random));
                frame->data[1][y * frame->linesize[1] + 2 * x + 1] = static_cast<uint8_t>(level(random));
            } else {
                frame->data[1][y * frame->linesize[1] + x] = static_cast<uint8_t>(level(random));
                frame->data[2][y * frame->linesize[2] + x] = static_cast<uint8_t>(level(random));
            }
        }
    }
    return frame;
}

AVFrame* gradientFrame(int format, int width, int height, bool vertical) {
    AVFrame* frame = makeFrame(format, width, height);
    if (frame == nullptr) {
        return nullptr;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Scaling by the size keeps the ramp within 8 bits at any size: with a width of 64,
            // the last column gives 63 * 180 / 64 = 177, so luma runs from 30 to 207.
            const int along = vertical ? y * 180 / height : x * 180 / width;
            frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(30 + along);
        }
    }
    for (int y = 0; y < (height + 1) / 2; ++y) {
        for (int x = 0; x < (width + 1) / 2; ++x) {
            // x and y count chroma samples here, about half the picture size, so only half of each
            // factor is used. At 64x64 the last index is 31: u ends at 70 + 116 = 186 and v at 180
            // - 96 = 84.
            const auto u = static_cast<uint8_t>(70 + y * 240 / height);
            const auto v = static_cast<uint8_t>(180 - x * 200 / width);
            if (format == AV_PIX_FMT_NV12) {
                frame->data[1][y * frame->linesize[1] + 2 * x] = u;
                frame->data[1][y * frame->linesize[1] + 2 * x + 1] = v;
            } else {
                frame->data[1][y * frame->linesize[1] + x] = u;
                frame->data[2][y * frame->linesize[2] + x] = v;
            }
        }
    }
    return frame;
}

CColorParameter described(int matrix, int range) {
    CColorParameter colour;
    colour.matrix = matrix;
    colour.range = range;
    return colour;
}

void fillYuv8(AVFrame* frame, int y, int u, int v) {
    const int cw = (frame->width + 1) / 2;
    const int ch = (frame->height + 1) / 2;
    for (int row = 0; row < frame->height; ++row) {
        // Only the visible width is written, so the filler in the padding stays and a reader that
        // ignores the line size still shows up.
        std::memset(frame->data[0] + row * frame->linesize[0], y, frame->width);
    }
    for (int row = 0; row < ch; ++row) {
        if (frame->format == AV_PIX_FMT_NV12) {
            uint8_t* line = frame->data[1] + row * frame->linesize[1];
            for (int x = 0; x < cw; ++x) {
                line[2 * x] = static_cast<uint8_t>(u);
                line[2 * x + 1] = static_cast<uint8_t>(v);
            }
        } else {
            std::memset(frame->data[1] + row * frame->linesize[1], u, cw);
            std::memset(frame->data[2] + row * frame->linesize[2], v, cw);
        }
    }
}

void fillYuv10(AVFrame* frame, int y, int u, int v) {
    const bool p010 = frame->format == AV_PIX_FMT_P010LE;
    // P010 keeps its 10 bits at the top of each 16-bit word, while YUV420P10 keeps them at the
    // bottom. A sample of 940 is stored as 940 << 6 = 60160 in the first and as 940 in the second.
    const int shift = p010 ? 6 : 0;
    const int cw = (frame->width + 1) / 2;
    const int ch = (frame->height + 1) / 2;
    for (int row = 0; row < frame->height; ++row) {
        // linesize counts bytes, so the row offset is added to the byte pointer before the cast;
        // added afterwards it would step twice as far.
        auto* line = reinterpret_cast<uint16_t*>(frame->data[0] + row * frame->linesize[0]);
        for (int x = 0; x < frame->width; ++x) {
            line[x] = static_cast<uint16_t>(y << shift);
        }
    }
    for (int row = 0; row < ch; ++row) {
        auto* l1 = reinterpret_cast<uint16_t*>(frame->data[1] + row * frame->linesize[1]);
        if (p010) {
            for (int x = 0; x < cw; ++x) {
                l1[2 * x] = static_cast<uint16_t>(u << shift);
                l1[2 * x + 1] = static_cast<uint16_t>(v << shift);
            }
        } else {
            auto* l2 = reinterpret_cast<uint16_t*>(frame->data[2] + row * frame->linesize[2]);
            for (int x = 0; x < cw; ++x) {
                l1[x] = static_cast<uint16_t>(u);
                l2[x] = static_cast<uint16_t>(v);
            }
        }
    }
}

AVFrame* testsrc2Frame(int format, int width, int height, const std::string& folder) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // The name carries the size but not the format. A second call for the same size in the same
    // folder overwrites the file, which -y allows without a prompt.
    const std::string path = folder + "/testsrc2-" + size + ".yuv";
    // The source itself makes even sizes only: an odd picture is cut from the next even one, in RGB so
    // that the cut keeps every column and row.
    const std::string even = std::to_string(width + width % 2) + "x" + std::to_string(height + height % 2);
    const std::string graph = "testsrc2=size=" + even + ":rate=1,format=rgb24,crop=" + std::to_string(width) +
                              ":" + std::to_string(height) + ":0:0";
    if (!fwtest::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", graph, "-frames:v", "1", "-pix_fmt",
                          "yuv420p", "-f", "rawvideo", path})) {
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const int cw = (width + 1) / 2;
    const int ch = (height + 1) / 2;
    const int widths[3] = {width, cw, cw};
    const int heights[3] = {height, ch, ch};
    // The raw file has no header and no row padding, so its length is known exactly: 5x3 needs 15
    // + 2 * 3 * 2 = 27 bytes. A missing or cut-off file fails here, before the copy below could
    // read past the end.
    if (bytes.size() != static_cast<size_t>(width) * height + 2 * static_cast<size_t>(cw) * ch) {
        return nullptr;
    }
    AVFrame* frame = makeFrame(format, width, height);
    if (frame == nullptr) {
        return nullptr;
    }
    const uint8_t* at = bytes.data();
    for (int p = 0; p < 3; ++p) {
        for (int row = 0; row < heights[p]; ++row) {
            // Rows are copied singly because the file packs them tightly while the frame's rows
            // are linesize apart.
            std::memcpy(frame->data[p] + static_cast<ptrdiff_t>(row) * frame->linesize[p], at, widths[p]);
            at += widths[p];
        }
    }
    return frame;
}

std::vector<uint8_t> drawThreePlanes(CGLPainter& painter, const AVFrame* frame, const CColorParameter& colour) {
    const int cw = (frame->width + 1) / 2;
    const int ch = (frame->height + 1) / 2;
    const int widths[3] = {frame->width, cw, cw};
    const int heights[3] = {frame->height, ch, ch};
    GLuint planes[3] = {0, 0, 0};
    glGenTextures(3, planes);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int p = 0; p < 3; ++p) {
        glBindTexture(GL_TEXTURE_2D, planes[p]);
        // The default minifying filter expects mipmaps. With only level 0 uploaded, the texture
        // would be incomplete and would not sample the plane.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        // The row length is given in pixels, which equals linesize because each pixel is one byte.
        // It makes GL step over the padding instead of uploading it.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, frame->linesize[p]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, widths[p], heights[p], 0, GL_RED, GL_UNSIGNED_BYTE, frame->data[p]);
    }
    // Unpack settings belong to the context and outlive this call, so they go back to GL's
    // defaults of 0 and 4 for later uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    VideoTexture target(false);
    target.allocateRGBA(frame->width, frame->height);
    std::vector<uint8_t> pixels;
    FrameBufferObject fbo(&painter);
    if (fbo.bind(&target, true, false, 0, 0, 0, 1)) {
        painter.drawYuv420p(planes[0], planes[1], planes[2], colour);
        // The target is released from this framebuffer first, as readTexture binds it to one of
        // its own.
        fbo.unbind(true);
        pixels = readTexture(&target);
    }
    target.releaseGL();
    glDeleteTextures(3, planes);
    return pixels;
}

// Empty when the bind or the read fails. The bytes arrive in a buffer this function must free, so
// they are copied into the vector first.
std::vector<uint8_t> readTexture(VideoTexture* texture) {
    std::vector<uint8_t> pixels;
    FrameBufferObject fbo(nullptr);
    if (!fbo.bind(texture, false, false, -1, -1, -1, -1)) {
        return pixels;
    }
    uint8_t* bytes = nullptr;
    size_t length = 0;
    if (texture->readPixelsAlloc(&bytes, &length)) {
        pixels.assign(bytes, bytes + length);
        std::free(bytes);
    }
    fbo.unbind(true);
    return pixels;
}

// Four bytes per pixel: with a width of 4, pixel (2, 1) starts at (1 * 4 + 2) * 4 = 24. Past the
// end of the buffer, or with an empty one, the result is all -1, which no real pixel can equal.
// Only the buffer's end is checked, so x has to stay below width.
Rgba pixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * width + x) * 4;
    if (at + 3 >= pixels.size()) {
        return {-1, -1, -1, -1};
    }
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

std::vector<uint8_t> drawOverlay(CGLPainter& painter, int width, int height, double scale, Rgba background,
                                 const std::function<void()>& draw) {
    VideoTexture target(false);
    target.allocateRGBA(width, height);
    FrameBufferObject fbo(&painter);
    EXPECT_TRUE(fbo.bind(&target, true, false, background.r / 255.0f, background.g / 255.0f,
                         background.b / 255.0f, background.a / 255.0f));
    painter.setViewport(width, height, scale);
    glEnable(GL_BLEND);
    // The same factors apply to alpha, so the target's alpha changes too: a source alpha of 0.5
    // over an opaque background leaves 0.5 * 0.5 + 1 * 0.5 = 0.75.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw();
    glDisable(GL_BLEND);
    fbo.unbind(true);
    std::vector<uint8_t> pixels = readTexture(&target);
    target.releaseGL();
    return pixels;
}

bool writeDigitPictures(const std::string& folder, const std::vector<DigitPicture>& pictures) {
    for (const DigitPicture& picture : pictures) {
        // The white source covers only the top half, and pad adds the clear rows below it: a
        // height of 20 gives 10 white and 10 clear. An odd height of 7 gives 3 white and 4 clear.
        const std::string size = std::to_string(picture.width) + "x" + std::to_string(picture.height / 2);
        const std::string pad = "pad=" + std::to_string(picture.width) + ":" + std::to_string(picture.height) +
                                ":0:0:color=white@0";
        const std::string path =
            folder + "/" + std::to_string(picture.digit) + (picture.doubleSize ? "_2x.png" : ".png");
        // The whole graph is the input, so that the source itself makes RGBA (odd halves stay exact).
        if (!fwtest::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                              "color=c=white:s=" + size + ",format=rgba," + pad, "-frames:v", "1", path})) {
            // Stops at the first failure; pictures already written stay in the folder.
            return false;
        }
    }
    return true;
}

std::array<bool, 2> raceOnTwoSharedContexts(const std::function<void(int)>& prepare,
                                            const std::function<void(int)>& race,
                                            const std::function<void(int)>& finish) {
    // Each thread writes only its own element, and the caller's thread reads them after both
    // joins, so no lock is needed.
    std::array<bool, 2> ready{};
    std::mutex alone;
    std::barrier start(2);
    auto work = [&](int index) {
        std::unique_ptr<CGLDevice> device(genGLDevice(ShaderCompiler::instance().getShareContext(), true, false));
        ready[index] = device != nullptr && device->isReady();
        if (ready[index]) {
            device->makeCurrent();
            // The lock ends with this block, before the barrier. Held any longer, its owner would
            // wait at the barrier for a thread that is itself waiting for the lock.
            std::lock_guard<std::mutex> guard(alone);
            prepare(index);
        }
        // A thread without a context must arrive here too, or the other would wait for ever. That
        // other thread then runs its race alone.
        start.arrive_and_wait();
        if (!ready[index]) {
            return;
        }
        race(index);
        // Nothing holds the threads together after the barrier, so one may be in finish while the
        // other is still in race.
        finish(index);
        device->doneCurrent();
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();
    return ready;
}

// A count of 0 leaves largest at 0 although nothing was compared, so a caller has to check count
// as well. Alpha takes no part, either in finding flat pixels or in the difference.
FlatDifference compareFlatAreas(const std::vector<uint8_t>& reference, const std::vector<uint8_t>& other,
                                int width, int height, int radius) {
    auto at = [&](const std::vector<uint8_t>& p, int x, int y, int c) {
        return static_cast<int>(p[(static_cast<size_t>(y) * width + x) * 4 + c]);
    };
    FlatDifference d;
    if (reference.size() != other.size() || reference.size() < static_cast<size_t>(width) * height * 4) {
        // One more than two bytes can differ by, so any tolerance up to 255 rejects it.
        d.largest = 256;
        return d;
    }
    // Pixels nearer than radius to an edge are left out, since their neighbourhood would leave the
    // picture: a height of 10 with a radius of 2 tests rows 2 to 7.
    for (int y = radius; y + radius < height; ++y) {
        for (int x = radius; x + radius < width; ++x) {
            bool flat = true;
            for (int dy = -radius; flat && dy <= radius; ++dy) {
                for (int dx = -radius; flat && dx <= radius; ++dx) {
                    for (int c = 0; flat && c < 3; ++c) {
                        // The first differing channel clears flat, which ends all three loops at
                        // once through their conditions.
                        flat = at(reference, x + dx, y + dy, c) == at(reference, x, y, c);
                    }
                }
            }
            if (!flat) {
                continue;
            }
            ++d.count;
            for (int c = 0; c < 3; ++c) {
                d.largest = std::max(d.largest, std::abs(at(reference, x, y, c) - at(other, x, y, c)));
            }
        }
    }
    return d;
}

// Every byte counts, alpha included: differences of 0, 2, 0 and 6 give a largest of 6 and a mean
// of 2.0. When the sizes differ or the pictures are empty the mean stays 0, so largest must be
// checked too.
PictureDifference comparePictures(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    PictureDifference d;
    if (a.size() != b.size() || a.empty()) {
        d.largest = 256;
        return d;
    }
    long total = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int delta = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        d.largest = std::max(d.largest, delta);
        total += delta;
    }
    d.mean = static_cast<double>(total) / static_cast<double>(a.size());
    return d;
}
