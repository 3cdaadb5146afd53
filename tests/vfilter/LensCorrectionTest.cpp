// The lens correction: its camera table (a fixture tree and the shipped file), the choice of camera
// and field of view, the saved object, and the correction pass against the formulas.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "PixelReference.h"
#include "VfilterTestSupport.h"
#include "base/BuildPlace.h"
#include "gl/CVideoFilterMgr.h"
#include "support/ScratchDir.h"
#include "vfilter/CLensCorrection.h"

namespace {

// Checks the lens correction at three levels: which rows of a camera table count, how a filter
// picks and saves its camera and field of view, and what its pass draws. The table tests write
// this JSON into a scratch install tree and point the video-filter manager at it, so the next
// filter reads it as if it were shipped. Paths, language and the loaded table are shared by the
// whole process, so each change of tree also unloads the table and each test puts the shared state
// back. The drawing tests need no table: they set degrees and K2 by hand and compare pixels.
const char* const kFixtureTable = R"({
  "cameras": [
    {"id": "cam_a",
     "16_9": [{"lens": "linear", "h": 90, "v": 50, "d": 100}, {"lens": "wide", "h": 120, "v": 70, "d": 140}],
     "4_3": [{"lens": "tall", "h": 100, "v": 80, "d": 120}]},
    {"id": "cam_b", "16_9": [{"lens": "first", "h": 110, "v": 60, "d": 125}, {"lens": "second", "h": 1, "v": 2, "d": 3}],
     "4_3": []},
    {"id": 5, "16_9": [], "4_3": []},
    {"id": "cam_c", "16_9": {}, "4_3": []},
    {"id": "cam_d", "16_9": [{"lens": "bad", "h": "wide", "v": 1, "d": 2}, {"lens": 7, "h": 1, "v": 1, "d": 1},
                            {"lens": "incomplete", "h": 1}, {"lens": "ok", "h": 1, "v": 2, "d": 3}],
     "4_3": [{"lens": "ok", "h": 4, "v": 5, "d": 6}]},
    {"id": "cam_e"}
  ],
  "translate": {
    "cam_a": {"en": "Camera A", "fr": "Caméra A"},
    "wide": {"en": "Wide", "fr": ""},
    "first": {"de": "Erste"},
    "linear": 5
  }
})";

// Points the video-filter manager at a fixture install tree holding `table`.
class LensTable : public ::testing::Test {
protected:
    void SetUp() override {
        prefix_ = scratch_.path();  // one tree per test: ctest runs them side by side
        std::filesystem::create_directories(prefix_ + "/share/framewick/Presets");
        std::ofstream(prefix_ + "/share/framewick/Presets/fisheye_cameras.json") << kFixtureTable;
        usePrefix(prefix_);
    }
    // The manager is a singleton and the table is static, so what a test leaves there would reach
    // the next test in the same process.
    void TearDown() override {
        CVideoFilterMgr::instance().setApplicationPaths("", "", "");
        CVideoFilterMgr::instance().setLanguage("en");
        CLensCorrection::unloadCameraTable();
    }
    // Sets the paths first and unloads second, so that the next read looks under the new prefix
    // and even an unchanged path is read afresh.
    static void usePrefix(const std::string& prefix) {
        CVideoFilterMgr::instance().setApplicationPaths(prefix + "/", prefix + "/share/framewick", prefix + "/data");
        CLensCorrection::unloadCameraTable();
    }
    ScratchDir scratch_;
    std::string prefix_;
};

// Keeps the table's order and drops the names, so a list can be compared whatever language is set.
std::vector<std::string> ids(const std::vector<std::pair<std::string, std::string>>& list) {
    std::vector<std::string> out;
    for (const auto& entry : list) {
        out.push_back(entry.first);
    }
    return out;
}

TEST_F(LensTable, MistypedAndIncompleteRowsAreLeftOut) {
    CLensCorrection lens;
    const auto cameras = lens.getCameraList();
    // Three of the six cameras go: one has the number 5 for an id, cam_c has an object where a
    // list belongs, and cam_e has no lists at all. An empty list is no reason to drop a camera, so
    // cam_b stays.
    EXPECT_EQ(ids(cameras), (std::vector<std::string>{"cam_a", "cam_b", "cam_d"}));
    lens.setCameraID("cam_d");
    // Of the four 16_9 rows one has text for h, one a number for its lens and one lacks v and d.
    // Both aspects leave just "ok", so the result does not depend on the aspect.
    EXPECT_EQ(ids(lens.getFovList()), (std::vector<std::string>{"ok"}));
    EXPECT_EQ(CVideoFilterMgr::instance().getOpenColorPath(), prefix_ + "/share/framewick/OpenColor");
}

