// The voice-over recorder in the real main window on a private X server, over the real bridge,
// engine and files, with a fed WAV as the input device: the play-head at 1 s, the toolbar's Record
// button, 3 s recorded while the timeline plays, Save, the take on an audio track at 1 s, then its
// "Audio Editor": the waveform read back from the screen, a cut, play, export and one Undo. Also the
// window without an input device, and the level meter lit by a -30 dB input, read from the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <functional>

#include "EditorCoordinationFixture.h"
#include "audioeditor/ARAudioRecorderWindowController.h"
#include "audioeditor/LAudioEditorController.h"
#include "controls/ARAudioLevelView.h"
#include "controls/DarkPopups.h"
#include "shell/EditorPlayHead.h"
#include "shell/EditorProjectLoader.h"
#include "shell/EditorTimelineWidgets.h"
#include "shell/EditorToolbar.h"
#include "shell/VE2ViewController.h"
#include "support/MediaFixtures.h"
#include "support/ScopedEnv.h"
#include "support/SpawnCapture.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableView.h"
#include "timeline/MediaClipGeometry.h"
#include "timeline/TimelineMediaClips.h"
// Xlib last: its macros clash with names of ours and Qt's.
// clang-format off
#include "MainWindowScreen.h"
// clang-format on

namespace {

using shelltest::EditorCoordinationFixture;

// Each channel may be off by up to the tolerance on its own; the errors are not summed. With want
// 0x3c3c3c (60) and tolerance 8, a grey of 52 to 68 matches, while one channel at 69 is enough to
// fail the pixel.
bool RecorderWindowScreenNear(const std::array<int, 3>& c, QRgb want, int tolerance) {
    return std::abs(c[0] - qRed(want)) <= tolerance && std::abs(c[1] - qGreen(want)) <= tolerance &&
           std::abs(c[2] - qBlue(want)) <= tolerance;
}

// QRect's bottom() and right() are the last row and column inside the rectangle, hence the <= in
// both loops: exactly width x height pixels are visited, so callers can compare the count with a
// share of that area. An empty rectangle gives 0.
int RecorderWindowScreenCountNear(WindowPixels& pixels, const QRect& r, QRgb want, int tolerance) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            n += RecorderWindowScreenNear(pixels.rgb(x, y), want, tolerance) ? 1 : 0;
        }
    }
    return n;
}

