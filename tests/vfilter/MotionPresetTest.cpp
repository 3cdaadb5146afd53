// Motion presets: the catalogue and node files (a fixture tree with damaged entries, and the shipped
// presets), localised names, key-frame times on the frame grid, the conversion of preset values into
// crop windows and the insertion into a cropper's key frames.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CropperTestSupport.h"
#include "base/BuildPlace.h"
#include "gl/CVideoFilterMgr.h"
#include "support/ScratchDir.h"
#include "vfilter/CMotionPreset.h"

namespace {

const char* const kCatalogue = R"json({"presets": [
  {"id": "alpha", "titles": {"en": "Alpha", "fr": "Alpha (fr)"}},
  {"titles": {"en": "no id"}},
  {"id": ""},
  {"id": "beta", "titles": {"en": "Beta"}},
  {"id": "gamma", "titles": {"en": "", "fr": ""}},
  {"id": "../escape"},
  {"id": "sub/dir"},
  {"id": "back\\slash"},
  {"id": 7},
  {"id": "delta", "titles": {"en": 5}},
  {"id": "epsilon", "titles": ["Epsilon"]},
  {"id": "long"},
  {"id": "five"},
  {"id": "gap"},
  {"id": "missing"}
]})json";

struct NodeFile {
    const char* id;
    const char* text;
};

const NodeFile kNodeFiles[] = {
    // First node's time is ignored; the second has no time and is dropped; the third is relative.
    {"alpha", R"({"nodes": [
        {"time": 0.4, "posX": {"value": 0.3, "type": 0}, "width": {"value": 0.5, "type": 0},
         "height": {"value": 0.5, "type": 0}, "ratioMode": 10},
        {"posX": {"value": 0.9, "type": 0}},
        {"time": 0.5, "posY": {"value": 0.1, "type": 33}, "ratioMode": 10}]})"},
    {"beta", R"({"totalDuration": 2.0, "nodes": [{"time": 0}, {"time": 0.5, "ratioMode": 10},
        {"time": 0.5000004, "ratioMode": 10, "smoothType": 4}]})"},
    {"gamma", R"({"nodes": [{"time": 0}, {"time": 0.001}]})"},
    {"long", R"({"totalDuration": 20.0, "nodes": [{"time": 0}, {"time": 0.5}]})"},
    {"five", R"({"nodes": [{"time": 0}, {"time": 0.2}, {"time": 0.4}, {"time": 0.6}, {"time": 0.8}]})"},
    {"gap", R"({"totalDuration": 4.0, "nodes": [{"time": 0, "duration": 0.1}, {"time": 0.5, "smoothness": false},
        {"time": 0.75, "duration": 0.05}, {"time": 1.0}]})"},
};

// Points the video-filter manager at a fixture install tree holding the preset files.
class MotionPresets : public ::testing::Test {
protected:
    void SetUp() override {
        prefix_ = scratch_.path();  // one tree per test: ctest runs them side by side
        const std::string folder = prefix_ + "/share/framewick/Presets/MotionPresets";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/preset.json") << kCatalogue;
        for (const NodeFile& file : kNodeFiles) {
            std::ofstream(folder + "/" + file.id + ".json") << file.text;
        }
        usePrefix(prefix_);
    }
    void TearDown() override {
        CVideoFilterMgr::instance().setApplicationPaths("", "", "");
        CVideoFilterMgr::instance().setLanguage("en");
        CMotionPreset::unload();
    }
    static void usePrefix(const std::string& prefix) {
        CVideoFilterMgr::instance().setApplicationPaths(prefix + "/", prefix + "/share/framewick", prefix + "/data");
        CMotionPreset::unload();
    }
    ScratchDir scratch_;
    std::string prefix_;
    CMotionPreset presets_;
};

TEST_F(MotionPresets, CatalogueListsWellFormedEntriesWithLocalisedNames) {
    CVideoFilterMgr::instance().setLanguage("fr");
    const auto list = presets_.getPresets();
    std::vector<std::string> ids;
    std::vector<std::string> names;
    for (const MotionPresetInfo& info : list) {
        ids.push_back(info.id);
        names.push_back(info.name);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"alpha", "beta", "gamma", "long", "five", "gap", "missing"}));
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha (fr)", "Beta", "gamma", "long", "five", "gap", "missing"}));
    EXPECT_EQ(list.front().icon, prefix_ + "/share/framewick/Presets/MotionPresets/alpha.png");
    // A preset whose node file is missing has nothing to give.
    EXPECT_TRUE(presets_.getKeyFrameTimes("missing", 0.0, 10.0, 25.0).empty());
    EXPECT_TRUE(presets_.getKeyFrameTimes("nobody", 0.0, 10.0, 25.0).empty());
}

