// The main road through the program, end to end. The program's own start-up (the application
// delegate over the real engine wrapper with the options main() gives it, the install tree the build
// stages) runs in this process on a private X server with a fresh home; QTest input drives the real
// windows: a project made in the new-project window, two generated clips imported through "Add
// Medias...", both dropped on the main track from the library grid, the dissolve dropped from the
// transitions grid between them, a title added with the toolbar's Text button, the timeline played
// with Space, the title-bar save, an export to MP4 through the export window, Quit. The exported
// file is read back with FFmpeg: its streams and length, the frame in the middle of the dissolve, and
// the title's pixels over the first clip. A second start opens the project and shows the same
// timeline. A second road takes the first steps with a single clip and reads them off the screen:
// the dropped clip's body, the preview while Space plays it, its right edge trimmed by mouse and
// Ctrl+Z. Every step's screen is kept as a PNG under the build's test folder (tests/artifacts/<test>).
//
// In process rather than the executable driven from outside: the modal windows (new project, open
// panel, export) and the drag data of the library grid are reached as a person reaches them, through
// the windows' own widgets, and the checks read the widgets' rectangles and the engine's state
// without a second channel; the start-up is the executable's own code (ProgramStartup).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QWindow>

#include <set>
#include <sys/stat.h>

#include "app/UserFolders.h"
#include "audioeditor/LAudioEditorController.h"
#include "audioeditor/LWaveManager.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/SubtitleDailogPropertyMgrWrapper.h"
#include "bridge/SubtitleDocPropertyMgrWrapper.h"
#include "bridge/TimelineMirror.h"
#include "bridgeviews/MediaPlayerSplitViewContianer.h"
#include "controls/SegmentControl.h"
#include "controls/TitleColorButtons.h"
#include "inspector/FontSelectController.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/InspectorPanels.h"
#include "inspector/TextOptions.h"
#include "library/AudioExportWndController.h"
#include "shell/AppMenus.h"
#include "shell/EditorPropertyPanels.h"
#include "shell/HADFirstRunViewController.h"
#include "shell/HADPreferenceViewController.h"
#include "shell/LAboutWindowController.h"
#include "shell/PWKPreferenceWindowController.h"
#include "shell/VEAppShortcutsWindowController.h"
#include "shell/WebService.h"
#include "subeditors/VESubWindowController.h"
#include "subeditors/motion/VAdvanceCropViewController.h"
#include "subeditors/text/JTextAnimateView.h"
#include "subeditors/text/JTextEditViewController.h"
#include "subeditors/text/JTextStyleView.h"
#include "support/TopWindowInput.h"
#include "text/LocalFontDB.h"
#include "timeline/MediaClipGeometry.h"
#include "timeline/VEHeaderItemAudioEditorViewController.h"
#include "SecondProgram.h"
// Includes Xlib: last.
#include "ProgramRoad.h"

