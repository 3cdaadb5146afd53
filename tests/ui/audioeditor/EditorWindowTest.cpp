// The audio editor window over real clips (offscreen): the load plan of the opener's range, the
// progress ring, closing with and without changes (scripted alerts), export and its sheet, the
// failures (a missing file, an export that cannot be written, an unsaved project), and the progress
// and level views drawn into images.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <cmath>

#include "AudioEditorFixture.h"
#include "audioeditor/LAudioEditorController.h"
#include "support/ScriptedAlerts.h"

using namespace aetest;
using fwtest::TempFolder;

namespace {

// Compares channel by channel and ignores alpha, because antialiasing and style drawing shift the
// exact values. With want (0, 255, 0) and a tolerance of 40, (40, 215, 40) still passes and (41,
// 255, 0) does not.
bool EditorWindowNear(QRgb c, QRgb want, int tolerance) {
    return std::abs(qRed(c) - qRed(want)) <= tolerance && std::abs(qGreen(c) - qGreen(want)) <= tolerance &&
           std::abs(qBlue(c) - qBlue(want)) <= tolerance;
}

// The tone is written once and shared by the suite, so a test must not modify or remove it. The
// project folder, alerts, clip and window belong to each test alone, which is why a test can count
// alerts and files from zero.
class EditorWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        tone_ = folder_->File("tone.wav");
        // Three levels over 3 s make three one-second steps: sound, silence from 1 s to 2 s, then
        // louder sound. The analysis test relies on those two boundaries.
        ASSERT_TRUE(MakeSteppedTone(tone_, 3.0, {0.25, 0.0, 0.9}));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    // A window on the whole clip of `media` (default the 3 s tone), shown; loaded when asked.
    bool Open(bool waitForLoad = true, const std::string& media = {}, LRange rangeMs = {}) {
        clip = std::make_shared<TestClip>(media.empty() ? tone_ : media, 0.0, 0.0);
        // The clip is shared with the window, so a test can still change this folder after
        // loading. The export failure tests do that and the export picks up the new value.
        clip->projectFolder = QString::fromStdString(project.Path());
        window = std::make_unique<LAudioEditorController>(clip, rangeMs);
        // Set before windowDidLoad() so that an alert raised during the load already goes to the
        // script.
        window->setAlertService(&alerts);
        window->windowDidLoad();
        window->show();
        // Returns straight after show() without spinning the event loop, for tests that look at
        // the window while it is still loading.
        if (!waitForLoad) {
            return true;
        }
        // Both conditions are needed: the audio can be loaded while the progress panel still
        // covers the window. On a timeout this gives false, so callers wrap the call in
        // ASSERT_TRUE.
        return SpinUntil([this] { return window->waveManager()->loaded() && window->progressOverlay()->isHidden(); },
                         30000);
    }
    // The files of the project folder.
    QStringList ProjectFiles() const { return QDir(QString::fromStdString(project.Path())).entryList(QDir::Files); }
    // The predicate is never true, so this runs events for the full time and its result has no
    // meaning. It lets work queued by an edit reach the window before the test reads it.
    void Settle(int ms = 100) { SpinUntil([] { return false; }, ms); }

    static TempFolder* folder_;
    static std::string tone_;
    TempFolder project;
    // Answers are used up in order, one per alert, by button position: for the save question 1000
    // is Save, 1001 Cancel and 1002 Don't Save. The texts pile up over the whole test, so an index
    // into them counts from its first alert.
    ScriptedAlerts alerts;
    std::shared_ptr<TestClip> clip;
    // Declared last so that it is destroyed first, while the clip, the alert service it points to
    // and the project folder still exist.
    std::unique_ptr<LAudioEditorController> window;
};
TempFolder* EditorWindowTest::folder_ = nullptr;
std::string EditorWindowTest::tone_;

}  // namespace

