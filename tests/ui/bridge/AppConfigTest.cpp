// The configuration wrappers over a real application started in scratch folders.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include <rapidjson/document.h>

#include "AppWrapperFixture.h"
#include "app/ProjectInfo.h"
#include "base/CConfigurations.h"
#include "bridge/ProjConfigWrapper.h"
#include "resource/MediaFileResource.h"
#include "support/MediaFixtures.h"

namespace {

// Gives the permission bits without the file type, so a folder stored as 040755 reads as 0755. A
// path that cannot be read gives -1, which no real mode equals.
int ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// A file that cannot be opened reads as an empty string. The JSON parser rejects that, so a
// missing settings file shows up in the caller's IsObject check.
std::string ReadText(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

using AppConfigTest = AppWrapperFixture;

TEST_F(AppConfigTest, FirstStartStoresEveryDefaultAsADoubleAndMakesTheFoldersPrivateToWrite) {
    ::umask(0);  // the mode must come from the code, not from the process's mask
    ASSERT_TRUE(Start());
    AppConfWrapper* settings = wrapper->appSetting();
    ASSERT_NE(nullptr, settings);
    // The settings are written out here because the checks below read the file and not the
    // wrapper's memory.
    wrapper->saveAppSetting();

    rapidjson::Document doc;
    doc.Parse(ReadText(AppData() + "/config.json").c_str());
    ASSERT_TRUE(doc.IsObject());
    // Flags and counts are listed with the durations because they share one number type. RapidJSON
    // reports IsDouble only for a number written as one, so a flag stored as 1 instead of 1.0
    // would fail.
    const std::pair<const char*, double> numbers[] = {
        {"VideoTrackSnapShot", 1},          {"VideoEditorCanvasSize_Width", 1920},
        {"VideoEditorCanvasSize_Height", 1080}, {"VideoEditorSyncSource", 1},
        {"VideoEditorPhotoDuration", 5},    {"VideoEditorTransitionDuration", 0},
        {"VideoEditorEffectDuration", 0},   {"VideoEditorFreezeFrameDuration", 2},
        {"GeneralOpenOutputFolder", 1},     {"GeneralPlayNotificationSound", 1},
        {"GeneralCheckUpdateFrequency", 0}, {"EnableVideoDecodeAcceleration", 1},
        {"EnableVideoEncodeAcceleration", 1}, {"GeneralAutomaticallySaveProject", 1},
        {"GeneralAutomaticallySaveProjectInterval", 3}, {"BackgroundColor", 0},
        {"DisableAdvanceToolTips", 0},
    };
    for (const auto& [key, value] : numbers) {
        ASSERT_TRUE(doc.HasMember(key)) << key;
        EXPECT_TRUE(doc[key].IsDouble()) << key;
        EXPECT_EQ(value, doc[key].GetDouble()) << key;
    }
    // Unlike the settings above, this marker is read as an integer.
    ASSERT_TRUE(doc.HasMember("config_inited"));
    EXPECT_EQ(1, doc["config_inited"].GetInt());
    const std::pair<const char*, const char*> folders[] = {
        {"ProjectSavePath", "/Projects"}, {"ProjectSnapshotPath", "/Snapshots"}, {"ProjectOutputPath", "/Outputs"}};
    for (const auto& [key, leaf] : folders) {
        ASSERT_TRUE(doc.HasMember(key) && doc[key].IsString()) << key;
        EXPECT_EQ(BaseFolder() + leaf, doc[key].GetString());
        // With the mask cleared, a folder made with 0777 would show as 0777. Reading 0755 proves
        // that the code itself withholds write access from group and others.
        EXPECT_EQ(0755, ModeOf(BaseFolder() + leaf)) << key;
    }
    ::umask(022);
}

TEST_F(AppConfigTest, AVanishedOutputFolderReadsTheFallbackNextStartWithoutBeingMade) {
    ASSERT_TRUE(Start());
    wrapper->appSetting();
    wrapper->saveAppSetting();
    // The first wrapper has to be gone before its folder is removed, so that the second start
    // finds the stored path pointing nowhere.
    wrapper.reset();
    std::filesystem::remove_all(BaseFolder() + "/Outputs");

    ASSERT_TRUE(Start());
    AppConfWrapper* settings = wrapper->appSetting();
    // The two names differ by one letter: the default stored at first start is "/Outputs", the
    // fallback read now is "/Output". Neither folder may appear on disk merely because the setting
    // was read.
    EXPECT_EQ(QString::fromStdString(BaseFolder() + "/Output"),
              settings->getConfigureValue("ProjectOutputPath", AppConfWrapper::kString).toString());
    EXPECT_FALSE(std::filesystem::exists(BaseFolder() + "/Output"));
    EXPECT_FALSE(std::filesystem::exists(BaseFolder() + "/Outputs"));
    // The folders that still exist keep their entries.
    EXPECT_EQ(QString::fromStdString(BaseFolder() + "/Projects"),
              settings->getConfigureValue("ProjectSavePath", AppConfWrapper::kString).toString());
}

TEST_F(AppConfigTest, ADamagedSettingsFileIsMovedAsideAndTheDefaultsAreRead) {
    std::filesystem::create_directories(AppData());
    // The text breaks off after a comma, so it does not parse. It holds a sync source of 0 while
    // the default is 1, so reading 1 below shows that nothing was taken from the damaged part.
    fwtest::WriteText(AppData() + "/config.json", "{\"VideoEditorSyncSource\": 0, \"config_inited\": 1, ");
    ASSERT_TRUE(Start());
    AppConfWrapper* settings = wrapper->appSetting();
    EXPECT_TRUE(std::filesystem::exists(AppData() + "/config.json.broken"));
    EXPECT_EQ(1, settings->playerSyncType());
    EXPECT_EQ(5.0, settings->getConfigureValue("VideoEditorPhotoDuration", AppConfWrapper::kNumber).toDouble());
}

TEST_F(AppConfigTest, DerivedValuesFollowTheirRules) {
    ASSERT_TRUE(Start());
    AppConfWrapper* settings = wrapper->appSetting();
    struct Canvas {
        double width, height;
        QSize expected;
    };
    // A side must be greater than 100: 101 by 101 stands, while 100 by 2000 falls back. One bad
    // side discards both, so -5 by 720 gives 1920 by 1080 and the good 720 is lost. The 1e12 row
    // has a width that no int can hold.
    for (const Canvas& c : {Canvas{100, 2000, {1920, 1080}}, Canvas{101, 101, {101, 101}},
                            Canvas{3840, 2160, {3840, 2160}}, Canvas{-5, 720, {1920, 1080}},
                            Canvas{1e12, 720, {1920, 1080}}}) {
        settings->setConfigureValue(c.width, "VideoEditorCanvasSize_Width");
        settings->setConfigureValue(c.height, "VideoEditorCanvasSize_Height");
        EXPECT_EQ(c.expected, settings->canvasSize()) << c.width << "x" << c.height;
    }
    // Only 0 and 1 stand for themselves; the other stored numbers, negative ones included, read as
    // 2.
    for (const auto& [stored, expected] : {std::pair{0.0, 0}, {1.0, 1}, {7.0, 2}, {-1.0, 2}, {2.0, 2}}) {
        settings->setConfigureValue(stored, "VideoEditorSyncSource");
        EXPECT_EQ(expected, settings->playerSyncType()) << stored;
    }
    // A flag is stored as a number and is true only above a small threshold: 0.01 still reads
    // false, 0.02 reads true.
    for (const auto& [stored, expected] : {std::pair{0.01, false}, {0.02, true}, {0.0, false}, {1.0, true}}) {
        settings->setConfigureValue(stored, "SomeFlag");
        EXPECT_EQ(expected, settings->getConfigureValue("SomeFlag", AppConfWrapper::kBool).toBool()) << stored;
    }

    // The colour is packed into one number with red in the top byte, then green, then blue, and a
    // low byte of zero. So 0x12, 0x34, 0x56 becomes 0x12345600. A double holds any 32-bit value
    // exactly, so nothing is lost in storage.
    settings->setBackgroundColor(QColor::fromRgbF(1, 0, 0));
    EXPECT_EQ(0xFF000000u, static_cast<uint32_t>(
                               settings->getConfigureValue("BackgroundColor", AppConfWrapper::kNumber).toDouble()));
    const QColor red = settings->backgroundColor();
    EXPECT_EQ(1.0f, red.redF());
    EXPECT_EQ(0.0f, red.greenF());
    EXPECT_EQ(0.0f, red.blueF());
    settings->setBackgroundColor(QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(0x12345600u, static_cast<uint32_t>(
                               settings->getConfigureValue("BackgroundColor", AppConfWrapper::kNumber).toDouble()));
}

TEST_F(AppConfigTest, ValuesConvertByTheirTypeAndMissingKeysReadAsEmpty) {
    ASSERT_TRUE(Start());
    AppConfWrapper* settings = wrapper->appSetting();
    // The empty entry is lost on the way, so a list read back can be shorter than the one stored.
    settings->setConfigureValue(QStringList{"a", "", "b"}, "List");
    EXPECT_EQ((QStringList{"a", "b"}), settings->getConfigureValue("List", AppConfWrapper::kStringArray).toStringList());
    settings->setConfigureValue(QString("text"), "Text");
    EXPECT_EQ("text", settings->getConfigureValue("Text", AppConfWrapper::kString).toString());
    // A size is not a type the settings can store. The call leaves no value behind, and the key
    // then reads like a missing number, 0.0.
    settings->setConfigureValue(QVariant::fromValue(QSize(1, 1)), "Ignored");
    EXPECT_EQ(0.0, settings->getConfigureValue("Ignored", AppConfWrapper::kNumber).toDouble());
    // The key exists but holds a string, so asking for a list gives a null value and no
    // conversion. An unknown type number, such as the 9 below, does the same.
    EXPECT_TRUE(settings->getConfigureValue("Text", AppConfWrapper::kStringArray).isNull());
    EXPECT_EQ("", settings->getConfigureValue("Missing", AppConfWrapper::kString).toString());
    EXPECT_FALSE(settings->getConfigureValue("Missing", AppConfWrapper::kBool).toBool());
    EXPECT_TRUE(settings->getConfigureValue("Text", 9).isNull());
    EXPECT_EQ(4, AppConfWrapper::canvasSizeList().size());
}

TEST_F(AppConfigTest, DefaultDurationsReachTheEngineAndATooShortPhotoDurationIsRepaired) {
    std::filesystem::create_directories(AppData());
    // Settings are in seconds, the engine's values in milliseconds: 1.5 becomes 1500. The photo
    // duration of 0.05 is replaced by the default 5.0 and reaches the engine as 5000, while an
    // effect duration of 0.0 is accepted as it is.
    fwtest::WriteText(AppData() + "/config.json",
              "{\"config_inited\": 1, \"VideoEditorPhotoDuration\": 0.05, \"VideoEditorEffectDuration\": 0.0,"
              " \"VideoEditorTransitionDuration\": 1.5}");
    ASSERT_TRUE(Start());
    EXPECT_EQ(5.0, wrapper->appSetting()->getConfigureValue("VideoEditorPhotoDuration", 0).toDouble());
    EXPECT_EQ(5000, MediaFileResource::GetDefaultImageDurationMs());
    EXPECT_EQ(0.0, CApplication::GetDefaultVideoEffectDuration());
    EXPECT_EQ(1500.0, CApplication::GetDefaultVideoTransitionDuration());
}

// Needs no running application: the settings wrapper works directly on a project record, and
// changes made to the record after creation are seen through it.
TEST(ProjConfigTest, ProjectSettingsReadTheRecordOrItsPlayerSettings) {
    EXPECT_EQ(nullptr, ProjConfigWrapper::create(nullptr));
    ProjectInfo bare;
    EXPECT_EQ(nullptr, ProjConfigWrapper::create(&bare));  // no environment

    ProjectInfo project;
    project.InitSettings(nullptr);
    std::unique_ptr<ProjConfigWrapper> settings = ProjConfigWrapper::create(&project);
    ASSERT_NE(nullptr, settings);
    // An unset rate is stored as -1 over -1. Plain division would give 1, so the quick rate has to
    // treat this case apart and answer 0.
    EXPECT_EQ((VideoFPS{-1, -1}), settings->frameRate());
    EXPECT_EQ(0.0, settings->quickFrameRate());
    EXPECT_EQ(QSize(1920, 1080), settings->resolution());
    project.frameRateNum = 30000;
    project.frameRateDen = 1001;
    EXPECT_NEAR(29.97, settings->quickFrameRate(), 0.001);
    project.red = 0xFF;
    project.blue = 0x10;
    // The packing matches the application's background colour: red 0xFF on top, green 0, blue
    // 0x10, low byte zero.
    EXPECT_EQ(0xFF001000u, settings->backgroundColor2());

    settings->setRulerHidden(true);
    EXPECT_FALSE(project.GetEnvironment()->rulerShown);
    EXPECT_TRUE(settings->isRulerHidden());
    settings->setAutoSnap(false);
    EXPECT_FALSE(project.GetEnvironment()->snapOn);
    settings->setIconSize(3);
    EXPECT_EQ(3, project.GetEnvironment()->mediaIconSize);

    EXPECT_TRUE(settings->exportProfileData().isNull());
    // 200 bytes become 268 base64 characters, long enough that an encoder which wraps its lines
    // would insert a newline. The zero byte shows that the data is not cut off like a C string.
    QByteArray profile(200, 'x');
    profile[5] = '\0';
    settings->setExportProfileData(profile);
    EXPECT_EQ(std::string::npos, project.GetEnvironment()->exportProfile.find('\n'));
    EXPECT_EQ(profile, settings->exportProfileData());
    // Empty data is ignored and does not erase the stored profile.
    settings->setExportProfileData(QByteArray());
    EXPECT_EQ(profile, settings->exportProfileData());
    project.GetEnvironment()->exportProfile = "not base64 !!";
    EXPECT_TRUE(settings->exportProfileData().isNull());
}

}  // namespace
