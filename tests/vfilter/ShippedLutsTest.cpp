// The looks that ship with the program, reached as the program reaches them: the default catalogue
// copied into the user's folder at the first start, the manager loaded from the staged OpenColor
// folder, and each look built by the loader thread when a clip asks for it, then drawn by the LUT
// filter on a testsrc2 frame against ffmpeg's lut3d on the same .cube. And looks whose file cannot be
// read: the clip is drawn as it is, the reason logged once.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "LutFilterFixture.h"
#include "VfilterTestSupport.h"
#include "attr/lut/LutMgr.h"
#include "base/BuildPlace.h"
#include "gl/CGLPainter.h"
#include "gl/VideoTexture.h"
#include "support/LogCapture.h"
#include "support/LutFixtures.h"
#include "support/RunTool.h"
#include "support/ScratchDir.h"
#include "vfilter/CVideoLUT.h"

namespace {

constexpr int kFrameW = 320;
constexpr int kFrameH = 240;

// The names the changed callback reported.
struct Handled {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> names;

    static void onChanged(void* user, const std::string& name) {
        auto* self = static_cast<Handled*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->names.push_back(name);
        self->changed.notify_all();
    }
    bool waitFor(const std::string& name) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60),
                                [&] { return std::find(names.begin(), names.end(), name) != names.end(); });
    }
};

class ShippedLuts : public LutFilterGlFixture {
protected:
    void SetUp() override {
        LutFilterGlFixture::SetUp();
        if (!current_) {
            return;
        }
        // The program's first start makes the default catalogue the user's.
        std::filesystem::copy_file(env->openColor + "/lut.json", env->appSupport + "/lut.json");
        const std::string raw = dir / "testsrc2.rgba";
        ASSERT_TRUE(fwtest::RunTool({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc2=s=" + std::to_string(kFrameW) + "x" + std::to_string(kFrameH),
                                     "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgba", raw}));
        const std::string bytes = fwtest::readText(raw);
        ASSERT_EQ(bytes.size(), static_cast<size_t>(kFrameW) * kFrameH * 4);
        frame = Picture{kFrameW, kFrameH, std::vector<uint8_t>(bytes.begin(), bytes.end())};
    }
    void startManager() {
        LutFilterGlFixture::startManager();
        mgr->setLutChangedCallback(&handled, &Handled::onChanged);
    }

    // Chooses the look for a clip as the colour editor does, lets the loader handle it (this thread
    // gives the compile context up meanwhile, as the drawing threads never hold it), then draws the
    // frame with it as a preview does. Nothing when the filter declines to draw.
    std::optional<Picture> drawWith(const std::string& name, float strength = 1.0f) {
        CVideoLUT filter(mgr.get());
        bool isEmpty = true;
        filter.setLut(name, &isEmpty);
        EXPECT_FALSE(isEmpty) << name;
        filter.setStrength(strength, nullptr);
        ShaderCompiler::instance().doneCurrent();
        EXPECT_TRUE(handled.waitFor(name)) << name;
        ShaderCompiler::instance().makeCurrent();
        return runPass(filter, *fbo, quad(), frame, kCtrlMaskFull, &painter());
    }

    // The largest difference, in levels, from ffmpeg's float reading.
    static double worstLevel(const std::vector<uint8_t>& rgba, const std::vector<float>& reference) {
        double worst = 0.0;
        for (size_t i = 0, p = 0; i + 3 < rgba.size() && p + 2 < reference.size(); i += 4, p += 3) {
            for (size_t c = 0; c < 3; ++c) {
                const double expected = std::clamp(static_cast<double>(reference[p + c]), 0.0, 1.0) * 255.0;
                worst = std::max(worst, std::fabs(rgba[i + c] - expected));
            }
        }
        return worst;
    }
    static double meanLevel(const std::vector<uint8_t>& rgba) {
        double sum = 0.0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
        }
        return sum / static_cast<double>(rgba.size() / 4 * 3);
    }

    Handled handled;
    Picture frame;
};

// Back to the folder the test started in, whatever happens.
struct WorkingFolder {
    explicit WorkingFolder(const std::string& folder) {
        char buffer[PATH_MAX] = {0};
        before = getcwd(buffer, sizeof(buffer)) != nullptr ? buffer : "";
        EXPECT_EQ(chdir(folder.c_str()), 0);
    }
    ~WorkingFolder() {
        if (!before.empty() && chdir(before.c_str()) != 0) {
            ADD_FAILURE() << "cannot return to " << before;
        }
    }
    std::string before;
};