TEST(EditorWindowPlan, TheOpenersRangeChoosesTheLoadAndTheSelection) {
    struct Case {
        // Seconds here, while the window's constructor takes the same kind of range in
        // milliseconds.
        LRange seconds;
        int option;
        double cut;
        LRange selection;
    };
    // The sign of each field carries meaning. A zero length asks for nothing special, a negative
    // location gives option 1 and selects from 0, and a location of 2 gives option 2. There a
    // positive length of 0.5 selects backwards from the location, 2 - 0.5 = 1.5, and sets a cut,
    // while -0.5 selects forwards from 2 without one.
    const Case cases[] = {
        {{0, 0}, 0, 0.0, {0, 0}},
        {{-1, -0.5}, 1, 0.5, {0, 0.5}},
        {{-1, 0.5}, 1, 0.0, {0, 0.5}},
        {{2, -0.5}, 2, 0.0, {2, 0.5}},
        {{2, 0.5}, 2, 0.5, {1.5, 0.5}},
    };
    for (const Case& c : cases) {
        // Names the failing row, since the expectations below do not print the range they belong
        // to.
        SCOPED_TRACE(testing::Message() << c.seconds.location << ", " << c.seconds.length);
        const auto plan = LAudioEditorController::PlanForRange(c.seconds);
        EXPECT_EQ(c.option, plan.option);
        EXPECT_DOUBLE_EQ(c.cut, plan.cutDuration);
        EXPECT_DOUBLE_EQ(c.selection.location, plan.selection.location);
        EXPECT_DOUBLE_EQ(c.selection.length, plan.selection.length);
    }
}

TEST_F(EditorWindowTest, LoadingShowsTheRingThatNeverGoesBackThenTheWholeClipSelected) {
    ASSERT_TRUE(Open(false));
    // The panel shows from the start, before any report.
    EXPECT_TRUE(window->progressOverlay()->isVisible());
    AECircleProgressView* ring = window->loadProgressView();
    ASSERT_NE(nullptr, ring);
    std::vector<double> shown;
    // The 20 that follows 30 must leave the ring at 30; only a higher report moves it, here to 50.
    for (const double p : {30.0, 20.0, 50.0}) {
        window->displayLoadProgress(p);
        shown.push_back(ring->progress());
    }
    EXPECT_EQ((std::vector<double>{30, 30, 50}), shown);
    EXPECT_FALSE(window->button(QStringLiteral("exportButton"))->isEnabled());
    ASSERT_TRUE(SpinUntil([&] { return window->progressOverlay()->isHidden(); }, 30000));
    // The accessor is null once loading is over, so the ring pointer taken above must not be used
    // after the wait.
    EXPECT_EQ(nullptr, window->loadProgressView());
    EXPECT_TRUE(window->button(QStringLiteral("exportButton"))->isEnabled());
    // No range was passed, so the selection is the whole 3 s clip.
    EXPECT_NEAR(3.0, window->waveView()->selectedRange().length, 0.01);
    EXPECT_EQ(QStringLiteral("00:00:03.00"), window->totalDurationLabel()->text());
    EXPECT_EQ(QStringLiteral("00:00:00.00"), window->playProgressLabel()->text());
}

TEST_F(EditorWindowTest, ARangeFromTheOpenerIsSelectedOnceLoaded) {
    ASSERT_TRUE(Open(true, {}, LMakeRange(1000, -500)));  // 1 s, a negative length: option 2, no cut
    // The 1000 ms location becomes 1.0 s, and the length of -500 ms is selected as 0.5 s forwards
    // from there.
    EXPECT_NEAR(1.0, window->waveView()->selectedRange().location, 0.01);
    EXPECT_NEAR(0.5, window->waveView()->selectedRange().length, 0.01);
    EXPECT_TRUE(window->waveManager()->dataChangedAlertDisplay());  // the range change counts
}

TEST_F(EditorWindowTest, ClosingWithoutChangesClosesAtOnce) {
    ASSERT_TRUE(Open());
    window->close();
    // Checked without spinning events: with nothing to save, close() hides the window before it
    // returns.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_FALSE(window->exported());
}

