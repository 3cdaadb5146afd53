// The audio editor opened from the real main window on a private X server, over the real bridge,
// engine and files: a lavfi tone imported through the library and dropped on the audio track, the
// clip's "Audio Editor" command, the progress ring, the two waveform rows read back from the screen,
// a selection dragged by mouse and cut from the waveform's menu, playing from the menu, a marker, the
// export, the timeline clip replaced by the exported file, and one Undo restoring the clip. With the
// install tree's audio-effect bundles: a plug-in effect previewed and applied from the effect window,
// the transport, the equaliser, the analysis window's marks and a marker by key, then the export,
// which keeps the analysis's marks with the clip. The effect window's grid shows every bundled effect's
// picture, lighter under the pointer and framed when selected.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QCheckBox>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "EditorCoordinationFixture.h"
#include "base/BuildPlace.h"
#include "base/TimeText.h"
#include "audioeditor/AEAudioBeatAnalyzeWindowController.h"
#include "audioeditor/AEAudioEffectWindowController.h"
#include "audioeditor/AEEqualizerWindowController.h"
#include "audioeditor/AudioEditor.h"
#include "audioeditor/AudioEffectBundleHost.h"
#include "audioeditor/AudioEffectPresetItem.h"
#include "audioeditor/AudioEqualizer.h"
#include "audioeditor/LAudioEditorController.h"
#include "library/AppNodes.h"
#include "library/VEResourceViewController.h"
#include "shell/EditorLibraryPane.h"
#include "shell/EditorProjectLoader.h"
#include "shell/EditorTimelineWidgets.h"
#include "shell/VE2ViewController.h"
#include "support/AudioEffectBundles.h"
#include "support/MediaFixtures.h"
#include "support/SpawnCapture.h"
#include "support/TopWindowInput.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableView.h"
#include "timeline/MediaClipGeometry.h"
#include "timeline/TimelineMediaClips.h"
#include "timeline/VEHeaderItemAudioEditorViewController.h"
#include "timeline/HeaderColumnView.h"
#include "controls/DoubleStickSlider.h"
#include "controls/LStepperField.h"
#include "controls/MainProgressSilder.h"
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
        if (!MainWindowScreen::OpenWithDemo() || !this->LoadDemoTimeline(view, table)) {
            return false;
        }
        widgets = view->timelineWidgets();
        return true;
    }
    // 3 s of a stereo 440 Hz tone (AAC) whose level is 0.25, 0 and 0.9 in its three seconds.
    bool MakeTone(const std::string& path) {
        std::string channel = "(0.25*eq(floor(t)\\,0)+0.9*eq(floor(t)\\,2))*sin(2*PI*440*t)";
        return fwtest::RunFfmpeg({"-f", "lavfi", "-i", "aevalsrc=" + channel + "|" + channel + ":s=44100:d=3",
                                  "-c:a", "aac", "-b:a", "256k", path});
    }
    std::unique_ptr<QMimeData> FirstTileDragData() const {
        return fwtest::FirstTileDragData(view->libraryPane()->mResourceVC());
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
        XSync(display(), kXlibFalse);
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
    // Shows the editor a modal answer was given at the screen's corner and waits until its audio is
    // loaded and drawn; false, with the dialog closed, when it does not load.
    static bool ShowLoaded(QDialog& dialog, LAudioEditorController& editor) {
        dialog.show();
        dialog.move(0, 0);
        if (!QTest::qWaitForWindowExposed(&dialog) ||
            !SpinUntil([&] { return editor.waveManager()->loadSucceeded() && editor.progressOverlay()->isHidden(); },
                       30000)) {
            dialog.close();
            return false;
        }
        QTest::qWait(200);
        return true;
    }
    // Opens the audio editor on the clip from its menu; `script` is the user in front of the loaded
    // editor (the editor is closed afterwards if the script left it open).
    void RunEditor(LTimelineClipView* clipView, const std::function<void(LAudioEditorController&)>& script) {
        modals.answer = [&](QDialog& dialog) -> int {
            auto* editor = qobject_cast<LAudioEditorController*>(&dialog);
            if (editor == nullptr) {
                return QDialog::Rejected;
            }
            if (ShowLoaded(dialog, *editor)) {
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
// Whether a widget was shown at some point (its show may come and go between two checks).
class ShowWatch : public QObject {
public:
    explicit ShowWatch(QWidget* watched, std::function<bool()> alsoTrue) : alsoTrue_(std::move(alsoTrue)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && alsoTrue_()) {
            shown = true;
        }
        return false;
    }
    bool shown = false;

private:
    std::function<bool()> alsoTrue_;
};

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

// The selection's shading ends with the audio: the clip's last two seconds selected and sped up by
// the bundled Speed Change (1.5 times at its start, from the effect window), the audio is shorter and
// the view, at its zoom of before, shows the document beyond the audio's end: right of the end neither
// the selection's shading nor its stroke colour shows, within the selection the shading does.
TEST_F(AudioEditorWindowTest, SelectionShadingEndsWithTheAudio) {
    const std::string bundles = scratch / "prefix/lib/framewick/plugins/AudioEffect";
    std::filesystem::create_directories(bundles);
    CopyAudioBundles(FW_AUDIO_BUNDLE_DIR, bundles, {"Sonatempo"});
    families.audioEffects = std::make_unique<AudioEffectBundleHost>();
    ASSERT_TRUE(OpenWithDemo());
    const std::string tone = scratch / "tone.m4a";
    ASSERT_TRUE(MakeTone(tone));
    int row = -1;
    LTimelineClipView* clipView = nullptr;
    QPointer<TimelineAVClip> clip;
    ASSERT_NO_FATAL_FAILURE(DropOnAudioTrack(tone, row, clipView, clip));

    bool applied = false;
    bool looked = false;
    LAudioEditorController* editor = nullptr;
    modals.answer = [&](QDialog& dialog) -> int {
        if (auto* fx = qobject_cast<AEAudioEffectWindowController*>(&dialog)) {
            fx->show();
            if (!QTest::qWaitForWindowExposed(fx)) {
                return QDialog::Rejected;
            }
            int speed = -1;
            for (size_t i = 0; i < fx->eqResources().size(); ++i) {
                speed = fx->eqResources()[i]->name() == QStringLiteral("Speed Change") ? static_cast<int>(i) : speed;
            }
            if (speed < 0) {
                return QDialog::Rejected;
            }
            MouseTrackingCollectionView* grid = fx->presetEQCollection();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewportRectForItem({0, speed}).center());
            applied = true;
            QTest::mouseClick(fx->applyEQButton(), Qt::LeftButton);
            return fx->result();
        }
        editor = qobject_cast<LAudioEditorController*>(&dialog);
        if (editor == nullptr) {
            return QDialog::Rejected;
        }
        if (!ShowLoaded(dialog, *editor)) {
            return QDialog::Rejected;
        }
        AudioEditorWaveView* wave = editor->waveView();
        LWaveManager& manager = *editor->waveManager();
        DragInWave(wave, 1.0, 2.999);
        QPushButton* effect = editor->button(QStringLiteral("effectButton"));
        if (SpinUntil([&] { return wave->selectedRange().length > 1.9 && effect->isEnabled(); }, 5000)) {
            QTest::mouseClick(effect, Qt::LeftButton);
            SpinUntil([&] { return manager.duration() < 2.6 && editor->progressOverlay()->isHidden(); }, 30000);
            QTest::qWait(300);
        }
        const LRange kept = wave->selectedRange();
        if (manager.duration() < 2.6 && kept.length > 1.0) {
            looked = true;
            std::unique_ptr<WindowPixels> pixels = GrabWindow(editor);
            const QPoint origin = wave->viewport()->mapTo(editor, QPoint(0, 0));
            const auto column = [&](double s) {
                return origin.x() + static_cast<int>(std::lround(wave->rulerView()->posFromMsec(s * 1000.0))) -
                       wave->horizontalScrollBar()->value();
            };
            const int audioEnd = column(manager.duration());
            const int selectionEnd = origin.x() + wave->viewport()->width() - 1;
            EXPECT_GT(selectionEnd - audioEnd, 40) << "the view shows the document past the audio's end";
            // The shading lifts the 0x1a1a1a ground to about 0x28; the selected stroke is 0x40c5a1.
            int shadedPast = 0;
            int strokePast = 0;
            for (int y = origin.y() + 10; y < origin.y() + 2 * 272 - 10; ++y) {
                for (int x = audioEnd + 3; x <= selectionEnd - 2; ++x) {
                    const std::array<int, 3> c = pixels->rgb(x, y);
                    shadedPast += c[0] >= 0x22 && c[0] <= 0x30 && c[1] >= 0x22 && c[1] <= 0x30 ? 1 : 0;
                    strokePast += Near(c, qRgb(0x40, 0xc5, 0xa1), 40) ? 1 : 0;
                }
            }
            EXPECT_EQ(shadedPast, 0) << "selection shading right of the audio's end (x " << audioEnd << " to "
                                     << selectionEnd << ")";
            EXPECT_EQ(strokePast, 0);
            // Within the audio the selection is shaded.
            const std::array<int, 3> inside = pixels->rgb(column(kept.location + kept.length / 2.0), origin.y() + 20);
            EXPECT_GE(inside[0], 0x22) << "the selection within the audio is shaded";
            EXPECT_LE(inside[0], 0x30);
        } else {
            ADD_FAILURE() << "after the speed change: " << manager.duration() << " s, selection " << kept.location
                          << " + " << kept.length;
        }
        editor->setQuitType(LAudioEditorController::kDiscard);
        editor->closeDirectly();
        SpinUntil([&] { return !dialog.isVisible(); }, 5000);
        return dialog.result();
    };
    menus.answer = [](QMenu& menu) { ScriptedMenus::Choose(menu, mediaclip::kTagAudioEditor); };
    QTest::mouseClick(clipView, Qt::RightButton, {}, QPoint(clipView->width() / 2, clipView->height() / 2));
    menus.answer = nullptr;
    modals.answer = nullptr;
    EXPECT_TRUE(applied) << "Speed Change was applied from the effect window";
    EXPECT_TRUE(looked);
}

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

        // A pinch on the waveform zooms one percent a step about the play-head and draws the rows
        // again at the new zoom; pinching back out restores the fitted zoom.
        {
            LTimelineRulerView* ruler = wave->rulerView();
            QScrollBar* scroll = wave->horizontalScrollBar();
            const double fitted = ruler->scalePercent();
            const double factor = ruler->unitConversionFactor();
            wave->setTimeInSecond(1.5);
            const double headOnScreen = ruler->markerLocation() - scroll->value();
            const QPointF at(wave->viewport()->width() * 0.75, 150);
            const auto pinch = [&](Qt::NativeGestureType type, double value) {
                QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at,
                                          wave->viewport()->mapToGlobal(at), value, QPointF());
                QApplication::sendEvent(wave->viewport(), &event);
            };
            pinch(Qt::BeginNativeGesture, 0.0);
            for (int i = 0; i < 4; ++i) {
                pinch(Qt::ZoomNativeGesture, 0.1);
            }
            pinch(Qt::EndNativeGesture, 0.0);
            EXPECT_NEAR(fitted + 4.0, ruler->scalePercent(), 1e-6);
            EXPECT_GT(ruler->unitConversionFactor(), factor * 1.1);
            EXPECT_NEAR(headOnScreen, ruler->markerLocation() - scroll->value(), 1.0);
            QTest::qWait(100);
            std::unique_ptr<WindowPixels> pixels = GrabWindow(&editor);
            const QRgb stroke = qRgb(0x40, 0xc5, 0xa1);  // the whole clip is selected
            for (const auto& [t, half] : std::vector<std::pair<double, int>>{{0.8, 34}, {1.5, 0}, {2.2, 122}}) {
                const int x = rowsOrigin.x() + static_cast<int>(ruler->posFromMsec(t * 1000.0)) - scroll->value();
                ASSERT_LT(x, rowsOrigin.x() + wave->viewport()->width()) << t;
                EXPECT_NEAR(half, StrokeHalf(*pixels, x, rowsOrigin.y(), 272, stroke), 3) << "FL at " << t;
                EXPECT_NEAR(half, StrokeHalf(*pixels, x, rowsOrigin.y() + 272, 272, stroke), 3) << "FR at " << t;
            }
            pinch(Qt::BeginNativeGesture, 0.0);
            for (int i = 0; i < 4; ++i) {
                pinch(Qt::ZoomNativeGesture, -0.1);
            }
            pinch(Qt::EndNativeGesture, 0.0);
            EXPECT_NEAR(fitted, ruler->scalePercent(), 1e-6);
            EXPECT_NEAR(factor, ruler->unitConversionFactor(), factor * 1e-6);
            wave->setTimeInSecond(0.0);
            QTest::qWait(50);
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
        // A drag from 1 s to 2 s reads in the selection text (to the pixel the mouse reached).
        DragInWave(wave, 1.0, 2.0);
        EXPECT_TRUE(editor.selectionInfoLabel()->isVisible());
        const LRange dragged = wave->selectedRange();
        ASSERT_NEAR(1.0, dragged.location, 0.01);
        ASSERT_NEAR(1.0, dragged.length, 0.01);
        const auto shown = [](double s) {
            return QString::fromStdString(MsToTimeStringCs(static_cast<int64_t>(s * 1000.0)));
        };
        EXPECT_EQ(QStringLiteral("Select: %1 - %2 Duration: %3")
                      .arg(shown(dragged.location), shown(dragged.location + dragged.length), shown(dragged.length)),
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
        // Fade In over 0-0.5 s: the ring while it works, then an envelope rising from silence to the
        // quiet part's full height (±34) by 0.5 s, which stays beyond it.
        DragInWave(wave, 0.0, 0.5);
        ShowWatch ring(editor.progressOverlay(), [] { return true; });
        QTest::mouseClick(editor.button(QStringLiteral("audioFadeIn")), Qt::LeftButton);
        EXPECT_TRUE(SpinUntil([&] { return ring.shown && editor.progressOverlay()->isHidden(); }, 20000))
            << "the ring came and went";
        DragInWave(wave, 1.5, 1.6);  // the faded part unselected: its strokes in the plain colour
        QTest::qWait(100);
        {
            std::unique_ptr<WindowPixels> pixels = GrabWindow(&editor);
            const QRgb stroke = qRgb(0x47, 0x81, 0xbc);
            std::vector<int> halves;
            for (const double t : {0.1, 0.25, 0.45, 0.75}) {
                const int x = rowsOrigin.x() + static_cast<int>(wave->rulerView()->posFromMsec(t * 1000.0)) -
                              wave->horizontalScrollBar()->value();
                halves.push_back(StrokeHalf(*pixels, x, rowsOrigin.y(), 272, stroke));
            }
            EXPECT_LT(halves[0], halves[1]) << "rising";
            EXPECT_LT(halves[1], halves[2]) << "rising";
            EXPECT_LT(halves[0], 15);
            EXPECT_NEAR(34, halves[3], 3) << "full height after the fade";
        }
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

// ---- effects, equaliser, analysis and transport in the real window ----

namespace {

// How many pixels of a grab's rectangle are greener than they are red or blue.
int GreenPixels(WindowPixels& pixels, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const std::array<int, 3> c = pixels.rgb(x, y);
            n += c[1] > 150 && c[0] < 150 && c[2] < 190 ? 1 : 0;
        }
    }
    return n;
}

}  // namespace

TEST_F(AudioEditorWindowTest, AUserAppliesAPlugInEffectEqualisesAnalysesAndPlaysWithTheTransport) {
    // The install tree's audio-effect bundles, loaded by the program's own host.
    const std::string bundles = scratch / "prefix/lib/framewick/plugins/AudioEffect";
    std::filesystem::create_directories(bundles);
    CopyAudioBundles(FW_AUDIO_BUNDLE_DIR, bundles, {"Sonabase"});
    families.audioEffects = std::make_unique<AudioEffectBundleHost>();
    ASSERT_TRUE(OpenWithDemo());
    ASSERT_FALSE(wrapper->audioEffect().isEmpty()) << "the program offers the plug-ins' effects";
    const std::string tone = scratch / "tone.m4a";
    ASSERT_TRUE(MakeTone(tone));
    int row = -1;
    LTimelineClipView* clipView = nullptr;
    QPointer<TimelineAVClip> clip;
    ASSERT_NO_FATAL_FAILURE(DropOnAudioTrack(tone, row, clipView, clip));

    // What the user saw, checked after the editor closed.
    bool loadedEditor = false;
    bool effectCentred = false;
    bool panelShown = false;
    bool imagesTurned = false;
    bool previewAdvanced = false;
    bool discMoved = false;
    bool ringShown = false;
    std::vector<int> halves;
    bool pauseShown = false;
    bool meterLit = false;
    bool backAtStart = false;
    std::vector<int> rockBands;
    std::vector<int> resetBands;
    int diamondsAt1 = 0;
    int diamondsAt2 = 0;
    int diamondsBetween = -1;
    bool marked = false;
    LAudioEditorController* editor = nullptr;

    const auto effectScript = [&](AEAudioEffectWindowController& fx) -> int {
        fx.show();
        if (!QTest::qWaitForWindowExposed(&fx)) {
            return QDialog::Rejected;
        }
        effectCentred = (fx.frameGeometry().center() - editor->frameGeometry().center()).manhattanLength() <= 4;
        // "Gain" from the grid, its panel's slider at 0.5 (of 0..5).
        int gain = -1;
        for (size_t i = 0; i < fx.eqResources().size(); ++i) {
            gain = fx.eqResources()[i]->name() == QStringLiteral("Gain") ? static_cast<int>(i) : gain;
        }
        if (gain < 0) {
            return QDialog::Rejected;
        }
        MouseTrackingCollectionView* grid = fx.presetEQCollection();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewportRectForItem({0, gain}).center());
        QWidget* panel = fx.detailPanel();
        auto* slider = panel != nullptr ? panel->findChild<QSlider*>() : nullptr;
        panelShown = slider != nullptr && panel->isVisible() &&
                     fx.eqNameLabel()->text() == QStringLiteral("Audio Effect: Gain");
        if (slider == nullptr) {
            return QDialog::Rejected;
        }
        slider->setValue(slider->minimum() + (slider->maximum() - slider->minimum()) / 10);
        // Preview: the disc turns (its notch leaves twelve o'clock) and the slider advances.
        const QRect disc(fx.previewBaseImageView()->geometry());
        const QRect notch(disc.center().x() - 5, disc.top() + 2, 11, disc.height() / 4);
        std::unique_ptr<WindowPixels> before = GrabWindow(&fx);
        const int notchBefore = GreenPixels(*before, notch);
        // The range lasts a second: previewed again from its start until the disc has turned enough.
        double furthest = 0.0;
        for (int round = 0; round < 4 && fx.previewBaseImageView()->rotation() > -0.3; ++round) {
            if (fx.previewButton()->state() == 0) {
                QTest::mouseClick(fx.previewButton(), Qt::LeftButton);
            }
            SpinUntil([&] {
                furthest = std::max(furthest, fx.previewProgressSlider()->currValue());
                return fx.previewButton()->state() == 0 || fx.previewBaseImageView()->rotation() < -0.3;
            }, 10000);
        }
        imagesTurned = fx.previewBaseImageView()->rotation() < -0.3;
        previewAdvanced = furthest > 5.0;
        QTest::qWait(100);
        std::unique_ptr<WindowPixels> after = GrabWindow(&fx);
        discMoved = notchBefore > 20 && GreenPixels(*after, notch) < notchBefore / 2;
        if (!discMoved) {
            ADD_FAILURE() << "notch pixels " << notchBefore << " then " << GreenPixels(*after, notch);
        }
        QTest::mouseClick(fx.applyEQButton(), Qt::LeftButton);
        return fx.result();
    };

    modals.answer = [&](QDialog& dialog) -> int {
        if (auto* fx = qobject_cast<AEAudioEffectWindowController*>(&dialog)) {
            return effectScript(*fx);
        }
        editor = qobject_cast<LAudioEditorController*>(&dialog);
        if (editor == nullptr) {
            return QDialog::Rejected;
        }
        if (!ShowLoaded(dialog, *editor)) {
            return QDialog::Rejected;
        }
        loadedEditor = true;
        AudioEditorWaveView* wave = editor->waveView();
        LWaveManager& manager = *editor->waveManager();
        const QPoint rowsOrigin = wave->viewport()->mapTo(editor, QPoint(0, 0));
        const auto column = [&](double s) {
            return rowsOrigin.x() + static_cast<int>(wave->rulerView()->posFromMsec(s * 1000.0)) -
                   wave->horizontalScrollBar()->value();
        };

        // Select 2-3 s and apply Gain at half through the effect window.
        DragInWave(wave, 2.0, 3.0);
        EXPECT_NEAR(2.0, wave->selectedRange().location, 0.02);
        EXPECT_NEAR(1.0, wave->selectedRange().length, 0.02);
        ShowWatch ring(editor->progressOverlay(), [&] { return editor->effectProgressView() != nullptr; });
        QTest::mouseClick(editor->button(QStringLiteral("effectButton")), Qt::LeftButton);
        SpinUntil([&] { return (manager.editorFlag() & LWaveManager::kAudioChanged) != 0 &&
                               editor->progressOverlay()->isHidden(); },
                  30000);
        ringShown = ring.shown;
        QTest::qWait(200);
        {
            std::unique_ptr<WindowPixels> pixels = GrabWindow(editor);
            for (int r = 0; r < 2; ++r) {
                for (const double t : {2.2, 2.5, 2.8}) {
                    int half = StrokeHalf(*pixels, column(t), rowsOrigin.y() + r * 272, 272, qRgb(0x40, 0xc5, 0xa1));
                    if (half < 0) {
                        half = StrokeHalf(*pixels, column(t), rowsOrigin.y() + r * 272, 272, qRgb(0x47, 0x81, 0xbc));
                    }
                    halves.push_back(half);
                }
            }
        }

        // The transport: Play reads Pause, the meter lights, the end brings the play-head back to 0.
        QTest::mouseClick(editor->button(QStringLiteral("playButton")), Qt::LeftButton);
        pauseShown = SpinUntil([&] { return editor->button(QStringLiteral("playButton"))->text() == QStringLiteral("Pause"); },
                               5000);
        if (SpinUntil([&] { return editor->audioLevelView()->leftLevel() > 0; }, 5000)) {
            std::unique_ptr<WindowPixels> pixels = GrabWindow(editor);
            meterLit = GreenPixels(*pixels, QRect(editor->audioLevelView()->mapTo(editor, QPoint(0, 0)),
                                                  editor->audioLevelView()->size())) > 10;
        }
        backAtStart = SpinUntil([&] { return editor->button(QStringLiteral("playButton"))->text() == QStringLiteral("Play"); },
                                10000) &&
                      SpinUntil([&] { return wave->playHeadTime() < 0.01; }, 2000);

        // The equaliser: "Rock" reaches the engine, then Reset.
        QTimer::singleShot(0, editor, [&] {
            AEEqualizerWindowController* eq = editor->equalizerWindowController();
            if (eq == nullptr) {
                return;
            }
            MouseTrackingCollectionView* strip = eq->eqPresetiCollectionView();
            QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->viewportRectForItem({0, 6}).center());
            AudioEqualizer* engine = manager.editor()->getEqualizer();
            for (int i = 0; i < AudioEqualizer::kBandCount; ++i) {
                rockBands.push_back(engine->getBandValue(i));
            }
            QTest::mouseClick(eq->resetAllButton(), Qt::LeftButton);
            for (int i = 0; i < AudioEqualizer::kBandCount; ++i) {
                resetBands.push_back(engine->getBandValue(i));
            }
            eq->reject();
        });
        QTest::mouseClick(editor->button(QStringLiteral("equalizerButton")), Qt::LeftButton);

        // Analysis: silence only, at -60 dB.
        QTimer::singleShot(0, editor, [&] {
            AEAudioBeatAnalyzeWindowController* beat = editor->beatWindowController();
            if (beat == nullptr) {
                return;
            }
            beat->gcCheckButton()->setChecked(false);
            beat->dbCheckButton()->setChecked(false);
            QTest::mouseClick(beat->mtCheckButton(), Qt::LeftButton);
            beat->mtStepperField()->setDoubleValue(-60.0);
            beat->stepperFieldValueDidChanged(beat->mtStepperField());
            QTest::mouseClick(beat->applyDetectButton(), Qt::LeftButton);
        });
        QTest::mouseClick(editor->button(QStringLiteral("analyzeButton")), Qt::LeftButton);
        if (SpinUntil([&] { return wave->hasAubioMarks() && editor->progressOverlay()->isHidden(); }, 30000)) {
            QTest::qWait(200);
            std::unique_ptr<WindowPixels> pixels = GrabWindow(editor);
            const int boundary = rowsOrigin.y() + 272;
            const QRgb blue = qRgb(0x43, 0x53, 0xd6);
            const int spread = static_cast<int>(std::ceil(wave->rulerView()->posFromMsec(50.0)));
            diamondsAt1 = CountNear(*pixels, QRect(column(1.0) - spread, boundary - 6, 2 * spread + 1, 13), blue, 40);
            diamondsAt2 = CountNear(*pixels, QRect(column(2.0) - spread, boundary - 6, 2 * spread + 1, 13), blue, 40);
            diamondsBetween = CountNear(*pixels, QRect(column(1.3), boundary - 6, column(1.7) - column(1.3), 13), blue, 40);
        }

        // "m" at 0.5 s: a click puts the play-head there, the key marks it.
        QTest::mouseClick(wave->viewport(), Qt::LeftButton, {},
                          QPoint(column(0.5) - rowsOrigin.x(), 150));
        EXPECT_NEAR(0.5, wave->playHeadTime(), 0.02);
        QTest::keyClick(wave, Qt::Key_M);
        const AudioEditorMarkList marks = manager.manulMarksArray();
        marked = marks.size() == 1 && std::fabs(marks.front()->markTime() - 0.5) < 0.02;

        // Save: the export runs and the window closes.
        QTest::mouseClick(editor->button(QStringLiteral("exportButton")), Qt::LeftButton);
        SpinUntil([&] { return !dialog.isVisible(); }, 30000);
        return dialog.result();
    };
    menus.answer = [](QMenu& menu) { ScriptedMenus::Choose(menu, mediaclip::kTagAudioEditor); };
    QTest::mouseClick(clipView, Qt::RightButton, {}, QPoint(clipView->width() / 2, clipView->height() / 2));
    menus.answer = nullptr;
    modals.answer = nullptr;

    ASSERT_TRUE(loadedEditor);
    EXPECT_TRUE(effectCentred);
    EXPECT_TRUE(panelShown);
    EXPECT_TRUE(imagesTurned);
    EXPECT_TRUE(previewAdvanced);
    EXPECT_TRUE(discMoved);
    EXPECT_TRUE(ringShown);
    ASSERT_EQ(6u, halves.size());
    for (const int half : halves) {
        EXPECT_NEAR(61, half, 3) << "the last second at half";
    }
    EXPECT_TRUE(pauseShown);
    EXPECT_TRUE(meterLit);
    EXPECT_TRUE(backAtStart);
    const std::vector<double> rock = {-0.91, 2.95, 2.05, 2.95, -0.91, -0.91, 0, 2.05, 2.05, 4.09};
    ASSERT_EQ(10u, rockBands.size());
    for (size_t i = 0; i < rock.size(); ++i) {
        EXPECT_EQ(static_cast<int>((rock[i] + 20.0) * 100.0 / 40.0), rockBands[i]) << "band " << i;
    }
    EXPECT_EQ(std::vector<int>(10, 50), resetBands);
    EXPECT_GT(diamondsAt1, 8);
    EXPECT_GT(diamondsAt2, 8);
    EXPECT_EQ(0, diamondsBetween);
    EXPECT_TRUE(marked);

    // The timeline clip plays the exported file, with the marker at 0.5 s and the analysis's marks, the
    // bounds of the silent second, its last second at half.
    ASSERT_TRUE(SpinUntil([&] { return clip->mediaFilePath().toStdString() != tone; }, 10000));
    const std::string exported = clip->mediaFilePath().toStdString();
    ASSERT_EQ(3u, clip->tags().size());
    for (const auto& tag : clip->tags()) {
        EXPECT_EQ(1, tag->type());
    }
    EXPECT_NEAR(500.0, clip->tags()[0]->time(), 20.0);
    EXPECT_NEAR(1000.0, clip->tags()[1]->time(), 60.0);
    EXPECT_NEAR(2000.0, clip->tags()[2]->time(), 60.0);
    const std::string raw = scratch / "effect-last-second.raw";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-i", exported, "-ss", "2.05", "-t", "0.9", "-f", "s16le", "-acodec", "pcm_s16le",
                                   "-ac", "2", raw}));
    std::vector<int16_t> samples(std::filesystem::file_size(raw) / 2, 0);
    std::ifstream in(raw, std::ios::binary);
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    ASSERT_GT(samples.size(), 20000u);
    int peak = 0;
    for (const int16_t s : samples) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    EXPECT_NEAR(0.45, peak / 32768.0, 0.02);
    // One Undo restores the media and the markers.
    Timeline()->undo();
    Idle();
    ASSERT_TRUE(SpinUntil([&] { return clip->mediaFilePath().toStdString() == tone; }, 10000));
    EXPECT_TRUE(clip->tags().empty());
}

