#pragma once
// Pieces the GL benchmarks share: a full-HD YUV 4:2:0 picture of a repeating pattern (each seed a
// different one) and the process's processor time.

#include <time.h>

#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace fwbench {

// A YUV420P picture of width x height whose samples run in diagonal ramps shifted by `seed`; null
// when no buffer could be had. The caller frees it with av_frame_free.
inline AVFrame* PatternPicture(int width, int height, int seed) {
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame, 64) < 0) {
        av_frame_free(&frame);
        return nullptr;
    }
    for (int p = 0; p < 3; ++p) {
        const int w = p == 0 ? width : width / 2;
        const int h = p == 0 ? height : height / 2;
        for (int y = 0; y < h; ++y) {
            uint8_t* row = frame->data[p] + static_cast<size_t>(y) * frame->linesize[p];
            for (int x = 0; x < w; ++x) {
                row[x] = static_cast<uint8_t>(16 + (x * (p + 1) + y + seed * 37) % 220);
            }
        }
    }
    return frame;
}

// Processor time of the whole process (every thread), in milliseconds.
inline double ProcessCpuMillis() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace fwbench