TEST_F(ShippedLuts, EachShippedLookDrawsAsItsCubeSays) {
    // Started from a folder that holds other files of the looks' names: a built-in look reads its own.
    const std::string elsewhere = dir / "elsewhere";
    for (const char* file : {"Cool.cube", "Warm.cube", "Mono.cube"}) {
        fwtest::writeText(elsewhere + "/" + file, fwtest::cubeText(2, fwtest::swapRedBlue));
    }
    const WorkingFolder working(elsewhere);
    startManager();
    const double input = meanLevel(frame.rgba);
    for (const char* name : {"Cool", "Warm", "Mono"}) {
        SCOPED_TRACE(name);
        const std::string cube = env->openColor + "/luts/" + name + ".cube";
        EXPECT_EQ(mgr->getLutInfo(name).getLutFilePath(), cube);
        const std::vector<float> reference = fwtest::ffmpegFloatRgb(
            dir.path(), frame.rgba, kFrameW, kFrameH, "lut3d=file=" + cube + ":interp=trilinear");
        const auto drawn = drawWith(name);
        ASSERT_TRUE(drawn.has_value());
        EXPECT_LE(worstLevel(drawn->rgba, reference), 2.0);
        // A look, not a black picture: about as bright as the frame.
        EXPECT_GT(meanLevel(drawn->rgba), input * 0.75);
        // The processor's form of the same program (what a picture drawn on the processor gets).
        CVideoLUT filter(mgr.get());
        filter.setLut(name, nullptr);
        const auto change = filter.processorChange();
        ASSERT_TRUE(static_cast<bool>(change));
        Picture made = frame;
        change(made.rgba.data(), kFrameW * kFrameH);
        EXPECT_LE(worstLevel(made.rgba, reference), 2.0);
    }
}

TEST_F(ShippedLuts, LooksChosenTogetherAreEachDrawnWithTheirOwn) {
    startManager();
    // As a project opens: its clips choose their looks one after another while the loader is busy (it
    // waits for the compile context this thread holds), so its queue keeps only the last of them.
    ASSERT_TRUE(mgr->requestLut("Mono"));
    for (int i = 0; i < 6000 && mgr->pendingRequests() != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(mgr->pendingRequests(), 0u);
    CVideoLUT cool(mgr.get());
    CVideoLUT warm(mgr.get());
    cool.setLut("Cool", nullptr);
    warm.setLut("Warm", nullptr);
    ShaderCompiler::instance().doneCurrent();
    ASSERT_TRUE(handled.waitFor("Warm"));
    ShaderCompiler::instance().makeCurrent();
    ASSERT_TRUE(runPass(warm, *fbo, quad(), frame, kCtrlMaskFull, &painter()).has_value());

    // Frame after frame, as a preview draws the first clip: its own look comes once it is built.
    const std::vector<float> reference =
        fwtest::ffmpegFloatRgb(dir.path(), frame.rgba, kFrameW, kFrameH,
                               "lut3d=file=" + env->openColor + "/luts/Cool.cube:interp=trilinear");
    bool own = false;
    for (int frameNumber = 0; frameNumber < 200 && !own; ++frameNumber) {
        const auto drawn = runPass(cool, *fbo, quad(), frame, kCtrlMaskFull, &painter());
        own = drawn.has_value() && worstLevel(drawn->rgba, reference) <= 2.0;
        if (!own) {
            ShaderCompiler::instance().doneCurrent();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ShaderCompiler::instance().makeCurrent();
        }
    }
    EXPECT_TRUE(own) << "the clip kept another look";
}

TEST_F(ShippedLuts, ALookWhoseFileCannotBeReadLeavesTheFrameAsItIs) {
    startManager();
    // A look drawn before: a preview stands it in only while another is still being built.
    fwtest::writeText(dir / "swap.cube", fwtest::cubeText(2, fwtest::swapRedBlue));
    std::string swap = dir / "swap.cube";
    const std::string swapped = mgr->importLutFile(swap, "", false);
    ASSERT_FALSE(swapped.empty());
    ASSERT_TRUE(drawWith(swapped).has_value());

    struct Damage {
        const char* name;
        std::function<void(const std::string& cube)> apply;
    };
    const Damage damages[] = {
        {"Cool", [](const std::string& cube) { fwtest::writeText(cube, "LUT_3D_SIZE 9\nnot a table\n"); }},
        {"Warm",
         [](const std::string& cube) {
             std::filesystem::remove(cube);
             std::filesystem::create_directory(cube);
         }},
        {"Mono", [](const std::string& cube) { std::filesystem::remove(cube); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        damage.apply(env->openColor + "/luts/" + damage.name + ".cube");
        LogCapture log;
        for (int frameNumber = 0; frameNumber < 3; ++frameNumber) {
            for (const float strength : {1.0f, 0.5f}) {
                EXPECT_FALSE(drawWith(damage.name, strength).has_value()) << "the filter drew";
            }
        }
        CVideoLUT filter(mgr.get());
        filter.setLut(damage.name, nullptr);
        EXPECT_FALSE(static_cast<bool>(filter.processorChange()));
        EXPECT_FALSE(mgr->buildFailure(damage.name).empty());
        // One line says why, however many frames ask.
        size_t lines = 0;
        for (const LoggedLine& line : log.All()) {
            lines += line.message.find(std::string("LUT ") + damage.name + " cannot be drawn") != std::string::npos;
        }
        EXPECT_EQ(lines, 1u);
        // An export waits for a look being built, but not for one that failed.
        bool ok = true;
        const auto started = std::chrono::steady_clock::now();
        mgr->useLut(damage.name, ok, true);
        EXPECT_FALSE(ok);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    }
    // The look that reads still draws.
    EXPECT_TRUE(drawWith(swapped).has_value());
}

}  // namespace