TEST_F(EditorWindowTest, ClosingWithChangesAsksAndFollowsTheAnswer) {
    ASSERT_TRUE(Open());
    // Any real edit would do; this one makes the window count as changed, which the undo button
    // confirms below.
    ASSERT_TRUE(window->waveManager()->deleteAudioTrack(LMakeRange(0.0, 1.0)));
    Settle();
    ASSERT_TRUE(window->button(QStringLiteral("undoButton"))->isEnabled());
    // Cancel keeps the window; Escape asks the same way.
    alerts.answers = {1001, 1001};
    // Two answers are scripted because the close and the Escape key each raise the question once.
    window->close();
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(2u, alerts.texts.size());
    EXPECT_NE(std::string::npos, alerts.texts[0].find("Do you want to save the changes you made to the clip?"));
    EXPECT_EQ((std::vector<std::string>{"Save", "Cancel", "Don't Save"}), alerts.buttonSets[0]);
    // Don't Save closes without exporting.
    alerts.answers = {1002};
    window->close();
    EXPECT_FALSE(window->isVisible());
    // The quit type tells a discarded edit from a plain close, as exported() is false for both.
    EXPECT_EQ(LAudioEditorController::kDiscard, window->quitType());
    EXPECT_FALSE(window->exported());
    EXPECT_TRUE(ProjectFiles().isEmpty());
}

TEST_F(EditorWindowTest, SaveExportsTheEditedAudioAndClosesWithTheFileAndTheMarks) {
    ASSERT_TRUE(Open());
    // The mark has to follow the audio: deleting the first second moves it from 2.5 s to 1.5 s,
    // the value expected in the tags at the end.
    ASSERT_TRUE(window->waveManager()->insertCustomMarkAtTime(2.5));
    ASSERT_TRUE(window->waveManager()->deleteAudioTrack(LMakeRange(0.0, 1.0)));
    Settle();
    alerts.answers = {1000};
    window->close();
    // The export finishes through the event loop, so the window stays open after close() returns
    // and hides only when the file is done.
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 30000));
    EXPECT_TRUE(window->exported());
    EXPECT_TRUE(QFileInfo::exists(window->exportedFile()));
    EXPECT_TRUE(window->exportedFile().startsWith(QString::fromStdString(project.Path())));
    EXPECT_EQ((std::vector<double>{1.5}), window->audioClipTags());
}