// ---- the effect window's grid of effect pictures ----

namespace {

// What a grab shows at one effect tile's picture rectangle: pixels with a clear colour (a drawn
// pictogram; the grid's own stand-in tile and a flat grey picture have none), distinct colours,
// the mean lightness, and the pixels of its outer rim in the window's accent green.
struct EffectTileLook {
    int colourful = 0;
    int colours = 0;
    double lightness = 0.0;
    int accentRim = 0;
};

EffectTileLook LookOfEffectTile(WindowPixels& pixels, const QRect& r) {
    EffectTileLook look;
    std::set<int> colours;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const std::array<int, 3> c = pixels.rgb(x, y);
            const int high = std::max({c[0], c[1], c[2]});
            const int low = std::min({c[0], c[1], c[2]});
            look.colourful += high - low > 50 ? 1 : 0;
            colours.insert((c[0] << 16) | (c[1] << 8) | c[2]);
            look.lightness += (high + low) / 2.0;
            const bool rim = x < r.left() + 3 || x > r.right() - 3 || y < r.top() + 3 || y > r.bottom() - 3;
            look.accentRim += rim && Near(c, qRgb(0x62, 0xf5, 0x8a), 45) ? 1 : 0;
        }
    }
    look.colours = static_cast<int>(colours.size());
    look.lightness /= r.width() * r.height();
    return look;
}

}  // namespace

