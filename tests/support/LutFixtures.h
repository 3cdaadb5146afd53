#pragma once
// LUT files written in the test (".cube" and ".3dl" text from a colour function) and a temporary
// environment for the LUT manager: HOME and XDG_DATA_HOME in a scratch folder, the shipped OpenColor
// folder copied into a scratch data folder, and the video-filter manager pointed at both.

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gl/CVideoFilterMgr.h"
#include "platform/AppFolders.h"
#include "support/RunTool.h"

namespace fwtest {

using LutFunction = std::function<std::array<double, 3>(double r, double g, double b)>;

inline std::array<double, 3> identityColour(double r, double g, double b) {
    return {r, g, b};
}

inline std::array<double, 3> swapRedBlue(double r, double g, double b) {
    return {b, g, r};
}

// A warm look: red lifted, blue lowered.
inline std::array<double, 3> warmLook(double r, double g, double b) {
    return {std::pow(r, 0.85), g, b * 0.9};
}

// A ".cube" 3D LUT of `size` points per edge, red fastest.
inline std::string cubeText(int size, const LutFunction& f, const std::string& title = "") {
    std::string text = title.empty() ? std::string() : "TITLE \"" + title + "\"\n";
    text += "LUT_3D_SIZE " + std::to_string(size) + "\n";
    char line[96];
    for (int b = 0; b < size; ++b) {
        for (int g = 0; g < size; ++g) {
            for (int r = 0; r < size; ++r) {
                const double s = size - 1;
                const auto c = f(r / s, g / s, b / s);
                std::snprintf(line, sizeof(line), "%.6f %.6f %.6f\n", c[0], c[1], c[2]);
                text += line;
            }
        }
    }
    return text;
}

// A ".3dl" LUT: a 17-point 10-bit shaper line, then 17^3 12-bit triplets, blue fastest.
inline std::string threeDlText(const LutFunction& f) {
    std::string text;
    for (int i = 0; i < 17; ++i) {
        text += std::to_string(i * 1023 / 16) + (i < 16 ? " " : "\n");
    }
    for (int r = 0; r < 17; ++r) {
        for (int g = 0; g < 17; ++g) {
            for (int b = 0; b < 17; ++b) {
                const auto c = f(r / 16.0, g / 16.0, b / 16.0);
                for (int i = 0; i < 3; ++i) {
                    text += std::to_string(static_cast<int>(c[i] * 4095.0 + 0.5)) + (i < 2 ? " " : "\n");
                }
            }
        }
    }
    return text;
}

inline void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ffmpeg's filters on float pixels (exactly level / 255) of an RGBA picture: RGB per pixel, in the
// picture's order; -1 everywhere (and a failure) when ffmpeg gives nothing. `folder` takes the two
// raw files.
inline std::vector<float> ffmpegFloatRgb(const std::string& folder, const std::vector<uint8_t>& rgba, int width,
                                         int height, const std::string& filters) {
    const size_t pixels = static_cast<size_t>(width) * height;
    std::vector<float> planes(pixels * 3);  // G, B, R
    for (size_t i = 0; i < pixels; ++i) {
        planes[i] = rgba[i * 4 + 1] / 255.0f;
        planes[pixels + i] = rgba[i * 4 + 2] / 255.0f;
        planes[2 * pixels + i] = rgba[i * 4] / 255.0f;
    }
    const std::string in = folder + "/ffmpeg-in.raw";
    const std::string out = folder + "/ffmpeg-out.raw";
    writeText(in, std::string(reinterpret_cast<const char*>(planes.data()), planes.size() * sizeof(float)));
    EXPECT_TRUE(RunTool({"ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "gbrpf32le", "-s",
                         std::to_string(width) + "x" + std::to_string(height), "-i", in, "-vf", filters, "-f",
                         "rawvideo", "-pix_fmt", "gbrpf32le", out}));
    const std::string bytes = readText(out);
    std::vector<float> rgb(pixels * 3, -1.0f);
    if (bytes.size() != pixels * 3 * sizeof(float)) {
        ADD_FAILURE() << "ffmpeg gave " << bytes.size() << " bytes";
        return rgb;
    }
    const float* result = reinterpret_cast<const float*>(bytes.data());
    for (size_t i = 0; i < pixels; ++i) {
        rgb[i * 3 + 0] = result[2 * pixels + i];
        rgb[i * 3 + 1] = result[i];
        rgb[i * 3 + 2] = result[pixels + i];
    }
    return rgb;
}

// Files directly in a folder (0 when it does not exist).
inline int countFiles(const std::string& folder) {
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        ++count;
    }
    return count;
}

class LutEnvironment {
public:
    // `root` is an empty scratch folder; `stageDir` the build's stage tree with the shipped data.
    LutEnvironment(const std::string& root, const std::string& stageDir) : root_(root) {
        saveVariable("HOME", home_);
        saveVariable("XDG_DATA_HOME", xdg_);
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/home/.local/share").c_str(), 1);
        share = root + "/share";
        openColor = share + "/OpenColor";
        appSupport = AppSupportFolder();
        lutFiles = appSupport + "/LutFiles";
        std::filesystem::create_directories(appSupport);
        std::filesystem::create_directories(share);
        std::filesystem::copy(stageDir + "/share/framewick/OpenColor", openColor,
                              std::filesystem::copy_options::recursive);
        CVideoFilterMgr::instance().setApplicationPaths(root, share, appSupport);
    }
    ~LutEnvironment() {
        CVideoFilterMgr::instance().setApplicationPaths("", "", "");
        restoreVariable("HOME", home_);
        restoreVariable("XDG_DATA_HOME", xdg_);
    }
    LutEnvironment(const LutEnvironment&) = delete;
    LutEnvironment& operator=(const LutEnvironment&) = delete;

    std::string path(const std::string& name) const { return root_ + "/" + name; }

    std::string share;
    std::string openColor;
    std::string appSupport;
    std::string lutFiles;

private:
    static void saveVariable(const char* name, std::optional<std::string>& out) {
        const char* value = std::getenv(name);
        if (value != nullptr) {
            out = value;
        }
    }
    static void restoreVariable(const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    std::string root_;
    std::optional<std::string> home_;
    std::optional<std::string> xdg_;
};

}  // namespace fwtest