// A silence analysis and nothing else, then Save: the window closes handing back the clip's own file
// (nothing to write) and the analysis's marks, the boundaries of the silent second, with the user's
// mark; a window opened again on a clip with those marks shows them.
TEST_F(EditorWindowTest, SaveAfterOnlyAnAnalysisKeepsItsMarksWithTheClip) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(window->waveManager()->insertCustomMarkAtTime(0.5));
    window->waveManager()->analyzeAubio(false, -90.0f, false, true, -40.0f);
    // Waiting for the marks alone is not enough, because the export must start with the progress
    // panel gone.
    ASSERT_TRUE(SpinUntil([&] { return window->waveView()->hasAubioMarks() && window->progressOverlay()->isHidden(); },
                          30000));
    window->button(QStringLiteral("exportButton"))->click();
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 30000));
    EXPECT_TRUE(window->exported());
    EXPECT_EQ(QString::fromStdString(tone_), window->exportedFile()) << "marks alone write no audio";
    EXPECT_TRUE(ProjectFiles().isEmpty());
    // The tags come back in time order, the user's mark between none and the analysis's two. The
    // user's time is exact, while the found boundaries may lie up to 0.05 s from the edges of the
    // silence.
    const std::vector<double> tags = window->audioClipTags();
    ASSERT_EQ(3u, tags.size());
    EXPECT_EQ(0.5, tags[0]);
    EXPECT_NEAR(1.0, tags[1], 0.05);
    EXPECT_NEAR(2.0, tags[2], 0.05);

    // As the opener stores them with the clip: type 1 tags in milliseconds.
    std::vector<AudioEditorClip::Tag> stored;
    for (const double t : tags) {
        // Tags are in seconds on the way out and in milliseconds when stored, so 0.5 becomes 500.
        stored.push_back({1, t * 1000.0});
    }
    // The first window goes before its clip is replaced, so the two windows never exist together.
    window.reset();
    // Open() cannot be used here, because it makes a fresh clip without tags. The tags must be on
    // the clip before windowDidLoad() starts the load that reads them.
    clip = std::make_shared<TestClip>(tone_, 0.0, 0.0);
    clip->projectFolder = QString::fromStdString(project.Path());
    clip->tagList = stored;
    window = std::make_unique<LAudioEditorController>(clip, LRange{});
    window->setAlertService(&alerts);
    window->windowDidLoad();
    window->show();
    ASSERT_TRUE(SpinUntil([this] { return window->waveManager()->loaded() && window->progressOverlay()->isHidden(); },
                          30000));
    std::vector<double> reopened;
    // After reopening, the analysis's marks are listed with the user's own, so all three are
    // expected in this one list.
    for (const auto& mark : window->waveManager()->manulMarksArray()) {
        reopened.push_back(mark->markTime());
    }
    ASSERT_EQ(3u, reopened.size());
    for (size_t i = 0; i < tags.size(); ++i) {
        // The small tolerance covers the rounding from seconds to milliseconds and back.
        EXPECT_NEAR(tags[i], reopened[i], 1e-6);
    }
}

TEST_F(EditorWindowTest, ExportWithNothingChangedClosesWithoutAFile) {
    ASSERT_TRUE(Open());
    window->button(QStringLiteral("exportButton"))->click();
    EXPECT_FALSE(window->isVisible());
    // Unlike a save with new marks, which hands back the clip's own file, an untouched clip
    // reports no export at all.
    EXPECT_FALSE(window->exported());
    EXPECT_EQ(nullptr, window->exportSheet());
}

TEST_F(EditorWindowTest, AnAudioShorterThanTheClipsMinimumIsRefusedWithTheDurationAlert) {
    ASSERT_TRUE(Open());
    // 0.03 s left against the minimum of 33 ms.
    ASSERT_TRUE(window->waveManager()->deleteAudioTrack(LMakeRange(0.03, 3.0)));
    Settle();
    ASSERT_NEAR(0.03, window->waveManager()->duration(), 1e-3);
    // In order: Save on the first close, the button that dismisses the duration alert, then Cancel
    // on the second close.
    alerts.answers = {1000, 1000, 1001};
    window->close();  // Save
    EXPECT_TRUE(window->isVisible());
    // The first text is the save question and the second the refusal, which comes before any sheet
    // opens.
    ASSERT_EQ(2u, alerts.texts.size());
    EXPECT_NE(std::string::npos, alerts.texts[1].find("Cannot apply because of duration Error."));
    EXPECT_EQ(nullptr, window->exportSheet());
    window->close();  // asks again
    EXPECT_EQ(3u, alerts.texts.size());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(ProjectFiles().isEmpty());
}

