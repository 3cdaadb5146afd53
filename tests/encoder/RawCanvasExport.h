#pragma once
// Frame trees pushed through a GL encoder into a raw yuv420p file of the canvas (the export's own
// conversion: BT.709 limited range, rows flipped), and the planes of two such files compared.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "base/FileUtil.h"
#include "encoder/CGLEncoder.h"
#include "encoder/OutputMediaFile.h"
#include "frame/FrameNode.h"
#include "gl/VideoTexture.h"
#include "support/ScratchDir.h"

namespace fwtest {

// A raw output of width x height that takes RGBA read-backs (or yuv420p pictures) through the
// export's filter.
struct RawCanvasOutput {
    RawCanvasOutput(const ScratchDir& dir, const std::string& name, int width, int height, bool rgbaInput = true)
        : path(dir / name) {
        output.encoderName = "rawvideo";
        output.width = input.width = width;
        output.height = input.height = height;
        output.frameRate = input.frameRate = encoder::Ratio{25, 1};
        output.timeBase = input.timeBase = encoder::Ratio{1, 25};
        output.pixelFormat = AV_PIX_FMT_YUV420P;
        output.flip = true;
        output.bt709 = true;
        input.pixelFormat = rgbaInput ? AV_PIX_FMT_RGBA : AV_PIX_FMT_YUV420P;
        std::string error;
        ok = file.open(path, &error) && file.addStream(&output, &error) && file.addFilter(&input, &output, &error) &&
             file.start(&error);
        EXPECT_TRUE(ok) << error;
    }
    std::string finish() {
        file.stop(false);
        EXPECT_TRUE(file.close(true));
        return ReadFileToString(path);
    }

    std::string path;
    encoder::VideoParameter input;
    encoder::VideoParameter output;
    OutputMediaFile file;
    bool ok = false;
};

struct RawCanvasExport {
    int width = 0;
    int height = 0;
    bool direct = true;  // the encoder's direct format is yuv420p (else every tree is composited)
    bool rgbaInput = true;
    const std::array<float, 4>* clear = nullptr;
    std::function<void(CGLEncoder&)> configure;  // before the first tree
    std::function<void(size_t)> before;         // before tree i is pushed
};

// The file's bytes once every tree went through; the encoder's counts in `counts`.
inline std::string ExportTrees(const ScratchDir& dir, const std::string& name, const std::vector<FrameNode*>& trees,
                               const RawCanvasExport& how, CGLEncoder::FrameCounts* counts) {
    RawCanvasOutput out(dir, name, how.width, how.height, how.rgbaInput);
    if (!out.ok) {
        return {};
    }
    std::vector<std::string> errors;
    CGLEncoder gl([&errors](const std::string& message) { errors.push_back(message); });
    gl.setCanvasSize(how.width, how.height);
    gl.setDirectFormat(how.direct ? AV_PIX_FMT_YUV420P : -1);
    if (how.clear != nullptr) {
        gl.setClearColour((*how.clear)[0], (*how.clear)[1], (*how.clear)[2], (*how.clear)[3]);
    }
    if (how.configure) {
        how.configure(gl);
    }
    gl.setOutput(&out.file);
    FrameNode* previous = nullptr;
    for (size_t i = 0; i < trees.size(); ++i) {
        if (how.before) {
            how.before(i);
        }
        EXPECT_TRUE(gl.push(previous, trees[i]));
        previous = trees[i];
    }
    EXPECT_TRUE(gl.push(previous, nullptr));
    EXPECT_TRUE(gl.push(nullptr, nullptr));
    EXPECT_FALSE(gl.holdsTree());
    EXPECT_TRUE(errors.empty()) << errors.front();
    *counts = gl.frameCounts();
    std::vector<VideoTexture*> textures;
    for (FrameNode* tree : trees) {
        tree->collectTextures(textures);
    }
    gl.releaseTextures(textures);
    gl.stop();
    return out.finish();
}

struct PlaneDifference {
    double mean = 0.0;  // mean absolute difference of the samples
    int flatMax = 0;    // over the samples whose eight neighbours in `reference` equal them
    int flatCount = 0;
};

// Compares a width x height plane starting at `from` in both. Plain pointer walks: the export tests
// compare every sample of hundreds of frames, and the unoptimised test build would spend most of
// their time in the string's accessors.
inline PlaneDifference ComparePlane(const std::string& reference, const std::string& other, size_t from, int width,
                                    int height) {
    const size_t plane = static_cast<size_t>(width) * height;
    if (reference.size() < from + plane || other.size() < from + plane) {
        ADD_FAILURE() << "a plane of " << plane << " samples at " << from << " lies past the end of a picture of "
                      << reference.size() << " or " << other.size() << " bytes";
        return {};
    }
    const auto* ref = reinterpret_cast<const uint8_t*>(reference.data()) + from;
    const auto* oth = reinterpret_cast<const uint8_t*>(other.data()) + from;
    PlaneDifference d;
    int64_t sum = 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = ref + static_cast<size_t>(y) * width;
        const uint8_t* otherRow = oth + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const int delta = std::abs(static_cast<int>(row[x]) - static_cast<int>(otherRow[x]));
            sum += delta;
            if (x == 0 || y == 0 || x + 1 == width || y + 1 == height) {
                continue;
            }
            const uint8_t v = row[x];
            const uint8_t* above = row - width;
            const uint8_t* below = row + width;
            const bool flat = above[x - 1] == v && above[x] == v && above[x + 1] == v && row[x - 1] == v &&
                              row[x + 1] == v && below[x - 1] == v && below[x] == v && below[x + 1] == v;
            if (flat) {
                d.flatMax = std::max(d.flatMax, delta);
                ++d.flatCount;
            }
        }
    }
    d.mean = static_cast<double>(sum) / (static_cast<double>(width) * height);
    return d;
}

// The three planes of the yuv420p frame at `from` of a width x height canvas.
inline std::array<PlaneDifference, 3> CompareFrame(const std::string& reference, const std::string& other, size_t from,
                                                   int width, int height) {
    const size_t luma = static_cast<size_t>(width) * height;
    return {ComparePlane(reference, other, from, width, height),
            ComparePlane(reference, other, from + luma, width / 2, height / 2),
            ComparePlane(reference, other, from + luma * 5 / 4, width / 2, height / 2)};
}

}  // namespace fwtest