TEST_F(LensTable, NamesFallBackFromTheLanguageToEnglishToTheId) {
    CLensCorrection lens;
    CVideoFilterMgr::instance().setLanguage("fr");
    EXPECT_EQ(CLensCorrection::translate("cam_a"), "Caméra A");
    EXPECT_EQ(CLensCorrection::translate("wide"), "Wide") << "an empty text falls back to English";
    EXPECT_EQ(CLensCorrection::translate("first"), "first") << "no French, no English: the id";
    EXPECT_EQ(CLensCorrection::translate("linear"), "linear") << "translations that are not an object are skipped";
    EXPECT_EQ(CLensCorrection::translate("unknown"), "unknown");
    // The filter was made before the language changed, so names are looked up when the list is
    // asked for.
    EXPECT_EQ(lens.getCameraList().front().second, "Caméra A");
}

TEST_F(LensTable, AspectSelectsTheListAndACameraPrefersWide) {
    CLensCorrection lens;
    // The aspect comes before the camera, because choosing a camera picks a row from the list of
    // the current aspect.
    lens.setAspect(1920, 1080);
    lens.setCameraID("cam_a");
    EXPECT_EQ(lens.getFovID(), "wide") << "wide, though it is not the first row";
    double h = 0, v = 0, d = 0;
    lens.getDegrees(h, v, d, nullptr);
    // Choosing the camera also takes over the degrees of the row it picked, here 120 from "wide"
    // and not 90 from "linear".
    EXPECT_EQ(h, 120.0);
    EXPECT_EQ(ids(lens.getFovList()), (std::vector<std::string>{"linear", "wide"}));

    lens.setCameraID("cam_b");
    EXPECT_EQ(lens.getFovID(), "first") << "without wide, the first row";

    lens.setAspect(1440, 1080);  // exactly 4:3 counts as narrow
    EXPECT_TRUE(lens.isNarrow());
    lens.setCameraID("cam_a");
    EXPECT_EQ(lens.getFovID(), "tall");
    lens.setCameraID("cam_b");
    EXPECT_EQ(lens.getCameraID(), "cam_a") << "a camera without rows for the aspect cannot be chosen";
    lens.setCameraID("nope");
    EXPECT_EQ(lens.getCameraID(), "cam_a");
}

TEST_F(LensTable, DegreesReportDefaultOnlyAgainstATableRow) {
    CLensCorrection lens;
    EXPECT_NEAR(lens.getK1(), -0.2272161, 1e-6);
    // The flag starts once as true and once as false: a call that wrote either value would fail
    // one of the two checks.
    bool isDefault = true;
    lens.setDegrees(120, 70, 135, &isDefault);  // camera "custom" has no row here
    EXPECT_TRUE(isDefault) << "left untouched";
    isDefault = false;
    lens.setDegrees(120, 70, 135, &isDefault);
    EXPECT_FALSE(isDefault) << "left untouched";

    lens.setAspect(1920, 1080);
    lens.setCameraID("cam_a");
    lens.setFovID("linear");
    double h = 0, v = 0, d = 0;
    lens.getDegrees(h, v, d, &isDefault);
    EXPECT_TRUE(isDefault);
    // Half a degree, 90 to 90.5, is enough to leave the row's default; the reset below returns to
    // the row's own 90.
    lens.setDegrees(h + 0.5, v, d, &isDefault);
    EXPECT_FALSE(isDefault);
    lens.resetDegrees();
    lens.getDegrees(h, v, d, &isDefault);
    EXPECT_TRUE(isDefault);
    EXPECT_EQ(h, 90.0);

    // K2 is compared with a tolerance and needs no table row: a difference of about 1e-10 still
    // counts as the default, 0.03 does not.
    lens.setK2(0.0220000001, &isDefault);
    EXPECT_TRUE(isDefault);
    lens.setK2(0.03, &isDefault);
    EXPECT_FALSE(isDefault);
}

