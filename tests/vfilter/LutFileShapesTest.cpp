// LUT files of the shapes grading programs write, imported and drawn by the real LUT filter on a
// picture of many colours, against ffmpeg's lut1d/lut3d on float pixels of the same picture: a
// 33-point camera-log to display LUT, a 1D ".cube", files with a TITLE beside a shaper or input
// ranges, and a ".3dl" with a strong curve.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "LutFilterFixture.h"
#include "VfilterTestSupport.h"
#include "attr/lut/LutMgr.h"
#include "base/BuildPlace.h"
#include "gl/CGLPainter.h"
#include "gl/VideoTexture.h"
#include "support/LutFixtures.h"
#include "support/RunTool.h"
#include "support/ScratchDir.h"
#include "vfilter/CVideoLUT.h"

namespace {

constexpr int kShapeW = 240;
constexpr int kShapeH = 240;

double shapeClamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// A camera-log encoding taken to a display: log decode, a saturation matrix, a soft shoulder and
// the display's gamma. Steep in the shadows and bent hard at the top, as real ones are.
std::array<double, 3> logToDisplay(double r, double g, double b) {
    auto decode = [](double v) { return 0.18 * std::pow(2.0, (v - 0.42) * 14.0) - 0.0025; };
    const double lr = decode(r);
    const double lg = decode(g);
    const double lb = decode(b);
    const double y = 0.2126 * lr + 0.7152 * lg + 0.0722 * lb;
    std::array<double, 3> out{};
    const double mixed[3] = {y + 1.3 * (lr - y), y + 1.3 * (lg - y), y + 1.3 * (lb - y)};
    for (int i = 0; i < 3; ++i) {
        const double shoulder = std::max(0.0, mixed[i]) / (1.0 + std::max(0.0, mixed[i]) * 0.8);
        out[static_cast<size_t>(i)] = shapeClamp01(std::pow(shoulder * 1.6, 1.0 / 2.4));
    }
    return out;
}

// A print-film look: channels crossed and an S-curve.
std::array<double, 3> filmLook(double r, double g, double b) {
    auto s = [](double v) { return shapeClamp01(0.5 + 0.5 * std::tanh((v - 0.45) * 4.0) / std::tanh(2.0)); };
    return {s(0.9 * r + 0.1 * g), s(0.05 * r + 0.85 * g + 0.1 * b), s(0.15 * g + 0.85 * b) * 0.92 + 0.04};
}

// One 1D curve per channel.
double curve(int channel, double v) {
    const double gamma[3] = {0.42, 0.6, 1.9};
    return std::pow(shapeClamp01(v), gamma[channel]);
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.6f", v);
    return text;
}

std::string row(double r, double g, double b) {
    return number(r) + " " + number(g) + " " + number(b) + "\n";
}

// Lattice rows, red fastest, of f at the nodes over [low, high].
std::string latticeRows(int size, const fwtest::LutFunction& f, double low = 0.0, double high = 1.0) {
    std::string text;
    for (int b = 0; b < size; ++b) {
        for (int g = 0; g < size; ++g) {
            for (int r = 0; r < size; ++r) {
                const double s = (high - low) / (size - 1);
                const auto c = f(low + r * s, low + g * s, low + b * s);
                text += row(c[0], c[1], c[2]);
            }
        }
    }
    return text;
}

// Rows of a 1D table over [low, high].
std::string curveRows(int size, const std::function<double(int, double)>& f, double low = 0.0, double high = 1.0) {
    std::string text;
    for (int i = 0; i < size; ++i) {
        const double x = low + (high - low) * i / (size - 1);
        text += row(f(0, x), f(1, x), f(2, x));
    }
    return text;
}

class LutFileShapesGl : public LutFilterGlFixture {
protected:
    void SetUp() override {
        LutFilterGlFixture::SetUp();
        if (!current_) {
            return;
        }
        startManager();
        // 57,600 colours spread over the cube, the corners and edges among them.
        input = makePicture(kShapeW, kShapeH, [](int x, int y) {
            const int r = x * 255 / (kShapeW - 1);
            const int g = y * 255 / (kShapeH - 1);
            const int b = ((x * 7 + y * 13) % kShapeW) * 255 / (kShapeW - 1);
            return Rgba{r, g, b, 255};
        });
    }

    // ffmpeg's filters on float pixels of the input: RGB per pixel, in the input's order.
    std::vector<float> ffmpegFloat(const std::string& filters) {
        return fwtest::ffmpegFloatRgb(dir.path(), input.rgba, kShapeW, kShapeH, filters);
    }

    std::optional<Picture> draw(const std::string& name) {
        CVideoLUT filter(mgr.get());
        bool isEmpty = true;
        filter.setLut(name, &isEmpty);
        if (isEmpty) {
            return std::nullopt;
        }
        TextureHolder source;
        TextureHolder destination;
        TextureHolder scratch;
        upload(source.get(), input);
        int width = kShapeW;
        int height = kShapeH;
        painter().setViewport(kShapeW, kShapeH, 1.0);
        if (!filter.render(&painter(), kCtrlMaskFull, fbo.get(), quad(), destination.get(), source.get(), nullptr,
                           scratch.get(), nullptr, kShapeW, kShapeH, width, height)) {
            return std::nullopt;
        }
        return download(destination.get());
    }

    struct Distance {
        double worst = 0.0;
        int over = 0;  // colour channels more than two levels away
    };
    static Distance distance(const Picture& drawn, const std::vector<float>& reference) {
        Distance d;
        for (size_t i = 0, p = 0; i + 3 < drawn.rgba.size() && p + 2 < reference.size(); i += 4, p += 3) {
            for (size_t c = 0; c < 3; ++c) {
                const double level = std::fabs(drawn.rgba[i + c] - shapeClamp01(reference[p + c]) * 255.0);
                d.worst = std::max(d.worst, level);
                d.over += level > 2.0 ? 1 : 0;
            }
        }
        return d;
    }