namespace {

// A decoded frame of a media file at `seconds` as an image (null when it cannot be read).
QImage FrameAt(const std::string& file, double seconds, const std::string& png) {
    fs::remove(png);
    if (!fwtest::RunFfmpeg({"-ss", std::to_string(seconds), "-i", file, "-frames:v", "1", png})) {
        return QImage();
    }
    return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
}

// Runs this test program again with `args`, its output and error merged; its exit status (-1 when
// it could not run or did not exit) and output.
std::pair<int, std::string> RunThisTestProgram(std::vector<std::string> args) {
    std::string out;
    const int status = fwtest::RunSecondProgram(std::move(args), {}, out);
    return {status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

double Probe(const std::string& file, const std::string& entry) {
    const auto text =
        fwtest::RunCapture({"ffprobe", "-v", "error", "-show_entries", entry, "-of", "default=nw=1:nk=1", file});
    return text.has_value() && !text->empty() ? std::atof(text->c_str()) : -1.0;
}

class MainRoadTest : public ProgramRoadTest {
protected:
    // A click at a widget's point through its top-level window.
    void ClickThroughWindow(QWidget* widget, QPoint at) {
        QWidget* top = widget->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, at));
        Idle();
    }
    // The text panel of the clip the toolbar's Text button made, its clip clicked through the window;
    // null, with the failure added, when a step fails.
    TextEditorViewController* OpenTheTextClipsPanel() {
        int textRow = -1;
        const auto tracks = Timeline()->tracks();
        for (size_t i = 0; i < tracks.size(); ++i) {
            if (tracks[i]->type() == TRACK_KIND_SUBTITLE) {
                textRow = static_cast<int>(i);
            }
        }
        auto* cell = textRow >= 0 ? qobject_cast<LTimelineTableCellView*>(Table()->viewAtRow(textRow)) : nullptr;
        if (cell == nullptr || !SpinUntil([&] { return !cell->clipCells().empty(); }, 10000)) {
            ADD_FAILURE() << "the Text button made no text row with a clip view";
            return nullptr;
        }
        ClickThroughWindow(cell, cell->clipCells().front()->geometry().center());
        auto* pane = dynamic_cast<EditorPropertyPane*>(View()->curPropertyVC());
        auto* panel = pane != nullptr ? pane->findChild<TextEditorViewController*>() : nullptr;
        if (panel == nullptr) {
            ADD_FAILURE() << "the clicked text clip shows no text panel";
        }
        return panel;
    }
};

TEST_F(MainRoadTest, CreateImportDropTransitionTitleSaveExportQuitAndReopen) {
    // Two generated 3 s clips with tones: the test picture and a solid blue.
    const std::string pattern = *scratch / "pattern.mp4";
    const std::string blue = *scratch / "blue.mp4";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=3", "-f", "lavfi",
                                   "-i", "sine=frequency=440:sample_rate=44100:duration=3", "-ac", "2", "-c:v",
                                   "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                                   pattern}));
    ASSERT_TRUE(fwtest::MakeColourClipWithTone(blue, "blue", 660, 3.0, "320x180"));

    // ---- start: the new-project window over the main window; the person names the project ----
    QString projectFolder;
    ASSERT_TRUE(StartWithNewProject(QStringLiteral("Road")));
    ASSERT_NE(App()->c_app()->GetCurrentProject(), nullptr);
    projectFolder = QString::fromStdString(App()->c_app()->GetCurrentProject()->folder);
    EXPECT_TRUE(projectFolder.endsWith(QStringLiteral("Road.mfw"))) << projectFolder.toStdString();
    EXPECT_EQ(Window()->windowTitle(), QStringLiteral("Road.mfw"));
    ASSERT_TRUE(SpinUntil([this] { return Table() != nullptr && Table()->isVisible(); }, 10000));
    Shot("project-made");

    // ---- import: both clips through "Add Medias..." ----
    ASSERT_TRUE(ImportThroughAddMedias(pattern));
    ASSERT_TRUE(ImportThroughAddMedias(blue));
    ASSERT_EQ(App()->videoGroup()->contents().size(), 2);
    Shot("imported");

    // ---- drops: the pattern at 0, the blue clip after it, from the grid's tiles ----
    View()->timelineArea()->ruler()->fitSizeToTimeRange(0, 8000);
    QTest::qWait(100);
    VEResourceViewController* media = View()->libraryPane()->mResourceVC();
    std::unique_ptr<QMimeData> first;
    ASSERT_TRUE(SpinUntil([&] { return (first = fwtest::TileNamed(media, "pattern")) != nullptr; }, 10000));
    ASSERT_TRUE(DropOnTable(*first, MainRowAt(0.0)));
    ASSERT_EQ(MainTrack()->GetChildCount(), 1);
    std::unique_ptr<QMimeData> second = fwtest::TileNamed(media, "blue");
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(DropOnTable(*second, MainRowAt(3000.0)));
    ASSERT_EQ(MainTrack()->GetChildCount(), 2);
    EXPECT_NEAR(Timeline()->duration(), 6000.0, 50.0);
    Shot("clips-dropped");

    // ---- the dissolve from the transitions grid, between the clips ----
    LSegmentControl* segments = View()->resourceSegment();
    ASSERT_GE(segments->buttons().size(), 2u);
    QTest::mouseClick(segments->buttons()[1], Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return View()->libraryPane()->currentResourceViewIndex() == 1; }, 5000));
    VEResourceViewController* transitions = View()->libraryPane()->ttResourceVC();
    std::unique_ptr<QMimeData> dissolve;
    ASSERT_TRUE(SpinUntil(
        [&] {
            dissolve = fwtest::TileDragData(transitions, [](const ILibraryNode& node) {
                // The cross dissolve (a plain mix of the two pictures) is listed as "Fade".
                return node.name() == QLatin1String("Fade");
            });
            return dissolve != nullptr;
        },
        10000))
        << "the transitions grid shows the dissolve; it has " << Names(transitions);
    Shot("transitions-grid");
    ASSERT_TRUE(DropOnTable(*dissolve, MainRowAt(3000.0)));
    ASSERT_EQ(MainTrack()->GetTransitions().size(), 1u) << "a transition between the clips";
    const TransitionBlock* transition = MainTrack()->GetTransitions().front();
    EXPECT_LT(transition->GetStart(), 3000.0);
    EXPECT_GT(transition->GetEnd(), transition->GetStart() + 200.0);
    const double dissolveMiddle = (transition->GetStart() + transition->GetEnd()) / 2.0;
    const double dissolveEnd = transition->GetEnd();
    Shot("dissolve-dropped");

    // ---- a title over the first clip: the play-head's handle dragged back to the start, the
    // toolbar's Text button adds the plain text at the play-head ----
    // The play-head's handle dragged along the ruler to `ms` (a point left of the start clamps to 0).
    const auto dragPlayHeadTo = [this](double ms, int beyond) {
        LTimelineRulerView* ruler = Table()->rulerView();
        const double scroll = ruler->visibleRect().x();
        const QPoint from = (ruler->rulerCell()->markerFrame().center() - QPointF(scroll, 0.0)).toPoint();
        const QPoint to(static_cast<int>(ruler->posFromMsec(ms) - scroll) - beyond, from.y());
        QTest::mousePress(ruler, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 6; ++i) {
            const QPoint at(from.x() + (to.x() - from.x()) * i / 6, from.y());
            QMouseEvent move(QEvent::MouseMove, at, ruler->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(ruler, &move);
        }
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, to);
        Idle();
    };
    dragPlayHeadTo(0.0, 30);
    ASSERT_TRUE(SpinUntil([this] { return Timeline()->pointerCurrentTime() < 1.0; }, 10000))
        << "the play-head at the start: " << Timeline()->pointerCurrentTime();
    QAbstractButton* text = View()->toolbar()->button(QStringLiteral("opAddTextButton"));
    ASSERT_NE(text, nullptr);
    const std::string beforeTitle = App()->c_app()->GetProjectJson();
    const uint64_t shownBeforeTitle = View()->currPlayer()->framesShown();
    QTest::mouseClick(text, Qt::LeftButton);
    Idle();
    ASSERT_NE(App()->c_app()->GetProjectJson(), beforeTitle) << "the Text button added a title";
    // Space comes once the preview has drawn the timeline with its title, as a person presses it
    // after seeing the title: the edit's hand-over to the player arriving after the play began
    // would pause it, as any edit during playback does.
    ASSERT_TRUE(SpinUntil([&] { return View()->currPlayer()->framesShown() > shownBeforeTitle; }, 20000))
        << "the preview drew the timeline with its title";
    Shot("title-added");

    // ---- play: Space plays from the play-head at the start to the timeline's end; then the
    // play-head dragged to 1 s shows the test picture's hues in the preview ----
    Table()->setFocus();
    QTest::keyClick(Table(), Qt::Key_Space);
    ASSERT_TRUE(SpinUntil([this] { return View()->lastReportedTime() >= 1000.0; }, 40000)) << "it plays";
    ASSERT_TRUE(SpinUntil([this] { return View()->macState() == 3; }, 60000)) << "the play reached the end";
    EXPECT_NEAR(View()->lastReportedTime(), Timeline()->duration(), 60.0);
    dragPlayHeadTo(1000.0, 0);
    ASSERT_TRUE(SpinUntil([this] { return std::abs(Timeline()->pointerCurrentTime() - 1000.0) < 100.0; }, 10000))
        << "the play-head at 1 s: " << Timeline()->pointerCurrentTime();
    {
        QWidget* picture = View()->previewContainer()->holdView();
        ASSERT_NE(picture, nullptr);
        const auto testPictureHues = [this, picture] {
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            const QRect rect = QRect(picture->mapToGlobal(QPoint(0, 0)), picture->size()).intersected(screen.rect());
            std::array<int, 6> hues{};
            for (int y = rect.top(); y <= rect.bottom(); y += 3) {
                for (int x = rect.left(); x <= rect.right(); x += 3) {
                    const QColor c = screen.pixelColor(x, y);
                    if (c.saturation() > 100 && c.value() > 80) {
                        ++hues[static_cast<size_t>(std::clamp(c.hue() / 60, 0, 5))];
                    }
                }
            }
            return std::count_if(hues.begin(), hues.end(), [](int n) { return n > 10; });
        };
        EXPECT_TRUE(SpinUntil([&] { return testPictureHues() >= 3; }, 15000))
            << "the test picture's hues in the preview at 1 s: " << testPictureHues();
        Shot("played-and-sought");
    }

    // ---- save through the title bar's button ----
    MouseOverButton* save = Window()->saveButton();
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->isEnabled()) << "an edited project can be saved";
    QTest::mouseClick(save, Qt::LeftButton);
    Idle();
    ASSERT_TRUE(SpinUntil([&] { return !save->isEnabled(); }, 20000)) << "the save button is disabled after the save";
    const double timelineMs = Timeline()->duration();
    const QJsonObject savedProject = QJsonDocument::fromJson(QByteArray::fromStdString(App()->c_app()->GetProjectJson())).object();
    Shot("saved");

    // ---- export through the export window (Quit is refused while it is up) ----
    std::string exported;
    bool quitBeforeStart = true;
    bool quitItemEnabled = true;
    bool quitWhileEncoding = true;
    bool askedWhileEncoding = false;
    AnswerExportWindow(
        [&](QPointer<NewExportWndController> guard) {
            QTest::qWait(100);
            Shot("export-window");
            delegate->validateMenuItems();
            QAction* quit = delegate->menuAction(QStringLiteral("MyTerminate"));
            quitItemEnabled = quit == nullptr || quit->isEnabled();
            quitBeforeStart = delegate->requestQuit();
            const auto& ui = guard->outlets();
            ui.outputFilenameField->selectAll();
            QTest::keyClicks(ui.outputFilenameField, QStringLiteral("Road"));
            // No GPU encoder here: the software encoder. (Left ticked, as a fresh home has it, the
            // export never reports progress on a machine without one.)
            if (ui.hardwareStateButton->isChecked()) {
                QTest::mouseClick(ui.hardwareStateButton, Qt::LeftButton);
            }
            exported = (QDir(ui.outputFolderField->text()).filePath(QStringLiteral("Road.mp4"))).toStdString();
            QTest::mouseClick(ui.startButton, Qt::LeftButton);
            // Mid-export (the encoder reported progress): Quit again, and the running export's grab.
            auto* poll = new QTimer(guard.data());
            QObject::connect(poll, &QTimer::timeout, guard.data(), [&, guard, poll] {
                if (guard == nullptr || askedWhileEncoding || guard->encoder() == nullptr ||
                    guard->encoder()->status() != MediaEncoderWrapper::Encoding || guard->exportProgress() <= 0.0) {
                    return;
                }
                askedWhileEncoding = true;
                poll->stop();
                quitWhileEncoding = delegate->requestQuit();
                Shot("exporting");
            });
            poll->start(20);
        },
        100000);
    QAbstractButton* exportButton = View()->toolbar()->button(QStringLiteral("exportButton"));
    ASSERT_NE(exportButton, nullptr);
    QTest::mouseClick(exportButton, Qt::LeftButton);
    modals.handlers.erase("NewExportWndController");
    EXPECT_FALSE(quitItemEnabled) << "Quit is disabled while the export window is up";
    EXPECT_FALSE(quitBeforeStart) << "Quit is refused while the export window is up";
    EXPECT_TRUE(askedWhileEncoding) << "the export reported progress";
    EXPECT_FALSE(quitWhileEncoding) << "Quit is refused while the export runs";
    EXPECT_FALSE(delegate->terminated());
    ASSERT_FALSE(exported.empty());
    ASSERT_TRUE(fs::exists(exported)) << exported;
    Shot("exported");

    // ---- quit through the menu ----
    QAction* quit = delegate->menuAction(QStringLiteral("MyTerminate"));
    ASSERT_NE(quit, nullptr);
    delegate->validateMenuItems();
    ASSERT_TRUE(quit->isEnabled());
    alerts.texts.clear();
    alerts.buttonSets.clear();
    quit->trigger();
    EXPECT_TRUE(delegate->terminated()) << "Quit ended the program";
    // The project was saved before the export, and an export changes nothing: Quit asks nothing.
    EXPECT_TRUE(alerts.texts.empty()) << (alerts.texts.empty() ? std::string() : alerts.texts[0]);
    StopProgram();

    // ---- the exported file: h264 and aac of the timeline's length ± one frame ----
    const auto codecs = fwtest::RunCapture(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "default=nw=1:nk=1", exported});
    ASSERT_TRUE(codecs.has_value());
    EXPECT_EQ(*codecs, "h264\naac\n");
    const double seconds = Probe(exported, "format=duration");
    const auto rate = fwtest::RunCapture({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                          "stream=avg_frame_rate", "-of", "default=nw=1:nk=1", exported});
    ASSERT_TRUE(rate.has_value());
    const size_t slash = rate->find('/');
    const double fps = slash == std::string::npos ? std::atof(rate->c_str())
                                                   : std::atof(rate->c_str()) / std::atof(rate->c_str() + slash + 1);
    ASSERT_GT(fps, 1.0) << *rate;
    EXPECT_NEAR(seconds, timelineMs / 1000.0, 1.0 / fps + 0.001)
        << "the timeline is " << timelineMs << " ms, one frame " << 1000.0 / fps << " ms";

    // The frame in the dissolve's middle blends the test picture with the blue: every pixel keeps
    // at least half of the blue, and the picture's pattern still shows. Before the dissolve the
    // pattern alone has pixels with little blue; after it the blue alone is flat. The upper half of
    // the picture is read (the title sits in the lower third).
    const QImage before = FrameAt(exported, 1.0, *scratch / "before.png");
    const QImage middle = FrameAt(exported, dissolveMiddle / 1000.0, *scratch / "middle.png");
    const QImage after = FrameAt(exported, (dissolveEnd + 500.0) / 1000.0, *scratch / "after.png");
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(middle.isNull());
    ASSERT_FALSE(after.isNull());
    before.save(QString::fromStdString(artifacts + "/exported-1s-title.png"));
    middle.save(QString::fromStdString(artifacts + "/exported-dissolve-middle.png"));
    after.save(QString::fromStdString(artifacts + "/exported-after-dissolve.png"));
    const auto blueFloor = [](const QImage& image) {
        int lowest = 255;
        for (int y = 8; y < image.height() / 2; y += 4) {
            for (int x = 8; x < image.width() - 8; x += 4) {
                lowest = std::min(lowest, qBlue(image.pixel(x, y)));
            }
        }
        return lowest;
    };
    const auto greenSpread = [](const QImage& image) {
        int low = 255;
        int high = 0;
        for (int y = 8; y < image.height() / 2; y += 4) {
            for (int x = 8; x < image.width() - 8; x += 4) {
                low = std::min(low, qGreen(image.pixel(x, y)));
                high = std::max(high, qGreen(image.pixel(x, y)));
            }
        }
        return high - low;
    };
    EXPECT_LT(blueFloor(before), 60) << "the pattern alone has pixels with little blue";
    EXPECT_GT(blueFloor(middle), 100) << "half of the blue everywhere in the dissolve's middle";
    EXPECT_GT(greenSpread(middle), 60) << "the pattern shows through in the dissolve's middle";
    EXPECT_LT(greenSpread(after), 30) << "the blue alone after the dissolve";
    EXPECT_GT(blueFloor(after), 180);

    // The title's pixels: the exported frame at 1 s differs from the first clip's own frame at 1 s
    // (scaled alike) in a compact bright area, nowhere else.
    const QImage source = FrameAt(pattern, 1.0, *scratch / "source.png").scaled(before.size());
    ASSERT_FALSE(source.isNull());
    int titlePixels = 0;
    for (int y = 0; y < before.height(); y += 2) {
        for (int x = 0; x < before.width(); x += 2) {
            const QRgb a = before.pixel(x, y);
            const QRgb b = source.pixel(x, y);
            const int difference = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
            titlePixels += difference > 150 ? 1 : 0;
        }
    }
    const int sampled = (before.width() / 2) * (before.height() / 2);
    EXPECT_GT(titlePixels, sampled / 1000) << "the title shows over the first clip";
    EXPECT_LT(titlePixels, sampled / 5) << "only the title differs from the clip";

    // ---- a second start opening the project shows the same timeline ----
    // A process of its own: the program's effect catalogue is filled once per process.
    const std::string reopenedJson = *scratch / "reopened.json";
    ScopedEnv project("FW_E2E_SECOND_START", projectFolder.toUtf8().constData());
    ScopedEnv answer("FW_E2E_SECOND_JSON", reopenedJson.c_str());
    ScopedEnv sameHome("FW_E2E_SECOND_HOME", home.c_str());
    const auto [status, output] = RunThisTestProgram(
        {"--gtest_filter=MainRoadTest.DISABLED_SecondStartOpensTheProject", "--gtest_also_run_disabled_tests"});
    ASSERT_EQ(status, 0) << "the second start failed:\n" << output;
    QFile file(QString::fromStdString(reopenedJson));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject reopened = QJsonDocument::fromJson(file.readAll()).object();
    ASSERT_FALSE(reopened.isEmpty());
    ASSERT_TRUE(savedProject.value(QStringLiteral("timeline")).isObject());
    EXPECT_EQ(QJsonDocument(savedProject.value(QStringLiteral("timeline")).toObject()).toJson().toStdString(),
              QJsonDocument(reopened.value(QStringLiteral("timeline")).toObject()).toJson().toStdString())
        << "the reopened project's timeline";
}

