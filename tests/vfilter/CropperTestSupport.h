#pragma once
// Shared pieces of the cropper tests: a cropper on a source of a given size and cut range, crop
// documents built from node texts, and a recorder of the cropper's callbacks.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "VfilterTestSupport.h"
#include "vfilter/CVideoCropper.h"

// A cropper of a width x height source whose cut range is [start, start + duration] (total 100 s).
inline std::unique_ptr<CVideoCropper> makeCropper(int width, int height, double start = 0.0, double duration = 10.0,
                                                  bool picture = false, double rate = 25.0) {
    auto cropper = std::make_unique<CVideoCropper>(picture, rate);
    cropper->initBaseInfo(width, height);
    cropper->setBaseInfo(start, duration, picture ? duration : 100.0, 0.0, 0.0, duration);
    return cropper;
}

// A crop document with the given static node and key-frame array texts, cut range [start, start + d].
inline std::string cropDocument(const std::string& staticNode, const std::string& dynamicNodes, double start = 0.0,
                                double duration = 10.0, int width = 1920, int height = 1080) {
    const std::string base = R"({"version": 0, "valid": false, "fileTotalDuration": 100, "fileCuttedStart": )" +
                             std::to_string(start) + R"(, "fileCuttedDuration": )" + std::to_string(duration) +
                             R"(, "blockDuration": )" + std::to_string(duration) + "}";
    const std::string rect = R"({"version": 0, "srcWidth": )" + std::to_string(width) + R"(, "srcHeight": )" +
                             std::to_string(height) + R"(, "targetWidth": )" + std::to_string(width) +
                             R"(, "targetHeight": )" + std::to_string(height) + "}";
    return R"({"version": 0, "baseData": )" + base + R"(, "rectData": )" + rect + R"(, "isPic": false, "staticNode": )" +
           staticNode + (dynamicNodes.empty() ? std::string() : R"(, "dynamicNodes": )" + dynamicNodes) + "}";
}

// Counts the cropper's callbacks and keeps the committed sizes.
struct CropRecorder {
    int changed = 0;
    int begins = 0;
    int ends = 0;
    std::vector<std::pair<int, int>> commits;

    void start(CVideoCropper& cropper, bool staticMode) {
        cropper.startCrop(
            this, [](void* user) { ++static_cast<CropRecorder*>(user)->changed; },
            [](void* user, int) { ++static_cast<CropRecorder*>(user)->begins; },
            [](void* user, int, bool) { ++static_cast<CropRecorder*>(user)->ends; },
            [this](int w, int h) { commits.emplace_back(w, h); }, staticMode);
    }
};

// The window the rectangle shows: centre, size and angle.
struct Window {
    double x = 0.5;
    double y = 0.5;
    double w = 1.0;
    double h = 1.0;
    double angle = 0.0;
};

inline Window shownWindow(const NormalizedRect& rect) {
    return {rect.centerPosX, rect.centerPosY, rect.sizeX, rect.sizeY, rect.angle};
}

inline Window nodeWindow(const CropNode& node) {
    return {node.posX, node.posY, node.sizeX, node.sizeY, node.angle};
}

inline void expectWindow(const Window& got, const Window& want, double tolerance = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.w, want.w, tolerance);
    EXPECT_NEAR(got.h, want.h, tolerance);
    EXPECT_NEAR(got.angle, want.angle, tolerance);
}
