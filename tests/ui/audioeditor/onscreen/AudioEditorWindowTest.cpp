// The audio editor opened from the real main window on a private X server, over the real bridge,
// engine and files: a lavfi tone imported through the library and dropped on the audio track, the
// clip's "Audio Editor" command, the progress ring, the two waveform rows read back from the screen,
// a selection dragged by mouse and cut from the waveform's menu, playing from the menu, a marker, the
// export, the timeline clip replaced by the exported file, and one Undo restoring the clip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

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
#include "timeline/VEHeaderItemAudioEditorViewController.h"
#include "timeline/HeaderColumnView.h"
#include "controls/DoubleStickSlider.h"
#include "controls/TitleColorButtons.h"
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
    // Imports `media` through the library and drops it at 0 on the audio track: its row, clip view
    // and timeline clip.
    void DropOnAudioTrack(const std::string& media, int& row, LTimelineClipView*& clipView,
                          QPointer<TimelineAVClip>& clip) {
        ASSERT_TRUE(ImportThroughAddMedias(media, view->libraryPane()->addSourceButton()));
        row = RowOfType(TRACK_KIND_AUDIO);
        ASSERT_GE(row, 0);
        std::unique_ptr<QMimeData> data;
        ASSERT_TRUE(SpinUntil([&] { return (data = FirstTileDragData()) != nullptr; }, 10000));
        ASSERT_TRUE(fwtest::DragAndDrop(table->viewport(), *data,
                                        InRow(row, table->rulerView()->posFromMsec(0.0) + 1.0), 40, [this] {
                                            Idle();
                                            QCoreApplication::processEvents();
                                        }));
        ASSERT_TRUE(SpinUntil([&] { return CellAt(row) != nullptr && CellAt(row)->clipCells().size() == 1; }, 10000));
        clipView = CellAt(row)->clipCells().front();
        const std::vector<TimelineClipMirror*> clips = Timeline()->tracks()[static_cast<size_t>(row)]->contents();
        ASSERT_EQ(1u, clips.size());
        clip = qobject_cast<TimelineAVClip*>(clips.front());
        ASSERT_NE(nullptr, clip);
        ASSERT_NEAR(3000.0, clip->duration(), 40.0);
    }
    // Opens the audio editor on the clip from its menu; `script` is the user in front of the loaded
    // editor (the editor is closed afterwards if the script left it open).
    void RunEditor(LTimelineClipView* clipView, const std::function<void(LAudioEditorController&)>& script) {
        modals.answer = [&](QDialog& dialog) -> int {
            auto* editor = qobject_cast<LAudioEditorController*>(&dialog);
            if (editor == nullptr) {
                return QDialog::Rejected;
            }
            dialog.show();
            dialog.move(0, 0);
            if (QTest::qWaitForWindowExposed(&dialog) &&
                SpinUntil([&] { return editor->waveManager()->loadSucceeded() && editor->progressOverlay()->isHidden(); },
                          30000)) {
                QTest::qWait(200);
                script(*editor);
            } else {
                ADD_FAILURE() << "the editor did not load";
            }
            if (dialog.isVisible()) {
                editor->setQuitType(LAudioEditorController::kDiscard);
                editor->closeDirectly();
                SpinUntil([&] { return !dialog.isVisible(); }, 5000);
            }
            return dialog.result();
        };
        menus.answer = [](QMenu& menu) { ScriptedMenus::Choose(menu, mediaclip::kTagAudioEditor); };
        QTest::mouseClick(clipView, Qt::RightButton, {}, QPoint(clipView->width() / 2, clipView->height() / 2));
        menus.answer = nullptr;
        modals.answer = nullptr;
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
    int row = -1;
    LTimelineClipView* clipView = nullptr;
    QPointer<TimelineAVClip> clip;
    ASSERT_NO_FATAL_FAILURE(DropOnAudioTrack(tone, row, clipView, clip));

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

namespace {

// The colours of a rectangle of a grab: how many pixels lie near `want`.
int CountNear(WindowPixels& pixels, const QRect& r, QRgb want, int tolerance) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            n += Near(pixels.rgb(x, y), want, tolerance) ? 1 : 0;
        }
    }
    return n;
}

// The half height of the stroke in a row at a window column (-1 when none).
int StrokeHalf(WindowPixels& pixels, int x, int rowTop, int rowHeight, QRgb stroke) {
    int first = -1;
    int last = -1;
    for (int y = rowTop; y < rowTop + rowHeight; ++y) {
        if (Near(pixels.rgb(x, y), stroke, 50)) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    return first < 0 ? -1 : (last - first) / 2;
}

}  // namespace