TEST_F(LensTable, SavedObjects) {
    CLensCorrection lens;
    // The document only lends its allocator; the written values live in it, so it has to outlive
    // them.
    rapidjson::Document doc;
    const rapidjson::Value written = lens.writeJson(doc.GetAllocator());
    EXPECT_FALSE(written["valid"].GetBool());
    EXPECT_FALSE(written["baseData"]["valid"].GetBool());
    EXPECT_STREQ(written["cameraID"].GetString(), "custom");
    EXPECT_STREQ(written["fovID"].GetString(), "custom");

    lens.setAspect(1920, 1080);
    lens.setCameraID("cam_a");
    lens.setEnabled(true);
    lens.setK2(0.1, nullptr);
    CLensCorrection copy;
    // The copy needs the wide aspect too, since "wide" is a row of cam_a's 16_9 list and its 4_3
    // list has only "tall".
    copy.setAspect(1920, 1080);
    ASSERT_EQ(copy.readJson(lens.writeJson(doc.GetAllocator())), 0);
    EXPECT_TRUE(copy.isEnabled());
    EXPECT_EQ(copy.getFovID(), "wide");
    EXPECT_EQ(copy.getK2(nullptr), 0.1);

    // The top-level "valid" wins over "baseData".
    ASSERT_EQ(copy.readJson(parseJson(R"({"baseData": {"version": 0, "valid": true, "fileTotalDuration": 0,)"
                                      R"("fileCuttedStart": 0, "fileCuttedDuration": 0, "blockDuration": 0},)"
                                      R"("valid": false})")),
              0);
    EXPECT_FALSE(copy.isEnabled());

    // Switched on again so that the check after the read can show it going off. The hDeg and k2
    // beside the empty camera are ignored as well.
    copy.setEnabled(true);
    ASSERT_EQ(copy.readJson(parseJson(R"({"cameraID": "", "hDeg": 10, "k2": 0.5})")), 0);
    EXPECT_FALSE(copy.isEnabled()) << "an empty camera restores the defaults";
    EXPECT_EQ(copy.getCameraID(), "custom");
    EXPECT_EQ(copy.getK2(nullptr), CLensCorrection::kDefaultK2);
    double h = 0, v = 0, d = 0;
    copy.getDegrees(h, v, d, nullptr);
    EXPECT_EQ(h, CLensCorrection::kDefaultHDeg);
}

// A missing file leaves the table empty and is not looked for again by every new filter; another
// path, or an unload, reads again.
TEST_F(LensTable, AMissingFileIsRememberedUntilThePathChangesOrTheTableIsUnloaded) {
    const std::string nowhere = prefix_ + "/nowhere";
    usePrefix(nowhere);
    CLensCorrection lens;
    EXPECT_TRUE(lens.getCameraList().empty());
    // With an empty table no camera can be chosen, so the filter stays on "custom".
    lens.setCameraID("cam_a");
    EXPECT_EQ(lens.getCameraID(), "custom");
    std::filesystem::create_directories(nowhere + "/share/framewick/Presets");
    std::ofstream(nowhere + "/share/framewick/Presets/fisheye_cameras.json") << kFixtureTable;
    // The file exists by now, but the path is the same and nothing was unloaded, so the remembered
    // empty table is used.
    CLensCorrection cached;
    EXPECT_TRUE(cached.getCameraList().empty());
    CLensCorrection::unloadCameraTable();
    CLensCorrection reread;
    EXPECT_EQ(reread.getCameraList().size(), 3u);

    usePrefix(prefix_ + "/elsewhere");
    CLensCorrection missing;
    EXPECT_TRUE(missing.getCameraList().empty());
    // Called directly and not through usePrefix, which would unload: the changed path alone has to
    // cause the new read. The prefix also comes without its trailing slash here.
    CVideoFilterMgr::instance().setApplicationPaths(prefix_, "", "");
    CLensCorrection later;
    EXPECT_EQ(later.getCameraList().size(), 3u);
}