// The first steps of the main road as a person takes them in the program: a new project, a 2 s
// test picture with a tone imported through "Add Medias..." and dropped from its tile on the main
// track at 0, Space, the clip's right edge dragged 30 px to the left, Ctrl+Z. The screen is read at
// the widgets' rectangles: the clip's body, the preview while it plays, the time label at the end.
TEST_F(MainRoadTest, ImportDropPlayTrimAndUndo) {
    const std::string clip = *scratch / "picture.mp4";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=2", "-f", "lavfi",
                                   "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2", "-c:v",
                                   "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                                   clip}));
    ASSERT_TRUE(StartWithNewProject(QStringLiteral("Demo")));
    ASSERT_TRUE(SpinUntil([this] { return Table() != nullptr && Table()->isVisible(); }, 10000));
    ASSERT_TRUE(ImportThroughAddMedias(clip));
    ASSERT_EQ(App()->videoGroup()->contents().size(), 1);

    // ---- the tile dropped on the main track at 0; 4 s fill the visible width ----
    View()->timelineArea()->ruler()->fitSizeToTimeRange(0, 4000);
    QTest::qWait(100);
    std::unique_ptr<QMimeData> data;
    ASSERT_TRUE(SpinUntil([&] { return (data = fwtest::FirstTileDragData(View()->libraryPane()->mResourceVC())) != nullptr; },
                          10000));
    ASSERT_TRUE(DropOnTable(*data, MainRowAt(0.0)));
    ASSERT_EQ(MainTrack()->GetChildCount(), 1);
    const double duration = Timeline()->duration();
    EXPECT_NEAR(duration, 2000.0, 50.0);
    LTimelineTableView* table = Table();
    LTimelineRulerView* ruler = table->rulerView();
    const int row = MainRow();
    auto* cell = qobject_cast<LTimelineTableCellView*>(table->viewAtRow(row));
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return !cell->clipCells().empty(); }, 10000)) << "the clip got a view";

    // The body lies from the ruler's x of 0 to its x of 2000 ms, along the middle of the row.
    const int y = RowOnScreen(row, 0.0).y();
    const int x0 = RowOnScreen(row, ruler->posFromMsec(0.0)).x();
    const int x1 = RowOnScreen(row, ruler->posFromMsec(duration)).x();
    ASSERT_GT(x1 - x0, 60) << "a clip wide enough to trim at this scale";
    ASSERT_GE(x0, table->viewport()->mapToGlobal(QPoint(0, 0)).x()) << "time 0 in view";
    // Read within the table's viewport only (the header column lies left of it).
    const int viewportLeft = table->viewport()->mapToGlobal(QPoint(0, 0)).x();
    const auto bodySpan = [&] {
        const QImage screen = ScreenImage();
        return fwtest::BodySpan(PixelsOf(screen), y, std::max(x0 - 20, viewportLeft), x1 + 40);
    };
    std::pair<int, int> span;
    ASSERT_TRUE(SpinUntil(
        [&] {
            span = bodySpan();
            return std::abs(span.first - x0) <= 3 && std::abs(span.second - x1) <= 3;
        },
        10000))
        << "body " << span.first << ".." << span.second << ", expected " << x0 << ".." << x1;
    Shot("clip-dropped");

    // ---- Space plays from the play-head: about a second in the preview shows the test picture's
    // hues; the play ends with 00:00:02.00 in the time label ----
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Space);
    ASSERT_TRUE(SpinUntil([this] { return View()->lastReportedTime() >= 1000.0; }, 40000)) << "it plays";
    QWidget* picture = View()->previewContainer()->holdView();
    ASSERT_NE(picture, nullptr);
    const QRect pictureRect(picture->mapToGlobal(QPoint(0, 0)), picture->size());
    int hues = 0;
    EXPECT_TRUE(SpinUntil(
        [&] {
            const QImage screen = ScreenImage();
            hues = fwtest::PictureHues(PixelsOf(screen), pictureRect.intersected(screen.rect()));
            return hues >= 3;
        },
        10000))
        << "the test picture's hues in the preview: " << hues;
    Shot("playing");
    ASSERT_TRUE(SpinUntil([this] { return View()->macState() == 3; }, 40000)) << "the play reached the end";
    EXPECT_EQ(View()->playerTimeLabel()->text().toStdString(), "00:00:02.00");
    Shot("played");

    // ---- the right edge dragged 30 px to the left (a click selects the clip first) ----
    LTimelineClipView* clipView = cell->clipCells().front();
    const QRect body = clipView->geometry();
    QTest::mouseClick(cell, Qt::LeftButton, {}, body.center());
    Idle();
    const std::string beforeTrim = App()->c_app()->GetProjectJson();
    const QPoint edge(body.right() - 1, body.center().y());
    fwtest::DragInWidget(cell, edge, edge - QPoint(30, 0), 6, [this] { Idle(); });
    const double trimmed = Timeline()->duration();
    EXPECT_NEAR(duration - trimmed, ruler->msecFromPixels(30.0), 40.0) << "30 px give or take a frame";
    EXPECT_NE(App()->c_app()->GetProjectJson(), beforeTrim);
    const int x1Trimmed = RowOnScreen(row, ruler->posFromMsec(trimmed)).x();
    EXPECT_NEAR(x1 - x1Trimmed, 30, ruler->pixelsFromMsec(40.0) + 1.0);
    ASSERT_TRUE(SpinUntil(
        [&] {
            span = bodySpan();
            return std::abs(span.first - x0) <= 3 && std::abs(span.second - x1Trimmed) <= 3;
        },
        10000))
        << "the body " << span.first << ".." << span.second << ", expected " << x0 << ".." << x1Trimmed;
    Shot("trimmed");

    // ---- Ctrl+Z: the project as before the trim, the body its old width ----
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    Idle();
    EXPECT_EQ(App()->c_app()->GetProjectJson(), beforeTrim);
    EXPECT_NEAR(Timeline()->duration(), duration, 0.5);
    EXPECT_TRUE(SpinUntil(
        [&] {
            span = bodySpan();
            return std::abs(span.first - x0) <= 3 && std::abs(span.second - x1) <= 3;
        },
        10000))
        << "the body " << span.first << ".." << span.second << " after the undo, expected " << x0 << ".." << x1;
    Shot("undone");
}

