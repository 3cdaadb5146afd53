#pragma once
// Shared helpers of the GL tests: the compile context made current for a test, small decoded frames
// with padded rows, and read-back of a texture.

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gl/ShaderCompiler.h"

extern "C" {
#include <libavutil/frame.h>
}

class CGLPainter;
class VideoTexture;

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
// Fills an 8-bit 4:2:0 frame (YUV420P or NV12) with constant samples.
void fillYuv8(AVFrame* frame, int y, int u, int v);
// Fills a 10-bit 4:2:0 frame (YUV420P10LE or P010LE) with constant 10-bit samples.
void fillYuv10(AVFrame* frame, int y, int u, int v);

// Reads the texture's picture back (bottom row first) through a framebuffer.
std::vector<uint8_t> readTexture(VideoTexture* texture);
Rgba pixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y);
