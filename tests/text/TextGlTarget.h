/*
 * Pairs a texture with the framebuffer it is attached to; both are made in the constructor and
 * deleted in the destructor, so a GL context must be current at both ends. Checking, binding,
 * clearing and reading all leave this framebuffer bound, so later draws land in it.
 */
#pragma once
// A small RGBA framebuffer for the text engine's GL tests (current context), cleared to transparent
// black, with read-back. Rows read back bottom row first, as GL stores them.

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace fwtest {

class TextGlTarget {
public:
    TextGlTarget(int width, int height) : width_(width), height_(height) {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // The null pointer only allocates storage; the contents are undefined until clear() runs
        // at the end of the constructor.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        glViewport(0, 0, width, height);
        clear();
    }
    ~TextGlTarget() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &texture_);
    }
    // A copy would hold the same GL names and delete them a second time.
    TextGlTarget(const TextGlTarget&) = delete;
    TextGlTarget& operator=(const TextGlTarget&) = delete;

    GLuint id() const { return framebuffer_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool complete() const {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    void bind() const {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glViewport(0, 0, width_, height_);
    }
    void clear() const {
        bind();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    std::vector<std::uint8_t> read() const {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width_) * height_ * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        // Rows must follow each other without padding, since at() computes offsets from the width
        // alone. GL's default of 4 is put back afterwards.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return pixels;
    }
    // Channel c (0 r .. 3 a) at (x, y), y counted from the bottom row.
    static int at(const std::vector<std::uint8_t>& pixels, int width, int x, int y, int c) {
        // In a 64 wide target, x = 1, y = 2, c = 3 is byte (2 * 64 + 1) * 4 + 3 = 519. Nothing is
        // range-checked.
        return pixels[(static_cast<std::size_t>(y) * width + x) * 4 + c];
    }

private:
    int width_;
    int height_;
    GLuint texture_ = 0;
    GLuint framebuffer_ = 0;
};

}  // namespace fwtest