// The titles and the motion editor as a newcomer reaches them, every pointer event sent to the
// top-level window under the pointer: the Titles pane lists the titles the program ships with their
// thumbnails; "Lower Third" dragged onto the timeline becomes a title clip whose panel shows the five
// title modules and whose white text shows in the lower left of the preview. Then the quadrant clip's
// motion editor: one key frame at 0 s, its crop frame dragged onto the red quadrant, Done: the main
// preview shows the red quadrant alone at 0 s and after a seek to 2 s.
TEST_F(MainRoadTest, ShippedTitlesAndAMotionKeyFrameReachThePreview) {
    const std::string clip = *scratch / "quadrants.mp4";
    ASSERT_TRUE(fwtest::RunFfmpeg(
        {"-f", "lavfi", "-i",
         "color=c=red:size=160x90:rate=25:duration=4[a];color=c=lime:size=160x90:rate=25:duration=4[b];"
         "color=c=blue:size=160x90:rate=25:duration=4[c];color=c=0x606060:size=160x90:rate=25:duration=4[d];"
         "[a][b]hstack[t];[c][d]hstack[u];[t][u]vstack[out0]",
         "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip}));
    ASSERT_TRUE(NewProjectWithClipOnTheMainTrack(QStringLiteral("Titles"), clip, 8000));

    // A click of a widget's point through its top-level window.
    const auto click = [](QWidget* widget, QPoint at) {
        QWidget* top = widget->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, at));
    };
    const auto clickCentre = [&](QWidget* widget) { click(widget, widget->rect().center()); };
    const auto red = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; };
    const auto white = [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; };

    // ---- the Titles pane: the shipped titles with their pictures ----
    LSegmentControl* segments = View()->resourceSegment();
    ASSERT_GE(segments->buttons().size(), 3u);
    clickCentre(segments->buttons()[2]);
    ASSERT_TRUE(SpinUntil([&] { return View()->libraryPane()->currentResourceViewIndex() == 2; }, 5000));
    VEResourceViewController* titles = View()->libraryPane()->teResourceVC();
    const std::vector<std::string> shipped{"Plain Title", "Lower Third", "Title and Subtitle", "Fade Title",
                                           "Typewriter"};
    ASSERT_TRUE(SpinUntil(
        [&] {
            const std::string names = Names(titles);
            return std::all_of(shipped.begin(), shipped.end(),
                               [&](const std::string& name) { return names.find(name + ",") != std::string::npos; });
        },
        10000))
        << "the Titles pane lists " << Names(titles);
    {
        // The thumbnails' white letters on their dark ground.
        QWidget* grid = titles->collectionView();
        const QImage screen = ScreenImage();
        const QRect rect = QRect(grid->mapToGlobal(QPoint(0, 0)), grid->size()).intersected(screen.rect());
        int letters = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                letters += white(screen.pixel(x, y)) ? 1 : 0;
            }
        }
        EXPECT_GT(letters, 200) << "the titles' thumbnails show their text";
    }
    Shot("titles-pane");

    // ---- "Lower Third" onto the timeline at 0 s: a title clip with the title panel ----
    std::unique_ptr<QMimeData> lowerThird = fwtest::TileDragData(
        titles, [](const ILibraryNode& node) { return node.name() == QLatin1String("Lower Third"); });
    ASSERT_NE(lowerThird, nullptr);
    const std::string beforeTitle = App()->c_app()->GetProjectJson();
    // Onto the overlay track's row (where the program files titles).
    int overlayRow = -1;
    for (size_t i = 0; i < Timeline()->tracks().size(); ++i) {
        if (Timeline()->tracks()[i]->type() == TRACK_KIND_OVERLAY) {
            overlayRow = static_cast<int>(i);
        }
    }
    ASSERT_GE(overlayRow, 0) << "a new project has an overlay track";
    const QRectF overlayRect = Table()->rectOfRow(overlayRow);
    const QPoint overlayAt = Table()
                                 ->viewportPointFromTable(QPointF(Table()->rulerView()->posFromMsec(0.0) + 21.0,
                                                                  overlayRect.center().y()))
                                 .toPoint();
    ASSERT_TRUE(DropOnTable(*lowerThird, overlayAt));
    ASSERT_NE(App()->c_app()->GetProjectJson(), beforeTitle) << "the title was dropped";
    int titleRow = -1;
    const auto tracks = Timeline()->tracks();
    for (size_t i = 0; i < tracks.size(); ++i) {
        auto* cell = qobject_cast<LTimelineTableCellView*>(Table()->viewAtRow(static_cast<int>(i)));
        if (tracks[i]->type() != TRACK_KIND_VIDEO && cell != nullptr && !cell->clipCells().empty()) {
            titleRow = static_cast<int>(i);
        }
    }
    ASSERT_GE(titleRow, 0) << "a row holds the title clip";
    auto* titleCell = qobject_cast<LTimelineTableCellView*>(Table()->viewAtRow(titleRow));
    Shot("lower-third-dropped");
    click(titleCell, titleCell->clipCells().front()->geometry().center());
    Idle();
    MarkEditorViewController* panel = nullptr;
    ASSERT_TRUE(SpinUntil(
        [&] {
            auto* pane = dynamic_cast<EditorPropertyPane*>(View()->curPropertyVC());
            panel = pane != nullptr ? pane->findChild<MarkEditorViewController*>() : nullptr;
            return panel != nullptr;
        },
        10000))
        << "the title panel; the property pane is "
        << (View()->curPropertyVC() != nullptr ? View()->curPropertyVC()->metaObject()->className() : "none");
    for (int code : {MODULE_TITLE_TEXT, MODULE_TITLE_FILTER, MODULE_TITLE_BORDER, MODULE_TITLE_SHADOW,
                     MODULE_TITLE_CHAR}) {
        EXPECT_NE(panel->moduleWithCode(code), nullptr) << "module " << code;
    }
    // The title asks for "DejaVu Sans", whose regular face is named "Book": that face draws it, not
    // the font with most glyphs.
    auto* textModule = dynamic_cast<SMTextOpt*>(panel->moduleWithCode(MODULE_TITLE_TEXT));
    EXPECT_NE(textModule, nullptr);
    if (textModule != nullptr) {
        EXPECT_EQ(textModule->fontControl()->familyPopupButton()->currentText().toStdString(), "DejaVu Sans");
        EXPECT_EQ(textModule->fontControl()->stylePopupButton()->currentText().toStdString(), "Book");
    }
    // The title's white text in the lower left of the preview at 2 s, none in the upper half.
    SeekPreview(2000.0);
    double lowerLeft = 0.0;
    EXPECT_TRUE(SpinUntil(
        [&] {
            lowerLeft = PreviewShare(QRectF(0.04, 0.7, 0.64, 0.2), white);
            return lowerLeft > 0.02;
        },
        15000))
        << "the lower third's text: " << lowerLeft;
    EXPECT_LT(PreviewShare(QRectF(0.0, 0.0, 1.0, 0.5), white), 0.005);
    Shot("lower-third");

    // ---- the motion editor: one key frame at 0 s on the red quadrant ----
    LTimelineTableCellView* mainCell = qobject_cast<LTimelineTableCellView*>(Table()->viewAtRow(MainRow()));
    ASSERT_NE(mainCell, nullptr);
    click(mainCell, mainCell->clipCells().front()->geometry().center());
    Idle();
    QAbstractButton* motion = View()->findChild<QAbstractButton*>(QStringLiteral("opAdvanceCropButton"));
    ASSERT_NE(motion, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return motion->isEnabled(); }, 5000)) << "Motion is offered for the clip";
    bool edited = false;
    modals.handlers["VESubWindowController"] = [&](QDialog& dialog) {
        auto& sub = dynamic_cast<VESubWindowController&>(dialog);
        QPointer<QDialog> guard(&dialog);
        QTimer::singleShot(0, &dialog, [&, guard] {
            if (guard == nullptr || !QTest::qWaitForWindowExposed(guard.data())) {
                ADD_FAILURE() << "the motion editor never showed";
                return;
            }
            auto* editor = dynamic_cast<VAdvanceCropViewController*>(sub.getViewController());
            if (editor == nullptr ||
                !SpinUntil([&] { return editor->cropPlayer() != nullptr && editor->isPlaying(); }, 10000)) {
                ADD_FAILURE() << "the motion editor did not start";
                guard->done(0);
                return;
            }
            clickCentre(editor->playbackButton());  // pause
            clickCentre(editor->stopButton());      // back to 0 s
            // The picture's rectangle in the source view from its red quadrant, seen whole before a key
            // frame dims what lies outside its crop frame (half the picture, centred).
            QWidget* source = editor->playerGLViews()->holdView();
            QRect redArea;
            SpinUntil(
                [&] {
                    const QImage screen = ScreenImage();
                    const QRect view = QRect(source->mapToGlobal(QPoint(0, 0)), source->size()).intersected(screen.rect());
                    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
                    for (int y = view.top(); y <= view.bottom(); ++y) {
                        for (int x = view.left(); x <= view.right(); ++x) {
                            if (red(screen.pixel(x, y))) {
                                x0 = std::min(x0, x);
                                y0 = std::min(y0, y);
                                x1 = std::max(x1, x);
                                y1 = std::max(y1, y);
                            }
                        }
                    }
                    redArea = x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
                    return redArea.width() > 20;
                },
                15000);
            clickCentre(editor->addPointBtn());
            if (editor->cameraTags().size() != 1) {
                ADD_FAILURE() << "no key frame added";
                guard->done(0);
                return;
            }
            Shot("motion-editor-key-frame");
            if (redArea.width() <= 20) {
                ADD_FAILURE() << "the red quadrant is not in the source view";
                guard->done(0);
                return;
            }
            // From the picture's centre (the frame's middle) to the red quadrant's centre.
            QWidget* top = source->window();
            const QPoint from = top->mapFromGlobal(redArea.bottomRight() + QPoint(1, 1));
            const QPoint to = top->mapFromGlobal(redArea.center());
            QWindow* window = top->windowHandle();
            QTest::mousePress(window, Qt::LeftButton, {}, from);
            for (int i = 1; i <= 10; ++i) {
                QTest::mouseMove(window, from + (to - from) * i / 10, 20);
            }
            QTest::mouseRelease(window, Qt::LeftButton, {}, to, 20);
            Idle();
            edited = SpinUntil(
                [&] {
                    const auto tag = editor->curSelectedTag();
                    return tag != nullptr && editor->tagFrameInfo().isEmpty() && tag->frame().x() < 120.0;
                },
                5000);
            Shot("motion-editor-moved");
            clickCentre(editor->doneButton());
        });
        QTimer::singleShot(60000, &dialog, [guard] {
            if (guard != nullptr && guard->isVisible()) {
                ADD_FAILURE() << "the motion editor did not close";
                guard->done(0);
            }
        });
        return dialog.exec();
    };
    clickCentre(motion);
    modals.handlers.erase("VESubWindowController");
    Idle();
    ASSERT_TRUE(edited) << "the crop frame was dragged onto the red quadrant";

    // The main preview (above the title) shows the red quadrant alone at 0 s and at 2 s.
    for (const double ms : {0.0, 2000.0}) {
        double share = 0.0;
        EXPECT_TRUE(SpinUntil(
            [&] {
                SeekPreview(ms);
                share = PreviewShare(QRectF(0.05, 0.05, 0.9, 0.6), red);
                return share > 0.9;
            },
            15000))
            << "red at " << ms << " ms: " << share;
        Shot("motion-" + std::to_string(static_cast<int>(ms)) + "ms");
    }
}