TEST_F(LensTable, TheShippedTableHasWideRowsAndTranslations) {
    usePrefix(FW_TEST_STAGE_DIR);
    CLensCorrection lens;
    const auto cameras = lens.getCameraList();
    ASSERT_GE(cameras.size(), 3u);
    int withWide = 0;
    for (const auto& [id, name] : cameras) {
        EXPECT_FALSE(name.empty());
        for (bool narrow : {false, true}) {
            // A new probe for each aspect: a refused camera leaves the old choice in place, so a
            // reused probe could pass the second check with the id from the first.
            CLensCorrection probe;
            probe.setAspect(narrow ? 4 : 16, narrow ? 3 : 9);
            probe.setCameraID(id);
            EXPECT_EQ(probe.getCameraID(), id) << "every camera has rows for both aspects";
            withWide += probe.getFovID() == "wide" ? 1 : 0;
        }
    }
    EXPECT_GT(withWide, 0);
    CVideoFilterMgr::instance().setLanguage("fr");
    // An id without any text comes back as itself, so a different answer shows that the table has
    // an entry for it.
    EXPECT_NE(CLensCorrection::translate("wide"), "wide");
}

// Attributes are built on several threads (preview, export, start-up) while the table may be reloaded:
// every reader sees a whole table, never a half-loaded one.
TEST_F(LensTable, ReadersOnSeveralThreadsSeeWholeTables) {
    std::vector<std::thread> readers;
    std::atomic<int> partial{0};
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&partial] {
            for (int i = 0; i < 50; ++i) {
                CLensCorrection lens;
                lens.setAspect(1920, 1080);
                const size_t count = lens.getCameraList().size();
                // A reader may meet the table just after an unload and find 0 cameras, or find all
                // 3; only 1 or 2 would mean a half-loaded one.
                if (count != 0 && count != 3) {
                    ++partial;
                }
                lens.setCameraID("cam_a");
                (void)CLensCorrection::translate("wide");
            }
        });
    }
    // This thread swaps the table and the language while the three readers make 50 filters each.
    for (int i = 0; i < 50; ++i) {
        CLensCorrection::unloadCameraTable();
        CLensCorrection::loadCameraTable();
        CVideoFilterMgr::instance().setLanguage(i % 2 == 0 ? "fr" : "en");
    }
    // The readers hold a reference to the counter, so they must end before it is read and before
    // it goes out of scope.
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(partial.load(), 0);
}

using LensCorrectionGl = FilterGlFixture;

// Neighbouring pixels differ little here, so small differences in sampling position stay small in
// the colours. Blue swings between 28 and 228 and stays within a byte. Width and height must be at
// least 2, as the ramps divide by one less.
Picture smoothPicture(int width, int height) {
    return makePicture(width, height, [&](int x, int y) {
        return Rgba{x * 255 / (width - 1), y * 255 / (height - 1), 128 + static_cast<int>(100 * std::sin(x * 0.3)), 255};
    });
}

TEST_F(LensCorrectionGl, ZeroCoefficientsCopyTheFrameAndOthersFollowTheFormula) {
    const Picture input = randomPicture(48, 32);
    CLensCorrection lens;
    lens.setEnabled(true);
    // A diagonal of 0 degrees makes K1 exactly 0, and with K2 at 0 too the pass has nothing to
    // bend.
    lens.setDegrees(118.2, 69.5, 0.0, nullptr);
    lens.setK2(0.0, nullptr);
    ASSERT_EQ(lens.getK1(), 0.0);
    const auto copy = runPass(lens, *fbo, quad(), input, 0);
    ASSERT_TRUE(copy.has_value()) << "the valid flag alone decides";
    // Unrelated neighbouring pixels make this strict: a shift or blend between them would show as
    // changed bytes.
    EXPECT_EQ(copy->rgba, input.rgba);

    const Picture smooth = smoothPicture(64, 36);
    // One set has a positive K2 and one a negative, so both signs of that term are drawn.
    for (auto [h, v, d, k2] : {std::tuple{118.2, 69.5, 133.6, 0.022}, std::tuple{140.0, 80.0, 150.0, -0.05}}) {
        SCOPED_TRACE(h);
        lens.setDegrees(h, v, d, nullptr);
        lens.setK2(k2, nullptr);
        const auto out = runPass(lens, *fbo, quad(), smooth);
        ASSERT_TRUE(out.has_value());
        for (int y = 0; y < 36; ++y) {
            for (int x = 0; x < 64; ++x) {
                // K1 is read back from the filter, so this checks the drawing and not how K1 comes
                // from the degrees. The 1.5 levels leave room for rounding and filtering, and the
                // first pixel beyond them ends the test.
                ASSERT_LE(byteDistance(out->at(x, y), reference::lens(smooth, x, y, lens.getK1(), k2)), 1.5)
                    << x << "," << y;
            }
        }
    }
}

}  // namespace
