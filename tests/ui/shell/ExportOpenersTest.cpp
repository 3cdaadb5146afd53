// The export window as the editor view opens it through its window factory: Export ▸ Video runs the
// real window over the project's timeline, the user picks a format and starts, the file is written
// and revealed, and the format lands in the project's export settings.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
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

// Stands in for the desktop side of an export. It installs itself when constructed and uninstalls
// itself when destroyed, so it has to live as long as the export runs.
struct RecordingServices : ExportServices {
    RecordingServices() { SetExportServices(this); }
    ~RecordingServices() override { SetExportServices(nullptr); }
    // Answers at once, so an alert can't block the run, and counts it so that the test can insist
    // on none.
    int runModal(CNAlert&) override {
        ++alerts;
        return 1000;
    }
    void playFinishSound() override {}
    void revealFiles(const QStringList& paths) override { revealed = paths; }
    // Does nothing but report 0, so an export can't switch off the machine that runs the tests.
    int shutDown() override { return 0; }
    int alerts = 0;
    QStringList revealed;
};

// A track of the test's own making for the audio export window.
struct ListedTrack : AudioExportTrack {
    int type() const override { return 2; }
    QString name() const override { return QStringLiteral("Music"); }
    bool visibled() const override { return true; }
    bool mute() const override { return false; }
    int opacity() const override { return 100; }
    // In milliseconds: the audio window shows these 1500 as 00:00:01.500.
    double duration() const override { return 1500.0; }
    bool isExportAudio() const override { return true; }
    void setExportAudio(bool) override {}
};

class ExportOpenersTest : public EditorOpsFixture {};

TEST_F(ExportOpenersTest, ExportVideoRunsTheRealWindowAndStoresTheFormatWithTheProject) {
    ASSERT_TRUE(Make());
    ASSERT_NE(PutClip(2.0), nullptr);
    const std::string out = scratch / "exports";
    // The settings are written before the window opens, and the output goes under the test's
    // scratch folder, where the file is looked for later.
    wrapper->appSetting()->setConfigureValue(QString::fromStdString(out), QStringLiteral("ProjectOutputPath"));
    wrapper->appSetting()->setConfigureValue(0, QStringLiteral("EnableVideoEncodeAcceleration"));
    wrapper->appSetting()->setConfigureValue(1, QStringLiteral("GeneralOpenOutputFolder"));
    // The export windows are the real ones; the others stay the stand-ins.
    ExportEditorWindows windows({}, &editorWindows, view.get());
    view->launchers()->setWindows(&windows);
    RecordingServices services;
    ScriptedModals modals;
    bool shown = false;
    modals.answer = [&shown](QDialog& dialog) {
        auto* window = qobject_cast<NewExportWndController*>(&dialog);
        // An unexpected dialog is turned away instead of being run, and shown stays false, so the
        // test fails at that check rather than hanging.
        if (window == nullptr) {
            return static_cast<int>(QDialog::Rejected);
        }
        shown = true;
        // The user picks MKV and starts; the window closes itself when the file is written.
        QTimer::singleShot(0, window, [window] {
            QComboBox* formats = window->outlets().outputFormatList;
            // The format is found by its item data and not by its place in the list. The same 1
            // turns up later in the stored settings as outputFmt.
            formats->setCurrentIndex(formats->findData(1));
            window->onFormatChangeAction();
            QTest::mouseClick(window->outlets().startButton, Qt::LeftButton);
        });
        // A limit of 60 seconds for an export that never finishes. The window is the timer's
        // context, so the timer is dropped if the window is destroyed first.
        QTimer::singleShot(60000, window, [window] { window->done(QDialog::Rejected); });
        // This call blocks until the window closes, and its event loop is what fires the timers,
        // so both have to be set before it.
        return window->exec();
    };
    view->launchers()->exportVideo();
    // exportVideo returns only after the dialog has closed, so the file, the revealed paths and
    // the stored format can be checked straight away.
    ASSERT_TRUE(shown);
    EXPECT_EQ(services.alerts, 0);
    const std::string file = out + "/Demo.mkv";
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(services.revealed, QStringList{QString::fromStdString(file)});
    EXPECT_EQ(wrapper->projSetting()->exportProfileData(), QByteArray("{\"outputFmt\":1}"));
    // Lists one codec name per line in stream order, so the first five characters, the name and
    // its line break, belong to the first stream.
    const auto codecs = fwtest::RunCapture(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "default=nw=1:nk=1", file});
    ASSERT_TRUE(codecs.has_value());
    EXPECT_EQ(codecs->substr(0, 5), "h264\n");
}

}  // namespace

namespace {

TEST_F(ExportOpenersTest, ExportAudioRunsTheAudioWindowOverTheGivenTracksAndOtherWindowsGoToTheirFactory) {
    ASSERT_TRUE(Make());
    auto track = std::make_shared<ListedTrack>();
    TimelineWrapper* asked = nullptr;
    ExportEditorWindows windows(
        [&](TimelineWrapper* timeline) {
            // Works in two stages: the timeline is handed over first, and the function returned
            // here supplies the tracks when the window asks for them. That lets the test check
            // which timeline was passed.
            asked = timeline;
            return [track] { return std::vector<std::shared_ptr<AudioExportTrack>>{track}; };
        },
        &editorWindows, view.get());
    view->launchers()->setWindows(&windows);
    ScriptedModals modals;
    // Starts at -1 so that a window that never opened can't be mistaken for one with an empty
    // table.
    int rows = -1;
    QString length;
    modals.answer = [&](QDialog& dialog) {
        // The table and label are read while the dialog is up, then it is rejected, so nothing is
        // exported.
        if (auto* audio = qobject_cast<ExportAudioWndController*>(&dialog)) {
            rows = audio->trackTableView()->rowCount();
            length = audio->durationLabel()->text();
        }
        return static_cast<int>(QDialog::Rejected);
    };
    view->launchers()->exportAudio();
    EXPECT_EQ(asked, wrapper->timeline());
    EXPECT_EQ(modals.names, (std::vector<std::string>{"ExportAudioWndController"}));
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(length, "Audio Time: 00:00:01.500");
    // The other windows come from the modules' factory.
    EXPECT_EQ(windows.makeAudioRecorder() != nullptr, editorWindows.makeAudioRecorder() != nullptr);
    // With no track source, fallback factory or view, the openers must return null for these
    // windows instead of failing.
    ExportEditorWindows alone({});
    EXPECT_EQ(alone.makeAudioRecorder(), nullptr);
    EXPECT_EQ(alone.makeExportWindow(nullptr), nullptr);
}

}  // namespace