// The catalogue of a folder is read once, a missing one included; another folder, or an unload,
// reads again.
TEST_F(MotionPresets, AFolderIsReadOnceUntilItChangesOrTheCatalogueIsUnloaded) {
    const std::string empty = scratch_.path() + "/empty";
    usePrefix(empty);
    EXPECT_TRUE(presets_.getPresets().empty());
    const std::string folder = empty + "/share/framewick/Presets/MotionPresets";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(prefix_ + "/share/framewick/Presets/MotionPresets/preset.json",
                               folder + "/preset.json");
    EXPECT_TRUE(presets_.getPresets().empty()) << "a missing catalogue is remembered";
    CMotionPreset::unload();
    EXPECT_EQ(presets_.getPresets().size(), 7u);

    // The node files are read with the catalogue; one removed later is seen after an unload only.
    usePrefix(prefix_);
    CMotionPreset::ensureLoaded();
    EXPECT_EQ(presets_.getKeyFrameTimes("alpha", 0.0, 10.0, 25.0), (std::vector<double>{0.0, 5.0}));
    std::filesystem::remove(prefix_ + "/share/framewick/Presets/MotionPresets/alpha.json");
    CMotionPreset::ensureLoaded();
    EXPECT_EQ(presets_.getKeyFrameTimes("alpha", 0.0, 10.0, 25.0), (std::vector<double>{0.0, 5.0}));
    CMotionPreset::unload();
    CMotionPreset::ensureLoaded();
    EXPECT_TRUE(presets_.getKeyFrameTimes("alpha", 0.0, 10.0, 25.0).empty());
}

TEST_F(MotionPresets, NodeFilesAreReadAsTheyStand) {
    CMotionPreset::ensureLoaded();
    // alpha: no totalDuration, so the preset spans the 10 s available; its nodes at 0 and 5 s.
    EXPECT_EQ(presets_.getKeyFrameTimes("alpha", 0.0, 10.0, 25.0), (std::vector<double>{0.0, 5.0}));
    CropNodeMap nodes;
    EXPECT_EQ(presets_.applyToNodes("alpha", nodes, 1920, 1080, 0.0, 10.0, 25.0), (std::vector<double>{0.0, 5.0}));
    ASSERT_EQ(nodes.size(), 2u);
    const CropNode& first = nodes.at(0.0);
    EXPECT_DOUBLE_EQ(first.posX, 0.3);
    EXPECT_DOUBLE_EQ(first.posY, 0.5);  // the first node's default: centred
    EXPECT_DOUBLE_EQ(first.sizeX, 0.5);
    EXPECT_EQ(first.ratioMode, 10);
    const CropNode& second = nodes.at(5.0);
    EXPECT_DOUBLE_EQ(second.posX, 0.3);  // relative to the reference, offset 0
    EXPECT_DOUBLE_EQ(second.posY, 0.6);
    EXPECT_DOUBLE_EQ(second.sizeY, 0.5);

    struct Case {
        const char* name;
        const char* text;
        bool usable;
        std::size_t nodes;
        double totalDuration;
    };
    const Case cases[] = {
        {"no nodes", R"({"totalDuration": 3})", false, 0, -1.0},
        {"nodes an object", R"({"nodes": {}, "totalDuration": 3})", false, 0, -1.0},
        {"totalDuration a string", R"({"nodes": [], "totalDuration": "3"})", false, 0, -1.0},
        {"not an object", R"([1])", false, 0, -1.0},
        {"not JSON", R"({"nodes": [)", false, 0, -1.0},
        {"mistyped nodes skipped", R"({"totalDuration": 2, "nodes": [5, {"time": 0.2, "posX": {"value": "x", "type": 1}},
            {"time": 0.3, "smoothness": 1}, {"time": 0.3}, {"time": 0.6, "width": 3}, {"time": 0.7}]})",
         true, 2, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotionPresetData data;
        data.id = "fixture";
        EXPECT_EQ(CMotionPreset::parseNodes(c.text, data), c.usable);
        EXPECT_EQ(data.nodes.size(), c.nodes);
        EXPECT_EQ(data.totalDuration, c.totalDuration);
        if (!data.nodes.empty()) {
            EXPECT_EQ(data.nodes.begin()->first, 0.0);  // the first usable node lands on 0
        }
    }
}

