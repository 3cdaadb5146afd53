// The export window as the editor view opens it through its window factory: Export ▸ Video runs the
// real window over the project's timeline, the user picks a format and starts, the file is written
// and revealed, and the format lands in the project's export settings.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "EditorOpsFixture.h"
#include "bridge/AppConfWrapper.h"
#include "bridge/ProjConfigWrapper.h"
#include "library/ExportServices.h"
#include "library/ExportWndController.h"
#include "shell/EditorLaunchers.h"
#include "shell/ExportWindowOpeners.h"
#include "support/SpawnCapture.h"

namespace {

struct RecordingServices : ExportServices {
    RecordingServices() { SetExportServices(this); }
    ~RecordingServices() override { SetExportServices(nullptr); }
    int runModal(CNAlert&) override {
        ++alerts;
        return 1000;
    }
    void playFinishSound() override {}
    void revealFiles(const QStringList& paths) override { revealed = paths; }
    int shutDown() override { return 0; }
    int alerts = 0;
    QStringList revealed;
};

// The stand-in factory, with the real export window.
struct ExportingWindows : StandInEditorWindows {
    std::unique_ptr<ExportWindow> makeExportWindow(TimelineWrapper* timeline) override {
        return MakeExportWindow(timeline);
    }
};

class ExportOpenersTest : public EditorOpsFixture {};

TEST_F(ExportOpenersTest, ExportVideoRunsTheRealWindowAndStoresTheFormatWithTheProject) {
    ASSERT_TRUE(Make());
    ASSERT_NE(PutClip(2.0), nullptr);
    const std::string out = scratch / "exports";
    wrapper->appSetting()->setConfigureValue(QString::fromStdString(out), QStringLiteral("ProjectOutputPath"));
    wrapper->appSetting()->setConfigureValue(0, QStringLiteral("EnableVideoEncodeAcceleration"));
    wrapper->appSetting()->setConfigureValue(1, QStringLiteral("GeneralOpenOutputFolder"));
    ExportingWindows windows;
    view->launchers()->setWindows(&windows);
    RecordingServices services;
    ScriptedModals modals;
    bool shown = false;
    modals.answer = [&shown](QDialog& dialog) {
        auto* window = qobject_cast<NewExportWndController*>(&dialog);
        if (window == nullptr) {
            return static_cast<int>(QDialog::Rejected);
        }
        shown = true;
        // The user picks MKV and starts; the window closes itself when the file is written.
        QTimer::singleShot(0, window, [window] {
            QComboBox* formats = window->outlets().outputFormatList;
            formats->setCurrentIndex(formats->findData(1));
            window->onFormatChangeAction();
            QTest::mouseClick(window->outlets().startButton, Qt::LeftButton);
        });
        QTimer::singleShot(60000, window, [window] { window->done(QDialog::Rejected); });
        return window->exec();
    };
    view->launchers()->exportVideo();
    ASSERT_TRUE(shown);
    EXPECT_EQ(services.alerts, 0);
    const std::string file = out + "/Demo.mkv";
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(services.revealed, QStringList{QString::fromStdString(file)});
    EXPECT_EQ(wrapper->projSetting()->exportProfileData(), QByteArray("{\"outputFmt\":1}"));
    const auto codecs = fwtest::RunCapture(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "default=nw=1:nk=1", file});
    ASSERT_TRUE(codecs.has_value());
    EXPECT_EQ(codecs->substr(0, 5), "h264\n");
}

}  // namespace
