// The export window over the real bridge and encoder: formats, the user configuration, the summary,
// the option controls tied to the profile, the checks before a start, progress fed from an engine
// thread, stopping, and real exports that end in success, failure or a stop by closing.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <thread>

#include "ExportWindowFixture.h"
#include "bridge/MediaEncoderNames.h"
#include "encoder/IEncoderProfile.h"
#include "library/ExportArithmetic.h"
#include "library/AudioExportWndController.h"
#include "library/ExportControls.h"
#include "library/ExportWndController.h"
#include "support/SpawnCapture.h"

namespace fs = std::filesystem;

namespace {

using Window = NewExportWndController;

class ExportWindowTest : public ExportWindowFixture {
protected:
    void TearDown() override {
        window.reset();
        ExportWindowFixture::TearDown();
    }
    // A window over the project, loaded, with `kind` and `config`.
    Window& Open(int kind = Window::kOrdinary, const QByteArray& config = QByteArray()) {
        // No hardware encoder here: the setting is off.
        conf()->setConfigureValue(0, QStringLiteral("EnableVideoEncodeAcceleration"));
        window = std::make_unique<Window>(timeline());
        window->setupWithExportSize(QSizeF(320, 240));
        window->setPlayerFPS({25, 1});
        window->setUserConfig(config);
        window->setExpType(kind);
        window->loadWindow();
        return *window;
    }
    const Window::Outlets& ui() const { return window->outlets(); }
    void Choose(QComboBox* list, const QString& title) {
        const int at = list->findText(title);
        ASSERT_GE(at, 0) << title.toStdString();
        list->setCurrentIndex(at);
        QMetaObject::invokeMethod(list, "activated", Q_ARG(int, at));
    }
    void ChooseFormat(int format) {
        const int at = ui().outputFormatList->findData(format);
        ASSERT_GE(at, 0) << format;
        ui().outputFormatList->setCurrentIndex(at);
        window->onFormatChangeAction();
    }
    void Type(QLineEdit* field, const QString& text) {
        field->setText(text);
        Q_EMIT field->editingFinished();
    }
    // Feeds the encoder's reports as its threads do.
    void FeedFromEngine(std::function<void(void*)> report) {
        void* user = window->encoder();
        std::thread([report, user] { report(user); }).join();
        QCoreApplication::processEvents();
    }
    // The window closes itself (or the guard closes it after `ms`).
    void RunModally(std::function<void()> first, int ms = 60000) {
        QTimer::singleShot(0, window.get(), first);
        QPointer<Window> guard(window.get());
        QTimer::singleShot(ms, window.get(), [guard] {
            if (guard != nullptr && guard->isVisible()) {
                ADD_FAILURE() << "the window did not close";
                guard->done(0);
            }
        });
        window->showWindow();
    }

