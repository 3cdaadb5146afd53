// The appearance and audio-editor options over the real clip property wrappers and real probed
// media: the information line from the media's facts, where the colour well shows, renaming and
// recolouring without undo steps, the information window's opener and the audio editor request.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ClipOptionsSupport.h"
#include "InspectorFixture.h"
#include "controls/JCocoaColorPanel.h"
#include "controls/JCocoaColorWell.h"
#include "controls/ModalRunner.h"
#include "bridgeviews/MediaInfoWndController.h"
#include "inspector/AppearanceOpt.h"
#include "model/BlockBase.h"

namespace inspectortest {
namespace {

using proptest::kAudioRow;
using proptest::kMainRow;
using proptest::kOverlayRow;

// Media with exact facts (made once per run).
std::string Made(const std::string& name) {
    // The pointer is never deleted, so each call in the process shares one folder and a file made
    // for one test is still there for the next.
    static fwtest::TempFolder* folder = new fwtest::TempFolder();  // kept to the end of the run
    const std::string path = folder->Path() + "/" + name;
    // The file on disk is the cache: a second request for the same name returns here without
    // running ffmpeg.
    if (std::filesystem::exists(path)) {
        return path;
    }
    std::vector<std::string> args;
    // A name outside these three branches leaves args empty, so new media needs its own branch
    // before a test can ask for it. The exact size, rate and bit rate matter, because the expected
    // information lines quote them.
    if (name == "hd.png") {
        args = {"-f", "lavfi", "-i", "color=c=green:s=1920x1080", "-frames:v", "1", path};
    } else if (name == "ntsc.mp4") {
        args = {"-f", "lavfi", "-i", "testsrc=size=160x90:rate=30000/1001:duration=2", "-c:v", "libx264", "-preset",
                "ultrafast", "-pix_fmt", "yuv420p", path};
    } else if (name == "cbr192.mp3") {
        args = {"-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-c:a", "libmp3lame", "-b:a", "192k", path};
    }
    if (!fwtest::RunFfmpeg(args)) {
        // ADD_FAILURE marks the test as failed but lets it run on, and the path is still returned,
        // so later checks may fail as well for want of the file.
        ADD_FAILURE() << "ffmpeg could not make " << name;
    }
    return path;
}

// Returns a parentless module that the caller owns. The wrapper is set before reloadParams fills
// the controls from it, and the module is shown because isVisible() on a child is true only while
// its window is shown.
std::unique_ptr<AppearanceOpt> Show(std::shared_ptr<PropertyMgrBaseWrapper> wrapper) {
    auto module = std::make_unique<AppearanceOpt>();
    module->resize(380, module->sizeHint().height());
    module->setPropertyWrapper(std::move(wrapper));
    module->show();
    module->reloadParams();
    return module;
}

// Returns a prepared colour instead of asking the user, and keeps the colour each request started
// from. While answer is unset the caller gets an empty optional.
class ScriptedChooser : public ColorChooser {
public:
    std::optional<QColor> chooseColor(const QColor& start) override {
        starts.push_back(start);
        return answer;
    }
    std::optional<QColor> answer;
    std::vector<QColor> starts;
};

TEST(FormatNumbers, FillsEachConversionInOrder) {
    struct Case {
        const char* format;
        std::vector<double> values;
        const char* expected;
    };
    // The values are used up from left to right. 30000/1001 is 29.970..., which %.2f prints as
    // 29.97; %d cuts 7.9 down to 7 instead of rounding to 8; %% prints one percent sign and takes
    // no value. A conversion left without a value, or one that is not numeric such as %s, stays in
    // the text as written.
    const Case cases[] = {
        {"Information: Resolution(%.f x %.f) ", {1920, 1080}, "Information: Resolution(1920 x 1080) "},
        {"FPS (%.2f) ", {30000.0 / 1001.0}, "FPS (29.97) "},
        {"Channel (%ld), Bitrate (%.f Kbps) ", {2, 192.4}, "Channel (2), Bitrate (192 Kbps) "},
        {"100%% of %d", {7.9}, "100% of 7"},
        {"missing %.1f and %.1f", {1.26}, "missing 1.3 and %.1f"},
        {"odd %s here", {1}, "odd %s here"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatNumbers(QString::fromLatin1(c.format), c.values).toStdString(), c.expected);
    }
}

class AppearanceOption : public InspectorTest {};

// Answers every modal window at once and keeps the media information windows' paths.
class RecordingRunner : public ModalRunner {
public:
    // The dialog's event loop is never entered, so the click that opened it returns straight away.
    // The path is copied here, while the dialog is known to exist; dialogs of other types are
    // answered too but leave no entry.
    int runModal(QDialog& dialog) override {
        if (auto* info = dynamic_cast<MediaInfoWndController*>(&dialog)) {
            paths.push_back(info->filePath());
        }
        return QDialog::Rejected;
    }
    std::vector<QString> paths;
};

TEST_F(AppearanceOption, TheInformationButtonOpensTheMediaInformationWindowModally) {
    auto w = MainF();
    auto module = Show(w);
    RecordingRunner runner;
    ModalRunner* previous = InstallModalRunner(&runner);
    QTest::mouseClick(module->infoBtn(), Qt::LeftButton);
    // The runner is a local object, so the previous one goes back before the assertions: a failing
    // ASSERT returns from the test at once and would otherwise leave a pointer to a destroyed
    // runner installed.
    InstallModalRunner(previous);
    ASSERT_EQ(runner.paths.size(), 1u);
    EXPECT_EQ(runner.paths[0], QString::fromStdString(RedBlue()));
}

TEST_F(AppearanceOption, TheInformationLineSumsUpTheMediaByKind) {
    struct Case {
        std::string file;
        int row;
        const char* expected;
    };
    // The middle file's rate of 30000/1001 appears as 29.97, and the sine source gives a single
    // channel, hence Channel (1).
    const Case cases[] = {
        {Made("hd.png"), kOverlayRow, "Information: Resolution(1920 x 1080) "},
        {Made("ntsc.mp4"), kMainRow, "Information: Resolution(160 x 90), FPS (29.97) "},
        {Made("cbr192.mp3"), kAudioRow, "Information: Channel (1), Bitrate (192 Kbps) "},
    };
    for (const Case& c : cases) {
        proptest::PropertyClip* clip = PlaceFile(c.file, c.row, 20000.0 * c.row);
        auto wrapper = PropertyMgrBaseWrapper::propertyMgrWithPlayer(player, clip);
        ASSERT_NE(wrapper, nullptr) << c.file;
        auto module = Show(wrapper);
        EXPECT_EQ(module->infoBtn()->text(), QString::fromLatin1(c.expected)) << c.file;
        EXPECT_TRUE(module->infoOpens()) << c.file;
        std::vector<QString> opened;
        // The opener takes the place of the real window and only notes the path. It captures a
        // vector that lives for one pass of the loop, so it is cleared right after the click and
        // before any ASSERT can leave the test.
        AppearanceOpt::SetMediaInfoOpener([&opened](const QString& path, QWidget*) { opened.push_back(path); });
        QTest::mouseClick(module->infoBtn(), Qt::LeftButton);
        AppearanceOpt::SetMediaInfoOpener({});
        ASSERT_EQ(opened.size(), 1u) << c.file;
        EXPECT_EQ(opened[0], QString::fromStdString(c.file));
    }
}

TEST_F(AppearanceOption, OnlyMediaClipsOfTheVideoTrackHaveAColourWell) {
    struct Case {
        int row;
        int kind;  // -1: the block's own
        bool well;
        bool info;
    };
    // The two changed kinds sit on the main row to separate row from kind: a transition there has
    // neither well nor information, while a text block keeps the well but has no media to
    // describe.
    for (const Case& c : {Case{kMainRow, -1, true, true}, Case{kOverlayRow, -1, false, true},
                          Case{kAudioRow, -1, false, true}, Case{kMainRow, CLIP_KIND_TRANS, false, false},
                          Case{kMainRow, CLIP_KIND_TEXT, true, false}}) {
        proptest::PropertyClip* clip = Place(c.row == kAudioRow ? "a30" : "av30", c.row, 40000.0);
        // The kind is overwritten on an ordinary media clip, so the wrapper and the module see a
        // transition or text block without one being built.
        clip->kind = c.kind;
        auto wrapper = VideoPropertyMgrWrapper::create(player, clip);
        std::shared_ptr<PropertyMgrBaseWrapper> any = wrapper;
        // The video wrapper is tried first; a null result means the clip is not one it handles,
        // and the audio wrapper takes over.
        if (any == nullptr) {
            any = AudioPropertyMgrWrapper::create(player, clip);
        }
        ASSERT_NE(any, nullptr);
        auto module = Show(any);
        EXPECT_EQ(module->backgroundColorButton()->isVisible(), c.well) << c.row << " " << c.kind;
        EXPECT_EQ(module->infoOpens(), c.info) << c.row << " " << c.kind;
        // Without information the line stops at the colon, and a click must not reach the opener
        // at all.
        if (!c.info) {
            EXPECT_EQ(module->infoBtn()->text(), QStringLiteral("Information:"));
            std::vector<QString> opened;
            AppearanceOpt::SetMediaInfoOpener([&opened](const QString& path, QWidget*) { opened.push_back(path); });
            QTest::mouseClick(module->infoBtn(), Qt::LeftButton);
            AppearanceOpt::SetMediaInfoOpener({});
            EXPECT_TRUE(opened.empty());
        }
    }
}

TEST_F(AppearanceOption, RenamingAndRecolouringReachTheClipWithoutUndoSteps) {
    auto w = MainF();
    auto module = Show(w);
    QLineEdit* field = module->labelField();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Intro/Part"));
    // The title is read straight after the last key, with no Return and no change of focus, so
    // typing alone has to store it.
    EXPECT_EQ(QString::fromStdString(clipF->c_pointer()->GetTitle()), QStringLiteral("Intro/Part"));
    module->reloadParams();
    EXPECT_EQ(field->text(), QStringLiteral("Intro/Part"));  // the whole title, the "/" kept
    EXPECT_EQ(UndoSteps(), 0);

    ScriptedChooser chooser;
    chooser.answer = QColor(200, 40, 30);
    ColorChooser* previous = InstallColorChooser(&chooser);
    QTest::mouseClick(module->backgroundColorButton(), Qt::LeftButton);
    InstallColorChooser(previous);
    // One click must ask the chooser exactly once. The colour is then checked both in the wrapper
    // and in the well; rgb() ignores alpha, so only the three colour channels are compared.
    ASSERT_EQ(chooser.starts.size(), 1u);
    EXPECT_EQ(w->backgroundColor().rgb(), QColor(200, 40, 30).rgb());
    EXPECT_EQ(module->backgroundColorButton()->getColor().rgb(), QColor(200, 40, 30).rgb());
    EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(AppearanceOption, TheAudioEditorButtonAsksTheEditorForTheClip) {
    proptest::PropertyClip* clip = Place("a30", kAudioRow, 0.0);
    auto w = AudioPropertyMgrWrapper::create(player, clip);
    ASSERT_NE(w, nullptr);
    AudioEditorOpt module;
    module.setPropertyWrapper(w);
    module.show();
    // The recorder has to exist before the click to catch the request. The clip itself is expected
    // as the sender, which tells the receiver which block to edit.
    PostRecorder requests(QString::fromLatin1(AudioEditorOpt::kAudioEditorRequest));
    QTest::mouseClick(module.advanceAudioEditorButton(), Qt::LeftButton);
    ASSERT_EQ(requests.posts.size(), 1u);
    EXPECT_EQ(requests.posts[0].sender, clip);
}

}  // namespace
}  // namespace inspectortest