TEST_F(EditorWindowTest, TheRingsCrossCancelsTheLoadAndClosesUnchanged) {
    ASSERT_TRUE(Open(false));
    AECircleProgressView* ring = window->loadProgressView();
    ASSERT_NE(nullptr, ring);
    const QPoint middle = ring->cancelRect().center().toPoint();
    // The hover has to come first: a press cancels only while the ring holds the mouse as entered.
    // The rectangle is in the ring's own coordinates, hence the mapping for the global position.
    QMouseEvent move(QEvent::MouseMove, middle, ring->mapToGlobal(middle), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(ring, &move);
    ASSERT_TRUE(ring->mouseEntered());
    QMouseEvent press(QEvent::MouseButtonPress, middle, ring->mapToGlobal(middle), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(ring, &press);
    // sendEvent() delivers at once, so the window is already closed here, and the ring should not
    // be touched again.
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->exported());
    // The wave manager no longer points to the window, which is what keeps late load results away
    // from it.
    EXPECT_EQ(nullptr, window->waveManager()->agentWindowController());
    Settle(200);  // a load result still on its way reaches no window
    EXPECT_TRUE(alerts.texts.empty());
}

TEST_F(EditorWindowTest, TheSheetsCancelKeepsTheWindowAndItsEditsAndBlocksASecondExport) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(window->waveManager()->deleteAudioTrack(LMakeRange(0.0, 1.0)));
    Settle();
    window->exportAudio();
    ASSERT_NE(nullptr, window->exportSheet());
    // Kept only to compare identities; after the cancel below the sheet is gone and this pointer
    // must not be followed.
    QDialog* sheet = window->exportSheet();
    window->exportAudio();  // blocked while the sheet is open
    EXPECT_EQ(sheet, window->exportSheet());
    window->exportProgressView()->cancelButton()->click();
    EXPECT_EQ(nullptr, window->exportSheet());
    // Back to a plain close, so the cancelled export leaves no decision behind and the next close
    // asks again.
    EXPECT_EQ(LAudioEditorController::kPlainClose, window->quitType());
    // Long enough for a cancelled export that still finished to close the window or raise an
    // alert, which the checks below would notice.
    Settle(300);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->exported());
    EXPECT_NEAR(2.0, window->waveManager()->duration(), 0.01);
    // A later close asks again.
    alerts.answers = {1001};
    window->close();
    EXPECT_EQ(1u, alerts.texts.size());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(EditorWindowTest, MediaGoneBeforeOpeningShowsTheFileAndCloses) {
    // A file of its own, since it is removed below and the shared tone is needed by the other
    // tests.
    const std::string gone = folder_->File("gone.wav");
    ASSERT_TRUE(MakeSteppedTone(gone, 1.0, {0.5}));
    clip = std::make_shared<TestClip>(gone, 0.0, 0.0);
    // Removed after the clip is made and before the window loads it, which is why the steps of
    // Open() are written out here.
    std::filesystem::remove(gone);
    window = std::make_unique<LAudioEditorController>(clip, LRange{});
    window->setAlertService(&alerts);
    window->windowDidLoad();
    window->show();
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 10000));
    ASSERT_EQ(1u, alerts.texts.size());
    EXPECT_NE(std::string::npos, alerts.texts[0].find("gone.wav"));
    EXPECT_FALSE(window->exported());
}

TEST_F(EditorWindowTest, AFailedExportAlertsAndKeepsTheWindowAndTheEdits) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(window->waveManager()->deleteAudioTrack(LMakeRange(0.0, 1.0)));
    Settle();
    // A path inside the project folder that was never created, so the export starts but its file
    // cannot be written. It is set after loading, so only the export is affected.
    clip->projectFolder = QString::fromStdString(project.File("missing-folder"));
    window->exportAudio();
    ASSERT_TRUE(SpinUntil([&] { return !alerts.texts.empty(); }, 30000));
    EXPECT_NE(std::string::npos, alerts.texts[0].find("could not be saved"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->exported());
    EXPECT_TRUE(window->exportedFile().isEmpty());
    EXPECT_EQ(nullptr, window->exportSheet());
    // The edit survives the failure: 3 s less the deleted second.
    EXPECT_NEAR(2.0, window->waveManager()->duration(), 0.01);
}

TEST_F(EditorWindowTest, AnUnsavedProjectIsToldToSaveFirstAndKeepsTheEdits) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(window->waveManager()->deleteAudioTrack(LMakeRange(0.0, 1.0)));
    Settle();
    clip->projectFolder.clear();
    window->exportAudio();
    // No wait is needed, as the empty folder is noticed before an export starts, unlike a write
    // that fails later.
    ASSERT_EQ(1u, alerts.texts.size());
    EXPECT_EQ("Save the project first.", alerts.texts[0]);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(nullptr, window->exportSheet());
    EXPECT_NEAR(2.0, window->waveManager()->duration(), 0.01);
}