    std::unique_ptr<Window> window;
};

TEST_F(ExportWindowTest, FormatsFollowThePurposeAndTheStoredConfiguration) {
    StartProject();
    PutClip(2.0);
    Open(Window::kOrdinary, WriteExportUserConfig(8));
    EXPECT_TRUE(window->isExportable());
    EXPECT_EQ(Items(ui().outputFormatList), (std::vector<std::string>{"MP4", "MKV", "MP3", "M4A", "FLAC"}));
    EXPECT_EQ(window->GetFileFormat(), 8);
    EXPECT_EQ(window->profile()->getOutputFmt(), 8);
    EXPECT_EQ(ui().outputFormatMessage->text(), "· Lossless audio format.");
    EXPECT_FALSE(ui().videoCodecList->isEnabled());
    EXPECT_EQ(ui().audioBitrateLabel->text(), "Level:");
    window.reset();

    // A video export ignores the configuration.
    Open(Window::kVideoOnly, WriteExportUserConfig(8));
    EXPECT_EQ(window->GetFileFormat(), 0);
    window.reset();

    // An audio export of an MP4 profile opens on the first audio format with the video box off,
    // and the audio box on.
    Open(Window::kAudioOnly);
    EXPECT_EQ(window->GetFileFormat(), 5);
    EXPECT_FALSE(window->profile()->isUsingVideo());
    EXPECT_FALSE(ui().videoCodecList->isEnabled());
    EXPECT_FALSE(ui().qualityPresetList->isEnabled());
    EXPECT_TRUE(window->profile()->isUsingAudio());
    EXPECT_TRUE(ui().audioCodecList->isEnabled());
    EXPECT_FALSE(window->neesShowFPS());
    window.reset();

    // A video export after an audio one: MP4 again with its audio off. Choosing an audio format
    // then switches the audio on before its box is set, so the box is usable.
    Open(Window::kVideoOnly);
    EXPECT_EQ(window->GetFileFormat(), 0);
    ChooseFormat(5);
    EXPECT_TRUE(window->profile()->isUsingAudio());
    EXPECT_TRUE(ui().audioCodecList->isEnabled());
    EXPECT_TRUE(ui().audioSamplerateList->isEnabled());
    window.reset();

    // Configurations that name no list item, or are damaged, change nothing.
    for (const QByteArray& bad : {QByteArray("{\"outputFmt\": 99}"), QByteArray("{\"outputFmt\": \"x\"}"),
                                  QByteArray("x"), QByteArray("\xff\x00\x13\x37{{", 6), QByteArray("{\"outputFmt\": 2}")}) {
        Open(Window::kOrdinary, bad);
        EXPECT_EQ(window->GetFileFormat(), 0) << bad.toStdString();
        window.reset();
    }
}

TEST_F(ExportWindowTest, SummaryShowsDurationCodecsSpaceAndEstimate) {
    StartProject(QStringLiteral("Proj "));
    PutClip(2.0);
    std::ofstream(out + "/Proj.mp4") << "x";
    Open();
    EXPECT_EQ(ui().outputFolderField->text().toStdString(), out);
    EXPECT_EQ(ui().outputFilenameField->text(), "Proj 1");
    EXPECT_EQ(ui().outResolutionLabel->text(), "320x240");
    EXPECT_EQ(ui().outDurationLabel->text(), "00:00:02.000");
    EXPECT_EQ(ui().outAudioCodecLabel->text(), "AVC (H.264) + AAC");
    MediaEncoderProfile* p = window->profile();
    ExportSizeInputs in;
    in.videoBitrate = p->getOutputBitrate();
    in.audioInUse = true;
    in.audioValue = p->getAudioBitRate() / 1000;
    in.quality = p->getOutputQuality();
    in.durationSeconds = p->duration();
    EXPECT_EQ(window->exportFileSize(), EstimateExportSize(in));
    EXPECT_EQ(ui().outFilesizeLabel->text(), FormatByteSize(EstimateExportSize(in)));

    // Free space, as read: the label's text and colour.
    struct Case {
        std::optional<int64_t> space;
        QString text;
        QColor colour;
    };
    const Case cases[] = {{500000000, "500.00 MB", QColor(0x66, 0x66, 0x66)},
                          {499999999, "500.00 MB", QColor(Qt::red)},
                          {std::nullopt, "Unknown", QColor(0x66, 0x66, 0x66)}};
    for (const Case& c : cases) {
        window->setSpaceReader([&c](const QString&) { return c.space; });
        window->setupGeneralInfo();
        EXPECT_EQ(ui().outDiskSpaceLabel->text(), c.text);
        EXPECT_EQ(ui().outDiskSpaceLabel->palette().color(QPalette::WindowText), c.colour) << c.text.toStdString();
    }
    EXPECT_EQ(window->currSpaceSize(), std::numeric_limits<int64_t>::max());

    // A folder chosen in the panel becomes the setting, changes the space at once, keeps the name.
    window->setSpaceReader([](const QString& folder) { return std::optional<int64_t>(folder.size() * 1000000000LL); });
    services.folderAnswer = QString::fromStdString(scratch / "elsewhere");
    window->onBrowseSaveFolderAction();
    EXPECT_EQ(ui().outputFolderField->text(), services.folderAnswer);
    EXPECT_EQ(conf()->getConfigureValue("ProjectOutputPath", AppConfWrapper::kString).toString(), services.folderAnswer);
    EXPECT_EQ(window->currSpaceSize(), services.folderAnswer.size() * 1000000000LL);
    EXPECT_EQ(ui().outputFilenameField->text(), "Proj 1");

    // Without a page "Learn more" is not shown; with one, the link goes to the opener's browser.
    EXPECT_TRUE(ui().hardwareLinkBtn->isHidden()) << "a link to no page";
    window->setHardwareGuideLink(QString());
    EXPECT_TRUE(ui().hardwareLinkBtn->isHidden()) << "a link to no page";
    window->setHardwareGuideLink(QStringLiteral("https://example.org/hw"));
    EXPECT_FALSE(ui().hardwareLinkBtn->isHidden());
    ui().hardwareLinkBtn->click();
    EXPECT_EQ(services.links, (std::vector<QString>{"https://example.org/hw"}));
    QAction quit;
    quit.setObjectName(QStringLiteral("MyTerminate:"));
    EXPECT_FALSE(window->validateMenuItem(&quit));
    QAction other;
    EXPECT_TRUE(window->validateMenuItem(&other));
}

TEST_F(ExportWindowTest, OptionControlsWriteTheProfile) {
    StartProject();
    PutClip(2.0);
    Open();
    MediaEncoderProfile* p = window->profile();

    EXPECT_EQ(ui().highQualityEngine->text(), "High quality engine");
    EXPECT_EQ(ui().highQualityEngineNote->text(), "(Lossless mode)");
    EXPECT_EQ(ui().highQualityEngineNote->font().pointSize(), 11);

    // The lossless engine lights VBR and freezes the rate and quality controls.
    ui().highQualityEngine->click();
    EXPECT_TRUE(p->isHighQualityEngine());
    EXPECT_TRUE(ui().bitrateVButton->isChecked());
    EXPECT_EQ(p->getOutputBitrateMode(), 0);
    for (QWidget* w : std::initializer_list<QWidget*>{ui().bitrateFButton, ui().bitrateAButton, ui().bitrateInputField,
                                                      ui().qualityNormalButton, ui().qualityBetterButton,
                                                      ui().qualityBestButton, ui().qualityPresetList}) {
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    }
    ui().highQualityEngine->click();
    EXPECT_FALSE(p->isHighQualityEngine());
    for (QWidget* w : std::initializer_list<QWidget*>{ui().bitrateFButton, ui().bitrateAButton, ui().qualityNormalButton,
                                                      ui().qualityBetterButton, ui().qualityBestButton,
                                                      ui().qualityPresetList}) {
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
    }
    EXPECT_FALSE(ui().bitrateInputField->isEnabled()) << "VBR keeps the field off";

    // Quality: the preset list and the three buttons agree.
    Choose(ui().qualityPresetList, "4");
    EXPECT_TRUE(ui().qualityBestButton->isChecked());
    EXPECT_FALSE(ui().qualityBetterButton->isChecked());
    EXPECT_EQ(p->getOutputQuality(), 4);
    ui().qualityNormalButton->click();
    EXPECT_EQ(p->getOutputQuality(), 2);
    EXPECT_EQ(ui().qualityPresetList->currentText(), "2");
    EXPECT_TRUE(ui().qualityNormalButton->isChecked());
    EXPECT_FALSE(ui().qualityBestButton->isChecked());
    EXPECT_TRUE(ui().resetButton->isVisibleTo(window.get()));

    // The field follows the quality until the user types a rate.
    const QString before = ui().bitrateInputField->text();
    ui().qualityBestButton->click();
    EXPECT_NE(ui().bitrateInputField->text(), before);
    EXPECT_EQ(ui().bitrateInputField->text().toLongLong(), p->getOutputBitrate() / 1000);
    ui().bitrateFButton->click();
    EXPECT_EQ(p->getOutputBitrateMode(), 1);
    EXPECT_TRUE(ui().bitrateInputField->isEnabled());
    Type(ui().bitrateInputField, "900000");
    EXPECT_EQ(ui().bitrateInputField->text(), "500000");
    EXPECT_EQ(p->getOutputBitrate(), 500000000);
    Type(ui().bitrateInputField, "0");
    EXPECT_EQ(ui().bitrateInputField->text(), "1");
    Type(ui().bitrateInputField, "abc");
    EXPECT_EQ(ui().bitrateInputField->text(), "1");
    Type(ui().bitrateInputField, "4200");
    EXPECT_EQ(p->getOutputBitrate(), 4200000);
    EXPECT_TRUE(window->bitrateChanged());
    ui().qualityNormalButton->click();
    EXPECT_EQ(ui().bitrateInputField->text(), "4200") << "a typed rate survives quality changes";
    EXPECT_EQ(p->getOutputBitrate(), 4200000);

    // The hardware box follows the profile.
    EXPECT_EQ(ui().hardwareStateButton->isEnabled(), p->hardwareSupported());

    // Audio codec changes refill the lists; FLAC lists levels without a unit.
    Choose(ui().audioCodecList, "MP3");
    EXPECT_EQ(p->getOutputACodec(), 1);
    EXPECT_EQ(Items(ui().audioSamplerateList), (std::vector<std::string>{"16000", "32000", "44100", "48000"}));
    ChooseFormat(8);
    EXPECT_EQ(ui().audioBitrateLabel->text(), "Level:");
    EXPECT_FALSE(ui().audioBitrateUnitLabel->isVisibleTo(window.get()));
    EXPECT_EQ(Items(ui().audioBitrateList),
              (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8"}));
    Choose(ui().audioBitrateList, "5");
    EXPECT_EQ(p->getAudioCompressionLevel(), 5);
    // An empty offer: a disabled "None".
    EXPECT_EQ(Items(ui().videoCodecList), (std::vector<std::string>{"None"}));
    EXPECT_FALSE(ui().videoCodecList->isEnabled());
    EXPECT_FALSE(ui().bitrateVButton->isEnabled());
    EXPECT_FALSE(ui().audioExportButton->isVisibleTo(window.get())) << "an audio format has no no-audio box";
    ChooseFormat(0);

    // The no-audio box switches the stream and the audio box.
    ASSERT_TRUE(ui().audioExportButton->isVisibleTo(window.get()));
    ui().audioExportButton->click();
    EXPECT_FALSE(p->isUsingAudio());
    EXPECT_FALSE(ui().audioCodecList->isEnabled());
    EXPECT_TRUE(ui().audioExportButton->isEnabled());
    EXPECT_EQ(ui().outAudioCodecLabel->text(), "AVC (H.264)");
    ui().audioExportButton->click();
    EXPECT_TRUE(p->isUsingAudio());

    // Reset restores the defaults and hides itself.
    ui().resetButton->click();
    EXPECT_FALSE(p->isChanged());
    EXPECT_FALSE(ui().resetButton->isVisibleTo(window.get()));
    EXPECT_EQ(ui().qualityPresetList->currentText(), "3");
}

TEST_F(ExportWindowTest, AStoredProfileQualityOfZeroShowsThreeAndIsCorrected) {
    StartProject();
    PutClip(2.0);
    Open();
    // The engine keeps the last settings of a format as its "recently" profile; one stored with
    // quality 0 (a damaged or foreign file) is what the window meets on its next opening.
    std::string name = "recently";
    ASSERT_TRUE(window->profile()->profile()->saveProfile(name));
    window.reset();
    std::string stored;
    for (const auto& entry : fs::recursive_directory_iterator(scratch.path())) {
        if (entry.path().filename() == "EncoderProfile.json") {
            stored = entry.path().string();
        }
    }
    ASSERT_FALSE(stored.empty());
    std::ifstream in(stored);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t at = text.find("\"quality\"");
    ASSERT_NE(at, std::string::npos) << text;
    const size_t digit = text.find_first_of("0123456789", at);
    text[digit] = '0';
    std::ofstream(stored, std::ios::trunc) << text;

    window = std::make_unique<Window>(timeline());
    window->setupWithExportSize(QSizeF(320, 240));
    window->profile()->setOutputFmtForce(0);
    ASSERT_EQ(window->profile()->getOutputQuality(), 0) << "the stored quality reaches the profile";
    window->setExpType(Window::kOrdinary);
    window->loadWindow();
    EXPECT_EQ(ui().qualityPresetList->currentText(), "3");
    EXPECT_TRUE(ui().qualityBetterButton->isChecked());
    EXPECT_EQ(window->profile()->getOutputQuality(), 3);
}

TEST_F(ExportWindowTest, NamesFoldersSpaceAndReplacingAreCheckedBeforeAStart) {
    StartProject();
    PutClip(2.0);
    Open();
    window->setSpaceReader([](const QString&) { return std::optional<int64_t>(1000); });  // always too little
    window->setupGeneralInfo();
    const QString tooLong = "The file name you specified too long, please make file name shorter";
    const QString lowSpace = "No enough disk space!";

    struct Case {
        QString name;
        QString firstQuestion;
    };
    const Case cases[] = {
        {QString(129, QLatin1Char('a')), tooLong},
        {QString(128, QLatin1Char('a')), lowSpace},
        {QString(128, QChar(0x6F22)), tooLong},
        {QStringLiteral("a/b"), "The file name is not valid."},
        {QStringLiteral(".."), "The file name is not valid."},
        {QStringLiteral("  Fine  "), lowSpace},
    };
    for (const Case& c : cases) {
        services.messages.clear();
        services.answers = {1001};  // Cancel the space question
        ui().outputFilenameField->setText(c.name);
        ui().startButton->click();
        ASSERT_FALSE(services.messages.empty()) << c.name.toStdString();
        EXPECT_EQ(services.messages.front(), c.firstQuestion) << c.name.toStdString();
        EXPECT_EQ(window->encoder()->status(), MediaEncoderWrapper::Ready);
        EXPECT_EQ(window->endReason(), Window::kNotStarted);
    }
    // An empty name does nothing.
    services.messages.clear();
    ui().outputFilenameField->setText("   ");
    ui().startButton->click();
    EXPECT_TRUE(services.messages.empty());

    // A missing folder is made; one under a plain file cannot be and shows the sheet.
    ui().outputFilenameField->setText("Proj");
    const std::string missing = scratch / "new/deeper";
    ui().outputFolderField->setText(QString::fromStdString(missing));
    services.answers = {1001};
    ui().startButton->click();
    EXPECT_TRUE(fs::is_directory(missing));
    std::ofstream(scratch / "plain") << "x";
    ui().outputFolderField->setText(QString::fromStdString(scratch / "plain/below"));
    services.messages.clear();
    ui().startButton->click();
    EXPECT_EQ(services.sheets, (std::vector<QString>{"The output folder does not exist."}));
    EXPECT_TRUE(services.messages.empty());
    ui().outputFolderField->setText("  ");
    ui().startButton->click();
    EXPECT_EQ(services.sheets.size(), 2u) << "an empty folder field names no folder";
    EXPECT_TRUE(services.messages.empty());

    // An existing file asks to replace it; Cancel starts nothing.
    ui().outputFolderField->setText(QString::fromStdString(out));
    std::ofstream(out + "/Proj.mp4") << "old";
    services.messages.clear();
    services.answers = {1000, 1001};  // Continue despite the space, then Cancel the replacement
    ui().startButton->click();
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[1],
              "The file name you specified already exists in the output location. Do you want to replace it?");
    EXPECT_EQ(window->encoder()->status(), MediaEncoderWrapper::Ready);
}

TEST_F(ExportWindowTest, ProgressStopAndAFinishDuringTheStopQuestion) {
    StartProject();
    PutClip(2.0);
    Open();
    // Reports fed from an engine thread, as the encoder sends them.
    FeedFromEngine([](void* user) { MediaEncoderWrapper::EngineStart(user); });
    EXPECT_EQ(ui().startButton->text(), "Stop");
    EXPECT_TRUE(window->progressTimerRunning());
    EXPECT_FALSE(ui().hardwareStateButton->isEnabled());
    window->encodingProcessTimerRefreshCallback();
    EXPECT_EQ(ui().progressLabel->text(), "Progress: 0.00%");
    EXPECT_DOUBLE_EQ(ui().progressBar->currValue(), 0.0001);
    FeedFromEngine([](void* user) { MediaEncoderWrapper::EngineProgress(user, 1.0, 0.0, 31.5); });
    window->encodingProcessTimerRefreshCallback();
    EXPECT_EQ(ui().progressLabel->text(), "Progress: 100.00%");
    EXPECT_DOUBLE_EQ(ui().progressBar->currValue(), 99.9999);
    EXPECT_TRUE(ui().remaindLabel->text().startsWith("Remain:"));
    EXPECT_TRUE(ui().remaindLabel->text().endsWith(", FPS:31.50")) << ui().remaindLabel->text().toStdString();
    FeedFromEngine([](void* user) { MediaEncoderWrapper::EngineProgress(user, 0.5, 0.0, 12.0); });
    EXPECT_DOUBLE_EQ(window->exportProgress(), 0.5);
    EXPECT_TRUE(SpinUntil([&] { return ui().progressLabel->text() == "Progress: 50.00%"; }, 2000))
        << "the timer refreshes the texts";

    // Stop, then No: the export goes on.
    services.answers = {1001};
    ui().startButton->click();
    EXPECT_EQ(services.messages.back(), "Are you sure you want to stop the exporting progress?");
    EXPECT_EQ(window->encoder()->status(), MediaEncoderWrapper::Encoding);
    EXPECT_TRUE(ui().startButton->isEnabled());

    // The engine finishes while the question is open: the question is answered No, nothing stops,
    // the file is recorded and the window stays.
    int answered = 0;
    services.hooks.push_back([&](CNAlert& alert) {
        EXPECT_EQ(window->stopAlert(), &alert);
        FeedFromEngine([](void* user) { MediaEncoderWrapper::EngineFinish(user, true, "", true, ""); });
        EXPECT_TRUE(SpinUntil([&] { return alert.code() != 0; }, 5000));
        answered = alert.code();
        return alert.code();
    });
    window->profile()->setOutputDir(QString::fromStdString(out));
    window->profile()->setOutputName(QStringLiteral("Proj"));
    ui().startButton->click();
    EXPECT_EQ(answered, 1001) << "answered No";
    EXPECT_TRUE(SpinUntil([&] { return ui().startButton->text() == "Start"; }, 2000));
    EXPECT_EQ(window->encoder()->status(), MediaEncoderWrapper::Finished);
    EXPECT_FALSE(window->progressTimerRunning());
    EXPECT_TRUE(ui().progressLabel->text().isEmpty());
    EXPECT_DOUBLE_EQ(ui().progressBar->currValue(), 0.0);
    EXPECT_EQ(window->getUserConfig(), WriteExportUserConfig(0));

    // An audio format shows no frame rate.
    ChooseFormat(5);
    FeedFromEngine([](void* user) { MediaEncoderWrapper::EngineStart(user); });
    FeedFromEngine([](void* user) { MediaEncoderWrapper::EngineProgress(user, 0.3, 0.0, 20.0); });
    window->encodingProcessTimerRefreshCallback();
    EXPECT_FALSE(ui().remaindLabel->text().contains("FPS"));
    // Stop, then Yes: stopped; a finish with an error message after it is a stop, not an error.
    services.messages.clear();
    services.answers = {1000};
    ui().startButton->click();
    EXPECT_EQ(window->endReason(), Window::kStoppedByButton);
    EXPECT_FALSE(ui().startButton->isEnabled());
    FeedFromEngine([](void* user) { MediaEncoderWrapper::EngineFinish(user, false, "Encoding stopped", false, ""); });
    EXPECT_EQ(services.messages.size(), 1u) << "no error alert after a stop";
    EXPECT_TRUE(ui().startButton->isEnabled());
    EXPECT_EQ(ui().startButton->text(), "Start");
}

// Stop asked near the end of a real export and answered only after the export has encoded
// everything: the finished file waits for the answer. Yes leaves nothing in the output folder (no
// file, no partial one) and the window stays; No lets the export finish, and the window closes with
// its file recorded.
TEST_F(ExportWindowTest, AStopAnsweredLateDecidesWhatIsLeftOnDisk) {
    StartProject();
    PutClip(1.0);
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        fs::remove_all(out);
        fs::create_directories(out);
        services.messages.clear();
        Open();
        const std::string file = out + "/Proj.mp4";
        bool asked = false;
        RunModally([&] {
            ui().startButton->click();
            QTimer* poll = new QTimer(window.get());
            poll->setInterval(5);
            QObject::connect(poll, &QTimer::timeout, window.get(), [&, poll] {
                if (window->encoder() == nullptr || window->encoder()->status() != MediaEncoderWrapper::Encoding ||
                    !(window->exportProgress() > 0.0)) {
                    return;
                }
                poll->stop();
                // The user is slow to answer: meanwhile the export encodes to its end.
                services.hooks.push_back([&](CNAlert&) {
                    asked = true;
                    SpinUntil([&] { return window->exportProgress() >= 0.95; }, 30000);
                    SpinUntil([] { return false; }, 2000);
                    return yes ? 1000 : 1001;
                });
                ui().startButton->click();
                if (yes) {
                    // The stopped export leaves the window open; the user closes it once it is idle.
                    QTimer* idle = new QTimer(window.get());
                    idle->setInterval(20);
                    QObject::connect(idle, &QTimer::timeout, window.get(), [&, idle] {
                        if (ui().startButton->isEnabled() && ui().startButton->text() == "Start") {
                            idle->stop();
                            window->reject();
                        }
                    });
                    idle->start();
                }
            });
            poll->start();
        });
        EXPECT_TRUE(asked);
        ASSERT_FALSE(services.messages.empty());
        EXPECT_EQ(services.messages.front(), "Are you sure you want to stop the exporting progress?");
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(out)) {
            left.push_back(entry.path().filename().string());
        }
        if (yes) {
            EXPECT_EQ(window->endReason(), Window::kStoppedByButton);
            EXPECT_TRUE(left.empty()) << left.front();
            EXPECT_TRUE(window->outputFileURLs().isEmpty());
        } else {
            EXPECT_EQ(window->endReason(), Window::kStarted);
            EXPECT_EQ(left, std::vector<std::string>{"Proj.mp4"});
            EXPECT_EQ(window->outputFileURLs(), QStringList{QString::fromStdString(file)});
            const auto probed = fwtest::RunCapture({"ffprobe", "-v", "error", "-show_entries", "format=duration",
                                                    "-of", "csv=p=0", file});
            ASSERT_TRUE(probed.has_value());
            EXPECT_NEAR(std::stod(*probed), 1.0, 0.1);
        }
        EXPECT_EQ(services.messages.size(), 1u) << services.messages.back().toStdString();
        window.reset();
    }
}

