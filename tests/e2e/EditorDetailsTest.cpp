// Details of the main window met while editing, through the real program's window (events to its
// QWindow): the track headers' delete button on the last track of a kind, the mouse wheel over an
// inspector number field, where a voice-over take lands, the preview once an export ended, and the
// snap label of a trim as it moves.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>

#include <set>

#include "audioeditor/ARAudioRecorderWindowController.h"
#include "controls/CellSlider.h"
#include "bridge/TimelineMirror.h"
#include "controls/CNAlert.h"
#include "inspector/OptionRows.h"
#include "model/AudioTrack.h"
#include "model/OverlayTrack.h"
#include "model/TrackBase.h"
#include "shell/EditorTimelineCoordinator.h"
#include "shell/EditorTimelineViews.h"
#include "shell/EditorTimelineWidgets.h"
#include "support/ScopedEnv.h"
#include "support/TopWindowInput.h"
#include "timeline/HeaderColumnView.h"
#include "timeline/LTimelinePointer.h"
#include "timeline/TimelineTrackWrapper.h"
#include "timeline/VEHeaderItemBaseViewController.h"
#include "ProgramRoad.h"

namespace {

class EditorDetailsTest : public ProgramRoadTest {
protected:
    // A new project with a 2 s test picture (with a tone) imported; `drops` copies of it on the main
    // track, one after the other.
    void MakeProject(int drops, const std::string& source = "testsrc2=size=320x180:rate=25:duration=2") {
        picture = *scratch / "picture.mp4";
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", source, "-f", "lavfi",
                                       "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2", "-c:v",
                                       "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                       "-shortest", picture}));
        ASSERT_TRUE(StartWithNewProject(QStringLiteral("Details")));
        ImportAndDropFirstTile(drops);
        if (HasFatalFailure()) {
            return;
        }
        Window()->activateWindow();
        QApplication::setActiveWindow(Window());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    }
    // `picture` imported into the open project and `drops` copies of it put on the main track, one
    // after the other.
    void ImportAndDropFirstTile(int drops = 1) {
        ASSERT_TRUE(SpinUntil([this] { return Table() != nullptr && Table()->isVisible(); }, 10000));
        ASSERT_TRUE(ImportThroughAddMedias(picture));
        View()->timelineArea()->ruler()->fitSizeToTimeRange(0, 6000);
        QTest::qWait(100);
        for (int i = 0; i < drops; ++i) {
            std::unique_ptr<QMimeData> data;
            ASSERT_TRUE(SpinUntil(
                [&] { return (data = fwtest::FirstTileDragData(View()->libraryPane()->mResourceVC())) != nullptr; },
                10000));
            ASSERT_TRUE(DropOnTable(*data, MainRowAt(2000.0 * i)));
        }
        ASSERT_EQ(MainTrack()->GetChildCount(), drops);
        Idle();
    }
    // A click through the main window at a point of `widget`.
    void ClickAt(QWidget* widget, QPoint at) {
        QTest::mouseClick(Window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(Window(), at));
        Idle();
    }
    // One notch of the wheel over a point of `widget` (`down`: towards the panel's end), through the
    // main window's QWindow as the window system delivers it: spontaneous (QCoreApplication::sendEvent
    // would clear that), so that the window picks the widget under the point and Qt hands the event
    // on to the parents while it is ignored.
    void WheelAt(QWidget* widget, QPoint at, bool down, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPoint inWindow = widget->mapTo(Window(), at);
        QWheelEvent wheel(QPointF(inWindow), QPointF(Window()->mapToGlobal(inWindow)), QPoint(),
                          QPoint(0, down ? -120 : 120), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(Window()->windowHandle(), &wheel);
        Idle();
    }
    std::vector<TrackBase*> TracksOf(uint64_t type) const {
        std::vector<TrackBase*> found;
        MainTimeline* timeline = App()->c_app()->GetMainTimeline();
        for (int i = 0; i < timeline->GetChildCount(); ++i) {
            if (auto* track = dynamic_cast<TrackBase*>(timeline->GetChild(i)); track != nullptr && track->GetTypeid() == type) {
                found.push_back(track);
            }
        }
        return found;
    }
    HeaderColumnView* Headers() const { return View()->timelineWidgets()->headerColumn(); }
    std::vector<VEHeaderItemBaseViewController*> HeadersOf(int kind) const {
        std::vector<VEHeaderItemBaseViewController*> found;
        for (int64_t i = 0; i < Headers()->count(); ++i) {
            if (VEHeaderItemBaseViewController* header = Headers()->headerItemAtIndex(i); header->headerType() == kind) {
                found.push_back(header);
            }
        }
        return found;
    }
    // Clicks the header (its title area) through the window: its row is selected and it is highlighted.
    void Highlight(VEHeaderItemBaseViewController* header) {
        QTest::qWait(400);  // a header slid in when its track was added
        ClickAt(header->view(), QPoint(header->view()->width() / 2, 8));
        ASSERT_TRUE(header->isHighlighted());
    }

    std::string picture;
};

// The last overlay track offers no delete button, highlighted or not; with two it does, and once one
// of the two is removed the other no longer does.
TEST_F(EditorDetailsTest, TheOnlyOverlayTrackOffersNoDelete) {
    MakeProject(1);
    if (HasFatalFailure()) {
        return;
    }
    if (TracksOf(OverlayTrack::kTypeId).empty()) {
        Timeline()->addTrack(TRACK_KIND_OVERLAY);
        Idle();
    }
    ASSERT_EQ(TracksOf(OverlayTrack::kTypeId).size(), 1u);
    ASSERT_EQ(HeadersOf(TRACK_KIND_OVERLAY).size(), 1u);
    OverlayTrack* original = dynamic_cast<OverlayTrack*>(TracksOf(OverlayTrack::kTypeId).front());
    VEHeaderItemBaseViewController* only = HeadersOf(TRACK_KIND_OVERLAY).front();
    Highlight(only);
    EXPECT_FALSE(only->trackDeleteButton()->isVisible()) << "the only overlay track, highlighted";
    EXPECT_TRUE(only->trackInsertButton()->isVisible());
    Shot("only-overlay-highlighted");

    // A second overlay track through the header's own insert button: both offer the delete.
    ClickAt(only->trackInsertButton(), only->trackInsertButton()->rect().center());
    ASSERT_TRUE(SpinUntil([this] { return HeadersOf(TRACK_KIND_OVERLAY).size() == 2; }, 5000));
    ASSERT_EQ(TracksOf(OverlayTrack::kTypeId).size(), 2u);
    for (VEHeaderItemBaseViewController* header : HeadersOf(TRACK_KIND_OVERLAY)) {
        Highlight(header);
        EXPECT_TRUE(header->trackDeleteButton()->isVisible()) << "one of two overlay tracks";
    }

    // The first one removed through its delete button (the question answered OK): the other is the
    // last again.
    modals.handlers["RemoveTrackAlert"] = [](QDialog&) { return 1000; };
    VEHeaderItemBaseViewController* removed = nullptr;
    for (VEHeaderItemBaseViewController* header : HeadersOf(TRACK_KIND_OVERLAY)) {
        TimelineTrackWrapper* track = View()->coordinator()->trackAt(static_cast<int>(Headers()->itemViewAtIndex(header)));
        if (track != nullptr && track->c_track() == original) {
            removed = header;
        }
    }
    ASSERT_NE(removed, nullptr) << "the first overlay track's header";
    Highlight(removed);
    ClickAt(removed->trackDeleteButton(), removed->trackDeleteButton()->rect().center());
    modals.handlers.erase("RemoveTrackAlert");
    ASSERT_TRUE(SpinUntil([this] { return HeadersOf(TRACK_KIND_OVERLAY).size() == 1; }, 5000));
    ASSERT_EQ(TracksOf(OverlayTrack::kTypeId).size(), 1u);
    VEHeaderItemBaseViewController* left = HeadersOf(TRACK_KIND_OVERLAY).front();
    Highlight(left);
    EXPECT_FALSE(left->trackDeleteButton()->isVisible()) << "the overlay track left over, highlighted";
    Shot("last-overlay-after-removal");
}

// A wheel turned over an inspector number field that has no focus scrolls the inspector and leaves
// the value (and the undo history) alone; once the field has the focus the wheel steps it.
TEST_F(EditorDetailsTest, AWheelOverAnUnfocusedFieldScrollsTheInspector) {
    MakeProject(1);
    if (HasFatalFailure()) {
        return;
    }
    BlockBase* clip = dynamic_cast<BlockBase*>(MainTrack()->GetChild(0));
    QWidget* clipView = Table()->timelineClipViewForObj(clip);
    ASSERT_NE(clipView, nullptr);
    ClickAt(clipView, clipView->rect().center());
    // The inspector shows the clip's panel: a number field in a scrolling panel, scrolled to the top.
    OptionNumberField* field = nullptr;
    QScrollArea* panel = nullptr;
    ASSERT_TRUE(SpinUntil(
        [&] {
            for (OptionNumberField* each : View()->settingContainer()->findChildren<OptionNumberField*>()) {
                if (!each->isVisible()) {
                    continue;
                }
                for (QWidget* up = each->parentWidget(); up != nullptr; up = up->parentWidget()) {
                    if (auto* area = qobject_cast<QScrollArea*>(up); area != nullptr && area->verticalScrollBar()->maximum() > 0) {
                        field = each;
                        panel = area;
                        return true;
                    }
                }
            }
            return false;
        },
        10000))
        << "a number field in a scrolling inspector panel";
    panel->verticalScrollBar()->setValue(0);
    Idle();
    ASSERT_FALSE(field->hasFocus());
    const QRect inPanel(field->mapTo(panel->viewport(), QPoint(0, 0)), field->size());
    ASSERT_TRUE(panel->viewport()->rect().contains(inPanel)) << "the field shows";
    const double value = field->value();
    const std::string project = App()->c_app()->GetProjectJson();

    WheelAt(field, field->rect().center(), true);
    EXPECT_GT(panel->verticalScrollBar()->value(), 0) << "the panel scrolled";
    EXPECT_DOUBLE_EQ(field->value(), value) << "the unfocused field kept its value";
    EXPECT_FALSE(field->hasFocus()) << "the wheel gave the field no focus";
    EXPECT_EQ(App()->c_app()->GetProjectJson(), project) << "no change, no undo step";

    // Focused (a click into it), the field takes the wheel.
    panel->verticalScrollBar()->setValue(0);
    Idle();
    ClickAt(field, field->rect().center());
    ASSERT_TRUE(field->hasFocus());
    const int scrolled = panel->verticalScrollBar()->value();
    WheelAt(field, field->rect().center(), false);
    EXPECT_NE(field->value(), value) << "the focused field stepped";
    EXPECT_EQ(panel->verticalScrollBar()->value(), scrolled) << "the panel stayed";
}

// A voice-over take recorded with the play-head at 1 s over a tone that lies on the audio track from
// 0 to 2 s: it lands at 1 s exactly, on an audio row where it overlaps no clip.
TEST_F(EditorDetailsTest, ATakeLandsWhereRecordingStartedOnAFreeRow) {
    const std::string voice = *scratch / "voice.wav";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=220:sample_rate=48000:duration=30", "-ac", "1", voice}));
    ScopedEnv input("FW_AUDIO_INPUT", ("file:" + voice).c_str());
    MakeProject(2);
    if (HasFatalFailure()) {
        return;
    }
    const std::string tone = *scratch / "tone.wav";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=330:sample_rate=44100:duration=2", tone}));
    ASSERT_TRUE(ImportThroughAddMedias(tone));
    std::unique_ptr<QMimeData> toneData = fwtest::TileNamed(View()->libraryPane()->mResourceVC(), "tone");
    ASSERT_NE(toneData, nullptr);
    ASSERT_TRUE(DropOnTable(*toneData, MainRowAt(0.0)));
    ASSERT_EQ(TracksOf(AudioTrack::kTypeId).size(), 1u);

    // The play-head to about 1 s by a click in the middle of the first clip.
    QWidget* first = Table()->timelineClipViewForObj(dynamic_cast<BlockBase*>(MainTrack()->GetChild(0)));
    ASSERT_NE(first, nullptr);
    ClickAt(first, first->rect().center());
    ASSERT_TRUE(SpinUntil([this] { return std::abs(Timeline()->pointerCurrentTime() - 1000.0) < 100.0; }, 5000))
        << Timeline()->pointerCurrentTime();
    const double at = Timeline()->pointerCurrentTime();
    // The audio clips before the take: the take is the one that comes after (its length follows the
    // machine's pace, so it cannot tell it from the tone).
    std::set<const BlockBase*> before;
    for (TrackBase* track : TracksOf(AudioTrack::kTypeId)) {
        for (int i = 0; i < track->GetChildCount(); ++i) {
            before.insert(dynamic_cast<const BlockBase*>(track->GetChild(i)));
        }
    }

    bool recorded = false;
    modals.handlers["ARAudioRecorderWindowController"] = [&](QDialog& dialog) {
        auto& recorder = dynamic_cast<ARAudioRecorderWindowController&>(dialog);
        QPointer<ARAudioRecorderWindowController> guard(&recorder);
        QTimer::singleShot(0, &recorder, [&, guard] {
            if (guard == nullptr || !QTest::qWaitForWindowExposed(guard.data())) {
                ADD_FAILURE() << "the recorder never showed";
                return;
            }
            QTest::mouseClick(guard->recordButton(), Qt::LeftButton);
            QTest::qWait(1500);  // the timeline plays meanwhile
            QTest::mouseClick(guard->recordButton(), Qt::LeftButton);
            if (!SpinUntil([&] { return guard != nullptr && guard->displayPlayingInterface(); }, 10000)) {
                ADD_FAILURE() << "the take was not written";
                guard->reject();
                return;
            }
            recorded = true;
            QTest::mouseClick(guard->saveRecordButton(), Qt::LeftButton);
        });
        return dialog.exec();
    };
    QTest::mouseClick(View()->toolbar()->button(QStringLiteral("opAudioRecorderButton")), Qt::LeftButton);
    modals.handlers.erase("ARAudioRecorderWindowController");
    ASSERT_TRUE(recorded);
    const auto clipsOnAudio = [this] {
        size_t clips = 0;
        for (TrackBase* track : TracksOf(AudioTrack::kTypeId)) {
            clips += static_cast<size_t>(track->GetChildCount());
        }
        return clips;
    };
    ASSERT_TRUE(SpinUntil([&] { return clipsOnAudio() == 2; }, 60000)) << "the take was placed";
    Idle();
    const BlockBase* take = nullptr;
    for (TrackBase* track : TracksOf(AudioTrack::kTypeId)) {
        for (int i = 0; i < track->GetChildCount(); ++i) {
            auto* block = dynamic_cast<const BlockBase*>(track->GetChild(i));
            if (block != nullptr && before.count(block) == 0) {
                take = block;
            }
        }
    }
    ASSERT_NE(take, nullptr) << "the take is on an audio track";
    EXPECT_NEAR(take->GetStart(), at, 1.0) << "where recording started";
    for (TrackBase* track : TracksOf(AudioTrack::kTypeId)) {
        for (int i = 0; i < track->GetChildCount(); ++i) {
            auto* block = dynamic_cast<const BlockBase*>(track->GetChild(i));
            if (block != nullptr && block != take && block->GetParent() == take->GetParent()) {
                EXPECT_TRUE(block->GetEnd() <= take->GetStart() + 0.5 || block->GetStart() >= take->GetEnd() - 0.5)
                    << "the take overlaps a clip of its row: " << block->GetStart() << ".." << block->GetEnd();
            }
        }
    }
    Shot("take-placed");
}

// Closing the project right after a click on a clip: the click starts the preview's play-head
// moves, the close hands the player an empty timeline, and the seek that follows the player's
// report reads no clip of the closed project. Then a new project comes up and plays.
TEST_F(EditorDetailsTest, ClosingTheProjectRightAfterAClickOnAClip) {
    MakeProject(2);
    if (HasFatalFailure()) {
        return;
    }
    QWidget* first = Table()->timelineClipViewForObj(dynamic_cast<BlockBase*>(MainTrack()->GetChild(0)));
    ASSERT_NE(first, nullptr);
    ClickAt(first, first->rect().center());
    ASSERT_TRUE(SpinUntil([this] { return Timeline()->pointerCurrentTime() > 500.0; }, 5000));

    int newWindows = 0;
    modals.handlers["NewProjWndController"] = [&](QDialog& dialog) {
        ++newWindows;
        auto& window = dynamic_cast<NewProjWndController&>(dialog);
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        window.nameField()->selectAll();
        QTest::keyClicks(window.nameField(), QStringLiteral("After"));
        QTest::mouseClick(window.projectNewButton(), Qt::LeftButton);
        return window.newProj();
    };
    alerts.answers = {1002};  // "Don't Save" if the close asks
    QAction* close = Window()->menuBar()->findChild<QAction*>(QStringLiteral("onCloseProject"));
    ASSERT_NE(close, nullptr);
    close->trigger();
    ASSERT_TRUE(SpinUntil([&] { return newWindows == 1 && App()->hasProject(); }, 30000));
    modals.handlers.erase("NewProjWndController");
    Idle();
    QTest::qWait(500);  // the delayed seeks run
    EXPECT_EQ(MainTrack()->GetChildCount(), 0);

    // The new project takes a clip and the preview plays it.
    ImportAndDropFirstTile();
    if (HasFatalFailure()) {
        return;
    }
    QWidget* clip = Table()->timelineClipViewForObj(dynamic_cast<BlockBase*>(MainTrack()->GetChild(0)));
    ASSERT_NE(clip, nullptr);
    ClickAt(clip, clip->rect().center());
    EXPECT_TRUE(SpinUntil([this] { return Timeline()->pointerCurrentTime() > 500.0; }, 5000));
}

// Ctrl and the wheel over the timeline's rows zoom it, a notch a step, and the toolbar's zoom knob
// follows; the wheel alone leaves the zoom alone.
TEST_F(EditorDetailsTest, CtrlWheelOverTheTimelineZoomsAndTheKnobFollows) {
    MakeProject(2);
    if (HasFatalFailure()) {
        return;
    }
    EditorTimelineRuler* ruler = View()->timelineArea()->ruler();
    CellSlider* slider = View()->toolbar()->opScaleSlider();
    ASSERT_TRUE(slider != nullptr && slider->isVisible());
    QWidget* first = Table()->timelineClipViewForObj(dynamic_cast<BlockBase*>(MainTrack()->GetChild(0)));
    ASSERT_NE(first, nullptr);
    const QPoint over = first->rect().center();

    const double start = ruler->scalePercent();
    WheelAt(first, over, false);
    EXPECT_NEAR(ruler->scalePercent(), start, 1e-9) << "the wheel alone does not zoom";
    for (int notch = 0; notch < 3; ++notch) {
        WheelAt(first, over, false, Qt::ControlModifier);
    }
    EXPECT_NEAR(ruler->scalePercent(), start + 3.0, 1e-6) << "three notches up zoom in three steps";
    EXPECT_NEAR(slider->doubleValue(), ruler->scalePercent(), 1e-6) << "the knob follows the wheel";
    WheelAt(first, over, true, Qt::ControlModifier);
    EXPECT_NEAR(ruler->scalePercent(), start + 2.0, 1e-6) << "a notch down zooms out a step";
    QTest::qWait(1200);  // the series of notches ends a second after the last
    Idle();
    // The ruler keeps the settled zoom in single precision.
    EXPECT_NEAR(ruler->scalePercent(), start + 2.0, 1e-4) << "the zoom stands once the series ends";
    EXPECT_NEAR(slider->doubleValue(), ruler->scalePercent(), 1e-4);
}

// The toolbar's Fit with a clip selected fits that clip; pressed again it shows the whole project,
// pressed once more the clip again.
TEST_F(EditorDetailsTest, FitShowsTheSelectedClipThenTheWholeProject) {
    MakeProject(3);
    if (HasFatalFailure()) {
        return;
    }
    EditorTimelineRuler* ruler = View()->timelineArea()->ruler();
    QWidget* fit = Window()->findChild<QWidget*>(QStringLiteral("opFitTableViewButton"));
    ASSERT_TRUE(fit != nullptr && fit->isVisible());
    QWidget* middle = Table()->timelineClipViewForObj(dynamic_cast<BlockBase*>(MainTrack()->GetChild(1)));
    ASSERT_NE(middle, nullptr);
    ClickAt(middle, middle->rect().center());
    ASSERT_EQ(Timeline()->selectedClipData().size(), 1u);
    // What one press shows: the share of the visible width the project's 6 s take.
    const auto projectShare = [&] { return ruler->pixelsFromMsec(Timeline()->duration()) / Table()->visibleRect().width(); };
    ClickAt(fit, fit->rect().center());
    QTest::qWait(400);
    EXPECT_NEAR(ruler->msecFromPixels(Table()->visibleRect().width()), 2000.0, 200.0) << "the clip fills the view";
    EXPECT_GT(projectShare(), 2.5);
    ClickAt(fit, fit->rect().center());
    QTest::qWait(400);
    EXPECT_LE(projectShare(), 1.0) << "the whole project is in view";
    EXPECT_GT(projectShare(), 0.5);
    ClickAt(fit, fit->rect().center());
    QTest::qWait(400);
    EXPECT_GT(projectShare(), 2.5) << "the clip again";
}

// An export stopped from its window ends while the window stays open: the preview, which gave its
// resources to the encoder (and showed black meanwhile), shows the play-head's frame again at once,
// before the window is closed.
TEST_F(EditorDetailsTest, ThePreviewShowsThePlayHeadsFrameOnceAnExportEnds) {
    MakeProject(3, "color=c=red:size=320x180:rate=25:duration=2");
    if (HasFatalFailure()) {
        return;
    }
    QWidget* clip = Table()->timelineClipViewForObj(dynamic_cast<BlockBase*>(MainTrack()->GetChild(0)));
    ASSERT_NE(clip, nullptr);
    ClickAt(clip, clip->rect().center());
    ASSERT_TRUE(SpinUntil([this] { return Timeline()->pointerCurrentTime() > 500.0; }, 5000));
    QWidget* picture = View()->previewContainer()->holdView();
    ASSERT_NE(picture, nullptr);
    const QRect pictureRect(picture->mapToGlobal(QPoint(0, 0)), picture->size());
    // The share of the part of the preview that `shown` leaves in view (the export window moved below
    // it) that is the clip's red.
    QRect inView = pictureRect;
    const auto redShare = [&inView] {
        const QImage screen = ScreenImage();
        const QRect r = inView.intersected(screen.rect());
        int red = 0;
        int all = 0;
        for (int y = r.top(); y <= r.bottom(); y += 2) {
            for (int x = r.left(); x <= r.right(); x += 2) {
                const QRgb p = screen.pixel(x, y);
                red += qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80 ? 1 : 0;
                ++all;
            }
        }
        return all > 0 ? static_cast<double>(red) / all : 0.0;
    };
    ASSERT_TRUE(SpinUntil([&] { return redShare() > 0.5; }, 10000)) << "the clip's frame in the preview";

    double whileEncoding = -1.0;
    double stopped = -1.0;
    bool stillOpen = false;
    AnswerExportWindow([&](QPointer<NewExportWndController> guard) {
        // The window below the preview, as a person drags it aside.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        guard->move(guard->x(), std::max(pictureRect.top() + pictureRect.height() / 2,
                                         screen.bottom() - guard->frameGeometry().height()));
        QTest::qWait(200);
        inView = pictureRect.intersected(QRect(screen.left(), screen.top(), screen.width(),
                                               guard->frameGeometry().top() - screen.top()));
        const auto& ui = guard->outlets();
        ui.outputFilenameField->selectAll();
        QTest::keyClicks(ui.outputFilenameField, QStringLiteral("Stopped"));
        if (ui.hardwareStateButton->isChecked()) {
            fwtest::ClickThroughWindow(ui.hardwareStateButton);
        }
        fwtest::ClickThroughWindow(ui.startButton);
        if (!SpinUntil([&] { return guard == nullptr || (guard->encoder() != nullptr &&
                                                         guard->encoder()->status() == MediaEncoderWrapper::Encoding &&
                                                         guard->exportProgress() > 0.0); },
                       60000) ||
            guard == nullptr) {
            ADD_FAILURE() << "the export did not run";
            return;
        }
        QTest::qWait(100);
        whileEncoding = redShare();
        Shot("exporting");
        // Stop, and Yes to the question.
        QTimer::singleShot(300, guard.data(), [] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* alert = qobject_cast<CNAlert*>(top);
                if (alert == nullptr || !alert->isVisible()) {
                    continue;
                }
                for (QPushButton* button : alert->findChildren<QPushButton*>()) {
                    if (button->text() == QStringLiteral("Yes")) {
                        fwtest::ClickThroughWindow(button);
                        return;
                    }
                }
            }
            ADD_FAILURE() << "no question with Yes";
        });
        fwtest::ClickThroughWindow(ui.startButton);
        if (!SpinUntil([&] { return guard == nullptr || (guard->encoder() != nullptr &&
                                                         guard->encoder()->status() != MediaEncoderWrapper::Encoding &&
                                                         ui.startButton->text() == QStringLiteral("Start")); },
                       30000) ||
            guard == nullptr) {
            ADD_FAILURE() << "the export did not stop";
            return;
        }
        stillOpen = guard->isVisible();
        // The preview's frame comes back within a second, the window still up.
        SpinUntil([&] { return (stopped = redShare()) > 0.5; }, 3000);
        Shot("export-stopped");
        guard->reject();
    });
    QAbstractButton* exportButton = View()->toolbar()->button(QStringLiteral("exportButton"));
    ASSERT_NE(exportButton, nullptr);
    ASSERT_TRUE(fwtest::ClickThroughWindow(exportButton));
    modals.handlers.erase("NewExportWndController");
    Idle();
    EXPECT_LT(whileEncoding, 0.05) << "the preview gave way to the encoder";
    EXPECT_TRUE(stillOpen) << "a stopped export leaves its window open";
    EXPECT_GT(stopped, 0.5) << "the play-head's frame once the export ended, the window still open";
    EXPECT_TRUE(SpinUntil([&] { inView = pictureRect; return redShare() > 0.5; }, 5000)) << "and once it closed";
}