TEST_F(AudioEditorWindowTest, TheEffectGridShowsEveryEffectsPictureLighterUnderThePointerAndFramedWhenSelected) {
    const std::string bundles = scratch / "prefix/lib/framewick/plugins/AudioEffect";
    std::filesystem::create_directories(bundles);
    CopyAudioBundles(FW_AUDIO_BUNDLE_DIR, bundles, {"Sonabase", "Sonaclean", "Sonatempo", "Sonafeed", "Sonapan"});
    families.audioEffects = std::make_unique<AudioEffectBundleHost>();
    ASSERT_TRUE(OpenWithDemo());
    const std::string tone = scratch / "tone.m4a";
    ASSERT_TRUE(MakeTone(tone));
    int row = -1;
    LTimelineClipView* clipView = nullptr;
    QPointer<TimelineAVClip> clip;
    ASSERT_NO_FATAL_FAILURE(DropOnAudioTrack(tone, row, clipView, clip));

    // What the user saw in the effect window, checked after the editor closed.
    size_t effects = 0;
    std::vector<EffectTileLook> tiles;
    bool allInView = true;
    EffectTileLook hoverBefore, hoverAfter, selectBefore, selectAfter;
    constexpr int kHovered = 3;
    constexpr int kSelected = 10;
    bool hovered = false;
    bool selected = false;

    const auto effectScript = [&](AEAudioEffectWindowController& fx) -> int {
        fx.show();
        if (!QTest::qWaitForWindowExposed(&fx)) {
            return QDialog::Rejected;
        }
        QTest::qWait(200);
        MouseTrackingCollectionView* grid = fx.presetEQCollection();
        effects = fx.eqResources().size();
        // A tile's picture rectangle in the window.
        const auto picture = [&](int i) {
            const QRect item = grid->viewportRectForItem({0, i});
            const QRect icon = AudioEffectPresetItem::IconFrame().toRect().translated(item.topLeft());
            return QRect(grid->viewport()->mapTo(&fx, icon.topLeft()), icon.size());
        };
        std::unique_ptr<WindowPixels> pixels = GrabWindow(&fx);
        for (int i = 0; i < static_cast<int>(effects); ++i) {
            allInView = allInView && grid->viewport()->rect().contains(grid->viewportRectForItem({0, i}));
            tiles.push_back(LookOfEffectTile(*pixels, picture(i)));
        }
        if (effects <= static_cast<size_t>(kSelected)) {
            return QDialog::Rejected;
        }
        hoverBefore = tiles[kHovered];
        selectBefore = tiles[kSelected];
        // The pointer comes to rest over one tile, then clicks another, as a person's mouse does.
        QWindow* window = fx.windowHandle();
        QTest::mouseMove(window, picture(kHovered).center());
        hovered = SpinUntil([&] { return grid->lastHoveredIndexPath() == CVIndexPath{0, kHovered}; }, 3000);
        QTest::qWait(100);
        hoverAfter = LookOfEffectTile(*GrabWindow(&fx), picture(kHovered));
        selected = fwtest::ClickThroughWindow(&fx, picture(kSelected).center()) &&
                   SpinUntil([&] { return fx.currentNode() != nullptr; }, 3000);
        // Away from the tiles: the selected one keeps its look without the pointer over it.
        QTest::mouseMove(window, fx.eqNameLabel()->geometry().center());
        QTest::qWait(200);
        selectAfter = LookOfEffectTile(*GrabWindow(&fx), picture(kSelected));
        fwtest::ClickThroughWindow(fx.applyEQButton());
        SpinUntil([&] { return !fx.isVisible(); }, 5000);
        return fx.result();
    };

    bool loadedEditor = false;
    modals.answer = [&](QDialog& dialog) -> int {
        if (auto* fx = qobject_cast<AEAudioEffectWindowController*>(&dialog)) {
            return effectScript(*fx);
        }
        auto* editor = qobject_cast<LAudioEditorController*>(&dialog);
        if (editor == nullptr) {
            return QDialog::Rejected;
        }
        if (!ShowLoaded(dialog, *editor)) {
            return QDialog::Rejected;
        }
        loadedEditor = true;
        DragInWave(editor->waveView(), 2.0, 3.0);
        editor->button(QStringLiteral("effectButton"))->click();
        SpinUntil([&] { return editor->progressOverlay()->isHidden(); }, 30000);
        editor->setQuitType(LAudioEditorController::kDiscard);
        editor->closeDirectly();
        SpinUntil([&] { return !dialog.isVisible(); }, 5000);
        return dialog.result();
    };
    // The clip chosen, the toolbar's "Audio Editor" and the editor's "Effect" are clicked by their
    // buttons' own click: a click the test sends would count its button as held for as long as the
    // windows it opens run inside it, and the pointer's moves over the grid would be drags.
    QTest::mouseClick(clipView, Qt::LeftButton, {}, QPoint(clipView->width() / 2, clipView->height() / 2));
    auto* opener = view->findChild<QAbstractButton*>(QStringLiteral("opAudioEditorButton"));
    ASSERT_NE(nullptr, opener);
    ASSERT_TRUE(SpinUntil([&] { return opener->isEnabled(); }, 5000));
    opener->click();
    modals.answer = nullptr;

    ASSERT_TRUE(loadedEditor);
    EXPECT_EQ(13u, effects) << "the five bundles' effects";
    EXPECT_TRUE(allInView);
    ASSERT_EQ(effects, tiles.size());
    for (size_t i = 0; i < tiles.size(); ++i) {
        // A 64 x 64 picture: a drawn pictogram covers a good part of it in colour.
        EXPECT_GT(tiles[i].colourful, 150) << "tile " << i;
        EXPECT_GT(tiles[i].colours, 60) << "tile " << i;
        EXPECT_LT(tiles[i].accentRim, 10) << "tile " << i << " is not selected";
    }
    EXPECT_TRUE(hovered);
    EXPECT_GT(hoverAfter.lightness, hoverBefore.lightness + 8.0) << "the tile under the pointer is lighter";
    EXPECT_GT(hoverAfter.colourful, 150);
    EXPECT_TRUE(selected);
    EXPECT_GT(selectAfter.accentRim, selectBefore.accentRim + 150) << "the selected tile is framed in the accent";
    EXPECT_GT(selectAfter.colourful, 150);
}