TEST_F(ExportWindowTest, ARealExportClosesTheWindowThenRevealsAndShutsDown) {
    StartProject();
    PutClip(2.0);
    conf()->setConfigureValue(1, "GeneralOpenOutputFolder");
    conf()->setConfigureValue(1, "GeneralPlayNotificationSound");
    Open();
    ui().shutdownButton->setChecked(true);
    int willStart = 0;
    window->setExportWillStartBlock([&willStart] { ++willStart; });
    RunModally([this] { ui().startButton->click(); });
    EXPECT_EQ(window->endReason(), Window::kStarted);
    EXPECT_EQ(willStart, 1);
    const QString file = QString::fromStdString(out + "/Proj.mp4");
    EXPECT_EQ(window->outputFileURLs(), QStringList{file});
    EXPECT_TRUE(fs::exists(file.toStdString()));
    EXPECT_EQ(services.sounds, 1);
    EXPECT_EQ(services.reveals, (std::vector<QStringList>{{file}}));
    EXPECT_EQ(services.shutdowns, 1);
    EXPECT_TRUE(services.messages.empty()) << services.messages.front().toStdString() << " "
                                           << services.informatives.front().toStdString();
    EXPECT_EQ(window->encoder(), nullptr) << "released after the window closed";
    EXPECT_EQ(window->getUserConfig(), WriteExportUserConfig(0));
    EXPECT_EQ(conf()->getConfigureValue("EnableVideoEncodeAcceleration", AppConfWrapper::kNumber).toDouble(),
              ui().hardwareStateButton->isChecked() ? 1.0 : 0.0);
}