TEST_F(EditorWindowTest, AFadeShowsTheEffectRingUntilItsResult) {
    ASSERT_TRUE(Open());
    // The ring is seen as it shows: on a busy machine the fade's first report and its result can
    // reach the window together, and a poll between them would never find the ring.
    struct RingShown : QObject {
        bool shown = false;
        bool eventFilter(QObject* object, QEvent* event) override {
            // Latches: once the ring has been shown this stays true, even if the ring is hidden
            // again before the test looks.
            shown = shown || (event->type() == QEvent::Show &&
                              object->objectName() == QLatin1String("effectProgressView"));
            // False passes the event on, so watching does not change what the window does.
            return false;
        }
    } ring;
    // A filter on the application sees the events of every widget, so the ring need not exist yet.
    // It must be in place before the fade starts, and Qt drops it when the local object is
    // destroyed.
    QCoreApplication::instance()->installEventFilter(&ring);
    window->waveView()->setSelectedRangeInSecond(LMakeRange(0.0, 1.0));
    window->audioFade(true);
    ASSERT_TRUE(SpinUntil([&] { return ring.shown; }, 10000));
    ASSERT_TRUE(SpinUntil([&] { return window->progressOverlay()->isHidden(); }, 30000));
    EXPECT_NE(0, window->waveManager()->editorFlag() & LWaveManager::kAudioChanged);
    EXPECT_TRUE(window->button(QStringLiteral("exportButton"))->isEnabled());
}

TEST_F(EditorWindowTest, DraggingAUserMarkMovesItAsOneUndoableStep) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(window->waveManager()->insertCustomMarkAtTime(1.0));
    Settle();
    AudioEditorWaveView* wave = window->waveView();
    // Turns a time into a viewport point: the ruler works in milliseconds over the full scrolled
    // width, so the scroll offset is taken away.
    const auto at = [&](double seconds) {
        return QPoint(static_cast<int>(std::lround(wave->rulerView()->posFromMsec(seconds * 1000.0) -
                                                   wave->horizontalScrollBar()->value())),
                      5);  // on the mark's triangle
    };
    QWidget* vp = wave->viewport();
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, at(1.0));
    // Several moves in one drag, so that a version storing an undo step per move would fail. A
    // move event has no button of its own; the held left button goes in the buttons argument.
    for (const double t : {1.2, 1.4, 1.5}) {
        QMouseEvent move(QEvent::MouseMove, at(t), vp->mapToGlobal(at(t)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
    }
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, at(1.5));
    // The list is a copy but its entries point to the marks themselves, so marks[0] shows the new
    // time after undo and redo.
    const AudioEditorMarkList marks = window->waveManager()->manulMarksArray();
    ASSERT_EQ(1u, marks.size());
    // The time comes from a whole pixel, so it is only close to 1.5.
    EXPECT_NEAR(1.5, marks[0]->markTime(), 0.02);
    EXPECT_TRUE(marks[0]->isSelected());
    window->undoAction();
    // One undo goes from 1.5 straight to 1.0 and not to 1.4. It restores the stored time, not one
    // worked out from a pixel, hence the tight tolerance.
    EXPECT_NEAR(1.0, marks[0]->markTime(), 1e-9);
    window->redoAction();
    EXPECT_NEAR(1.5, marks[0]->markTime(), 0.02);
}

// ---- the progress and level views ----