// Fonts as a person chooses them: the program's own start-up lists the installed fonts in the text
// module's family pop-up (every family fontconfig lists), and Liberation Serif Bold, chosen with the
// family pop-up through the main window (the bold plain text keeps its style), changes the title's
// glyphs in the preview and in an export (read back with FFmpeg and compared with an export in the
// default font).
TEST_F(MainRoadTest, TheInstalledFontsAreListedAndAChosenFontReachesPreviewAndExport) {
    const std::string blue = *scratch / "blue.mp4";
    ASSERT_TRUE(fwtest::MakeColourClipWithTone(blue, "blue", 660, 3.0, "320x180"));
    ASSERT_TRUE(NewProjectWithClipOnTheMainTrack(QStringLiteral("Fonts"), blue, 6000));
    QAbstractButton* text = View()->toolbar()->button(QStringLiteral("opAddTextButton"));
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(text, Qt::LeftButton);
    Idle();

    // Pointer events go to the main window at a widget's point.
    QWindow* window = Window()->windowHandle();
    const auto clickAt = [&](QWidget* widget, QPoint at) {
        QTest::mouseClick(window, Qt::LeftButton, {}, widget->mapTo(Window(), at));
        Idle();
    };
    // The title's clip on the text row, clicked: the text panel with its "Text 1" module.
    TextEditorViewController* panel = OpenTheTextClipsPanel();
    ASSERT_NE(panel, nullptr);
    auto* module = dynamic_cast<SBTextOpt*>(panel->moduleWithCode(MODULE_SUBTITLE_TEXT));
    ASSERT_NE(module, nullptr);
    FontSelectController* fonts = module->fontControl();
    panel->scrollArea()->ensureWidgetVisible(fonts);
    QTest::qWait(200);
    Shot("text-panel");

    // The family pop-up lists every family fontconfig lists (its first name of each font).
    QComboBox* families = fonts->familyPopupButton();
    QStringList listed;
    for (int i = 0; i < families->count(); ++i) {
        listed << families->itemText(i);
    }
    const auto fcList = fwtest::RunCapture({"fc-list", ":", "family"});
    ASSERT_TRUE(fcList.has_value());
    std::set<std::string> expected;
    for (const QString& line : QString::fromStdString(*fcList).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        expected.insert(line.section(QLatin1Char(','), 0, 0).toStdString());
    }
    ASSERT_FALSE(expected.empty());
    for (const char* family : {"DejaVu Sans", "Liberation Serif", "WenQuanYi Zen Hei"}) {
        EXPECT_EQ(expected.count(family), 1u) << family << " installed by the setup script";
    }
    for (const std::string& family : expected) {
        EXPECT_TRUE(listed.contains(QString::fromStdString(family))) << family << " is missing from the pop-up";
    }

    auto* dialogueDoc = dynamic_cast<SubtitleDocPropertyMgrWrapper*>(module->propertyWrapper().get());
    ASSERT_NE(dialogueDoc, nullptr);
    const auto line = [&] { return dialogueDoc->getDialogProperty(0); };

    // The preview's picture now, and how many of its pixels differ from another grab.
    QWidget* picture = View()->previewContainer()->holdView();
    ASSERT_NE(picture, nullptr);
    const auto previewNow = [&] {
        const QImage screen = ScreenImage();
        return screen.copy(QRect(picture->mapToGlobal(QPoint(0, 0)), picture->size()).intersected(screen.rect()));
    };
    const auto differing = [](const QImage& a, const QImage& b, int fromRow) {
        int count = 0;
        for (int y = fromRow; y < std::min(a.height(), b.height()); ++y) {
            for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                count += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 150;
            }
        }
        return count;
    };
    const auto whitePixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                count += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
            }
        }
        return count;
    };
    ASSERT_TRUE(SpinUntil([&] { return whitePixels(previewNow()) > 100; }, 15000)) << "the title in the preview";
    QTest::qWait(300);
    const QImage previewBefore = previewNow();

    // An export of the project as it stands, through the export window; the file's path.
    int exports = 0;
    const auto exportNow = [&](const QString& name) {
        std::string path;
        AnswerExportWindow(
            [&](QPointer<NewExportWndController> guard) {
                const auto& ui = guard->outlets();
                ui.outputFilenameField->selectAll();
                QTest::keyClicks(ui.outputFilenameField, name);
                if (ui.hardwareStateButton->isChecked()) {
                    QTest::mouseClick(ui.hardwareStateButton, Qt::LeftButton);
                }
                path = QDir(ui.outputFolderField->text()).filePath(name + QStringLiteral(".mp4")).toStdString();
                // Return starts the export wherever the focus stands, the folder button's "..." too
                // (it once opened the folder chooser instead).
                ui.outputFolderButton->setFocus();
                QTest::keyClick(guard->windowHandle(), Qt::Key_Return);
            },
            120000);
        QAbstractButton* exportButton = View()->toolbar()->button(QStringLiteral("exportButton"));
        EXPECT_NE(exportButton, nullptr);
        if (exportButton != nullptr) {
            QTest::mouseClick(exportButton, Qt::LeftButton);
        }
        modals.handlers.erase("NewExportWndController");
        Idle();
        ++exports;
        return path;
    };
    const std::string plain = exportNow(QStringLiteral("DefaultFont"));
    ASSERT_FALSE(plain.empty());
    ASSERT_TRUE(fs::exists(plain)) << plain;

    // Liberation Serif from the family pop-up, opened and chosen with the pointer (the pop-up's list
    // is a window of its own).
    const auto choose = [&](QComboBox* combo, const QString& item) {
        panel->scrollArea()->ensureWidgetVisible(combo);
        QTest::qWait(100);
        clickAt(combo, combo->rect().center());
        if (!SpinUntil([&] { return combo->view()->isVisible(); }, 5000)) {
            ADD_FAILURE() << "the pop-up of " << item.toStdString() << " did not open";
            return;
        }
        QAbstractItemView* list = combo->view();
        const int row = combo->findText(item, Qt::MatchExactly);
        if (row < 0) {
            ADD_FAILURE() << item.toStdString() << " is not in the pop-up";
            return;
        }
        const QModelIndex index = list->model()->index(row, combo->modelColumn());
        list->scrollTo(index);
        QTest::qWait(100);
        QWidget* popup = list->window();
        Shot("popup-" + item.toStdString());
        QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {},
                          list->viewport()->mapTo(popup, list->visualRect(index).center()));
        Idle();
        EXPECT_TRUE(SpinUntil([&] { return !combo->view()->isVisible(); }, 5000)) << "the pop-up closes";
        EXPECT_EQ(combo->currentText(), item);
    };
    choose(families, QStringLiteral("Liberation Serif"));
    QStringList styles;
    for (int i = 0; i < fonts->stylePopupButton()->count(); ++i) {
        styles << fonts->stylePopupButton()->itemText(i);
    }
    for (const char* style : {"Regular", "Bold", "Italic", "Bold Italic"}) {
        EXPECT_TRUE(styles.contains(QLatin1String(style))) << style << " in " << styles.join(QLatin1Char(',')).toStdString();
    }
    // The program's plain text is drawn in the regular face (no font name, no bold flag), and the
    // selector shows that face: the new family keeps the style.
    EXPECT_EQ(fonts->stylePopupButton()->currentText(), QStringLiteral("Regular"));
    EXPECT_EQ(line()->fontname(), QStringLiteral("LiberationSerif"));
    EXPECT_EQ(line()->bold(), 0);
    EXPECT_FALSE(fonts->boldButton()->isChecked()) << "the bold toggle follows the style";

    // The preview shows other glyphs; the export too, over the same picture.
    int previewChanged = 0;
    EXPECT_TRUE(SpinUntil(
        [&] {
            previewChanged = differing(previewBefore, previewNow(), 0);
            return previewChanged > 100;
        },
        15000))
        << "pixels changed in the preview: " << previewChanged;
    Shot("serif-preview");
    const std::string serif = exportNow(QStringLiteral("Serif"));
    ASSERT_FALSE(serif.empty());
    ASSERT_TRUE(fs::exists(serif)) << serif;
    const QImage before = FrameAt(plain, 1.0, *scratch / "plain.png");
    const QImage after = FrameAt(serif, 1.0, *scratch / "serif.png");
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(after.isNull());
    before.save(QString::fromStdString(artifacts + "/exported-default-font.png"));
    after.save(QString::fromStdString(artifacts + "/exported-serif.png"));
    EXPECT_GT(whitePixels(before), 50) << "the title in the first export";
    EXPECT_GT(whitePixels(after), 50) << "the title in the second export";
    const int changed = differing(before, after, 0);
    EXPECT_GT(changed, before.width() * before.height() / 500) << "the glyphs changed in the export";
    EXPECT_LT(changed - differing(before, after, before.height() / 2), changed / 20 + 1)
        << "only the title (in the lower half) differs";
    EXPECT_EQ(exports, 2);
}

