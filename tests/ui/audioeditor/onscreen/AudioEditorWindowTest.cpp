// The audio editor opened from the real main window on a private X server, over the real bridge,
// engine and files: a lavfi tone imported through the library and dropped on the audio track, the
// clip's "Audio Editor" command, the progress ring, the two waveform rows read back from the screen,
// a selection dragged by mouse and cut from the waveform's menu, playing from the menu, a marker, the
// export, the timeline clip replaced by the exported file, and one Undo restoring the clip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <cmath>

#include "EditorCoordinationFixture.h"
#include "audioeditor/LAudioEditorController.h"
#include "library/VEResourceViewController.h"
#include "shell/EditorLibraryPane.h"
#include "shell/EditorProjectLoader.h"
#include "shell/EditorTimelineWidgets.h"
#include "shell/VE2ViewController.h"
#include "support/MediaFixtures.h"
#include "support/SpawnCapture.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableView.h"
#include "timeline/MediaClipGeometry.h"
#include "timeline/TimelineMediaClips.h"
#include "MainWindowScreen.h"

namespace {

using shelltest::EditorCoordinationFixture;

bool Near(const std::array<int, 3>& c, QRgb want, int tolerance) {
    return std::abs(c[0] - qRed(want)) <= tolerance && std::abs(c[1] - qGreen(want)) <= tolerance &&
           std::abs(c[2] - qBlue(want)) <= tolerance;
}

class AudioEditorWindowTest : public MainWindowScreen<EditorCoordinationFixture> {
protected:
    bool OpenWithDemo() {
        if (!MainWindowScreen::OpenWithDemo()) {
            return false;
        }
        view = window->videoEditorView();
        view->projectLoader()->reloadTimelineDataAndUI();
        QTest::qWait(100);
        widgets = view->timelineWidgets();
        table = widgets != nullptr ? widgets->table() : nullptr;
        return table != nullptr && table->isVisible();
    }
    // 3 s of a stereo 440 Hz tone (AAC) whose level is 0.25, 0 and 0.9 in its three seconds.
    bool MakeTone(const std::string& path) {
        std::string channel = "(0.25*eq(floor(t)\\,0)+0.9*eq(floor(t)\\,2))*sin(2*PI*440*t)";
        return fwtest::RunFfmpeg({"-f", "lavfi", "-i", "aevalsrc=" + channel + "|" + channel + ":s=44100:d=3",
                                  "-c:a", "aac", "-b:a", "256k", path});
    }
    std::unique_ptr<QMimeData> FirstTileDragData() const {
        VEResourceViewController* grid = view->libraryPane()->mResourceVC();
        for (int section = 0; section < grid->numberOfSections(grid->collectionView()); ++section) {
            for (int item = 0; item < grid->numberOfItemsInSection(grid->collectionView(), section); ++item) {
                if (std::unique_ptr<QMimeData> data = grid->writeItemsAtIndexPaths({CVIndexPath{section, item}})) {
                    return data;
                }
            }
        }
        return nullptr;
    }
    QPoint InRow(int row, double x) const {
        const QRectF r = table->rectOfRow(row);
        return table->viewportPointFromTable(QPointF(x, r.center().y())).toPoint();
    }
    LTimelineTableCellView* CellAt(int row) const { return qobject_cast<LTimelineTableCellView*>(table->viewAtRow(row)); }
    // The probed duration of a media file, seconds (-1 when it cannot be read).
    static double Probe(const std::string& file) {
        const std::optional<std::string> out = fwtest::RunCapture(
            {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "default=noprint_wrappers=1:nokey=1", file});
        return out ? std::atof(out->c_str()) : -1.0;
    }
    std::unique_ptr<WindowPixels> GrabWindow(QWidget* w) {
        QCoreApplication::processEvents();
        XSync(display(), False);
        return std::make_unique<WindowPixels>(display(), static_cast<Window>(w->winId()), w->width(), w->height());
    }
    // A drag in the waveform's viewport from one time to another (seconds).
    void DragInWave(AudioEditorWaveView* wave, double from, double to) {
        QWidget* vp = wave->viewport();
        const auto at = [&](double s) {
            return QPoint(static_cast<int>(std::lround(wave->rulerView()->posFromMsec(s * 1000.0) -
                                                       wave->horizontalScrollBar()->value())),
                          150);
        };
        QTest::mousePress(vp, Qt::LeftButton, {}, at(from));
        for (int i = 1; i <= 5; ++i) {
            const QPoint p = at(from + (to - from) * i / 5.0);
            QMouseEvent move(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(vp, &move);
        }
        QTest::mouseRelease(vp, Qt::LeftButton, {}, at(to));
    }

    VE2ViewController* view = nullptr;
    EditorTimelineWidgets* widgets = nullptr;
    LTimelineTableView* table = nullptr;
};

TEST_F(AudioEditorWindowTest, OpenCutPlayAndSaveAClipsAudioFromTheTimeline) {
    ASSERT_TRUE(OpenWithDemo());
    const std::string tone = scratch / "tone.m4a";
    ASSERT_TRUE(MakeTone(tone));
    ASSERT_TRUE(ImportThroughAddMedias(tone, view->libraryPane()->addSourceButton()));
    const int row = RowOfType(TRACK_KIND_AUDIO);
    ASSERT_GE(row, 0);
    std::unique_ptr<QMimeData> data;
    ASSERT_TRUE(SpinUntil([&] { return (data = FirstTileDragData()) != nullptr; }, 10000));
    ASSERT_TRUE(fwtest::DragAndDrop(table->viewport(), *data, InRow(row, table->rulerView()->posFromMsec(0.0) + 1.0), 40,
                                    [this] {
                                        Idle();
                                        QCoreApplication::processEvents();
                                    }));
    ASSERT_TRUE(SpinUntil([&] { return CellAt(row) != nullptr && CellAt(row)->clipCells().size() == 1; }, 10000));
    LTimelineClipView* clipView = CellAt(row)->clipCells().front();
    const std::vector<TimelineClipMirror*> clips = Timeline()->tracks()[static_cast<size_t>(row)]->contents();
    ASSERT_EQ(1u, clips.size());
    QPointer<TimelineAVClip> clip = qobject_cast<TimelineAVClip*>(clips.front());
    ASSERT_NE(nullptr, clip);
    ASSERT_NEAR(3000.0, clip->duration(), 40.0);

    // The editor runs modally: the script below is the user in front of it.
    bool ringShown = false;
    bool rowsChecked = false;
    bool cutDone = false;
    bool played = false;
    std::vector<std::string> menuAfterPlay;
    modals.answer = [&](QDialog& dialog) -> int {
        auto* editor = qobject_cast<LAudioEditorController*>(&dialog);
        if (editor == nullptr) {
            return QDialog::Rejected;
        }
        dialog.show();
        dialog.move(0, 0);
        // The ring is up before any report.
        ringShown = editor->progressOverlay()->isVisible() && editor->loadProgressView() != nullptr;
        if (!QTest::qWaitForWindowExposed(&dialog) ||
            !SpinUntil([&] { return editor->waveManager()->loadSucceeded() && editor->progressOverlay()->isHidden(); },
                       30000)) {
            dialog.close();
            return QDialog::Rejected;
        }
        QTest::qWait(200);
        AudioEditorWaveView* wave = editor->waveView();
        EXPECT_LE(dialog.frameGeometry().right(), 1279) << dialog.width();
        // Two rows of 272 points: strokes of +-34, flat, +-122 px around each middle, away from the steps.
        {
            std::unique_ptr<WindowPixels> pixels = GrabWindow(editor);
            const QPoint origin = wave->viewport()->mapTo(editor, QPoint(0, 0));
            rowsChecked = true;
            const QRgb stroke = qRgb(0x40, 0xc5, 0xa1);  // the whole clip is selected
            for (int r = 0; r < 2; ++r) {
                for (const auto& [from, half] : std::vector<std::pair<double, int>>{{0.15, 34}, {1.15, 0}, {2.15, 122}}) {
                    for (double t = from; t < from + 0.75; t += 0.125) {
                        const int x = origin.x() + static_cast<int>(wave->rulerView()->posFromMsec(t * 1000.0));
                        int first = -1;
                        int last = -1;
                        for (int y = origin.y() + r * 272; y < origin.y() + (r + 1) * 272; ++y) {
                            if (Near(pixels->rgb(x, y), stroke, 50)) {
                                first = first < 0 ? y : first;
                                last = y;
                            }
                        }
                        const int middle = origin.y() + r * 272 + 136;
                        if (first < 0 || std::abs(first - (middle - half)) > 3 || std::abs(last - (middle + half)) > 3) {
                            ADD_FAILURE() << "row " << r << " at " << t << " s: " << first << ".." << last
                                          << " around " << middle;
                            rowsChecked = false;
                        }
                    }
                }
            }
        }
        // A drag from 1 s to 2 s, then Cut from the waveform's menu.
        DragInWave(wave, 1.0, 2.0);
        menus.answer = [](QMenu& menu) { ScriptedMenus::Choose(menu, 2); };
        QTest::mouseClick(wave->viewport(), Qt::RightButton, {}, QPoint(40, 150));
        menus.answer = nullptr;
        cutDone = SpinUntil([&] { return std::fabs(editor->waveManager()->duration() - 2.0) < 0.01; }, 5000);
        // A marker at the play-head from the menu (the selection collapsed to the cut's start).
        wave->setSelectedRangeInSecond(LMakeRange(0.5, 0.0));
        wave->setTimeInSecond(0.5);
        menus.answer = [](QMenu& menu) { ScriptedMenus::Choose(menu, 4); };
        QTest::mouseClick(wave->viewport(), Qt::RightButton, {}, QPoint(40, 150));
        // Play from the menu: the play-head moves, and the menu then offers Pause.
        const double before = wave->rulerView()->markerLocation();
        menus.answer = [](QMenu& menu) { ScriptedMenus::Choose(menu, 0); };
        QTest::mouseClick(wave->viewport(), Qt::RightButton, {}, QPoint(40, 150));
        played = SpinUntil([&] { return wave->rulerView()->markerLocation() > before + 5.0; }, 5000);
        menus.answer = [](QMenu& menu) { ScriptedMenus::Choose(menu, 0); };
        QTest::mouseClick(wave->viewport(), Qt::RightButton, {}, QPoint(40, 150));
        menus.answer = nullptr;
        if (!menus.shown.empty()) {
            menuAfterPlay = menus.shown.back();
        }
        // Save: the export runs and the window closes with the file.
        QTest::mouseClick(editor->button(QStringLiteral("exportButton")), Qt::LeftButton);
        SpinUntil([&] { return !dialog.isVisible(); }, 30000);
        return dialog.result();
    };
    menus.answer = [](QMenu& menu) { ScriptedMenus::Choose(menu, mediaclip::kTagAudioEditor); };
    QTest::mouseClick(clipView, Qt::RightButton, {}, QPoint(clipView->width() / 2, clipView->height() / 2));
    menus.answer = nullptr;
    modals.answer = nullptr;

    EXPECT_TRUE(ringShown);
    EXPECT_TRUE(rowsChecked);
    EXPECT_TRUE(cutDone);
    EXPECT_TRUE(played);
    EXPECT_NE(menuAfterPlay.end(), std::find(menuAfterPlay.begin(), menuAfterPlay.end(), "Pause"));
    // The clip now plays the exported file: 2 s, with the marker.
    ASSERT_TRUE(SpinUntil([&] { return std::fabs(clip->duration() - 2000.0) < 40.0; }, 10000)) << clip->duration();
    const std::string exported = clip->mediaFilePath().toStdString();
    EXPECT_NE(tone, exported);
    EXPECT_NEAR(2.0, Probe(exported), 0.05);
    EXPECT_EQ(1u, clip->tags().size());
    // The clip's view spans the new length on the ruler.
    Idle();
    ASSERT_TRUE(SpinUntil([&] { return CellAt(row) != nullptr && CellAt(row)->clipCells().size() == 1; }, 10000));
    EXPECT_NEAR(table->rulerView()->pixelsFromMsec(2000.0), CellAt(row)->clipCells().front()->width(), 3.0);
    // One Undo restores the 3 s clip and its markers.
    Timeline()->undo();
    Idle();
    ASSERT_TRUE(SpinUntil([&] { return std::fabs(clip->duration() - 3000.0) < 40.0; }, 10000)) << clip->duration();
    EXPECT_EQ(tone, clip->mediaFilePath().toStdString());
    EXPECT_TRUE(clip->tags().empty());
}

}  // namespace