TEST(ProgressViews, CircleDrawsAQuarterFromTheTopAndTheCrossOverItsMiddle) {
    AECircleProgressView ring;
    ring.resize(200, 200);
    ring.setProgressLineWidth(10);
    ring.setForegroundColor(QColor(0x62, 0xf5, 0x8a));
    ring.setBackgroundColor(Qt::black);
    // 25 % of the circle is 90 degrees, so the samples at 10, 45 and 80 degrees lie on the arc and
    // the one at 180 lies beyond it.
    ring.setProgress(25);
    EXPECT_EQ(QStringLiteral("25.0%"), ring.progressText());
    const QImage image = ring.grab().toImage();
    const QPointF c = ring.ringCentre();
    const double r = ring.ringRadius();
    const auto at = [&](double degrees) {
        const double a = degrees * M_PI / 180.0;  // clockwise from the top
        // Zero degrees is straight up and 90 is to the right; the cosine is subtracted because y
        // grows downwards in an image.
        return image.pixel(QPointF(c.x() + r * std::sin(a), c.y() - r * std::cos(a)).toPoint());
    };
    const QRgb green = qRgb(0x62, 0xf5, 0x8a);
    EXPECT_TRUE(EditorWindowNear(at(10), green, 30));
    EXPECT_TRUE(EditorWindowNear(at(45), green, 30));
    EXPECT_TRUE(EditorWindowNear(at(80), green, 30));
    // Past the quarter only the thin base ring: beside it the background.
    const double a = 180.0 * M_PI / 180.0;
    // The arc is 10 wide and reaches 5 to either side of the radius, so a point 4 inside it would
    // be green if the arc came this far round.
    EXPECT_TRUE(EditorWindowNear(image.pixel(QPointF(c.x() + (r - 4) * std::sin(a), c.y() - (r - 4) * std::cos(a)).toPoint()),
                     qRgb(0, 0, 0), 10));
    // The middle fifth cancels; hovering there swaps the text for the red cross.
    EXPECT_EQ(QRectF(80, 80, 40, 40), ring.cancelRect());
    int cancelled = 0;
    ring.setCancelAction([&] { ++cancelled; });
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 100), QPointF(100, 100), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&ring, &move);
    ASSERT_TRUE(ring.mouseEntered());
    const QImage hovered = ring.grab().toImage();
    EXPECT_TRUE(EditorWindowNear(hovered.pixel(100, 100), qRgb(0xec, 0x3c, 0x39), 30));
    // Near a corner of the cancel area, on its diagonal, so this shows a cross reaching outwards
    // and not just a red spot in the middle.
    EXPECT_TRUE(EditorWindowNear(hovered.pixel(85, 85), qRgb(0xec, 0x3c, 0x39), 40));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100), QPointF(100, 100), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&ring, &press);
    EXPECT_EQ(1, cancelled);
    // The press that cancels also clears the hover, so another press needs a new move over the
    // middle first.
    EXPECT_FALSE(ring.mouseEntered());
    // Outside the middle nothing is cancelled; a non-square view insets by the width on both axes.
    QMouseEvent outside(QEvent::MouseMove, QPointF(20, 100), QPointF(20, 100), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&ring, &outside);
    // The same press at the middle as before, yet nothing happens, because the last move left the
    // middle.
    QApplication::sendEvent(&ring, &press);
    EXPECT_EQ(1, cancelled);
    ring.resize(200, 300);
    // The inset stays 80, two fifths of the width: 200 - 160 = 40 across and 300 - 160 = 140 down.
    EXPECT_EQ(QRectF(80, 80, 40, 140), ring.cancelRect());
}