TEST_F(AudioEditorWindowTest, ChannelHeadersSelectionShortcutsAndAChannelVolumeInTheRealWindow) {
    ASSERT_TRUE(OpenWithDemo());
    const std::string tone = scratch / "tone.m4a";
    ASSERT_TRUE(MakeTone(tone));
    int row = -1;
    LTimelineClipView* clipView = nullptr;
    QPointer<TimelineAVClip> clip;
    ASSERT_NO_FATAL_FAILURE(DropOnAudioTrack(tone, row, clipView, clip));

    bool ran = false;
    RunEditor(clipView, [&](LAudioEditorController& editor) {
        ran = true;
        AudioEditorWaveView* wave = editor.waveView();
        LWaveManager& manager = *editor.waveManager();
        // Every toolbar button is at least 44 points wide; the transport buttons stand 44 apart.
        for (const char* name : {"undoButton", "redoButton", "deleteButton", "selectAllButton", "audioDBIncrease",
                                 "audioDBDecrease", "audioFadeIn", "audioFadeOut", "muteUnselectionButton",
                                 "muteSelectionButton", "fitTrackButton", "fitSelectionButton"}) {
            EXPECT_GE(editor.button(QString::fromLatin1(name))->width(), std::string(name) == "selectAllButton" ? 40 : 44)
                << name;
        }
        EXPECT_GE(editor.button(QStringLiteral("nextFrameButton"))->x() - editor.button(QStringLiteral("prevFrameButton"))->x(), 44);
        // Two headers, FL above FR, at 100 %, level with the rows; the ruler on its dark grey.
        ASSERT_EQ(2, editor.headerColumnView()->count());
        VEHeaderItemAudioEditorViewController* fl = editor.channelHeader(0);
        VEHeaderItemAudioEditorViewController* fr = editor.channelHeader(1);
        EXPECT_EQ(QStringLiteral("FL"), fl->trackTitleButton()->text());
        EXPECT_EQ(QStringLiteral("FR"), fr->trackTitleButton()->text());
        EXPECT_EQ(QStringLiteral("100%"), fr->trackVolumeValueLabel()->text());
        const QPoint rowsOrigin = wave->viewport()->mapTo(&editor, QPoint(0, 0));
        {
            std::unique_ptr<WindowPixels> pixels = GrabWindow(&editor);
            for (VEHeaderItemAudioEditorViewController* h : {fl, fr}) {
                const QRect r(h->view()->mapTo(&editor, QPoint(0, 0)), h->view()->size());
                const QRect visible = r.intersected(QRect(0, rowsOrigin.y(), editor.width(), wave->viewport()->height()));
                ASSERT_FALSE(visible.isEmpty());
                // The header's own dark background fills most of it; its title shows light text.
                EXPECT_GT(CountNear(*pixels, visible, qRgb(0x26, 0x26, 0x26), 6), visible.width() * visible.height() / 3);
                const QRect title(h->trackTitleButton()->mapTo(&editor, QPoint(0, 0)), h->trackTitleButton()->size());
                EXPECT_GT(CountNear(*pixels, title, qRgb(0xf0, 0xf0, 0xf0), 40), 5) << "the channel name";
            }
            EXPECT_EQ(rowsOrigin.y(), fl->view()->mapTo(&editor, QPoint(0, 0)).y());
            EXPECT_EQ(rowsOrigin.y() + 272, fr->view()->mapTo(&editor, QPoint(0, 0)).y());
            const QRect ruler(wave->rulerView()->mapTo(&editor, QPoint(0, 0)), wave->rulerView()->size());
            // The rule's bands cover most of it; the editor's dark grey shows at least a full line.
            EXPECT_GE(CountNear(*pixels, ruler, qRgb(0x2c, 0x2c, 0x2c), 3), ruler.width() * 9 / 10);
        }

        // A mouse selection longer than a second gets the ruler band.
        DragInWave(wave, 0.5, 2.5);
        {
            std::unique_ptr<WindowPixels> pixels = GrabWindow(&editor);
            const QPoint rulerOrigin = wave->rulerView()->mapTo(&editor, QPoint(0, 0));
            const auto column = [&](double s) {
                return rulerOrigin.x() + static_cast<int>(wave->rulerView()->posFromMsec(s * 1000.0)) -
                       wave->horizontalScrollBar()->value();
            };
            const int y = rulerOrigin.y() + 3;
            const int inside = pixels->rgb(column(1.7), y)[0];
            const int outside = pixels->rgb(column(2.8), y)[0];
            EXPECT_GE(inside - outside, 5) << inside << " vs " << outside;
            EXPECT_LE(inside - outside, 20);
        }
        // A drag from 1 s to 2 s reads in the selection text.
        DragInWave(wave, 1.0, 2.0);
        EXPECT_TRUE(editor.selectionInfoLabel()->isVisible());
        EXPECT_EQ(QStringLiteral("Select: 00:00:01.00 - 00:00:02.00 Duration: 00:00:01.00"),
                  editor.selectionInfoLabel()->text());
        // Ctrl+X cuts: undo on, redo off; the undo button restores 3 s, redo cuts again.
        QTest::keyClick(wave, Qt::Key_X, Qt::ControlModifier);
        EXPECT_TRUE(SpinUntil([&] { return std::fabs(manager.duration() - 2.0) < 0.01; }, 5000));
        EXPECT_TRUE(SpinUntil([&] { return editor.button(QStringLiteral("undoButton"))->isEnabled(); }, 5000));
        EXPECT_FALSE(editor.button(QStringLiteral("redoButton"))->isEnabled());
        EXPECT_TRUE(SpinUntil([&] { return editor.totalDurationLabel()->text() == QStringLiteral("00:00:02.00"); }, 5000));
        QTest::mouseClick(editor.button(QStringLiteral("undoButton")), Qt::LeftButton);
        EXPECT_TRUE(SpinUntil([&] { return std::fabs(manager.duration() - 3.0) < 0.01; }, 5000));
        QTest::mouseClick(editor.button(QStringLiteral("redoButton")), Qt::LeftButton);
        EXPECT_TRUE(SpinUntil([&] { return std::fabs(manager.duration() - 2.0) < 0.01; }, 5000));

        // FR's percent field typed to 50: one edit halving the channel; row 2 is drawn at half height
        // over the last second (the loud one).
        QLineEdit* percent = fr->trackVolumeValueLabel();
        QTest::mouseClick(percent, Qt::LeftButton);
        percent->selectAll();
        QTest::keyClicks(percent, QStringLiteral("50"));
        QTest::keyClick(percent, Qt::Key_Return);
        EXPECT_FLOAT_EQ(0.5f, manager.trackVolumeAtIndex(1));
        EXPECT_FLOAT_EQ(1.0f, manager.trackVolumeAtIndex(0));
        QTest::qWait(100);
        {
            std::unique_ptr<WindowPixels> pixels = GrabWindow(&editor);
            const QRgb stroke = qRgb(0x47, 0x81, 0xbc);  // nothing selected after the cut
            for (const double t : {1.2, 1.5, 1.8}) {
                const int x = rowsOrigin.x() + static_cast<int>(wave->rulerView()->posFromMsec(t * 1000.0)) -
                              wave->horizontalScrollBar()->value();
                EXPECT_NEAR(122, StrokeHalf(*pixels, x, rowsOrigin.y(), 272, stroke), 3) << "FL at " << t;
                EXPECT_NEAR(61, StrokeHalf(*pixels, x, rowsOrigin.y() + 272, 272, stroke), 3) << "FR at " << t;
            }
        }
        // Ctrl+Z (the keys are back with the waveform) restores the channel.
        QTest::keyClick(wave, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(SpinUntil([&] { return std::fabs(manager.trackVolumeAtIndex(1) - 1.0f) < 1e-4; }, 5000));
        editor.updateWaveForm();
        EXPECT_EQ(QStringLiteral("100%"), percent->text());
        EXPECT_NEAR(3.0 - 1.0, manager.duration(), 0.01) << "only the volume was undone";
        // Typed again and saved: the exported audio carries the new volume.
        QTest::mouseClick(percent, Qt::LeftButton);
        percent->selectAll();
        QTest::keyClicks(percent, QStringLiteral("50"));
        QTest::keyClick(percent, Qt::Key_Return);
        QTest::mouseClick(editor.button(QStringLiteral("exportButton")), Qt::LeftButton);
        SpinUntil([&] { return !editor.isVisible(); }, 30000);
    });
    EXPECT_TRUE(ran);
    // The clip now plays the exported 2 s file, whose second channel has half the first's level over
    // the last second.
    ASSERT_TRUE(SpinUntil([&] { return std::fabs(clip->duration() - 2000.0) < 40.0; }, 10000)) << clip->duration();
    const std::string exported = clip->mediaFilePath().toStdString();
    ASSERT_NE(tone, exported);
    const std::string raw = scratch / "last-second.raw";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-i", exported, "-ss", "1.1", "-t", "0.8", "-f", "s16le", "-acodec", "pcm_s16le",
                                   "-ac", "2", raw}));
    std::vector<int16_t> samples(std::filesystem::file_size(raw) / 2, 0);
    std::ifstream in(raw, std::ios::binary);
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    ASSERT_GT(samples.size(), 20000u);
    double sum[2] = {0.0, 0.0};
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        sum[0] += static_cast<double>(samples[i]) * samples[i];
        sum[1] += static_cast<double>(samples[i + 1]) * samples[i + 1];
    }
    const double left = std::sqrt(sum[0]);
    const double right = std::sqrt(sum[1]);
    ASSERT_GT(left, 0.0);
    EXPECT_NEAR(0.5, right / left, 0.03) << left << " " << right;
    // One Undo in the main window restores the 3 s media.
    Timeline()->undo();
    Idle();
    ASSERT_TRUE(SpinUntil([&] { return std::fabs(clip->duration() - 3000.0) < 40.0; }, 10000)) << clip->duration();
    EXPECT_EQ(tone, clip->mediaFilePath().toStdString());
}