TEST_F(MotionPresets, KeyFrameTimesFollowTheSpanAndTheFrameGrid) {
    CMotionPreset::ensureLoaded();
    struct Case {
        const char* id;
        double start;
        double duration;
        std::vector<double> want;
    };
    const Case cases[] = {
        {"beta", 1.0, 10.0, {1.0, 2.0}},    // natural length 2 s; the two nodes at 0.5 are one key
        {"long", 0.0, 10.0, {0.0, 5.0}},    // 20 s squeezed into the 10 s available
        {"beta", 1.03, 10.0, {1.03, 2.0}},  // a first key before the start moves up to it
        {"gamma", 0.0, 1.0, {0.0}},         // both land on the first frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " from " << c.start);
        const auto times = presets_.getKeyFrameTimes(c.id, c.start, c.duration, 25.0);
        ASSERT_EQ(times.size(), c.want.size());
        for (std::size_t i = 0; i < times.size(); ++i) {
            EXPECT_NEAR(times[i], c.want[i], 1e-9);
        }
    }
    // A frame rate of 0 counts as 25.
    EXPECT_EQ(presets_.getKeyFrameTimes("long", 0.0, 10.0, 0.0).size(), 2u);
}

TEST(MotionPresetValues, ValueTypesPlaceTheWindow) {
    MotionPresetNode reference;
    reference.posX = {0.4, 0};
    reference.posY = {0.6, 0};
    reference.width = {0.5, 0};
    reference.height = {0.3, 0};
    struct Case {
        const char* name;
        MotionPresetValue posX;
        MotionPresetValue posY;
        MotionPresetValue width;
        MotionPresetValue height;
        int ratioMode;
        double x;
        double y;
        double w;
        double h;
    };
    const Case cases[] = {
        {"absolute", {0.3, 65}, {0.7, 1}, {0.2, 64}, {0.4, 0}, 10, 0.3, 0.7, 0.2, 0.4},
        {"left and top edges", {0.0, 2}, {0.0, 16}, {0.2, 0}, {0.4, 0}, 10, 0.1, 0.2, 0.2, 0.4},
        {"right and bottom edges", {1.0, 4}, {1.0, 8}, {0.2, 0}, {0.4, 0}, 10, 0.9, 0.8, 0.2, 0.4},
        {"relative", {0.1, 32}, {-0.1, 33}, {0.1, 32}, {0.0, 32}, 10, 0.5, 0.5, 0.6, 0.3},
        {"relative size, edge", {0.0, 2 | 32}, {0.0, 32}, {0.1, 32}, {0.1, 32}, 10, 0.7, 0.6, 0.6, 0.4},
        {"square on 16:9", {0.5, 0}, {0.5, 0}, {0.9, 0}, {0.5, 0}, 3, 0.5, 0.5, 0.28125, 0.5},
        {"source shape", {0.5, 0}, {0.5, 0}, {0.9, 0}, {0.5, 0}, 0, 0.5, 0.5, 0.5, 0.5},
        {"unknown ratio", {0.5, 0}, {0.5, 0}, {0.9, 0}, {0.5, 0}, 42, 0.5, 0.5, 0.9, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotionPresetNode node;
        node.time = 0.25;
        node.duration = 0.1;
        node.posX = c.posX;
        node.posY = c.posY;
        node.width = c.width;
        node.height = c.height;
        node.ratioMode = c.ratioMode;
        node.smoothness = false;
        node.smoothType = 4;
        node.angle = 12.5;
        const CropNode crop = CMotionPreset::toCropNode(node, reference, 1920, 1080, 2.0, 4.0);
        EXPECT_NEAR(crop.posX, c.x, 1e-12);
        EXPECT_NEAR(crop.posY, c.y, 1e-12);
        EXPECT_NEAR(crop.sizeX, c.w, 1e-12);
        EXPECT_NEAR(crop.sizeY, c.h, 1e-12);
        EXPECT_DOUBLE_EQ(crop.time, 3.0);
        EXPECT_DOUBLE_EQ(crop.duration, 0.4);
        EXPECT_EQ(crop.ratioMode, 10);
        EXPECT_FALSE(crop.smoothness);
        EXPECT_EQ(crop.smoothType, 4);
        EXPECT_EQ(crop.angle, 12.5);
    }
}

TEST_F(MotionPresets, ApplyingInsertsKeyFramesOrNothing) {
    CMotionPreset::ensureLoaded();
    // 95 nodes and 5 more would make 100: nothing changes.
    CropNodeMap nodes;
    for (int i = 0; i < 95; ++i) {
        nodes.emplace(100.0 + i, CropNode{});
    }
    EXPECT_TRUE(presets_.applyToNodes("five", nodes, 1920, 1080, 0.0, 10.0, 25.0).empty());
    EXPECT_EQ(nodes.size(), 95u);
    nodes.erase(nodes.begin());
    EXPECT_EQ(presets_.applyToNodes("five", nodes, 1920, 1080, 0.0, 10.0, 25.0).size(), 5u);
    EXPECT_EQ(nodes.size(), 99u);

    // A node followed by a non-smooth one holds until it; others keep their own duration.
    CropNodeMap gap;
    ASSERT_EQ(presets_.applyToNodes("gap", gap, 1920, 1080, 0.0, 10.0, 25.0), (std::vector<double>{0.0, 2.0, 3.0, 4.0}));
    EXPECT_DOUBLE_EQ(gap.at(0.0).duration, 2.0);
    EXPECT_FALSE(gap.at(2.0).smoothness);
    EXPECT_DOUBLE_EQ(gap.at(3.0).duration, 0.2);

    // A key frame already at the start is the reference and stays as it is.
    CropNodeMap existing;
    CropNode there;
    there.time = 1.0;
    there.posX = 0.2;
    there.sizeX = 0.3;
    there.sizeY = 0.3;
    there.duration = 0.7;
    existing.emplace(1.0, there);
    EXPECT_EQ(presets_.applyToNodes("beta", existing, 1920, 1080, 1.0, 10.0, 25.0), (std::vector<double>{2.0}));
    EXPECT_DOUBLE_EQ(existing.at(1.0).duration, 0.7);
    EXPECT_DOUBLE_EQ(existing.at(2.0).posX, 0.2);
    EXPECT_DOUBLE_EQ(existing.at(2.0).sizeX, 0.3);
    EXPECT_EQ(existing.at(2.0).smoothType, 4);  // the later of two nodes on one key replaced the first
    EXPECT_TRUE(presets_.applyToNodes("nobody", existing, 1920, 1080, 1.0, 10.0, 25.0).empty());
}

TEST_F(MotionPresets, TheCropperAppliesPresetsToItsKeyFrames) {
    auto cropper = makeCropper(1920, 1080, 0.0, 10.0, true);
    int changes = 0;
    cropper->startCrop(&changes, [](void* user) { ++*static_cast<int*>(user); }, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(cropper->getMotionPresets().size(), 7u);
    EXPECT_EQ(cropper->getMotionPresetTimes("beta", 1.0, 8.0), (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(cropper->applyMotionPreset("beta", 1.0, 8.0), (std::vector<double>{1.0, 2.0}));
    EXPECT_TRUE(cropper->isValid());
    EXPECT_EQ(changes, 1);
    // A picture's key frames keep their place when its duration changes.
    EXPECT_DOUBLE_EQ(cropper->getDynamicNodes().at(2.0).pod, 0.2);
    cropper->setDuration(20.0);
    EXPECT_EQ(cropper->getNodes(), (std::vector<double>{2.0, 4.0}));
}

TEST_F(MotionPresets, EveryShippedPresetLoadsAndApplies) {
    usePrefix(FW_TEST_STAGE_DIR);
    const auto list = presets_.getPresets();
    ASSERT_GE(list.size(), 3u);
    for (const MotionPresetInfo& info : list) {
        SCOPED_TRACE(info.id);
        EXPECT_NE(info.name, info.id);
        EXPECT_TRUE(std::filesystem::is_regular_file(info.icon));
        const auto times = presets_.getKeyFrameTimes(info.id, 0.0, 10.0, 25.0);
        EXPECT_GE(times.size(), 2u);
        auto cropper = makeCropper(1920, 1080);
        const auto applied = cropper->applyMotionPreset(info.id, 0.0, 10.0);
        EXPECT_EQ(applied, times);
        EXPECT_EQ(cropper->getDynamicNodes().size(), times.size());
        for (const auto& [time, node] : cropper->getDynamicNodes()) {
            EXPECT_GE(time, 0.0);
            EXPECT_LE(time, 10.0);
            EXPECT_GT(node.sizeX, 0.0);
            EXPECT_GT(node.sizeY, 0.0);
            EXPECT_NEAR(node.sizeX * 1920 / (node.sizeY * 1080), 16.0 / 9.0, 1e-9);  // they keep the shape
        }
        EXPECT_TRUE(cropper->isValid());
    }
}

}  // namespace