TEST(ProgressViews, MonoMeterLightsTheSameDotsInBothRows) {
    LGrandientDotLevelView meter;
    meter.resize(110, 24);
    // Start and end share one colour, so every lit dot is the same green and can be counted
    // without working out a gradient.
    meter.setStartColor(QColor(0x00, 0xff, 0x00));
    meter.setEndColor(QColor(0x00, 0xff, 0x00));
    meter.setMono(true);
    struct Case {
        int level;
        int lit;
    };
    // Level 20 lights 12 dots, as level 12 does, but the level itself is kept: rightLevel() still
    // gives 20.
    for (const Case c : {Case{5, 5}, Case{0, 0}, Case{12, 12}, Case{20, 12}}) {
        meter.setLeftLevel(c.level);
        // In mono, setting the left level alone must set the right one too.
        EXPECT_EQ(c.level, meter.rightLevel());
        const QImage image = meter.grab().toImage();
        for (const bool left : {true, false}) {
            int lit = 0;
            for (int i = 0; i < LGrandientDotLevelView::kDots; ++i) {
                // Sampled at the centre, away from the dot's softened edge.
                const QPoint centre = meter.dotRect(left, i).center().toPoint();
                lit += EditorWindowNear(image.pixel(centre), qRgb(0, 255, 0), 40) ? 1 : 0;
            }
            EXPECT_EQ(c.lit, lit) << c.level << (left ? " left" : " right");
        }
    }
}

TEST(ProgressViews, ExportBarFollowsTheProgressUnclamped) {
    AEExportProgressView view;
    view.resize(300, 150);
    view.setProgress(0);
    EXPECT_DOUBLE_EQ(0.0, view.barRect().width());
    EXPECT_EQ(QStringLiteral("Exporting 0.0% ..."), view.progressText());
    view.setProgress(100);
    // The full bar runs from 1 to 299 in a view 300 wide, leaving one pixel free at each end.
    EXPECT_DOUBLE_EQ(1.0, view.barRect().left());
    EXPECT_DOUBLE_EQ(299.0, view.barRect().right());
    view.setProgress(150);
    // Progress above 100 is drawn as given, so the bar runs past its track.
    EXPECT_GT(view.barRect().right(), view.trackRect().right());
    view.setProgress(50);
    const QImage image = view.grab().toImage();
    const int y = static_cast<int>(view.barRect().center().y());
    // At 50 % the bar ends about x = 150, so x = 100 falls on the bar and x = 200 on the empty
    // track.
    EXPECT_TRUE(EditorWindowNear(image.pixel(100, y), qRgb(170, 170, 170), 12));
    EXPECT_TRUE(EditorWindowNear(image.pixel(200, y), qRgb(85, 85, 85), 12));
    EXPECT_TRUE(EditorWindowNear(image.pixel(5, 5), qRgb(0, 0, 0), 2));
    // The button keeps 10 pixels to the right edge, 300 - 290, and 5 to the bottom, 150 - 145.
    EXPECT_EQ(QRect(210, 121, 80, 24), view.cancelButton()->geometry());
}

TEST(ProgressViews, AnimationGroupsCompleteAfterTheirDurationTheTargetFormHalfASecondLater) {
    QElapsedTimer clock;
    clock.start();
    // Minus one means the completion has not run; left so, it would fail the comparisons at the
    // end.
    qint64 completed = -1;
    qint64 targeted = -1;
    bool changed = false;
    QObject target;
    AnimationGroups::groupWithDuration(0.2, [&] { completed = clock.elapsed(); }, [&] { changed = true; });
    // Read before any events run: the changes are applied within the call and only the completion
    // waits.
    EXPECT_TRUE(changed);
    AnimationGroups::groupWithDuration(0.2, &target, [&] { targeted = clock.elapsed(); }, [] {});
    // Waiting for the later one is enough, since the first group is due at 200 ms and this one at
    // 200 + 500 = 700 ms.
    ASSERT_TRUE(SpinUntil([&] { return targeted >= 0; }, 5000));
    // The limits sit 10 ms below the due times because a timer may fire slightly early.
    EXPECT_GE(completed, 190);
    EXPECT_GE(targeted, 690);
    // A target that has gone is skipped.
    bool late = false;
    {
        // Destroyed at the end of this block, while its completion is still half a second away.
        QObject gone;
        AnimationGroups::groupWithDuration(0.0, &gone, [&] { late = true; }, [] {});
    }
    // Runs past the 500 ms at which the completion would be due, so a false flag means it was
    // skipped and not merely late.
    SpinUntil([] { return false; }, 700);
    EXPECT_FALSE(late);
}