// The text editor's pickers over the program's plain text: the editor opened from the text panel's
// "Advanced Edit", the "Yellow Caption" template picked from the style tiles and "Right Roll" from
// the animation tiles, every click sent to the editor's window at the tile. The editor's preview
// turns the text yellow and then brings it in from the right; Done shows the yellow text in the main preview; the
// visit is one undo step that brings back the white, still text.
TEST_F(MainRoadTest, TheTextEditorsStyleAndAnimationPickersApplyToTheLineAsOneStep) {
    const std::string blue = *scratch / "blue.mp4";
    ASSERT_TRUE(fwtest::MakeColourClipWithTone(blue, "blue", 660, 6.0, "320x180"));
    ASSERT_TRUE(NewProjectWithClipOnTheMainTrack(QStringLiteral("Pickers"), blue, 8000));
    QAbstractButton* text = View()->toolbar()->button(QStringLiteral("opAddTextButton"));
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(text, Qt::LeftButton);
    Idle();

    const auto click = [this](QWidget* widget, QPoint at) { ClickThroughWindow(widget, at); };
    TextEditorViewController* panel = OpenTheTextClipsPanel();
    ASSERT_NE(panel, nullptr);
    auto* editModule = dynamic_cast<TextEditorOpt*>(panel->moduleWithCode(MODULE_TEXT_EDITOR));
    ASSERT_NE(editModule, nullptr);
    panel->scrollArea()->ensureWidgetVisible(editModule->editBtn());
    QTest::qWait(100);
    auto document = std::dynamic_pointer_cast<SubtitleDocPropertyMgrWrapper>(panel->mediaProperty());
    ASSERT_NE(document, nullptr);
    const auto line = [&] {
        document->reload();
        return document->getDialogProperty(0);
    };
    const std::uint32_t whiteFill = line()->fillColor();
    const int noAnimation = line()->animateType();

    const auto white = [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; };
    const auto yellow = [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 150 && qGreen(p) < 240 && qBlue(p) < 90; };
    // The pixels of a widget's rectangle on the screen that pass `test`, and the mean x of them.
    const auto countIn = [](QWidget* widget, const std::function<bool(QRgb)>& test, double* meanX = nullptr) {
        const QImage screen = ScreenImage();
        const QRect area = QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()).intersected(screen.rect());
        int count = 0;
        double sumX = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (test(screen.pixel(x, y))) {
                    ++count;
                    sumX += x - area.left();
                }
            }
        }
        if (meanX != nullptr) {
            *meanX = count > 0 ? sumX / count : -1.0;
        }
        return count;
    };
    QWidget* mainPicture = View()->previewContainer()->holdView();
    ASSERT_TRUE(SpinUntil([&] { return countIn(mainPicture, white) > 100; }, 15000)) << "the text in the main preview";
    CommandManager& commands = App()->c_app()->GetMainTimeline()->GetCommandManager();
    commands.Clear();

    QString styleName;
    QString animationName;
    int styleTiles = 0;
    int animationTiles = 0;
    int yellowInEditor = 0;
    double earlyX = -1;
    double lateX = -1;
    double pictureWidth = 0;
    int animationChosen = -1;
    bool playedFromStart = false;
    bool opened = false;
    modals.handlers["VESubWindowController"] = [&](QDialog& dialog) {
        auto& sub = dynamic_cast<VESubWindowController&>(dialog);
        QPointer<QDialog> guard(&dialog);
        QTimer::singleShot(0, &dialog, [&, guard] {
            if (guard == nullptr || !QTest::qWaitForWindowExposed(guard.data())) {
                ADD_FAILURE() << "the text editor never showed";
                return;
            }
            opened = true;
            auto* editor = dynamic_cast<JTextEditViewController*>(sub.getViewController());
            if (editor == nullptr || !SpinUntil([&] { return editor->subPlayer() != nullptr; }, 10000)) {
                ADD_FAILURE() << "the text editor's preview did not start";
                guard->done(0);
                return;
            }
            if (editor->isPlaying()) {
                click(editor->playbackButton(), editor->playbackButton()->rect().center());
            }
            QWidget* picture = editor->playerContainer();
            if (!SpinUntil([&] { return countIn(picture, white) > 30; }, 15000)) {
                ADD_FAILURE() << "the text in the editor's preview";
            }
            Shot("text-editor-opened");

            // The style tiles (the first tab): "Yellow Caption", clicked where it is drawn.
            click(editor->styleAniamteSegment(), editor->styleAniamteSegment()->frameOfIndex(0).center().toPoint());
            TextStylePicker* styles = editor->styleCollection();
            styleTiles = styles->numberOfItemsInSection(styles, 0);
            int chosen = -1;
            for (int i = 0; i < styleTiles; ++i) {
                if (TextStylePicker::titleOfStyle(i) == QLatin1String("Yellow Caption")) {
                    chosen = i;
                }
            }
            if (chosen < 0 || !styles->isVisible()) {
                ADD_FAILURE() << "no visible \"Yellow Caption\" tile among " << styleTiles;
                guard->done(0);
                return;
            }
            const QRect tile = styles->viewportRectForItem({0, chosen});
            auto* tileItem = dynamic_cast<JTextStyleViewItem*>(styles->itemAtIndexPath({0, chosen}));
            EXPECT_TRUE(tileItem != nullptr && !tileItem->itemImage().isNull()) << "the template's tile has its picture";
            click(styles->viewport(), tile.center());
            styleName = TextStylePicker::titleOfStyle(chosen);
            EXPECT_EQ(styles->markedIndex(), std::optional<int>(chosen)) << "the tile is marked";
            EXPECT_TRUE(SpinUntil([&] { return (yellowInEditor = countIn(picture, yellow)) > 30; }, 10000))
                << "the text turned yellow in the editor's preview";
            EXPECT_LT(countIn(picture, white), yellowInEditor / 4 + 5);
            Shot("text-editor-yellow-caption");

            // The animation tiles (the second tab): "Right Roll".
            click(editor->styleAniamteSegment(), editor->styleAniamteSegment()->frameOfIndex(1).center().toPoint());
            TextAnimationPicker* animations = editor->animationCollection();
            if (!SpinUntil([&] { return animations->isVisible(); }, 3000)) {
                ADD_FAILURE() << "the animation tiles did not show";
                guard->done(0);
                return;
            }
            animationTiles = animations->numberOfItemsInSection(animations, 0);
            int roll = -1;
            for (int i = 0; i < animationTiles; ++i) {
                if (editor->dialogue()->nameOfAnimation(i) == QLatin1String("Right Roll")) {
                    roll = i;
                }
            }
            if (roll < 0) {
                ADD_FAILURE() << "no \"Right Roll\" tile among " << animationTiles;
                guard->done(0);
                return;
            }
            auto* rollItem = dynamic_cast<JTextAnimateViewItem*>(animations->itemAtIndexPath({0, roll}));
            EXPECT_TRUE(rollItem != nullptr && !rollItem->view().shownImage().isNull()) << "the tile has its picture";
            click(animations->viewport(), animations->viewportRectForItem({0, roll}).center());
            animationName = editor->dialogue()->nameOfAnimation(editor->dialogue()->animateType());
            animationChosen = editor->dialogue()->animateType();
            playedFromStart = editor->isPlaying();
            // Paused, the text is on its way in from the right early in the line and in its place
            // later on.
            if (editor->isPlaying()) {
                click(editor->playbackButton(), editor->playbackButton()->rect().center());
            }
            // The text's mean x in the editor's picture once it passes `test` after a seek to `ms`.
            const auto textXAt = [&](double ms, const std::function<bool(double)>& test) {
                MediaPlayerWrapper* player = editor->subPlayer();
                player->seek(ms);
                player->stateRecovery();
                player->refreshFrame();
                double x = -1;
                SpinUntil([&] { return countIn(picture, yellow, &x) > 30 && test(x); }, 5000);
                return x;
            };
            const int delay = editor->dialogue()->animateDelay();
            const int length = editor->dialogue()->animateTime();
            const double width = picture->width();
            earlyX = textXAt(delay + length * 0.25, [&](double x) { return x > width * 0.6; });
            Shot("text-editor-right-roll-early");
            lateX = textXAt(delay + length + 500.0, [&](double x) { return std::abs(x - width / 2) < width * 0.1; });
            pictureWidth = width;
            Shot("text-editor-right-roll");
            click(editor->doneButton(), editor->doneButton()->rect().center());
        });
        QTimer::singleShot(90000, &dialog, [guard] {
            if (guard != nullptr && guard->isVisible()) {
                ADD_FAILURE() << "the text editor did not close";
                guard->done(0);
            }
        });
        return dialog.exec();
    };
    click(editModule->editBtn(), editModule->editBtn()->rect().center());
    modals.handlers.erase("VESubWindowController");
    Idle();
    ASSERT_TRUE(opened) << "Advanced Edit opened the text editor";
    EXPECT_GE(styleTiles, 5) << "the shipped templates";
    EXPECT_GE(animationTiles, 19) << "None and the built-in animations";
    EXPECT_EQ(styleName.toStdString(), "Yellow Caption");
    EXPECT_EQ(animationName.toStdString(), "Right Roll");
    EXPECT_TRUE(playedFromStart) << "the preview played the animation";
    EXPECT_GT(earlyX, pictureWidth * 0.6) << "early in the line the text is on its way in from the right";
    EXPECT_NEAR(lateX, pictureWidth / 2, pictureWidth * 0.1) << "then it is in its place, centred";
    EXPECT_EQ(line()->fillColor() & 0xFFFFFFu, 0xFFD21Eu) << "the template's fill";
    EXPECT_EQ(line()->animateType(), animationChosen) << "the animation stays after Done";
    // The main preview shows the template's yellow (after the roll has brought the text in).
    EXPECT_TRUE(SpinUntil([&] { return countIn(mainPicture, yellow) > 100; }, 15000)) << "yellow in the main preview";
    Shot("main-preview-yellow-caption");

    // One undo step takes the whole visit back.
    ASSERT_TRUE(commands.CanUndo());
    Table()->setFocus();
    QTest::keyClick(Window()->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    Idle();
    EXPECT_FALSE(commands.CanUndo()) << "the visit was one step";
    EXPECT_EQ(line()->fillColor(), whiteFill);
    EXPECT_EQ(line()->animateType(), noAnimation);
    EXPECT_TRUE(SpinUntil([&] { return countIn(mainPicture, yellow) < 5 && countIn(mainPicture, white) > 100; }, 15000))
        << "the white text back in the main preview";
}

// The second start of the main road, run by it as a process of its own (with the project to open
// and the file for the project's JSON in the environment): the program starts on the same home,
// opens the project as a hand-over from the command line does, shows its timeline with the two clips
// and the transition, and writes the project's JSON for the first process to compare.
TEST_F(MainRoadTest, DISABLED_SecondStartOpensTheProject) {
    const char* project = std::getenv("FW_E2E_SECOND_START");
    const char* json = std::getenv("FW_E2E_SECOND_JSON");
    ASSERT_TRUE(project != nullptr && json != nullptr && std::getenv("FW_E2E_SECOND_HOME") != nullptr)
        << "run only by the main road as its second start";
    ASSERT_TRUE(StartProgram(QString::fromUtf8(project)));
    ASSERT_TRUE(SpinUntil([this] { return App()->hasProject(); }, 30000));
    Idle();
    EXPECT_EQ(Window()->windowTitle(), QStringLiteral("Road.mfw"));
    EXPECT_EQ(MainTrack()->GetChildCount(), 2) << "the two clips";
    EXPECT_EQ(MainTrack()->GetTransitions().size(), 1u) << "the transition between them";
    ASSERT_TRUE(SpinUntil([this] { return Table() != nullptr && Table()->isVisible(); }, 10000));
    QTest::qWait(300);
    Shot("reopened");
    QFile file(QString::fromUtf8(json));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(App()->c_app()->GetProjectJson()));
}

// ---- the program's own windows after a fresh start: what they offer and how they look ----

// The brightest grey level (green channel) within `r` of a screen grab: the colour of the text in it.
int BrightestLevel(const QImage& screen, const QRect& r) {
    int brightest = 0;
    const QRect inside = r.intersected(screen.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            brightest = std::max(brightest, qGreen(screen.pixel(x, y)));
        }
    }
    return brightest;
}