TEST_F(ExportWindowTest, AFailedExportShowsTheErrorAndNeverShutsDown) {
    StartProject();
    PutClip(2.0);
    conf()->setConfigureValue(1, "GeneralOpenOutputFolder");
    // The output path is taken by a folder: the finished file cannot be put there.
    fs::create_directories(out + "/Proj.mp4/inside");
    Open();
    ui().shutdownButton->setChecked(true);
    services.answers = {1000};  // Replace
    services.hooks.clear();
    ui().outputFilenameField->setText(QStringLiteral("Proj"));
    RunModally([this] {
        ui().startButton->click();
        // After the error alert the user closes the window.
        services.hooks.push_back([this](CNAlert& alert) {
            QTimer::singleShot(0, window.get(), [this] { window->reject(); });
            return alert.buttons().empty() ? 0 : 1000;
        });
    });
    ASSERT_FALSE(services.messages.empty());
    EXPECT_EQ(services.messages.back(), "Export Error?");
    EXPECT_TRUE(services.informatives.back().startsWith("An error occurred in the export file.\nError info:"));
    EXPECT_GT(services.informatives.back().size(),
              QString("An error occurred in the export file.\nError info:").size());
    EXPECT_TRUE(window->outputFileURLs().isEmpty());
    EXPECT_EQ(services.shutdowns, 0);
    EXPECT_TRUE(services.reveals.empty());
}