    Picture input;
};

TEST_F(LutFileShapesGl, DrawsWithinTwoLevelsOfTheFilesOwnTables) {
    struct Case {
        const char* file;
        std::string text;
        // ffmpeg's reading of the same tables: file name -> text, and the filter chain over them.
        std::vector<std::pair<std::string, std::string>> references;
        std::string filters;
        bool processor;  // the program has a processor form (a lattice alone, after a domain)
    };
    const std::string log33 = latticeRows(33, logToDisplay);
    const std::string film65 = latticeRows(65, filmLook);
    const std::string curves = curveRows(1024, curve);
    const std::string shaper = curveRows(256, [](int, double x) { return std::sqrt(x / 1.5); }, 0.0, 1.5);
    const std::string film17 = latticeRows(17, filmLook);
    // (ffmpeg's lut3d drops a domain's lower end, so the ranges start at 0.)
    const std::string ranged = latticeRows(17, logToDisplay, 0.0, 1.25);
    const Case cases[] = {
        {"log709.cube", "TITLE \"Log to 709\"\nLUT_3D_SIZE 33\n" + log33, {{"log709.ref.cube", "LUT_3D_SIZE 33\n" + log33}},
         "lut3d=file=%0:interp=trilinear", true},
        {"print.cube", "# film print\nLUT_3D_SIZE 65\n" + film65, {{"print.ref.cube", "LUT_3D_SIZE 65\n" + film65}},
         "lut3d=file=%0:interp=trilinear", true},
        {"curves.cube", "TITLE \"Curves\"\nLUT_1D_SIZE 1024\n" + curves,
         {{"curves.ref.cube", "LUT_1D_SIZE 1024\n" + curves}}, "lut1d=file=%0:interp=linear", false},
        {"shaper.cube",
         "TITLE \"Shaper and cube\"\nLUT_1D_SIZE 256\nLUT_1D_INPUT_RANGE 0.0 1.5\nLUT_3D_SIZE 17\n"
         "LUT_3D_INPUT_RANGE 0.0 1.0\n" + shaper + film17,
         {{"shaper.ref1.cube", "LUT_1D_SIZE 256\nLUT_1D_INPUT_RANGE 0.0 1.5\n" + shaper},
          {"shaper.ref3.cube", "LUT_3D_SIZE 17\n" + film17}},
         "lut1d=file=%0:interp=linear,lut3d=file=%1:interp=trilinear", false},
        {"ranged.cube", "TITLE \"Ranged\"\nLUT_3D_SIZE 17\nLUT_3D_INPUT_RANGE 0.0 1.25\n" + ranged,
         {{"ranged.ref.cube", "LUT_3D_SIZE 17\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 1.25 1.25 1.25\n" + ranged}},
         "lut3d=file=%0:interp=trilinear", true},
        {"ranged1d.cube", "TITLE \"Ranged curve\"\nLUT_1D_SIZE 1024\nLUT_1D_INPUT_RANGE 0.0 1.0\n" + curves,
         {{"ranged1d.ref.cube", "LUT_1D_SIZE 1024\n" + curves}}, "lut1d=file=%0:interp=linear", false},
        {"print.3dl", fwtest::threeDlText(filmLook), {{"print.ref.3dl", fwtest::threeDlText(filmLook)}},
         "lut3d=file=%0:interp=trilinear", true},  // its shaper line is read into the lattice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fwtest::writeText(dir / c.file, c.text);
        std::string filters = c.filters;
        for (size_t i = 0; i < c.references.size(); ++i) {
            fwtest::writeText(dir / c.references[i].first, c.references[i].second);
            const std::string mark = "%" + std::to_string(i);
            filters.replace(filters.find(mark), mark.size(), dir / c.references[i].first);
        }
        std::string path = dir / c.file;
        const std::string name = mgr->importLutFile(path, "", false);
        ASSERT_FALSE(name.empty());
        const auto drawn = draw(name);
        ASSERT_TRUE(drawn.has_value());
        const Distance d = distance(*drawn, ffmpegFloat(filters));
        EXPECT_LE(d.worst, 2.0);
        EXPECT_EQ(d.over, 0);
        // The processor's form of the program, for the tables it takes: the same within a level of
        // the program's picture, and within two of ffmpeg's.
        CVideoLUT filter(mgr.get());
        filter.setLut(name, nullptr);
        const std::function<void(uint8_t*, int)> change = filter.processorChange();
        EXPECT_EQ(static_cast<bool>(change), c.processor);
        if (change) {
            Picture made = input;
            change(made.rgba.data(), kShapeW * kShapeH);
            const Distance p = distance(made, ffmpegFloat(filters));
            EXPECT_LE(p.worst, 2.0);
            EXPECT_EQ(p.over, 0);
            int fromProgram = 0;
            for (size_t i = 0; i < made.rgba.size(); ++i) {
                fromProgram = std::max(fromProgram, std::abs(static_cast<int>(made.rgba[i]) - static_cast<int>(drawn->rgba[i])));
            }
            EXPECT_LE(fromProgram, 1);
        }
        // The LUT does change the picture.
        int moved = 0;
        for (size_t i = 0; i < input.rgba.size(); ++i) {
            moved = std::max(moved, std::abs(static_cast<int>(drawn->rgba[i]) - static_cast<int>(input.rgba[i])));
        }
        EXPECT_GT(moved, 20);
    }
}

}  // namespace