// A trim of an overlay clip's right edge dragged through the window across the edge of a main-row
// clip, where it snaps: after every step of the pointer the screen keeps no white of the snap label's
// previous place outside the label and line now shown (the old label's box is repainted), and once
// released no label stays.
TEST_F(EditorDetailsTest, ASnappedTrimLeavesNoOldSnapLabelOnScreen) {
    MakeProject(3, "color=c=red:size=320x180:rate=25:duration=2");
    if (HasFatalFailure()) {
        return;
    }
    const auto tracks = Timeline()->tracks();
    int overlayRow = -1;
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i]->type() == TRACK_KIND_OVERLAY && overlayRow < 0) {
            overlayRow = static_cast<int>(i);
        }
    }
    ASSERT_GE(overlayRow, 0) << "an overlay row";
    LTimelineRulerView* ruler = Table()->rulerView();
    std::unique_ptr<QMimeData> data = fwtest::FirstTileDragData(View()->libraryPane()->mResourceVC());
    ASSERT_NE(data, nullptr);
    const QPointF dropAt(ruler->posFromMsec(1000.0) + 21.0, Table()->rectOfRow(overlayRow).center().y());
    ASSERT_TRUE(DropOnTable(*data, Table()->viewportPointFromTable(dropAt).toPoint()));
    std::vector<TrackBase*> overlays = TracksOf(OverlayTrack::kTypeId);
    ASSERT_FALSE(overlays.empty());
    ASSERT_EQ(overlays.front()->GetChildCount(), 1) << "the clip on the overlay row";
    auto* overlayClip = dynamic_cast<BlockBase*>(overlays.front()->GetChild(0));
    QWidget* clipView = Table()->timelineClipViewForObj(overlayClip);
    ASSERT_NE(clipView, nullptr);
    LTimelinePointer* pointer = Table()->pointerView();

    // The label boxes shown now, on the screen.
    const auto labelsOnScreen = [pointer] {
        std::vector<QRect> boxes;
        for (size_t i = 0; i < pointer->alignPositions().size(); ++i) {
            const QRectF box = pointer->snapLabelRect(i);
            if (!box.isEmpty() && pointer->displayAlign()) {
                boxes.emplace_back(pointer->mapToGlobal(box.topLeft().toPoint()), box.size().toSize());
            }
        }
        return boxes;
    };
    const auto linesOnScreen = [pointer] {
        std::vector<int> xs;
        for (const LTimelinePointer::SnapLine& line : pointer->alignPositions()) {
            xs.push_back(pointer->mapToGlobal(QPoint(static_cast<int>(std::floor(line.position)), 0)).x());
        }
        return xs;
    };
    // White pixels in `old` that no label or line shown now accounts for.
    const auto leftOver = [](const QImage& screen, const QRect& old, const std::vector<QRect>& now, const std::vector<int>& lines) {
        int white = 0;
        const QRect r = old.adjusted(-2, -2, 2, 2).intersected(screen.rect());
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                const QPoint p(x, y);
                if (std::any_of(now.begin(), now.end(), [&](const QRect& box) { return box.adjusted(-2, -2, 2, 2).contains(p); }) ||
                    std::any_of(lines.begin(), lines.end(), [x](int lx) { return std::abs(lx - x) <= 2; })) {
                    continue;
                }
                const QRgb c = screen.pixel(p);
                white += qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200 ? 1 : 0;
            }
        }
        return white;
    };

    QWindow* surface = Window()->windowHandle();
    const QPoint from = clipView->mapTo(Window(), QPoint(clipView->width() - 3, clipView->height() / 2));
    // To 0.4 s before the main row's clip edge at 2 s, past it.
    const int distance = from.x() - clipView->mapTo(Window(), QPoint(0, 0)).x() -
                         static_cast<int>(ruler->pixelsFromMsec(600.0));
    QTest::mouseMove(surface, from);
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    std::vector<QRect> before;
    int steps = 0;
    int snapped = 0;
    int worst = 0;
    for (int dx = 2; dx <= distance; dx += 3) {
        QTest::mouseMove(surface, from - QPoint(dx, 0));
        QCoreApplication::processEvents();
        QTest::qWait(20);
        const QImage screen = ScreenImage();
        const std::vector<QRect> now = labelsOnScreen();
        const std::vector<int> lines = linesOnScreen();
        for (const QRect& old : before) {
            const int white = leftOver(screen, old, now, lines);
            if (white > worst) {
                worst = white;
                screen.copy(old.adjusted(-40, -10, 40, 30)).save(QString::fromStdString(artifacts + "/stale-label.png"));
            }
        }
        for (const LTimelinePointer::SnapLine& line : pointer->alignPositions()) {
            snapped += line.highlight ? 1 : 0;
        }
        before = now;
        ++steps;
    }
    Shot("trimming");
    QTest::mouseRelease(surface, Qt::LeftButton, {}, from - QPoint(distance, 0));
    Idle();
    QTest::qWait(50);
    ASSERT_GT(steps, 10);
    EXPECT_GT(snapped, 0) << "the trim snapped on its way";
    ASSERT_FALSE(before.empty()) << "the trim showed its label";
    EXPECT_EQ(worst, 0) << "white of an old snap label left on the screen";
    EXPECT_FALSE(pointer->displayAlign());
    const QImage screen = ScreenImage();
    EXPECT_EQ(leftOver(screen, before.front(), {}, {}), 0) << "the label is gone after the release";
    EXPECT_LT(overlayClip->GetDuration(), 1900.0) << "the trim took";
}

}  // namespace
