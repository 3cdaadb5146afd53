/*
 * Makes the input pictures, turns them into GL textures, has an effect draw into an offscreen
 * target and reads the pixels back as floats for comparison. The source frames and the effect
 * registry sit in function-local statics, so they are made on first use and shared by the tests of
 * the process, while the 8-bit target belongs to one test. An empty picture stands for a failed
 * ffmpeg run and passes through the stripe step untouched until SetUp() checks for it.
 */
#include "CatalogueSupport.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

#include "../support/MediaFixtures.h"
#include "CVideoEffectFilter.h"
#include "effectapi/IItemVideoEffect.h"

namespace {

// testsrc2 has no full red at this size: a stripe of it on the left gives Luma its threshold. The
// negative has no red there.
Picture withRedStripe(Picture picture, float red) {
    for (size_t at = 0; at < picture.rgba.size(); at += 4) {
        if ((at / 4) % kFrameWidth < 6) {
            picture.rgba[at] = red;
        }
    }
    return picture;
}

// Runs ffmpeg into a temporary raw file and scales its bytes to floats. The vflip puts the bottom
// row first, as Picture expects. A failed run or a file of another size than 64 * 36 * 4 = 9216
// bytes gives an empty picture.
Picture readFfmpegFrame(const std::string& filter) {
    fwtest::TempFolder folder;
    const std::string file = folder.File("frame.rgba");
    Picture picture;
    const bool made = fwtest::RunFfmpeg({"-f", "lavfi", "-i",
                                         "testsrc2=size=" + std::to_string(kFrameWidth) + "x" +
                                             std::to_string(kFrameHeight) + ":rate=1",
                                         "-vf", filter + ",vflip", "-frames:v", "1", "-pix_fmt", "rgba", "-f",
                                         "rawvideo", file});
    if (!made) {
        return picture;
    }
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != static_cast<size_t>(kFrameWidth) * kFrameHeight * 4) {
        return picture;
    }
    picture.rgba.reserve(bytes.size());
    for (unsigned char byte : bytes) {
        picture.rgba.push_back(static_cast<float>(byte) / 255.0f);
    }
    return picture;
}

}  // namespace

std::array<float, 4> Picture::at(int x, int y) const {
    // Pixel (1, 2) starts at float (2 * 64 + 1) * 4 = 516. The coordinates are not checked, so
    // they must lie inside the frame.
    const size_t at = (static_cast<size_t>(y) * kFrameWidth + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

std::array<float, 4> Picture::sample(double u, double v) const {
    // Floor before the clamp: u = 0.5 gives column 32, u = 1.0 gives 64 and is held at 63, and a
    // slightly negative u lands on column 0.
    const int x = std::clamp(static_cast<int>(std::floor(u * kFrameWidth)), 0, kFrameWidth - 1);
    const int y = std::clamp(static_cast<int>(std::floor(v * kFrameHeight)), 0, kFrameHeight - 1);
    return at(x, y);
}

Picture solidPicture(std::array<float, 4> rgba) {
    Picture picture;
    for (int i = 0; i < kFrameWidth * kFrameHeight; ++i) {
        picture.rgba.insert(picture.rgba.end(), rgba.begin(), rgba.end());
    }
    return picture;
}

void CatalogueTest::SetUp() {
    EffectGlTest::SetUp();
    // A fatal failure in the base SetUp() ends just that function, so it has to be asked for here
    // before GL is used.
    if (HasFatalFailure()) {
        return;
    }
    glGenTextures(1, &target8_);
    glBindTexture(GL_TEXTURE_2D, target8_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer8_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer8_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target8_, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ASSERT_EQ(catalogue().size(), 122u);
    ASSERT_FALSE(sourceA().rgba.empty()) << "the ffmpeg tool made no testsrc2 frame";
    ASSERT_FALSE(sourceB().rgba.empty());
}

void CatalogueTest::TearDown() {
    if (current_) {
        glDeleteTextures(1, &target8_);
        glDeleteFramebuffers(1, &framebuffer8_);
    }
    EffectGlTest::TearDown();
}

const FilterMap& CatalogueTest::catalogue() {
    // The registry is held by a plain pointer and not deleted, so filter pointers handed to tests
    // stay valid until the process ends.
    static VideoEffectRegistry* registry = [] {
        auto* built = new VideoEffectRegistry(&installShaders);
        IVideoEffectFilter** filters = nullptr;
        int64_t count = 0;
        built->getVideoEffectFilters(nullptr, 0, &filters, &count, "/nonexistent/VideoEffect/", "en");
        std::free(filters);
        return built;
    }();
    return registry->filterMap();
}

CVideoEffectFilter* CatalogueTest::effect(const std::string& rawId) {
    for (const auto& entry : catalogue()) {
        if (entry.first == rawId) {
            return entry.second;
        }
    }
    return nullptr;
}

// The upload reads the full 64x36x4 values, so the picture must not be empty. The name is kept in
// textures_ as well as returned.
GLuint CatalogueTest::texture(const Picture& picture, bool floating) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (floating) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kWidth, kHeight, 0, GL_RGBA, GL_FLOAT, picture.rgba.data());
    } else {
        std::vector<uint8_t> bytes;
        bytes.reserve(picture.rgba.size());
        for (float value : picture.rgba) {
            // Rounding gives a byte back unchanged after its trip through value / 255; 0.5 becomes
            // 128.
            bytes.push_back(static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)));
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    }
    // GL's default minifying filter expects mipmaps, which these textures lack. Nearest and
    // clamped sampling also matches Picture::sample(), on which the CPU references rely.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    textures_.push_back(texture);
    return texture;
}

const Picture& CatalogueTest::sourceA() {
    static const Picture picture = withRedStripe(readFfmpegFrame("null"), 1.0f);
    return picture;
}

const Picture& CatalogueTest::sourceB() {
    static const Picture picture = withRedStripe(readFfmpegFrame("negate"), 0.0f);
    return picture;
}

Picture CatalogueTest::render(CVideoEffectFilter* effect, std::vector<uint32_t> texs, double progress,
                              double durationSec, bool floating) {
    // A new item for each call, so no property or state carries over from an earlier render.
    std::unique_ptr<IItemVideoEffect> item(effect->createItemVideoEffect());
    return render(*item, std::move(texs), progress, durationSec, floating);
}

Picture CatalogueTest::render(IItemVideoEffect& item, std::vector<uint32_t> texs, double progress, double durationSec,
                              bool floating) {
    const GLuint framebuffer = floating ? framebuffer_ : framebuffer8_;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, kWidth, kHeight);
    // On the float target a pixel the effect does not write reads back as -1, which differs from
    // the colours of the source frames.
    const float sentinel[] = {-1.0f, -1.0f, -1.0f, -1.0f};
    glClearBufferfv(GL_COLOR, 0, sentinel);
    item.handleEffect(framebuffer, vertexArray_, std::move(texs), progress, durationSec, kWidth, kHeight);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    Picture picture;
    picture.rgba.resize(static_cast<size_t>(kWidth) * kHeight * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    if (floating) {
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_FLOAT, picture.rgba.data());
    } else {
        // Bytes scaled as the loaded frames are, so equal bytes compare equal.
        std::vector<uint8_t> bytes(picture.rgba.size());
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        std::transform(bytes.begin(), bytes.end(), picture.rgba.begin(),
                       [](uint8_t byte) { return static_cast<float>(byte) / 255.0f; });
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return picture;
}