TEST_F(ExportWindowTest, ClosingDuringAnExportStopsItAndClosesWithoutRevealing) {
    StartProject();
    PutClip(20.0);
    conf()->setConfigureValue(1, "GeneralOpenOutputFolder");
    Open();
    ui().shutdownButton->setChecked(true);
    RunModally([this] {
        ui().startButton->click();
        // Once the engine reported its start, the user closes the window and confirms.
        QTimer* poll = new QTimer(window.get());
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, window.get(), [this, poll] {
            if (window->encoder()->status() == MediaEncoderWrapper::Encoding && window->exportProgress() > 0.0) {
                poll->stop();
                services.answers = {1000};
                window->reject();
                EXPECT_TRUE(window->isVisible()) << "the window waits for the engine";
                window->reject();  // a second close while stopping asks nothing
            }
        });
        poll->start();
    });
    EXPECT_EQ(window->endReason(), Window::kStoppedByClosing);
    EXPECT_EQ(services.messages, (std::vector<QString>{"Are you sure you want to stop the exporting progress?"}));
    EXPECT_TRUE(window->outputFileURLs().isEmpty());
    EXPECT_TRUE(services.reveals.empty());
    EXPECT_EQ(services.shutdowns, 0);
    EXPECT_FALSE(fs::exists(out + "/Proj.mp4"));
}

