// The main preview's settings as the project stores them ("player"), and the undoable change of
// canvas size, frame rate and background colour with its refit of the clips.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "PlayerSupport.h"
#include "app/CMacApplication.h"
#include "app/ProjectInfo.h"
#include "attr/CMediaAttribute.h"
#include "attr/CVideoAttribute.h"
#include "base/JsonReader.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/VideoTrack.h"
#include "player/CPlayerInfo.h"
#include "player/SetPlayerPropertyCmd.h"
#include "support/JsonText.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "support/ProbedMediaFile.h"
#include "vfilter/CVideoTransformer.h"

namespace {

constexpr const char* kDefaults =
    R"({"version":0,"frameRateNum":-1,"frameRateDen":1,"resolutionW":1920,"resolutionH":1080,)"
    R"("clearR":0.0,"clearG":0.0,"clearB":0.0,"clearA":0.0,"showRefline":true,"lockRefline":false,)"
    R"("refLines":[],"volume":1.0})";

// Applies `text` to a fresh settings object of `t`; the result of Deserialization.
int Load(CPlayerInfo& info, const std::string& text) {
    rapidjson::Document doc;
    EXPECT_TRUE(ParseJson(text, doc).ok) << text;
    return info.Deserialization(doc);
}

int Lines(const LogCapture& capture, const std::string& text) {
    int count = 0;
    for (const LoggedLine& line : capture.All()) {
        count += line.message.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

}  // namespace

TEST(PlayerSettingsTest, TheDefaultsSerialiseAsTheProjectExpectsThem) {
    TestPlayer t;
    t.player->setProperties(1280, 720, 30, 1, 10, 20, 30);
    std::unique_ptr<CPlayerInfo> info(t.player->createPlayerInfo());
    EXPECT_EQ(t.player->getPlayerInfo(), info.get());
    EXPECT_EQ(JsonText(*info), kDefaults);
}

TEST(PlayerSettingsTest, ASavedSettingsObjectReadsBackIntoAnotherPlayer) {
    TestPlayer a;
    std::unique_ptr<CPlayerInfo> info(a.player->createPlayerInfo());
    a.player->setProperties(1280, 720, 30000, 1001, 255, 128, 0);
    a.player->setRefLines({{true, 0.25, 1, 2, 3}, {false, 0.5, 4, 5, 6}});
    a.player->ctrlMgr()->setRefLinesLocked(true);
    a.player->setVolume(0.5);
    const std::string saved = JsonText(*info);

    TestPlayer b;
    std::unique_ptr<CPlayerInfo> other(b.player->createPlayerInfo());
    ASSERT_EQ(Load(*other, saved), 0);
    EXPECT_EQ(JsonText(*other), saved);
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t bl = 0;
    other->getClearColor(&r, &g, &bl);
    EXPECT_EQ(std::vector<int>({r, g, bl}), std::vector<int>({255, 128, 0}));
}

TEST(PlayerSettingsTest, ReadingAppliesWhatIsThereAndResetsColourAndLines) {
    struct Case {
        const char* name;
        const char* json;
        int result;
        const char* expected;  // the settings written afterwards
    };
    // Before each case the player holds 1280x720, 25/1, an opaque colour, one line, volume 0.5.
    const Case cases[] = {
        {"not an object", "[1]", -1,
         R"({"version":0,"frameRateNum":25,"frameRateDen":1,"resolutionW":1280,"resolutionH":720,)"
         R"("clearR":1.0,"clearG":0.0,"clearB":0.0,"clearA":1.0,"showRefline":true,"lockRefline":false,)"
         R"("refLines":[{"isHorizontal":true,"value":0.5,"r":1,"g":2,"b":3}],"volume":0.5})"},
        {"an empty object: transparent black, no lines", "{}", 0,
         R"({"version":0,"frameRateNum":25,"frameRateDen":1,"resolutionW":1280,"resolutionH":720,)"
         R"("clearR":0.0,"clearG":0.0,"clearB":0.0,"clearA":0.0,"showRefline":true,"lockRefline":false,)"
         R"("refLines":[],"volume":0.5})"},
        {"rate 0/1 is stored as it stands; an incomplete colour is transparent black",
         R"({"frameRateNum":0,"frameRateDen":1,"clearG":1.0,"clearB":1.0,"clearA":1.0})", 0,
         R"({"version":0,"frameRateNum":0,"frameRateDen":1,"resolutionW":1280,"resolutionH":720,)"
         R"("clearR":0.0,"clearG":0.0,"clearB":0.0,"clearA":0.0,"showRefline":true,"lockRefline":false,)"
         R"("refLines":[],"volume":0.5})"},
        {"ill-typed members count as missing; incomplete lines are skipped",
         R"({"frameRateNum":"30","frameRateDen":1,"resolutionW":640.5,"resolutionH":360,"showRefline":1,)"
         R"("lockRefline":true,"volume":"loud","refLines":[7,{"isHorizontal":false,"value":0.1,"r":9,"g":9},)"
         R"({"isHorizontal":false,"value":0.2,"r":9,"g":8,"b":7}]})",
         0,
         R"({"version":0,"frameRateNum":25,"frameRateDen":1,"resolutionW":1280,"resolutionH":720,)"
         R"("clearR":0.0,"clearG":0.0,"clearB":0.0,"clearA":0.0,"showRefline":true,"lockRefline":true,)"
         R"("refLines":[{"isHorizontal":false,"value":0.2,"r":9,"g":8,"b":7}],"volume":0.5})"},
        {"a damaged file: no empty canvas, no negative volume, colour kept in range",
         R"({"resolutionW":0,"resolutionH":0,"volume":-2,"clearR":7.5,"clearG":-1,"clearB":0.5,"clearA":1})", 0,
         R"({"version":0,"frameRateNum":25,"frameRateDen":1,"resolutionW":1280,"resolutionH":720,)"
         R"("clearR":1.0,"clearG":0.0,"clearB":0.5,"clearA":1.0,"showRefline":true,"lockRefline":false,)"
         R"("refLines":[],"volume":0.5})"},
        {"everything given", R"({"frameRateNum":24,"frameRateDen":1,"resolutionW":640,"resolutionH":480,)"
                             R"("showRefline":false,"volume":2.0})",
         0,
         R"({"version":0,"frameRateNum":24,"frameRateDen":1,"resolutionW":640,"resolutionH":480,)"
         R"("clearR":0.0,"clearG":0.0,"clearB":0.0,"clearA":0.0,"showRefline":false,"lockRefline":false,)"
         R"("refLines":[],"volume":2.0})"},
    };
    for (const Case& c : cases) {
        TestPlayer t;
        std::unique_ptr<CPlayerInfo> info(t.player->createPlayerInfo());
        t.player->setProperties(1280, 720, 25, 1, 255, 0, 0);
        t.player->setRefLines({{true, 0.5, 1, 2, 3}});
        t.player->setVolume(0.5);
        EXPECT_EQ(Load(*info, c.json), c.result) << c.name;
        EXPECT_EQ(JsonText(*info), c.expected) << c.name;
    }
}

TEST(PlayerSettingsTest, ADamagedCanvasOrVolumeIsLoggedOnce) {
    TestPlayer t;
    std::unique_ptr<CPlayerInfo> info(t.player->createPlayerInfo());
    LogCapture capture;
    ASSERT_EQ(Load(*info, R"({"resolutionW":-4,"resolutionH":10,"volume":-1})"), 0);
    EXPECT_EQ(Lines(capture, "canvas size"), 1);
    EXPECT_EQ(Lines(capture, "volume"), 1);
}

TEST(PlayerSettingsTest, SettingsOutliveTheirPlayerAsAnInertObject) {
    auto t = std::make_unique<TestPlayer>();
    std::unique_ptr<CPlayerInfo> info(t->player->createPlayerInfo());
    t.reset();
    rapidjson::Document doc;
    EXPECT_TRUE(info->Serialization(doc).IsNull());
    EXPECT_EQ(Load(*info, "{}"), -1);
    // And a player whose settings went away forgets them.
    TestPlayer other;
    delete other.player->createPlayerInfo();
    EXPECT_EQ(other.player->getPlayerInfo(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The property command, over a real timeline, project and application.

class PlayerPropertyCommandTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new fwtest::TempFolder();
        ASSERT_TRUE(fwtest::MakeVideoWithAudio(folder->File("a.mp4"), 1.0));
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    PlayerPropertyCommandTest() : app("Framewick", {}, {}) {
        timeline = std::make_unique<MainTimeline>(nullptr);
        timeline->InitDefaultTracks();
        player = std::make_unique<TestPlayer>(0, &app);
    }
    ~PlayerPropertyCommandTest() override {
        app.SetCurrentProject(nullptr);
        player.reset();
        timeline.reset();
    }

    // A project whose settings come from the player; the player shows the timeline.
    void OpenProject() {
        auto project = std::make_unique<ProjectInfo>();
        project->InitSettings(player->player.get());
        app.SetCurrentProject(std::move(project));
        player->player->setTimeline(timeline.get(), nullptr, true);
    }

    // A 1920x1080 clip placed to fill the 1920x1080 canvas.
    CVideoTransformer* AddFullClip() {
        resource = ProbedMediaFile::Make(folder->File("a.mp4"), 1.0, [](auto& tracks) {
            auto track = ProbedMediaFile::Video(0, 1.0, {25, 1});
            auto* stream = static_cast<CVideoTrack*>(track.get());
            stream->SetWidth(1920);
            stream->SetHeight(1080);
            tracks.push_back(std::move(track));
        });
        auto* block = new MediaFileBlock(resource.get());
        EXPECT_TRUE(block->InitAttribute());
        VideoTrack* track = nullptr;
        for (int i = 0; i < timeline->GetChildCount() && track == nullptr; ++i) {
            track = dynamic_cast<VideoTrack*>(timeline->GetChild(i));
        }
        EXPECT_TRUE(track != nullptr && track->AddBlock(block, 0));
        auto* media = dynamic_cast<CMediaAttribute*>(block->GetAttribute());
        auto* video = dynamic_cast<CVideoAttribute*>(media->getVideoAttribute());
        CVideoTransformer* placement = video->getTransformer();
        placement->setBaseInfo(false, 1920, 1080, {1920, 1080}, true);
        return placement;
    }

    void Change(int32_t width, int32_t height) { player->player->setPropertiesCmd(width, height, 30, 1, 1, 2, 3); }

    static fwtest::TempFolder* folder;
    CMacApplication app;
    std::unique_ptr<MainTimeline> timeline;
    std::unique_ptr<TestPlayer> player;
    std::unique_ptr<ProbedMediaFile> resource;
};

fwtest::TempFolder* PlayerPropertyCommandTest::folder = nullptr;

TEST_F(PlayerPropertyCommandTest, OddSizesBecomeEvenAndTheProjectFollows) {
    OpenProject();
    Change(1279, 719);
    ProjectInfo* project = app.GetCurrentProject();
    EXPECT_EQ(std::vector<int>({project->width, project->height}), std::vector<int>({1280, 720}));
    int32_t width = 0;
    int32_t height = 0;
    player->player->getResolution(&width, &height);
    EXPECT_EQ(std::vector<int>({width, height}), std::vector<int>({1280, 720}));
    int32_t num = 0;
    int32_t den = 0;
    player->player->getFrameRate(&num, &den);
    EXPECT_EQ(std::vector<int>({num, den, project->red, project->green, project->blue}),
              std::vector<int>({30, 1, 1, 2, 3}));
    timeline->Undo();
    EXPECT_EQ(std::vector<int>({project->width, project->height}), std::vector<int>({1920, 1080}));
    player->player->getFrameRate(&num, &den);
    EXPECT_EQ(std::vector<int>({num, den}), std::vector<int>({-1, 1}));
}

TEST_F(PlayerPropertyCommandTest, AnAspectChangeRefitsTheClipsAndUndoRestoresThem) {
    CVideoTransformer* placement = AddFullClip();
    OpenProject();
    ASSERT_NEAR(placement->getSize().first, 1.0, 1e-9);
    ASSERT_NEAR(placement->getSize().second, 1.0, 1e-9);

    auto* command = new SetPlayerPropertyCmd(&app, player->player.get(), std::array<int32_t, 2>{1080, 1080}.data(),
                                             std::array<int32_t, 2>{30, 1}.data(),
                                             std::array<uint8_t, 3>{0, 0, 0}.data());
    ASSERT_TRUE(timeline->CallCommond(command));
    const CanvasRegion fitted = command->getNewRegion();
    EXPECT_TRUE(fitted.sameAs({0.5, 0.5, 1.0, 0.5625, 1.0})) << fitted.w << " " << fitted.h << " " << fitted.ratio;
    // Scaled by 1080 / 1920 into the square canvas: the full width, 0.5625 of the height.
    EXPECT_NEAR(placement->getSize().first, 1.0, 1e-9);
    EXPECT_NEAR(placement->getSize().second, 0.5625, 1e-9);

    timeline->Undo();
    EXPECT_NEAR(placement->getSize().first, 1.0, 1e-9);
    EXPECT_NEAR(placement->getSize().second, 1.0, 1e-9);
    EXPECT_TRUE(command->getOldRegion().sameAs({0.5, 0.5, 1.0, 1.0, 1920.0 / 1080.0}));
}

TEST_F(PlayerPropertyCommandTest, ASameAspectChangeTouchesOnlyTheCanvas) {
    CVideoTransformer* placement = AddFullClip();
    OpenProject();
    Change(1280, 720);
    EXPECT_NEAR(placement->getSize().first, 1.0, 1e-9);
    EXPECT_NEAR(placement->getSize().second, 1.0, 1e-9);
    EXPECT_NEAR(placement->getCenter().first, 0.5, 1e-9);
    CPlayerPrivate& p = player->priv();
    EXPECT_TRUE(p.lastFittedRegion.sameAs(p.lastContentRegion));
    EXPECT_TRUE(p.lastFittedRegion.sameAs({0.5, 0.5, 1.0, 1.0, 1920.0 / 1080.0}));
}

TEST_F(PlayerPropertyCommandTest, ASeriesOfAspectChangesReturnsToTheFirstFraming) {
    CVideoTransformer* placement = AddFullClip();
    OpenProject();
    Change(1080, 1080);
    CPlayerPrivate& p = player->priv();
    const CanvasRegion afterFirst = p.lastFittedRegion;
    Change(1080, 1920);
    // Measured again, the square canvas would give the same content region; the fitted one is
    // reused, so the clip keeps the full width of the tall canvas.
    EXPECT_NEAR(placement->getSize().first, 1.0, 1e-9);
    EXPECT_NEAR(placement->getSize().second, 1080.0 * 0.5625 / 1920.0, 1e-9);
    EXPECT_FALSE(p.lastFittedRegion.sameAs(afterFirst));
    Change(1920, 1080);
    EXPECT_TRUE(p.lastFittedRegion.sameAs(p.originRegion));
    EXPECT_NEAR(placement->getSize().first, 1.0, 1e-9);
    EXPECT_NEAR(placement->getSize().second, 1.0, 1e-9);
}

TEST_F(PlayerPropertyCommandTest, WithoutAProjectNothingRunsAndWithoutATimelineNothingIsBuilt) {
    AddFullClip();
    player->player->setTimeline(timeline.get(), nullptr, true);
    Change(1080, 1080);
    EXPECT_FALSE(timeline->GetCommandManager().CanUndo());
    int32_t width = 0;
    int32_t height = 0;
    player->player->getResolution(&width, &height);
    EXPECT_EQ(std::vector<int>({width, height}), std::vector<int>({1920, 1080}));

    TestPlayer lone;
    LogCapture capture;
    lone.player->setPropertiesCmd(640, 480, 25, 1, 0, 0, 0);
    EXPECT_EQ(Lines(capture, "no timeline"), 1);
    lone.player->getResolution(&width, &height);
    EXPECT_EQ(std::vector<int>({width, height}), std::vector<int>({1920, 1080}));
}