// How far a pixel lies from a colour: the largest difference of its channels.
int Distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The screen rectangle of a widget.
QRect OnScreen(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

class ProgramWindowsTest : public MainRoadTest {
protected:
    QMenu* MenuNamed(const char* name) const {
        return Window()->menuBar()->findChild<QMenu*>(QString::fromLatin1(name));
    }
    // Runs the item `action` of the menu bar's menu `menu` by pointer clicks on the main window's
    // menu bar and the menu; whether both were on screen.
    bool ClickMenuBarItem(const char* menu, QAction* action) {
        QMenu* shown = MenuNamed(menu);
        if (shown == nullptr || action == nullptr || !fwtest::OpenFromMenuBar(Window()->menuBar(), shown)) {
            return false;
        }
        return fwtest::ClickMenuItem(shown, action);
    }
    // Shows a modal window as the program runs it and waits until it is on screen and painted.
    static bool ShowModal(QDialog& dialog) {
        dialog.show();
        const bool exposed = QTest::qWaitForWindowExposed(&dialog);
        QTest::qWait(200);
        return exposed;
    }
    // Runs the shown modal window's own loop and presses Ctrl+W in it, as a person closes a tool
    // window; whether the key closed it (a window still up after five seconds fails and is closed).
    static bool ClosedByCtrlW(QDialog& dialog) {
        QPointer<QDialog> guard(&dialog);
        bool pressed = false;
        QTimer::singleShot(0, &dialog, [guard, &pressed] {
            if (guard != nullptr && QTest::qWaitForWindowExposed(guard.data())) {
                QTest::keyClick(guard->windowHandle(), Qt::Key_W, Qt::ControlModifier);
                pressed = true;
            }
        });
        bool late = false;
        QTimer::singleShot(5000, &dialog, [guard, &late] {
            if (guard != nullptr && guard->isVisible()) {
                late = true;
                guard->done(QDialog::Rejected);
            }
        });
        dialog.exec();
        return pressed && !late;
    }
    // The table row of the first track of `kind` and the viewport point over it at `ms`.
    QPoint RowAt(int kind, double ms) const {
        LTimelineTableView* table = Table();
        const auto tracks = Timeline()->tracks();
        int row = -1;
        for (size_t i = 0; i < tracks.size() && row < 0; ++i) {
            if (tracks[i]->type() == kind) {
                row = static_cast<int>(i);
            }
        }
        EXPECT_GE(row, 0) << "a track of kind " << kind;
        const QRectF r = table->rectOfRow(std::max(row, 0));
        const double x = table->rulerView()->posFromMsec(ms) + 20.0 + 1.0;
        return table->viewportPointFromTable(QPointF(x, r.center().y())).toPoint();
    }
};

// Help offers no item that leads nowhere in a build without the product's site or support address,
// and the shortcuts window shows no guide line then; the program's windows carry its icon (the
// about window draws it) and the hardware pane names the GL renderer as the first-run view does.
TEST_F(ProgramWindowsTest, NoDeadHelpItemsTheProgramIconAndTheRendererInTheHardwarePane) {
    ASSERT_TRUE(SupportMailAddress().isEmpty() && HomePageLink().isEmpty())
        << "this check is about a build without service hosts";
    ASSERT_TRUE(StartWithNewProject(QStringLiteral("Windows")));

    // ---- Help, opened on the menu bar: neither the guide, the home page nor feedback shows ----
    QMenu* help = MenuNamed("helpMenu");
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(fwtest::OpenFromMenuBar(Window()->menuBar(), help));
    Shot("help-menu");
    for (const char* name : {"tag8001", "tag8003", "onAppFeedbackAction"}) {
        QAction* item = delegate->menuAction(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        EXPECT_TRUE(help->actionGeometry(item).isEmpty()) << name << " is shown: " << item->text().toStdString();
    }
    QAction* language = help->findChild<QAction*>(QStringLiteral("languageItem"));
    ASSERT_NE(language, nullptr);
    EXPECT_FALSE(help->actionGeometry(language).isEmpty()) << "the language choice stays";
    QTest::keyClick(help->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(SpinUntil([help] { return !help->isVisible(); }, 3000));

    // ---- the shortcuts window: its list, no guide line ----
    bool shortcutsShown = false;
    modals.handlers["VEAppShortcutsWindowController"] = [&](QDialog& dialog) {
        shortcutsShown = ShowModal(dialog);
        Shot("shortcuts-window");
        auto& window = dynamic_cast<VEAppShortcutsWindowController&>(dialog);
        EXPECT_FALSE(window.shortcutGuideView()->isVisible()) << window.shortcutGuideView()->text().toStdString();
        EXPECT_TRUE(ClosedByCtrlW(dialog)) << "Ctrl+W closes the shortcuts window";
        return QDialog::Rejected;
    };
    ASSERT_TRUE(ClickMenuBarItem("applicationMenu", delegate->menuAction(QStringLiteral("onApplicationShortcuts"))));
    EXPECT_TRUE(SpinUntil([&] { return shortcutsShown; }, 5000)) << "the shortcuts window came up";
    modals.handlers.erase("VEAppShortcutsWindowController");

    // ---- the about window draws the program's icon: the light play mark in the middle, not the
    // blue square drawn when the program has none ----
    EXPECT_FALSE(QApplication::windowIcon().isNull()) << "the program set its window icon";
    bool aboutShown = false;
    modals.handlers["LAboutWindowController"] = [&](QDialog& dialog) {
        aboutShown = ShowModal(dialog);
        auto& about = dynamic_cast<LAboutWindowController&>(dialog);
        const QImage screen = Shot("about-window");
        const QRect icon = OnScreen(about.appIcon());
        const QRgb middle = screen.pixel(icon.center());
        EXPECT_LE(Distance(middle, qRgb(0xeb, 0xeb, 0xeb)), 24) << "the icon's play mark, got " << std::hex << middle;
        const QRgb corner = screen.pixel(icon.left() + icon.width() * 27 / 128, icon.top() + icon.height() / 2);
        EXPECT_LE(Distance(corner, qRgb(0x1e, 0x1e, 0x1e)), 24) << "the icon's dark film edge, got " << std::hex << corner;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Framewick"));
        EXPECT_TRUE(ClosedByCtrlW(dialog)) << "Ctrl+W closes the about window";
        return QDialog::Rejected;
    };
    ASSERT_TRUE(ClickMenuBarItem("applicationMenu", delegate->menuAction(QStringLiteral("onApplicationAbout"))));
    EXPECT_TRUE(SpinUntil([&] { return aboutShown; }, 5000)) << "the about window came up";
    modals.handlers.erase("LAboutWindowController");

    // ---- the preferences' hardware pane, picked in the list: the renderer, not "N/A" ----
    std::string vendor;
    std::string renderer;
    ASSERT_TRUE(CurrentGLRenderer(&vendor, &renderer));
    bool paneShown = false;
    modals.handlers["PWKPreferenceWindowController"] = [&](QDialog& dialog) {
        EXPECT_TRUE(ShowModal(dialog));
        auto& window = dynamic_cast<PWKPreferenceWindowController&>(dialog);
        QListWidget* list = window.preferenceList();
        const int last = list->count() - 1;
        EXPECT_EQ(last, 3) << "four panes";
        const QRect row = list->visualItemRect(list->item(last));
        EXPECT_TRUE(fwtest::ClickThroughWindow(list->viewport(), row.center()));
        auto* pane = dialog.findChild<HADPreferenceViewController*>();
        paneShown = pane != nullptr && SpinUntil([pane] { return pane->isVisible(); }, 5000);
        QTest::qWait(200);
        Shot("hardware-pane");
        if (paneShown) {
            const QString shown = pane->gpuInfoLabel()->text();
            EXPECT_TRUE(shown.startsWith(QString::fromStdString(renderer))) << shown.toStdString() << " / " << renderer;
            EXPECT_TRUE(pane->gpuInfoLabel()->isVisible());
        }
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Preferences"));
        EXPECT_TRUE(ClosedByCtrlW(dialog)) << "Ctrl+W closes the preferences";
        return QDialog::Rejected;
    };
    ASSERT_TRUE(ClickMenuBarItem("applicationMenu", delegate->menuAction(QStringLiteral("onApplicationPreferences"))));
    EXPECT_TRUE(SpinUntil([&] { return paneShown; }, 5000)) << "the hardware pane came up";
    modals.handlers.erase("PWKPreferenceWindowController");
}

// "Add Medias..." opens its panel at home without a videos folder, in the videos folder once there
// is one, and where the last import was chosen after an import. The imported clip, small and
// without colour tags, shows in the preview in the colour FFmpeg reads from it.
TEST_F(ProgramWindowsTest, TheImportPanelStartsInTheVideosFolderThenWhereTheLastImportWas) {
    const std::string media = *scratch / "media";
    fs::create_directories(media);
    const std::string clip = media + "/green.mp4";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=0x20A040:size=320x180:rate=25:duration=1", "-c:v",
                                   "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip}));
    ASSERT_TRUE(StartWithNewProject(QStringLiteral("Import")));
    // The panel's folder as it opened, then `answer` given to it.
    const auto openPanel = [this](const std::function<int(QDialog&)>& answer) {
        QString opened;
        bool imported = false;
        QObject context;
        NotificationCenter::defaultCenter().observe(QStringLiteral("AddMediaResourceDidFinish"), &context,
                                                    [&imported](QObject*, const QVariantMap&) { imported = true; });
        menus.answer = fwtest::PickAddMedias;
        int result = QDialog::Rejected;
        modals.handlers["LibraryOpenPanel"] = [&](QDialog& dialog) {
            opened = fwtest::OpenPanelFolder(dialog);
            result = answer(dialog);
            return result;
        };
        EXPECT_TRUE(fwtest::ClickThroughWindow(View()->libraryPane()->addSourceButton()));
        EXPECT_TRUE(SpinUntil([&] { return !opened.isEmpty(); }, 10000)) << "the open panel came up";
        if (result == QDialog::Accepted) {
            EXPECT_TRUE(SpinUntil([&] { return imported; }, 60000)) << "the import ended";
        }
        Idle();
        menus.answer = nullptr;
        modals.handlers.erase("LibraryOpenPanel");
        return opened.toStdString();
    };
    const auto cancel = [](QDialog&) { return QDialog::Rejected; };
    // The program keeps its outputs in the videos folder (made at the start); a user without one
    // gets home.
    const std::string home = fs::canonical(this->home).string();
    EXPECT_EQ(openPanel(cancel), home + "/Videos");
    fs::remove_all(home + "/Videos");
    EXPECT_EQ(openPanel(cancel), home) << "no videos folder: home";
    fs::create_directories(home + "/Videos");
    EXPECT_EQ(openPanel([clip](QDialog& dialog) { return fwtest::OpenInFilePanel(dialog, clip); }), home + "/Videos");
    ASSERT_TRUE(SpinUntil([this] { return App()->videoGroup()->contents().size() == 1; }, 20000)) << "imported";
    Idle();
    EXPECT_EQ(openPanel(cancel), fs::canonical(media).string()) << "where the last import was chosen";

    // The clip on the main track: the preview's middle shows FFmpeg's colour of it, within a few levels.
    std::unique_ptr<QMimeData> data;
    ASSERT_TRUE(SpinUntil([&] { return (data = fwtest::FirstTileDragData(View()->libraryPane()->mResourceVC())) != nullptr; },
                          10000));
    ASSERT_TRUE(DropOnTable(*data, MainRowAt(0.0)));
    const QImage decoded = FrameAt(clip, 0.2, *scratch / "decoded.png");
    ASSERT_FALSE(decoded.isNull());
    const QRgb expected = decoded.pixel(decoded.width() / 2, decoded.height() / 2);
    QWidget* picture = View()->previewContainer()->holdView();
    ASSERT_NE(picture, nullptr);
    QRgb shown = 0;
    EXPECT_TRUE(SpinUntil(
        [&] {
            shown = ScreenImage().pixel(OnScreen(picture).center());
            return Distance(shown, expected) <= 4;
        },
        10000))
        << "the preview shows " << std::hex << shown << " for " << expected;
    Shot("untagged-clip-in-preview");
}

// The audio export window over a clip with sound: the row's tick box shows ticked and unticked, the
// text of an unticked row is grey, a click on the box ticks it again and Start exports; the written
// file has the usual permissions of a new file.
TEST_F(ProgramWindowsTest, AudioExportRowsShowTheirTickBoxAndTheExportIsReadableByAll) {
    const std::string clip = *scratch / "tone.mp4";
    ASSERT_TRUE(fwtest::MakeColourClipWithTone(clip, "gray", 440, 2.0, "320x180"));
    ASSERT_TRUE(StartWithNewProject(QStringLiteral("Sound")));
    ASSERT_TRUE(SpinUntil([this] { return Table() != nullptr && Table()->isVisible(); }, 10000));
    ASSERT_TRUE(ImportThroughAddMedias(clip));
    std::unique_ptr<QMimeData> data;
    ASSERT_TRUE(SpinUntil([&] { return (data = fwtest::FirstTileDragData(View()->libraryPane()->mResourceVC())) != nullptr; },
                          10000));
    ASSERT_TRUE(DropOnTable(*data, MainRowAt(0.0)));
    ASSERT_EQ(MainTrack()->GetChildCount(), 1);

    const mode_t mask = ::umask(0);
    ::umask(mask);
    std::string written;
    bool checked = false;
    modals.handlers["ExportAudioWndController"] = [&](QDialog& dialog) {
        auto& window = dynamic_cast<ExportAudioWndController&>(dialog);
        EXPECT_TRUE(ShowModal(dialog));
        AudioTrackCellView* row = window.cellAt(0);
        if (row == nullptr) {
            ADD_FAILURE() << "no track row";
            return static_cast<int>(QDialog::Rejected);
        }
        QCheckBox* box = row->checkButton;
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator(box->mapToGlobal(box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).topLeft()),
                              box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).size());
        // The row's background beside its texts, its box's outline ring and inside, its name's text.
        const auto look = [&](const char* step) {
            QTest::qWait(150);
            const QImage screen = Shot(step);
            const QRgb background = screen.pixel(row->mapToGlobal(QPoint(row->width() - 4, row->height() / 2)));
            int ring = 0;
            int ringTotal = 0;
            int inside = 0;
            int white = 0;
            for (int y = indicator.top(); y <= indicator.bottom(); ++y) {
                for (int x = indicator.left(); x <= indicator.right(); ++x) {
                    const QRgb p = screen.pixel(x, y);
                    const bool edge = x <= indicator.left() + 1 || x >= indicator.right() - 1 || y <= indicator.top() + 1 ||
                                      y >= indicator.bottom() - 1;
                    if (edge) {
                        ++ringTotal;
                        ring += Distance(p, background) >= 40 ? 1 : 0;
                    } else {
                        inside += Distance(p, background) >= 40 ? 1 : 0;
                        white += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200 ? 1 : 0;
                    }
                }
            }
            struct Look {
                QRgb background;
                int ring, ringTotal, inside, white, text;
            };
            return Look{background, ring, ringTotal, inside, white, BrightestLevel(screen, OnScreen(row->textField))};
        };
        // A fresh track is not ticked: an outlined box on the row, grey text, Start off.
        EXPECT_TRUE(box->isVisible());
        EXPECT_FALSE(box->isChecked());
        const auto unticked = look("audio-export-unticked");
        EXPECT_GE(unticked.ring, unticked.ringTotal / 2) << "the empty box's outline on the row";
        EXPECT_EQ(unticked.white, 0) << "no tick";
        EXPECT_NEAR(unticked.text, 0x80, 12) << "the unticked row's text is grey";
        EXPECT_FALSE(window.startButton()->isEnabled());
        // A click on the box through the window ticks it: a filled box with a white tick on the
        // ticked row's background, light text, Start on.
        EXPECT_TRUE(fwtest::ClickThroughWindow(box, box->mapFromGlobal(indicator.center())));
        EXPECT_TRUE(SpinUntil([&] { return window.trackList()[0]->isExportAudio() && window.startButton()->isEnabled(); },
                              3000));
        const auto ticked = look("audio-export-ticked");
        EXPECT_LE(Distance(ticked.background, qRgb(0x2b, 0x2b, 0x2b)), 2) << "the ticked row's background";
        EXPECT_GE(ticked.ring, ticked.ringTotal / 3) << "the box's edge on the row";
        EXPECT_GE(ticked.inside, indicator.width() * indicator.height() / 3) << "the ticked box's fill";
        EXPECT_GE(ticked.white, 4) << "the tick";
        EXPECT_NEAR(ticked.text, 0xCC, 12) << "the ticked row's text";
        written = QDir(window.outputFolderField()->text())
                      .filePath(window.outputFilenameField()->text() + QStringLiteral(".mp3"))
                      .toStdString();
        checked = true;
        QPointer<ExportAudioWndController> guard(&window);
        // Start once the window runs its own loop, which the export's end closes.
        QTimer::singleShot(0, &window, [guard] {
            if (guard != nullptr) {
                EXPECT_TRUE(fwtest::ClickThroughWindow(guard->startButton()));
            }
        });
        QTimer::singleShot(60000, &window, [guard] {
            if (guard != nullptr && guard->isVisible()) {
                ADD_FAILURE() << "the audio export did not end";
                guard->done(0);
            }
        });
        return dialog.exec();
    };
    // The toolbar's button for extracting the sound opens it (pressed once the current events are
    // done: the window's own clicks must not run inside another click's delivery).
    QAbstractButton* speech = View()->toolbar()->button(QStringLiteral("opExportAudioButton"));
    ASSERT_NE(speech, nullptr);
    QTimer::singleShot(0, speech, &QAbstractButton::click);
    ASSERT_TRUE(SpinUntil([&] { return checked && modals.seen.back() == QStringLiteral("ExportAudioWndController") &&
                                       QApplication::activeModalWidget() == nullptr; },
                          90000));
    modals.handlers.erase("ExportAudioWndController");
    ASSERT_TRUE(checked) << "the audio export window came up";
    ASSERT_TRUE(fs::exists(written)) << written;
    struct stat info = {};
    ASSERT_EQ(::stat(written.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask) << "the usual permissions of a new file";
}

// The audio editor's channel header: Mute switches that channel off (the title greys) and the saved
// audio has that channel silent while the other keeps its sound.
TEST_F(ProgramWindowsTest, TheAudioEditorsChannelMuteSilencesThatChannelInTheSavedAudio) {
    const std::string tone = *scratch / "tone.m4a";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-ac", "2",
                                   "-c:a", "aac", "-b:a", "128k", tone}));
    ASSERT_TRUE(StartWithNewProject(QStringLiteral("Mute")));
    ASSERT_TRUE(SpinUntil([this] { return Table() != nullptr && Table()->isVisible(); }, 10000));
    ASSERT_TRUE(ImportThroughAddMedias(tone));
    std::unique_ptr<QMimeData> data;
    ASSERT_TRUE(SpinUntil([&] { return (data = fwtest::FirstTileDragData(View()->libraryPane()->mResourceVC())) != nullptr; },
                          10000));
    ASSERT_TRUE(DropOnTable(*data, RowAt(TRACK_KIND_AUDIO, 0.0)));
    LTimelineTableView* table = Table();
    LTimelineClipView* clipView = nullptr;
    ASSERT_TRUE(SpinUntil(
        [&] {
            for (int row = 0; row < static_cast<int>(Timeline()->tracks().size()); ++row) {
                auto* cell = qobject_cast<LTimelineTableCellView*>(table->viewAtRow(row));
                if (cell != nullptr && Timeline()->tracks()[static_cast<size_t>(row)]->type() == TRACK_KIND_AUDIO &&
                    !cell->clipCells().empty()) {
                    clipView = cell->clipCells().front();
                }
            }
            return clipView != nullptr;
        },
        10000));
    bool saved = false;
    modals.handlers["LAudioEditorController"] = [&](QDialog& dialog) {
        auto& editor = dynamic_cast<LAudioEditorController&>(dialog);
        dialog.show();
        dialog.move(0, 0);
        if (!QTest::qWaitForWindowExposed(&dialog) ||
            !SpinUntil([&] { return editor.waveManager()->loadSucceeded() && editor.progressOverlay()->isHidden(); },
                       30000)) {
            ADD_FAILURE() << "the editor did not load";
            editor.setQuitType(LAudioEditorController::kDiscard);
            editor.closeDirectly();
            return dialog.result();
        }
        QTest::qWait(200);
        VEHeaderItemAudioEditorViewController* fl = editor.channelHeader(0);
        if (fl == nullptr) {
            ADD_FAILURE() << "no first channel";
            editor.setQuitType(LAudioEditorController::kDiscard);
            editor.closeDirectly();
            return dialog.result();
        }
        QPushButton* mute = fl->trackMuteButton();
        // Its whole title shows.
        EXPECT_GE(mute->width(), mute->fontMetrics().horizontalAdvance(mute->text()) + 8) << mute->text().toStdString();
        EXPECT_TRUE(fwtest::ClickThroughWindow(mute));
        QTest::qWait(150);
        const QImage screen = Shot("channel-muted");
        EXPECT_TRUE(mute->isChecked());
        EXPECT_FALSE(fl->trackTitleButton()->isChecked()) << "the channel is switched off";
        EXPECT_FALSE(editor.waveManager()->trackAtIndexIsEnabled(0));
        EXPECT_TRUE(editor.waveManager()->trackAtIndexIsEnabled(1));
        EXPECT_NEAR(BrightestLevel(screen, OnScreen(fl->trackTitleButton())), 0x80, 12) << "the title greys";
        saved = fwtest::ClickThroughWindow(editor.button(QStringLiteral("exportButton")));
        SpinUntil([&] { return !dialog.isVisible(); }, 30000);
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the editor did not close after saving";
            editor.setQuitType(LAudioEditorController::kDiscard);
            editor.closeDirectly();
        }
        return dialog.result();
    };
    // A right press on the clip opens its menu; the button comes up and the item is chosen, as a
    // person picks it from the open menu.
    QPoint inWindow;
    QWindow* mainWindow = fwtest::TopWindowOf(clipView, inWindow, clipView->rect().center());
    ASSERT_NE(mainWindow, nullptr);
    bool chosen = false;
    menus.answer = [&](QMenu& menu) {
        QTest::mouseRelease(mainWindow, Qt::RightButton, Qt::NoModifier, inWindow);
        for (QAction* action : menu.actions()) {
            if (!action->isSeparator() && action->data().toInt() == mediaclip::kTagAudioEditor) {
                chosen = true;
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no Audio Editor item";
    };
    QTest::mousePress(mainWindow, Qt::RightButton, Qt::NoModifier, inWindow);
    ASSERT_TRUE(chosen) << "the clip's menu offered the audio editor";
    menus.answer = nullptr;
    modals.handlers.erase("LAudioEditorController");
    ASSERT_TRUE(saved);
    Idle();
    // The clip now plays the saved file: its muted left channel is silent, its right sounds.
    const std::vector<TimelineClipMirror*> clips = [&] {
        for (const auto& track : Timeline()->tracks()) {
            if (track->type() == TRACK_KIND_AUDIO && !track->contents().empty()) {
                return track->contents();
            }
        }
        return std::vector<TimelineClipMirror*>();
    }();
    ASSERT_EQ(clips.size(), 1u);
    ASSERT_TRUE(SpinUntil([&] { return clips.front()->mediaFilePath().toStdString() != tone; }, 10000));
    const std::string saved_file = clips.front()->mediaFilePath().toStdString();
    const auto samples = fwtest::RunCapture({"ffmpeg", "-v", "error", "-i", saved_file, "-ss", "0.2", "-t", "1.5", "-f",
                                             "s16le", "-acodec", "pcm_s16le", "-ac", "2", "-"});
    ASSERT_TRUE(samples.has_value() && samples->size() > 40000u);
    double sum[2] = {0.0, 0.0};
    const auto* pcm = reinterpret_cast<const int16_t*>(samples->data());
    const size_t count = samples->size() / 2;
    for (size_t i = 0; i + 1 < count; i += 2) {
        sum[0] += static_cast<double>(pcm[i]) * pcm[i];
        sum[1] += static_cast<double>(pcm[i + 1]) * pcm[i + 1];
    }
    const double left = std::sqrt(sum[0] / static_cast<double>(count / 2));
    const double right = std::sqrt(sum[1] / static_cast<double>(count / 2));
    EXPECT_LT(left, 30.0) << "the muted left channel is silent";
    EXPECT_GT(right, 1000.0) << "the right channel keeps its tone";
}

}  // namespace