TEST_F(ExportWindowTest, ARealExportShowsRisingProgressAndASaneRemainingTime) {
    StartProject();
    PutClip(8.0);
    Open();
    // What the window shows while the engine encodes, sampled faster than its refresh.
    struct Seen {
        double seconds;   // since the click
        double reported;  // the last progress the engine reported
        QString progress;
        QString remain;
    };
    std::vector<Seen> seen;
    QElapsedTimer clock;
    RunModally([&] {
        ui().startButton->click();
        clock.start();
        auto* poll = new QTimer(window.get());
        QObject::connect(poll, &QTimer::timeout, window.get(), [&] {
            if (window->encoder() != nullptr && window->encoder()->status() == MediaEncoderWrapper::Encoding) {
                seen.push_back({static_cast<double>(clock.elapsed()) / 1000.0, window->exportProgress(),
                                ui().progressLabel->text(), ui().remaindLabel->text()});
            }
        });
        poll->start(5);
    });
    const double whole = static_cast<double>(clock.elapsed()) / 1000.0;
    ASSERT_EQ(window->endReason(), Window::kStarted);
    ASSERT_TRUE(fs::exists(out + "/Proj.mp4"));
    ASSERT_FALSE(seen.empty());

    static const QRegularExpression shape(
        QStringLiteral(R"(^Progress: (\d+\.\d\d)%$)"));
    static const QRegularExpression remainShape(
        QStringLiteral(R"(^Remain:(--:--:--|(\d\d):(\d\d):(\d\d)\.(\d\d\d)), FPS:\d+\.\d\d$)"));
    double lastPercent = 0.0;
    bool rose = false;
    for (const Seen& s : seen) {
        SCOPED_TRACE(testing::Message() << s.seconds << " s: " << s.progress.toStdString() << " | "
                                        << s.remain.toStdString());
        const QRegularExpressionMatch percent = shape.match(s.progress);
        ASSERT_TRUE(percent.hasMatch());
        const double shown = percent.captured(1).toDouble();
        EXPECT_GE(shown, lastPercent) << "the progress never falls";
        lastPercent = shown;
        rose = rose || shown > 0.0;
        // Once the engine reported progress (in steps of at least 0.01 %), the window shows some.
        if (s.reported >= 0.0001) {
            EXPECT_GT(shown, 0.0);
        }
        const QRegularExpressionMatch remain = remainShape.match(s.remain);
        ASSERT_TRUE(remain.hasMatch());
        if (shown < 1.0) {
            EXPECT_EQ(remain.captured(1).toStdString(), "--:--:--") << "no estimate from under 1 % done";
        } else if (remain.captured(1) != "--:--:--") {
            // Estimated from at least 1 % done: at most 99 times the time spent, which never
            // exceeds 99 times the whole export (an estimate from 0.0001 % read a million times).
            const double left = remain.captured(2).toDouble() * 3600 + remain.captured(3).toDouble() * 60 +
                                remain.captured(4).toDouble() + remain.captured(5).toDouble() / 1000.0;
            EXPECT_LE(left, 99.0 * whole);
        }
    }
    EXPECT_TRUE(rose) << "the progress labels rose above 0 while the export ran";
}

