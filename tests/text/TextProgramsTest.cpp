/*
 * Draws single quads with the real text and title-filter programs into a small offscreen target,
 * then reads the pixels back and judges the programs by their colour and alpha. The fixture
 * prepares the engine, the target and the GL state; its helpers make source textures and draw one
 * quad each, and free functions reduce the read-back RGBA bytes to ranges, counts and a centroid.
 * A filter test clears the target, picks a program with its progress, draws with it at once and
 * then reads. The text and shadow tests only draw and read, since their helper clears. Two further
 * tests check program set-up with deferred texture deletion, and the matrix arithmetic.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GlTestSupport.h"
#include "text/GLMesh.h"
#include "text/GlyphCache.h"
#include "text/TextGlTarget.h"
#include "text/TextPrograms.h"

using namespace glte;
using fwtest::TextGlTarget;

namespace {

// Side of the square target in pixels. It is also the quad size, the extent of the projection and
// the row width used to index pixels, so these stay in step.
constexpr int kSize = 32;

class TextProgramsTest : public GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        // Without a current context no GL call may follow; TearDown tests the same flag before it
        // releases anything.
        if (!current_) {
            return;
        }
        initEngineOnce();
        target_ = std::make_unique<TextGlTarget>(kSize, kSize);
        // A fatal failure here ends SetUp and keeps the test body from running, but TearDown still
        // runs.
        ASSERT_TRUE(target_->complete());
        // With blending off the target holds exactly what the fragment shader wrote, so a read
        // alpha needs no correction for the cleared background.
        glDisable(GL_BLEND);
    }
    void TearDown() override {
        if (current_) {
            // GL objects must go while the context is still current, hence before the base class's
            // TearDown.
            target_.reset();
            for (GLuint texture : textures_) {
                glDeleteTextures(1, &texture);
            }
            // The queue is a single instance shared by all tests, so names left in it would carry
            // over into the next one.
            GLDeleteQueue::instance().flush();
        }
        GlFixture::TearDown();
    }

    // Makes a texture from tightly packed bytes and leaves it bound. The fixture keeps the name
    // and deletes it in TearDown, so callers must not.
    GLuint texture(GLint internal, GLenum format, int width, int height, const std::uint8_t* data) {
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // The default alignment of 4 would expect padding after one-channel rows whose width is
        // not a multiple of 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, GL_UNSIGNED_BYTE, data);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Only level 0 exists. The default minifying filter reads mipmaps, which would leave the
        // texture incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        textures_.push_back(name);
        return name;
    }

    GLuint opaqueWhite() {
        // 4 x 4 texels of four channels, all 255, so any alpha below 255 in the result comes from
        // the program.
        const std::vector<std::uint8_t> white(4 * 4 * 4, 255);
        return texture(GL_RGBA8, GL_RGBA, 4, 4, white.data());
    }

    // A quad over the whole target with one of the texture programs (already chosen and current).
    void drawFullQuad(const ShaderProgram& program, GLuint tex) {
        auto buffers = std::make_shared<BufferObject>();
        auto mesh = std::make_shared<MeshData<V4F_T2F>>(12, 8);
        ImageShareMesh share(buffers, mesh);
        GLImageQuad::reserve(*mesh, 1);
        const float s = kSize;
        // Each row is x, y, z, w, s, t. Here t grows with y, unlike in drawTextQuad.
        mesh->vertices = {{0, 0, 0, 1, 0, 0}, {s, 0, 0, 1, 1, 0}, {0, s, 0, 1, 0, 1}, {s, s, 0, 1, 1, 1}};
        // The upload has to follow the vertex writes, because the draw reads the GL buffers and
        // not the mesh.
        share.uploadAll();
        const RenderMatrices matrices = orthoMatrices(s, s);
        const Mat4 mvp = multiply(matrices.project, matrices.view);
        program.setMat4("mvp", mvp.data(), true);
        target_->bind();
        glBindVertexArray(share.vao());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
    }

    // One distance-field glyph quad over the target with the text (or shadow) program.
    void drawTextQuad(const ShaderProgram& program, GLuint tex, const V4F_T2F_C1U_B4U_S4U& style) {
        auto buffers = std::make_shared<BufferObject>();
        auto mesh = std::make_shared<MeshData<V4F_T2F_C1U_B4U_S4U>>(96, 64);
        TextShareMesh share(buffers, mesh);
        GLTextQuad::reserve(*mesh, 1);
        const float s = kSize;
        // Each row is x, y, s, t. The bottom edge gets t = 1 and the top edge t = 0, so the
        // image's first row lands at the top of the screen.
        const float corners[4][4] = {{0, 0, 0, 1}, {s, 0, 1, 1}, {0, s, 0, 0}, {s, s, 1, 0}};
        for (int i = 0; i < 4; ++i) {
            // Colours and sizes come from the caller's style; its position and texture coordinates
            // are overwritten.
            V4F_T2F_C1U_B4U_S4U v = style;
            v.x = corners[i][0];
            v.y = corners[i][1];
            v.z = 0;
            v.w = 1;
            v.s = corners[i][2];
            v.t = corners[i][3];
            mesh->vertices[i] = v;
        }
        share.uploadAll();
        setMatrices(program, orthoMatrices(s, s));
        // Clearing here makes every text draw start from an empty target, so two styles can be
        // compared without the first showing through.
        target_->clear();
        glBindVertexArray(share.vao());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
    }

    // The distance image of a square filling the middle third of a 48 x 48 image.
    GLuint squareDistanceImage() {
        constexpr int w = 48;
        std::vector<std::uint8_t> square(w * w, 0);
        for (int y = 16; y < 32; ++y) {
            // Rows and columns 16 to 31 are filled; the first filled byte is 16 * 48 + 16 = 784.
            std::fill_n(&square[y * w + 16], 16, 255);
        }
        const auto map = makeDistanceMap(square.data(), w, w);
        return texture(GL_R8, GL_RED, w, w, map.data());
    }

    std::unique_ptr<TextGlTarget> target_;
    std::vector<GLuint> textures_;
};

// Lowest and highest alpha of RGBA pixels. Equal values mean a uniform image; an empty vector
// gives the inverted range {255, 0}.
std::pair<int, int> alphaRange(const std::vector<std::uint8_t>& pixels) {
    int lo = 255;
    int hi = 0;
    for (std::size_t i = 3; i < pixels.size(); i += 4) {
        lo = std::min<int>(lo, pixels[i]);
        hi = std::max<int>(hi, pixels[i]);
    }
    return {lo, hi};
}

// Counts the pixels whose channel (0 red to 3 alpha) is strictly greater than the threshold, so a
// threshold of 0 counts every non-zero value.
int countPixels(const std::vector<std::uint8_t>& pixels, int channel, int above) {
    int n = 0;
    for (std::size_t i = static_cast<std::size_t>(channel); i < pixels.size(); i += 4) {
        n += pixels[i] > above ? 1 : 0;
    }
    return n;
}

// Mean row weighted by alpha: alpha 100 on row 10 and 200 on row 13 give (1000 + 2600) / 300 = 12.
// A blank image gives 0 instead of dividing by zero.
double alphaCentroidY(const std::vector<std::uint8_t>& pixels) {
    double sum = 0;
    double weighted = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const int a = TextGlTarget::at(pixels, kSize, x, y, 3);
            sum += a;
            weighted += static_cast<double>(a) * y;
        }
    }
    return sum > 0 ? weighted / sum : 0;
}

}  // namespace

TEST_F(TextProgramsTest, AllProgramsLinkOnceAndTheSetUpRunsOnce) {
    const ShaderProgram* all[] = {&imageProgram(),   &textureProgram(), &colorProgram(),    &textProgram(),
                                  &shadowProgram(),  &fadeProgram(),    &circleProgram(),   &blurProgram(),
                                  &squeezeProgram(), &wipeUpProgram(),  &wipeDownProgram(), &wipeLeftProgram(),
                                  &wipeRightProgram()};
    for (const ShaderProgram* program : all) {
        ASSERT_NE(program->id(), 0u);
        GLint linked = GL_FALSE;
        glGetProgramiv(program->id(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
    }
    EXPECT_EQ(ShaderProgram::buildCount(), 13);
    initEngineOnce();
    EXPECT_EQ(ShaderProgram::buildCount(), 13);
    ASSERT_TRUE(missingGlyphImage());
    EXPECT_EQ(missingGlyphImage()->byteCount(), 2016);
    ASSERT_TRUE(textureReleaseHook());
    // Empties the queue first, so the count of 1 below can only be this image's texture.
    GLDeleteQueue::instance().flush();
    GLuint name = 0;
    glGenTextures(1, &name);
    // A generated name becomes a texture object only once it is bound; without this glIsTexture
    // would be false from the start.
    glBindTexture(GL_TEXTURE_2D, name);
    glBindTexture(GL_TEXTURE_2D, 0);
    {
        // A glyph image hands its texture to the queue when it dies.
        CharImage image(std::vector<std::uint8_t>(4, 0), 2, 2, 2, 2, 0.0f);
        image.setTextureId(name);
    }
    EXPECT_EQ(GLDeleteQueue::instance().pending(), 1u);
    EXPECT_TRUE(glIsTexture(name));
    GLDeleteQueue::instance().flush();
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(TextProgramsTest, OrthoMatricesMapPixelsToClipSpace) {
    const RenderMatrices m = orthoMatrices(200, 100);
    const Mat4 mvp = multiply(multiply(m.project, m.view), m.model);
    // (200, 100) is the top right corner, (0, 0) the bottom left.
    EXPECT_FLOAT_EQ(mvp[0] * 200 + mvp[12], 1.0f);
    // The y scale is 2 / 100, so 0.02 * 100 - 1 = 1.
    EXPECT_FLOAT_EQ(mvp[5] * 100 + mvp[13], 1.0f);
    EXPECT_FLOAT_EQ(mvp[12], -1.0f);
    EXPECT_FLOAT_EQ(mvp[10], -1.0f);
    Mat4 model = identityMatrix();
    model[12] = 50;  // a translation
    const RenderMatrices moved = orthoMatrices(200, 100, model);
    // The model applies first, in pixels: 50 * 0.01 - 1 = -0.5. With the model on the left the
    // translation would go unscaled and give 49.
    const Mat4 full = multiply(multiply(moved.project, moved.view), moved.model);
    EXPECT_FLOAT_EQ(full[12], -0.5f);
}

TEST_F(TextProgramsTest, FadeScalesAlphaByProgress) {
    const GLuint white = opaqueWhite();
    struct Case {
        int filter;
        float progress;
        int alpha;
    };
    // Filter 1 fades in, 0.25 * 255 = 63.75; filter 10 fades out, 0.75 * 255 = 191.25. The
    // tolerance of 1 allows for rounding.
    for (const Case c : {Case{1, 0.25f, 64}, Case{10, 0.25f, 191}}) {
        target_->clear();
        const ShaderProgram& program = filterProgram(c.filter, c.progress, 0.5f, 0.5f);
        // Both directions share one program object, so the direction lies in what filterProgram
        // sets and the draw must follow that call.
        EXPECT_EQ(&program, &fadeProgram());
        drawFullQuad(program, white);
        const auto [lo, hi] = alphaRange(target_->read());
        EXPECT_NEAR(lo, c.alpha, 1) << c.filter;
        EXPECT_NEAR(hi, c.alpha, 1) << c.filter;
    }
}

TEST_F(TextProgramsTest, InFiltersRevealAndOutFiltersHideTheTitle) {
    const GLuint white = opaqueWhite();
    const ShaderProgram* expected[] = {&fadeProgram(),     &circleProgram(),   &blurProgram(),
                                       &squeezeProgram(),  &wipeUpProgram(),   &wipeDownProgram(),
                                       &wipeLeftProgram(), &wipeRightProgram()};
    for (int filter = 1; filter <= 17; ++filter) {
        if (filter == 9) {
            continue;
        }
        const bool in = filter <= 8;
        for (const float progress : {0.0f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << "filter " << filter << " at " << progress);
            target_->clear();
            const ShaderProgram& program = filterProgram(filter, progress, 0.5f, 0.5f);
            // Entries 1 to 8 and 10 to 17 run through the same eight programs: 7 and 16 both give
            // index 6, the left wipe.
            EXPECT_EQ(&program, expected[in ? filter - 1 : filter - 10]);
            drawFullQuad(program, white);
            // An entrance shows the title at progress 1, an exit at progress 0.
            const bool visible = (progress == 1.0f) == in;
            const auto [lo, hi] = alphaRange(target_->read());
            EXPECT_EQ(lo, visible ? 255 : 0);
            EXPECT_EQ(hi, visible ? 255 : 0);
        }
    }
}

TEST_F(TextProgramsTest, OtherFilterNumbersDrawTheTexturePlain) {
    const GLuint white = opaqueWhite();
    // These numbers sit just outside the two filter ranges, and 9 lies in the gap between them.
    for (int filter : {0, 9, 18, -1}) {
        const ShaderProgram& program = filterProgram(filter, 0.5f, 0.5f, 0.5f);
        EXPECT_EQ(&program, &textureProgram()) << filter;
        target_->clear();
        drawFullQuad(program, white);
        EXPECT_EQ(alphaRange(target_->read()), std::make_pair(255, 255));
    }
}

TEST_F(TextProgramsTest, BorderSizeWidensTheOutline) {
    const GLuint glyph = squareDistanceImage();
    V4F_T2F_C1U_B4U_S4U style;
    style.textColor = 0xFFFF0000;    // opaque red
    style.borderColor = 0xFF00FF00;  // opaque green
    style.borderSize = 0;
    drawTextQuad(textProgram(), glyph, style);
    const auto plain = target_->read();
    style.borderSize = 10;
    drawTextQuad(textProgram(), glyph, style);
    const auto widest = target_->read();

    // Plain text: a red square in the middle, no green, nothing in the corners.
    EXPECT_GT(TextGlTarget::at(plain, kSize, kSize / 2, kSize / 2, 0), 200);
    EXPECT_EQ(countPixels(plain, 1, 40), 0);
    EXPECT_EQ(TextGlTarget::at(plain, kSize, 4, 4, 3), 0);
    // Border 10 puts the outline at the distance field's 0 level: green reaches the corners' side.
    EXPECT_GT(countPixels(widest, 1, 40), 0);
    // Channel 3 is alpha, so this compares the whole inked area, fill and outline together.
    EXPECT_GT(countPixels(widest, 3, 40), countPixels(plain, 3, 40) * 2);
    EXPECT_GT(TextGlTarget::at(widest, kSize, kSize / 2, kSize / 2, 0), 200);
}

TEST_F(TextProgramsTest, SmallShadowsDrawNothing) {
    const GLuint glyph = squareDistanceImage();
    V4F_T2F_C1U_B4U_S4U style;
    style.shadowColor = 0xFF0000FF;
    style.shadowX = 0;
    style.shadowY = 1;
    style.shadowBlur = 0;
    // Both sizes must leave every alpha at zero, although the shadow colour is opaque.
    for (const float size : {0.0f, 0.4f}) {
        style.shadowSize = size;
        drawTextQuad(shadowProgram(), glyph, style);
        EXPECT_EQ(countPixels(target_->read(), 3, 0), 0) << size;
    }
    style.shadowSize = 10;
    drawTextQuad(shadowProgram(), glyph, style);
    const auto shadow = target_->read();
    EXPECT_GT(countPixels(shadow, 3, 128), 0);
    EXPECT_GT(countPixels(shadow, 2, 128), 0);  // blue
    // Direction (0, 1) samples at v - 0.025, which moves the shape down on screen (v = 0 is the
    // top row of a glyph image) by 0.025 of the quad.
    style.shadowY = 0;
    drawTextQuad(shadowProgram(), glyph, style);
    const auto unshifted = target_->read();
    // Row 0 is the bottom, so a move down is negative: 0.025 * 32 = 0.8 pixels. The bounds below
    // allow half a pixel either way.
    const double moved = alphaCentroidY(shadow) - alphaCentroidY(unshifted);  // about -0.8 px, edges snap
    EXPECT_LT(moved, -0.3);
    EXPECT_GT(moved, -1.3);
}