// The tests drive real widgets and then read pixels back. view and table stay null until
// OpenWithDemo() succeeds, so a test must assert it before using RunRecorder(), CellAt() or the
// timeline.
class RecorderWindowScreenTest : public MainWindowScreen<EditorCoordinationFixture> {
protected:
    // Hides the base's function of the same name and extends it: the base opens first, then
    // LoadDemoTimeline() fills view and table. The || stops at the first failure, so view is not
    // dereferenced further down unless both steps worked.
    bool OpenWithDemo() {
        if (!MainWindowScreen::OpenWithDemo() || !this->LoadDemoTimeline(view, table)) {
            return false;
        }
        widgets = view->timelineWidgets();
        return true;
    }
    // 3 s of a stereo 440 Hz tone in a 16-bit WAV whose level is 0.25, 0 and 0.9 in its three seconds.
    bool MakeTone(const std::string& path) {
        // eq() gives 1 or 0, so each term is switched on for one whole second: at t = 0.5 the
        // amplitude is 0.25, at 1.5 both terms are 0, at 2.5 it is 0.9. The commas are escaped
        // because a bare comma separates filters in an ffmpeg filter graph.
        std::string channel = "(0.25*eq(floor(t)\\,0)+0.9*eq(floor(t)\\,2))*sin(2*PI*440*t)";
        // The bar separates the expressions of the channels, so the same one given twice makes two
        // identical channels. The waveform check in the first test relies on both rows having the
        // same envelope.
        return fwtest::RunFfmpeg({"-f", "lavfi", "-i", "aevalsrc=" + channel + "|" + channel + ":s=48000:d=3",
                                  "-c:a", "pcm_s16le", path});
    }
    // The order matters: processEvents() lets Qt paint what is pending, XSync() waits until the X
    // server has worked off the requests of this connection, and only then are the pixels read.
    // The result is a still picture, so take a new one after every change.
    std::unique_ptr<WindowPixels> GrabWindow(QWidget* w) {
        QCoreApplication::processEvents();
        XSync(display(), kXlibFalse);
        return std::make_unique<WindowPixels>(display(), static_cast<Window>(w->winId()), w->width(),
                                              w->height());
    }
    // Gives null when the row has no view or a view of another type; waiting callers test for that
    // before they touch the cell.
    LTimelineTableCellView* CellAt(int row) const {
        return qobject_cast<LTimelineTableCellView*>(table->viewAtRow(row));
    }
    // Duration in seconds, which callers multiply by 1000 to compare with the timeline's
    // milliseconds. When the ffprobe run yields no output value the result is -1, that is -1000
    // ms, which fails the range checks instead of passing as an empty file.
    static double Probe(const std::string& file) {
        const std::optional<std::string> out =
            fwtest::RunCapture({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                                "default=noprint_wrappers=1:nokey=1", file});
        return out ? std::atof(out->c_str()) : -1.0;
    }
    // The recorder from the toolbar; `script` is the user in front of the shown window (closed
    // afterwards when the script left it open).
    void RunRecorder(const std::function<void(ARAudioRecorderWindowController&)>& script) {
        // Set only once the recorder is really exposed. Without it a script that never ran would
        // take its checks with it and the test could pass.
        bool ran = false;
        // The answer runs inside the toolbar click below, while this function is still on the
        // stack; that is why it may capture ran and script by reference, and why it is cleared
        // before the function returns.
        modals.answer = [&](QDialog& dialog) -> int {
            auto* recorder = qobject_cast<ARAudioRecorderWindowController*>(&dialog);
            // Some other dialog opening here is turned away, so that ran stays false and the
            // expectation at the end reports it.
            if (recorder == nullptr) {
                return QDialog::Rejected;
            }
            dialog.show();
            dialog.move(0, 0);
            if (QTest::qWaitForWindowExposed(&dialog)) {
                QTest::qWait(200);
                ran = true;
                script(*recorder);
            }
            // A failed ASSERT in the script returns from the script only, leaving the window open.
            // Rejecting it here lets the click that opened it come back.
            if (dialog.isVisible()) {
                dialog.reject();
            }
            return dialog.result();
        };
        QTest::mouseClick(view->toolbar()->button(QStringLiteral("opAudioRecorderButton")), Qt::LeftButton);
        modals.answer = nullptr;
        EXPECT_TRUE(ran) << "the recorder window did not open";
    }
    // Selects from one time to another, both in seconds. The ruler's position counts from the
    // start of the sound, so the scroll offset is taken off to get a viewport x; y stays at 150,
    // inside the first channel's row.
    void DragInWave(AudioEditorWaveView* wave, double from, double to) {
        QWidget* vp = wave->viewport();
        const auto at = [&](double s) {
            return QPoint(static_cast<int>(std::lround(wave->rulerView()->posFromMsec(s * 1000.0) -
                                                       wave->horizontalScrollBar()->value())),
                          150);
        };
        QTest::mousePress(vp, Qt::LeftButton, {}, at(from));
        // Five steps rather than one jump: from 1.0 to 2.0 the moves land at 1.2, 1.4, 1.6, 1.8
        // and 2.0, so the last move already stands where the button is released.
        for (int i = 1; i <= 5; ++i) {
            const QPoint p = at(from + (to - from) * i / 5.0);
            // A move event has no button of its own, but the left one has to be listed as held
            // down, or the event would read as hovering and not as dragging.
            QMouseEvent move(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(vp, &move);
        }
        QTest::mouseRelease(vp, Qt::LeftButton, {}, at(to));
    }

    VE2ViewController* view = nullptr;
    EditorTimelineWidgets* widgets = nullptr;
    LTimelineTableView* table = nullptr;
};

// The take's real length is measured once and carried through as takeMs; later checks of the clip,
// the edit and the undo compare with that and not with an ideal 3000 ms, so a slow machine does
// not break them.
TEST_F(RecorderWindowScreenTest, NarrationRecordedOverThePlayingTimelineLandsAtThePlayHeadAndEdits) {
    const std::string tone = scratch / "voice-input.wav";
    ASSERT_TRUE(MakeTone(tone));
    const std::string input = "file:" + tone;
    ScopedEnv env("FW_AUDIO_INPUT", input.c_str());
    // The recorder's private folder goes under the test's scratch folder.
    const std::string temp = scratch / "tmp";
    // The folder must exist before TMPDIR names it, since temporary files cannot be created in a
    // missing folder. Both variables are set before the main window opens.
    std::filesystem::create_directories(temp);
    ScopedEnv tmp("TMPDIR", temp.c_str());
    ASSERT_TRUE(OpenWithDemo());
    // A 6 s picture on the main track for the timeline to play.
    ASSERT_NE(PutClip(6.0), nullptr);
    Idle();
    // This 1000 ms is the reference for the rest of the test: the play start while recording, the
    // clip's start and its left edge on the screen are compared with it.
    view->playHead()->setMarkTime(1000.0);
    ASSERT_NEAR(view->playHead()->getMarkerLoctionInMsec(), 1000.0, 1.0);

    // These carry results out of the script. An ASSERT inside it ends the script alone, so the
    // flags start as false and the empty take stops the test further down.
    qint64 stoppedAt = 0;
    bool playedWhileRecording = false;
    bool savedInReview = false;
    QString take;
    RunRecorder([&](ARAudioRecorderWindowController& recorder) {
        EXPECT_EQ(recorder.deviceListPopUp()->currentText(), QStringLiteral("File input (voice-input.wav)"));
        EXPECT_FALSE(recorder.noDeviceLabel()->isVisible());
        QTest::mouseClick(recorder.recordButton(), Qt::LeftButton);
        ASSERT_TRUE(recorder.audioRecorder()->isRecording());
        // Started right after recording is confirmed, so its reading at the stop click is the
        // length the file should have.
        QElapsedTimer clock;
        clock.start();
        // The condition is never true, which makes this a 500 ms wait that leaves the timeline
        // time to start playing.
        SpinUntil([] { return false; }, 500);
        playedWhileRecording = view->isPlaying() && view->playStartPos() == 1000.0;
        // Stop at 3 s by the clock (a timer: the event loop of the playing timeline may be busy).
        bool stopped = false;
        // Only the rest of the 3 s is waited for: if 620 ms have passed, the timer gets 2380 ms.
        // The max() keeps the interval from going negative when the start was slow.
        QTimer::singleShot(static_cast<int>(std::max<qint64>(0, 3000 - clock.elapsed())), Qt::PreciseTimer,
                           &recorder, [&] {
                               // Read before the click, so the time spent in stopping the
                               // recording is not counted as recorded sound.
                               stoppedAt = clock.elapsed();
                               QTest::mouseClick(recorder.recordButton(), Qt::LeftButton);
                               stopped = true;
                           });
        ASSERT_TRUE(SpinUntil([&] { return stopped; }, 6000));
        EXPECT_FALSE(view->isPlaying()) << "the timeline pauses with the recording";
        ASSERT_TRUE(SpinUntil([&] { return recorder.displayPlayingInterface(); }, 5000));
        // Fetched before Save: the path is needed for comparison with finalSavePath() and, after
        // the window is gone, for finding the clip by its file name.
        take = recorder.recorderExportedPath();
        EXPECT_TRUE(recorder.fileNameLabel()->isVisible());
        EXPECT_TRUE(recorder.fileNameLabel()->text().startsWith(QStringLiteral("REC-")));
        // The review interface on the screen: the three buttons drawn in their grey, no red Record.
        std::unique_ptr<WindowPixels> pixels = GrabWindow(&recorder);
        for (QPushButton* b :
             {recorder.playbackButton(), recorder.reRecordButton(), recorder.saveRecordButton()}) {
            const QRect r(b->mapTo(&recorder, QPoint(0, 0)), b->size());
            // A third of the button's area is enough, leaving room for the caption and edges. A
            // button of 90 x 24 has 2160 pixels and needs more than 720 in the grey.
            EXPECT_GT(RecorderWindowScreenCountNear(*pixels, r, qRgb(0x3c, 0x3c, 0x3c), 8), r.width() * r.height() / 3)
                << b->objectName().toStdString();
        }
        const QRect recordRect(recorder.recordButton()->mapTo(&recorder, QPoint(0, 0)),
                               recorder.recordButton()->size());
        EXPECT_LT(RecorderWindowScreenCountNear(*pixels, recordRect, qRgb(0xc0, 0x39, 0x2b), 20), 10);
        QTest::mouseClick(recorder.saveRecordButton(), Qt::LeftButton);
        savedInReview = !recorder.isVisible() && recorder.finalSavePath() == take;
    });
    EXPECT_TRUE(playedWhileRecording);
    EXPECT_TRUE(savedInReview);
    ASSERT_FALSE(take.isEmpty());
    // The take lasts until the stop click: 3 s, or later when a loaded machine fires the timer late.
    const double takeMs = Probe(take.toStdString()) * 1000.0;
    // The measured file is held against the clock at the stop click, not against 3000. The next
    // line adds a lower bound, so that a take cut short by an early stop cannot pass.
    EXPECT_NEAR(takeMs, static_cast<double>(stoppedAt), 100.0);
    EXPECT_GT(takeMs, 2900.0);

    // The take is moved into the project and lies on an audio track at 1 s.
    const QString name = QFileInfo(take).fileName();
    int row = -1;
    TimelineClipMirror* clip = nullptr;
    ASSERT_TRUE(SpinUntil(
        [&] {
            const auto tracks = Timeline()->tracks();
            for (size_t t = 0; t < tracks.size(); ++t) {
                if (tracks[t]->type() != TRACK_KIND_AUDIO) {
                    continue;
                }
                for (TimelineClipMirror* c : tracks[t]->contents()) {
                    // Only the file name is compared, because saving moves the file and changes
                    // its folder. The track's index found here is used below as its row in the
                    // table.
                    if (QFileInfo(c->mediaFilePath()).fileName() == name) {
                        row = static_cast<int>(t);
                        clip = c;
                        return true;
                    }
                }
            }
            return false;
        },
        30000))
        << "no clip of " << name.toStdString() << " on an audio track";
    Idle();
    EXPECT_NEAR(clip->start(), 1000.0, 40.0);
    EXPECT_NEAR(clip->duration(), takeMs, 40.0);
    EXPECT_NE(clip->mediaFilePath(), take) << "moved into the project";
    // The clip can be in the model before its view exists, so the cell is looked up anew on each
    // try until it holds exactly one clip view.
    ASSERT_TRUE(
        SpinUntil([&] { return CellAt(row) != nullptr && CellAt(row)->clipCells().size() == 1; }, 10000));
    LTimelineClipView* clipView = CellAt(row)->clipCells().front();
    // On the screen the clip's row changes colour at the ruler's 1 s and 4 s.
    {
        QTest::qWait(200);
        std::unique_ptr<WindowPixels> pixels = Grab();
        const QRectF rowRect = table->rectOfRow(row);
        // Goes from time to ruler x, to table, to viewport, to window coordinates, the ones the
        // picture uses. The y is the middle of the row, so both edges are searched along one line.
        const auto onScreen = [&](double ms) {
            const QPoint inViewport = table
                                          ->viewportPointFromTable(QPointF(
                                              table->rulerView()->posFromMsec(ms), rowRect.center().y()))
                                          .toPoint();
            return table->viewport()->mapTo(window.get(), inViewport);
        };
        const QPoint start = onScreen(1000.0);
        const QPoint end = onScreen(1000.0 + clip->duration());
        const auto differs = [&](int xa, int xb) {
            const auto a = pixels->rgb(xa, start.y());
            const auto b = pixels->rgb(xb, start.y());
            return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30;
        };
        int edge = -1;
        // Comes from outside towards the clip. With the edge expected at x = 300, the reference
        // colour is taken at 286 and columns 288 to 312 are tried; the first that differs from it
        // is the edge. If none does, edge stays -1.
        for (int x = start.x() - 12; x <= start.x() + 12; ++x) {
            if (differs(start.x() - 14, x)) {
                edge = x;
                break;
            }
        }
        EXPECT_NEAR(edge, start.x(), 3) << "the clip's left edge on the screen";
        int last = -1;
        // The same search mirrored, starting right of the clip, so colour changes inside the clip
        // cannot be mistaken for its end.
        for (int x = end.x() + 12; x >= end.x() - 12; --x) {
            if (differs(end.x() + 14, x)) {
                last = x;
                break;
            }
        }
        EXPECT_NEAR(last, end.x(), 3) << "the clip's right edge on the screen";
        EXPECT_NEAR(end.x() - start.x(), table->rulerView()->pixelsFromMsec(takeMs), 6.0);
    }

    // Its "Audio Editor": the recorded envelope on the screen, a cut of 1-2 s, play, export.
    auto* avClip = qobject_cast<TimelineAVClip*>(clip);
    ASSERT_NE(avClip, nullptr);
    // A QPointer turns null if the clip object is destroyed. The edit and the undo act on the
    // timeline behind the test's back, so the clip is reached through this from here on.
    QPointer<TimelineAVClip> guard(avClip);
    bool rowsChecked = false;
    bool cutDone = false;
    bool played = false;
    modals.answer = [&](QDialog& dialog) -> int {
        auto* editor = qobject_cast<LAudioEditorController*>(&dialog);
        if (editor == nullptr) {
            return QDialog::Rejected;
        }
        dialog.show();
        dialog.move(0, 0);
        // Loading must have succeeded and the overlay must be gone, otherwise the picture would
        // show the overlay instead of the waveform. On failure the three flags stay false and are
        // reported after the dialog.
        if (!QTest::qWaitForWindowExposed(&dialog) || !SpinUntil(
                                                          [&] {
                                                              return editor->waveManager()->loadSucceeded() &&
                                                                     editor->progressOverlay()->isHidden();
                                                          },
                                                          30000)) {
            dialog.close();
            return QDialog::Rejected;
        }
        QTest::qWait(200);
        AudioEditorWaveView* wave = editor->waveView();
        {
            std::unique_ptr<WindowPixels> pixels = GrabWindow(editor);
            const QPoint origin = wave->viewport()->mapTo(editor, QPoint(0, 0));
            rowsChecked = true;
            const QRgb stroke = qRgb(0x40, 0xc5, 0xa1);
            for (int r = 0; r < 2; ++r) {
                // Pairs of a start time and the expected half height. A row is 272 high, so full
                // level reaches 136 from its middle: 0.25 x 136 = 34, silence 0, and 0.9 x 136 =
                // 122.4, taken as 122. The samples keep away from the whole seconds, where the
                // level jumps.
                for (const auto& [from, half] :
                     std::vector<std::pair<double, int>>{{0.15, 34}, {1.15, 0}, {2.15, 122}}) {
                    for (double t = from; t < from + 0.75; t += 0.125) {
                        const int x =
                            origin.x() + static_cast<int>(wave->rulerView()->posFromMsec(t * 1000.0));
                        int first = -1;
                        int last = -1;
                        // Finds the topmost and bottommost stroke pixel of one column within this
                        // channel's row; row 0 covers 0 to 271 below the origin, row 1 covers 272
                        // to 543.
                        for (int y = origin.y() + r * 272; y < origin.y() + (r + 1) * 272; ++y) {
                            if (RecorderWindowScreenNear(pixels->rgb(x, y), stroke, 50)) {
                                first = first < 0 ? y : first;
                                last = y;
                            }
                        }
                        const int middle = origin.y() + r * 272 + 136;
                        // In row 0 at level 0.25 the stroke should run from 102 to 170 below the
                        // origin, 3 pixels either way. A column without stroke has first at -1 and
                        // fails at once. ADD_FAILURE does not return, so all bad columns get
                        // listed.
                        if (first < 0 || std::abs(first - (middle - half)) > 3 ||
                            std::abs(last - (middle + half)) > 3) {
                            ADD_FAILURE() << "row " << r << " at " << t << " s: " << first << ".." << last
                                          << " around " << middle;
                            rowsChecked = false;
                        }
                    }
                }
            }
        }
        // The take lasts 3 s give or take a block: the cut takes 1 s off whatever it is.
        const double recorded = editor->waveManager()->duration();
        DragInWave(wave, 1.0, 2.0);
        // The answer has to be set before the right click, as the menu is answered while the click
        // is being handled. This choice must remove the dragged second: a sound of 3.02 s has to
        // end up at 2.02 s, within 0.01.
        menus.answer = [](QMenu& menu) { ScriptedMenus::Choose(menu, 2); };
        QTest::mouseClick(wave->viewport(), Qt::RightButton, {}, QPoint(40, 150));
        cutDone = SpinUntil(
            [&] { return std::fabs(editor->waveManager()->duration() - (recorded - 1.0)) < 0.01; }, 5000);
        EXPECT_TRUE(cutDone) << "duration after the cut " << editor->waveManager()->duration() << ", menu "
                             << (menus.shown.empty()          ? std::string("none")
                                 : menus.shown.back().empty() ? ""
                                                              : menus.shown.back()[0]);
        // Replaces what is left of the drag with an empty range at 0.5 s and puts the time there
        // too, so playing starts from a known place.
        wave->setSelectedRangeInSecond(LMakeRange(0.5, 0.0));
        wave->setTimeInSecond(0.5);
        const double before = wave->rulerView()->markerLocation();
        menus.answer = [](QMenu& menu) { ScriptedMenus::Choose(menu, 0); };
        QTest::mouseClick(wave->viewport(), Qt::RightButton, {}, QPoint(40, 150));
        // Playing is proved by the marker moving more than 5 past the value read before the menu
        // choice.
        played = SpinUntil([&] { return wave->rulerView()->markerLocation() > before + 5.0; }, 5000);
        // The answer is still in place, so this click makes the same choice a second time, now
        // during playback. Clearing the answer any earlier would leave this menu without one.
        QTest::mouseClick(wave->viewport(), Qt::RightButton, {}, QPoint(40, 150));
        menus.answer = nullptr;
        // The export closes the dialog by itself when it is done. The wait has a limit, and the
        // checks on the clip afterwards decide whether the export took effect.
        QTest::mouseClick(editor->button(QStringLiteral("exportButton")), Qt::LeftButton);
        SpinUntil([&] { return !dialog.isVisible(); }, 30000);
        return dialog.result();
    };
    menus.answer = [](QMenu& menu) { ScriptedMenus::Choose(menu, mediaclip::kTagAudioEditor); };
    // Both answers must be ready before this click: the menu's choice opens the editor, and the
    // editor's answer above then sets menu answers of its own.
    QTest::mouseClick(clipView, Qt::RightButton, {}, QPoint(clipView->width() / 2, clipView->height() / 2));
    menus.answer = nullptr;
    modals.answer = nullptr;
    EXPECT_TRUE(rowsChecked);
    EXPECT_TRUE(cutDone);
    EXPECT_TRUE(played);
    ASSERT_NE(guard, nullptr);
    // The clip follows the export with some delay. A take of 3020 ms should now last about 2020
    // ms, and the file behind the clip is probed next, so that model and file have to agree.
    ASSERT_TRUE(SpinUntil([&] { return std::fabs(guard->duration() - (takeMs - 1000.0)) < 100.0; }, 10000))
        << guard->duration();
    EXPECT_NEAR(Probe(guard->mediaFilePath().toStdString()) * 1000.0, guard->duration(), 40.0);
    EXPECT_NEAR(guard->start(), 1000.0, 40.0);
    // One Undo restores the whole take.
    const QString exported = guard->mediaFilePath();
    Timeline()->undo();
    Idle();
    ASSERT_TRUE(SpinUntil([&] { return std::fabs(guard->duration() - takeMs) < 100.0; }, 10000))
        << guard->duration();
    EXPECT_NE(guard->mediaFilePath(), exported);
    EXPECT_EQ(QFileInfo(guard->mediaFilePath()).fileName(), name);
}

TEST_F(RecorderWindowScreenTest, WithoutAnInputTheWindowSaysSoAndRecordIsOff) {
    ScopedEnv env("FW_AUDIO_INPUT", "none");
    ASSERT_TRUE(OpenWithDemo());
    bool checked = false;
    RunRecorder([&](ARAudioRecorderWindowController& recorder) {
        // A click on the disabled Record button does nothing.
        QTest::mouseClick(recorder.recordButton(), Qt::LeftButton);
        EXPECT_FALSE(recorder.recordButton()->isChecked());
        std::unique_ptr<WindowPixels> pixels = GrabWindow(&recorder);
        const QRect message(recorder.noDeviceLabel()->mapTo(&recorder, QPoint(0, 0)),
                            recorder.noDeviceLabel()->size());
        // Text has few pixels in its full colour because glyph edges blend into the background,
        // hence the wide tolerance and the low count of 40.
        EXPECT_GT(RecorderWindowScreenCountNear(*pixels, message, qRgb(0xe0, 0xa0, 0x40), 40), 40) << "the message's text";
        const QRect record(recorder.recordButton()->mapTo(&recorder, QPoint(0, 0)),
                           recorder.recordButton()->size());
        EXPECT_GT(RecorderWindowScreenCountNear(*pixels, record, qRgb(0x48, 0x48, 0x48), 6), record.width() * record.height() / 2)
            << "Record drawn disabled";
        EXPECT_EQ(RecorderWindowScreenCountNear(*pixels, record, qRgb(0xc0, 0x39, 0x2b), 20), 0);
        checked = true;
    });
    EXPECT_TRUE(checked);
    // This test puts no clip on the timeline, so the list of starts has to be empty.
    EXPECT_EQ(BlockStarts(*wrapper).size(), 0u) << "nothing added";
}

// The recorder is opened here on its own, without the main window's demo timeline, so view and
// table stay null and must not be used.
TEST_F(RecorderWindowScreenTest, MinusThirtyDecibelsLightAbout44PointsOnEachSide) {
    const std::string tone = scratch / "quiet.wav";
    // A sine of RMS -30 dB.
    ASSERT_TRUE(fwtest::RunFfmpeg(
        {"-f", "lavfi", "-i", "aevalsrc=0.0447214*sin(2*PI*440*t)|0.0447214*sin(2*PI*440*t):s=48000:d=20",
         "-c:a", "pcm_s16le", tone}));
    const std::string input = "file:" + tone;
    ScopedEnv env("FW_AUDIO_INPUT", input.c_str());
    ASSERT_TRUE(Start());
    ARAudioRecorderWindowController recorder;
    // Called by hand, since the window is created directly here and not through the toolbar, and
    // before show(), so it is set up when first painted.
    recorder.windowDidLoad();
    recorder.show();
    recorder.move(0, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&recorder));
    ARAudioLevelView* meter = recorder.audioLevelView();
    // An input of -30 dB should settle at a level of 0.5. The short wait after this gives the
    // meter time to paint it.
    ASSERT_TRUE(SpinUntil([&] { return std::fabs(meter->lastLevel() - 0.5) < 0.01; }, 5000))
        << meter->lastLevel();
    QTest::qWait(100);
    std::unique_ptr<WindowPixels> pixels = GrabWindow(&recorder);
    const QPoint origin = meter->mapTo(&recorder, QPoint(0, 0));
    const int y = origin.y() + meter->height() / 2;
    // Lit bars (white at 0.3 over the unlit grey) against the unlit grey, from the middle outwards.
    const auto lit = [&](int x) { return pixels->rgb(origin.x() + x, y)[0] >= 90; };
    // Scans from the outer edge inwards, so the first lit column belongs to the outermost lit bar
    // and the gaps between bars do not matter. It stays -1 when nothing is lit, which the
    // assertions below catch before the value is used.
    int leftmost = -1;
    for (int x = 0; x < meter->width() / 2; ++x) {
        if (lit(x)) {
            leftmost = x;
            break;
        }
    }
    int rightmost = -1;
    for (int x = meter->width() - 1; x >= meter->width() / 2; --x) {
        if (lit(x)) {
            rightmost = x;
            break;
        }
    }
    const AudioLevelGeometry geometry = meter->geometry();
    ASSERT_GE(leftmost, 0);
    ASSERT_GE(rightmost, 0);
    // Lit width on each side, from the frame's inner edge to the outermost lit column. With a
    // right frame starting at 200 and the last lit column at 243, 243 + 1 - 200 = 44; the 1 counts
    // that column itself.
    EXPECT_NEAR(geometry.leftFrame().right() - leftmost, 44, 6);
    EXPECT_NEAR(rightmost + 1 - geometry.rightFrame().left(), 44, 6);
    // Unlit bars beyond the lit ones.
    EXPECT_FALSE(lit(leftmost - 8));
    recorder.reject();
}

}  // namespace