TEST_F(ExportWindowTest, BothWindowsCloseByTheSameRulesFromEscAndTheCloseButton) {
    StartProject();
    PutClip(2.0);
    struct Case {
        const char* window;
        std::function<std::unique_ptr<ExportDialog>()> make;
        std::function<MediaEncoderWrapper*(ExportDialog&)> encoder;
        std::function<void(ExportDialog&)> close;
    };
    auto video = [this] {
        auto made = std::make_unique<Window>(timeline());
        made->setupWithExportSize(QSizeF(320, 240));
        made->setExpType(Window::kOrdinary);
        made->loadWindow();
        return std::unique_ptr<ExportDialog>(std::move(made));
    };
    auto audio = [this] {
        auto made = std::make_unique<ExportAudioWndController>(
            timeline(), [this] { return AudioExportTracksOf<TimelineTrackWrapper>(*timeline()); });
        made->loadWindow();
        return std::unique_ptr<ExportDialog>(std::move(made));
    };
    auto videoEncoder = [](ExportDialog& d) { return dynamic_cast<Window&>(d).encoder(); };
    auto audioEncoder = [](ExportDialog& d) { return dynamic_cast<ExportAudioWndController&>(d).encoder(); };
    auto escape = [](ExportDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); };
    auto closeButton = [](ExportDialog& d) { d.close(); };
    const Case cases[] = {
        {"video window, Esc", video, videoEncoder, escape},
        {"video window, close button", video, videoEncoder, closeButton},
        {"audio window, Esc", audio, audioEncoder, escape},
        {"audio window, close button", audio, audioEncoder, closeButton},
    };
    const QString question = QStringLiteral("Are you sure you want to stop the exporting progress?");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        services.messages.clear();
        std::unique_ptr<ExportDialog> dialog = c.make();
        MediaEncoderWrapper* encoder = c.encoder(*dialog);
        ASSERT_NE(encoder, nullptr);
        auto feed = [encoder](std::function<void(void*)> report) {
            std::thread([report, encoder] { report(encoder); }).join();
            QCoreApplication::processEvents();
        };
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));

        // Running: asked; No keeps the export and the window.
        feed([](void* user) { MediaEncoderWrapper::EngineStart(user); });
        ASSERT_EQ(encoder->status(), MediaEncoderWrapper::Encoding);
        services.answers = {1001};
        c.close(*dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(encoder->status(), MediaEncoderWrapper::Encoding);
        EXPECT_EQ(services.messages, std::vector<QString>{question});
        // Yes stops it; the window waits for the engine, and closing meanwhile asks nothing.
        services.answers = {1000};
        c.close(*dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(encoder->status(), MediaEncoderWrapper::StopAsked);
        c.close(*dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(services.messages.size(), 2u);
        // The end of the stopped export closes the window, without an error alert.
        feed([](void* user) { MediaEncoderWrapper::EngineFinish(user, false, "Encoding stopped", false, ""); });
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), static_cast<int>(QDialog::Rejected));
        EXPECT_EQ(services.messages.size(), 2u);

        // Idle again (finished): closes at once, asking nothing.
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        c.close(*dialog);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(services.messages.size(), 2u);
    }
}

TEST_F(ExportWindowTest, TheHardwareBoxNeverLeavesAnExportWithoutAnEncoder) {
    StartProject();
    PutClip(2.0);
    // The box was left ticked (a fresh home has it so), on a machine with or without a hardware
    // encoder: the window offers it only when the profile has one, and the export runs and ends.
    conf()->setConfigureValue(1, QStringLiteral("EnableVideoEncodeAcceleration"));
    window = std::make_unique<Window>(timeline());
    window->setupWithExportSize(QSizeF(320, 240));
    window->setPlayerFPS({25, 1});
    window->setExpType(Window::kOrdinary);
    window->loadWindow();
    const bool hardware = window->profile()->hardwareSupported();
    EXPECT_EQ(ui().hardwareStateButton->isEnabled(), hardware);
    bool progressed = false;
    RunModally([&] {
        ui().startButton->click();
        auto* poll = new QTimer(window.get());
        QObject::connect(poll, &QTimer::timeout, window.get(),
                         [&] { progressed = progressed || window->exportProgress() > 0.0; });
        poll->start(5);
    });
    EXPECT_TRUE(progressed) << "the export reported progress";
    EXPECT_EQ(window->endReason(), Window::kStarted);
    EXPECT_TRUE(services.messages.empty());
    const auto codecs = fwtest::RunCapture(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "default=nw=1:nk=1", out + "/Proj.mp4"});
    ASSERT_TRUE(codecs.has_value());
    EXPECT_EQ(*codecs, "h264\naac\n");

    // Asked for hardware where none opens (a wrapper told there is one), the engine still ends:
    // it encodes in software or reports a failure, and never waits for ever.
    if (!hardware) {
        struct Ends : MediaEncoderDelegate {
            void encodingStart(MediaEncoderWrapper*) override {}
            void encodingProcess(MediaEncoderWrapper*, double, double) override {}
            void encodingFinish(MediaEncoderWrapper*, bool v, const QString& vm, bool a, const QString& am) override {
                ended = true;
                ok = v && a && vm.isEmpty() && am.isEmpty();
                judged = JudgeExportFinish(false, v, vm, a, am);
            }
            bool ended = false;
            bool ok = false;
            ExportOutcome judged = ExportOutcome::Stopped;
        };
        auto ends = std::make_shared<Ends>();
        std::shared_ptr<MediaEncoderWrapper> forced =
            MediaEncoderWrapper::create(ends, EncoderSourceOf(*timeline()), QSizeF(320, 240), true);
        MediaEncoderProfile* p = forced->getProfile();
        p->setOutputDir(QString::fromStdString(out));
        p->setOutputName(QStringLiteral("Forced"));
        p->setHardwareAccel(1);
        forced->startEncoding();
        EXPECT_TRUE(SpinUntil([&] { return ends->ended; }, 60000)) << "the export ended";
        // Either way the window would know: a file, or a failure it shows as such.
        EXPECT_TRUE(ends->ok ? fs::exists(out + "/Forced.mp4") : ends->judged == ExportOutcome::Failure);
        forced->cppRelease();
    }
}

}  // namespace
