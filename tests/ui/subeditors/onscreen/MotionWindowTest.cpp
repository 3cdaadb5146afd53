// The motion editor opened from the real main window on a private X server: a lavfi clip of four
// quadrants (red, lime, blue, grey 96) dropped on the main track and selected; the toolbar's Motion
// opens "Motion Editor" on it. A key frame at 0 s whose crop frame is dragged in the preview onto
// the red quadrant, a second one at the clip's end moved onto the grey quadrant by typing its centre
// into the detail row's frame popover: the result view shows red at 0 s, grey at the end and a mixture at 2 s, and the
// ruler shows flags 1 and 2. Done animates the main preview (red at 0 s, grey at 3.96 s); one Undo
// brings the four quadrants back; a second visit inserting a preset and closed with Don't Save
// leaves the preview and the undo stack alone. Pixels are read back at the widgets' rectangles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <functional>

#include "EditorCoordinationFixture.h"
#include "attr/CVideoAttribute.h"
#include "base/BuildPlace.h"
#include "bridge/SubChangeCommands.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "subeditors/crop/CommandWrapper.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "bridgeviews/MediaPlayerSplitViewContianer.h"
#include "controls/LStepperField.h"
#include "gl/CVideoFilterMgr.h"
#include "gl/ShaderCompiler.h"
#include "library/VEResourceViewController.h"
#include "model/MainTimeline.h"
#include "shell/EditorLaunchers.h"
#include "shell/EditorLibraryPane.h"
#include "shell/EditorProjectLoader.h"
#include "shell/EditorTimelineWidgets.h"
#include "shell/SubEditorWindows.h"
#include "shell/VE2ViewController.h"
#include "subeditors/VESubWindowController.h"
#include "subeditors/motion/CameraFrameViewController.h"
#include "subeditors/motion/KeyFrameTableCell.h"
#include "subeditors/motion/VAdvanceCropPresetItem.h"
#include "subeditors/motion/VAdvanceCropViewController.h"
#include "support/LibraryToTimeline.h"
#include "support/MediaFixtures.h"
#include "support/PixelExtent.h"
#include "support/ScriptedAlerts.h"
#include "timeline/ClipThumbnailTasks.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableView.h"
#include "vfilter/CMotionPreset.h"
#include "MainWindowScreen.h"

namespace {

using shelltest::EditorCoordinationFixture;
using Rgb = std::array<int, 3>;

bool MotionWindowNear(const Rgb& rgb, int r, int g, int b, int slack) {
    return std::abs(rgb[0] - r) <= slack && std::abs(rgb[1] - g) <= slack && std::abs(rgb[2] - b) <= slack;
}
bool MotionWindowRed(const Rgb& rgb) { return MotionWindowNear(rgb, 255, 0, 0, 40); }
bool MotionWindowGrey(const Rgb& rgb) { return MotionWindowNear(rgb, 0x60, 0x60, 0x60, 24); }
bool FlagBlue(const Rgb& rgb) { return MotionWindowNear(rgb, 0x29, 0x5e, 0xd9, 40); }

// The shares of red and grey among the picture's samples inside `area` (black letterbox left out).
struct Shares {
    double red = 0.0;
    double grey = 0.0;
    int picture = 0;
};
Shares SharesIn(const WindowPixels& pixels, const QRect& area) {
    Shares s;
    int red = 0, grey = 0;
    const QRect inner = area.adjusted(4, 4, -4, -4);
    for (int y = inner.top(); y <= inner.bottom(); y += 3) {
        for (int x = inner.left(); x <= inner.right(); x += 3) {
            const Rgb rgb = pixels.rgb(x, y);
            if (std::max({rgb[0], rgb[1], rgb[2]}) < 24) {
                continue;
            }
            ++s.picture;
            red += MotionWindowRed(rgb) ? 1 : 0;
            grey += MotionWindowGrey(rgb) ? 1 : 0;
        }
    }
    if (s.picture * 4 >= (inner.width() / 3) * (inner.height() / 3)) {
        s.red = static_cast<double>(red) / s.picture;
        s.grey = static_cast<double>(grey) / s.picture;
    }
    return s;
}

class MotionWindowTest : public MainWindowScreen<EditorCoordinationFixture> {
protected:
    void SetUp() override {
        // The motion presets come from the staged resources, as the program finds its own.
        CVideoFilterMgr::instance().setApplicationPaths(std::string(FW_TEST_STAGE_DIR) + "/",
                                                        std::string(FW_TEST_STAGE_DIR) + "/share/framewick", "");
        CMotionPreset::unload();
        // The key-frame changes are recorded through the clip's wrapper, as the program sets it up.
        SetSubChangeCommandMaker([](const QVariantMap& arguments, IVideoAttribute* attribute, unsigned event) {
            CommandWrapper built(arguments, attribute, event);
            return built.takeCommand();
        });
        MainWindowScreen::SetUp();
    }
    void TearDown() override {
        MainWindowScreen::TearDown();
        CVideoFilterMgr::instance().setApplicationPaths("", "", "");
        CMotionPreset::unload();
        SetSubChangeCommandMaker(nullptr);
    }
    bool OpenWithDemo() {
        ShaderCompiler::instance().makeCurrent();
        CVideoAttribute::createBuiltinPrograms();
        ShaderCompiler::instance().doneCurrent();
        return MainWindowScreen::OpenWithDemo() && this->LoadDemoTimeline(view, table);
    }
    std::unique_ptr<QMimeData> FirstTileDragData() const {
        return fwtest::FirstTileDragData(view->libraryPane()->mResourceVC());
    }
    // The quadrant clip (4 s, 320 x 240) imported, dropped on the main row and selected.
    void PrepareClip() {
        const int row = RowOfType(TRACK_KIND_VIDEO);
        ASSERT_GE(row, 0);
        const std::string clip = scratch / "quadrants.mp4";
        ASSERT_TRUE(fwtest::RunFfmpeg(
            {"-f", "lavfi", "-i",
             "color=c=red:size=160x120:rate=25:duration=4[a];color=c=lime:size=160x120:rate=25:duration=4[b];"
             "color=c=blue:size=160x120:rate=25:duration=4[c];color=c=0x606060:size=160x120:rate=25:duration=4[d];"
             "[a][b]hstack[t];[c][d]hstack[u];[t][u]vstack[out0]",
             "-f", "lavfi", "-i", "sine=frequency=440:duration=4", "-c:v", "libx264", "-preset", "ultrafast",
             "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", clip}));
        ASSERT_TRUE(ImportThroughAddMedias(clip, view->libraryPane()->addSourceButton()));
        std::unique_ptr<QMimeData> data;
        ASSERT_TRUE(SpinUntil(
            [&] {
                data = FirstTileDragData();
                return data != nullptr;
            },
            10000));
        const QRectF rowRect = table->rectOfRow(row);
        const QPoint drop =
            table->viewportPointFromTable(QPointF(table->rulerView()->posFromMsec(0.0) + 1.0, rowRect.center().y()))
                .toPoint();
        ASSERT_TRUE(fwtest::DragAndDrop(table->viewport(), *data, drop, 40, [this] {
            Idle();
            QCoreApplication::processEvents();
        }));
        auto* cell = qobject_cast<LTimelineTableCellView*>(table->viewAtRow(row));
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(SpinUntil([&] { return !cell->clipCells().empty(); }, 10000));
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->clipCells().front()->geometry().center());
        Idle();
        ASSERT_NE(view->userSelectedMedia(), nullptr);
        motion = view->findChild<QAbstractButton*>(QStringLiteral("opAdvanceCropButton"));
        ASSERT_NE(motion, nullptr);
        ASSERT_TRUE(SpinUntil([&] { return motion->isEnabled(); }, 5000)) << "Motion is offered for the clip";
    }
    // The main preview at timeline time `ms`, read back.
    Shares PreviewAt(double ms) {
        MediaPlayerWrapper* player = view->currPlayer();
        player->seek(ms);
        player->stateRecovery();
        player->refreshFrame();
        QTest::qWait(150);
        QWidget* picture = view->previewContainer()->holdView();
        return SharesIn(*Grab(), InWindow(picture));
    }
    bool WaitPreview(double ms, const std::function<bool(const Shares&)>& test, Shares* last) {
        return SpinUntil(
            [&] {
                *last = PreviewAt(ms);
                return test(*last);
            },
            15000);
    }
    // Runs the motion editor's window as the toolbar opens it; `inside` plays the user.
    bool RunMotionEditor(const std::function<void(VESubWindowController&, VAdvanceCropViewController&)>& inside) {
        bool opened = false;
        modals.answer = [&](QDialog& dialog) {
            auto* sub = qobject_cast<VESubWindowController*>(&dialog);
            if (sub == nullptr) {
                return static_cast<int>(QDialog::Rejected);
            }
            opened = true;
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Motion Editor"));
            dialog.setWindowModality(Qt::ApplicationModal);
            dialog.show();
            if (!QTest::qWaitForWindowExposed(&dialog)) {
                ADD_FAILURE() << "the motion editor's window was not exposed";
                return static_cast<int>(QDialog::Rejected);
            }
            dialog.move(0, 0);
            auto* editor = dynamic_cast<VAdvanceCropViewController*>(sub->getViewController());
            if (editor == nullptr ||
                !SpinUntil([&] { return editor->cropPlayer() != nullptr && editor->isPlaying(); }, 10000)) {
                ADD_FAILURE() << "the motion editor did not start";
            } else {
                QTest::mouseClick(editor->playbackButton(), Qt::LeftButton);  // pause on a frame
                inside(*sub, *editor);
            }
            SpinUntil([&] { return !dialog.isVisible(); }, 5000);
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the motion editor's window stayed open";
                sub->setQuitType(1);
                dialog.close();
            }
            return static_cast<int>(QDialog::Accepted);
        };
        QTest::mouseClick(motion, Qt::LeftButton);
        modals.answer = nullptr;
        Idle();
        return opened;
    }
    std::unique_ptr<WindowPixels> GrabOf(QWidget* top) {
        QCoreApplication::processEvents();
        XSync(display(), kXlibFalse);
        return std::make_unique<WindowPixels>(display(), static_cast<Window>(top->winId()), top->width(), top->height());
    }
    static QRect In(QWidget* top, QWidget* w) { return QRect(w->mapTo(top, QPoint(0, 0)), w->size()); }

    VE2ViewController* view = nullptr;
    LTimelineTableView* table = nullptr;
    QAbstractButton* motion = nullptr;
};

TEST_F(MotionWindowTest, KeyFramesOnRedAndGreyAnimateThePreviewAndDoneIsOneUndoStep) {
    ASSERT_TRUE(OpenWithDemo());
    PrepareClip();
    ASSERT_FALSE(HasFatalFailure());
    Shares shares;
    ASSERT_TRUE(WaitPreview(0.0, [](const Shares& s) { return s.red > 0.15 && s.red < 0.4 && s.grey > 0.15; }, &shares))
        << "the four quadrants in the main preview: red " << shares.red << " grey " << shares.grey;
    CommandManager& undo = wrapper->c_app()->GetMainTimeline()->GetCommandManager();
    const bool couldUndo = undo.CanUndo();
    SubEditorWindows subEditors;
    view->launchers()->setWindows(&subEditors);

    Shares atStart, atEnd, atMiddle;
    std::vector<QString> flagNames;
    int bluePixelsAtFlags = 0;
    bool thumbnails = false;
    int stripRed = 0;
    int stripGrey = 0;
    ASSERT_TRUE(RunMotionEditor([&](VESubWindowController& sub, VAdvanceCropViewController& editor) {
        MediaPlayerSplitViewContianer* views = editor.playerGLViews();
        QWidget* source = views->holdView();
        QWidget* result = views->secondHoldView();
        ASSERT_NE(source, nullptr);
        ASSERT_NE(result, nullptr);
        // Key frame 1 at 0 s.
        QTest::mouseClick(editor.stopButton(), Qt::LeftButton);
        QTest::mouseClick(editor.addPointBtn(), Qt::LeftButton);
        ASSERT_EQ(editor.cameraTags().size(), 1);
        ASSERT_NE(editor.curSelectedTag(), nullptr);

        // The whole picture first (a new key frame crops nothing): its red quadrant gives the
        // picture's rectangle in the source view.
        QRect red, grey;
        ASSERT_TRUE(SpinUntil(
            [&] {
                auto pixels = GrabOf(&sub);
                red = PixelExtent(*pixels, In(&sub, source), MotionWindowRed);
                grey = PixelExtent(*pixels, In(&sub, source), MotionWindowGrey);
                return pixels->valid() && red.width() > 20 && !grey.isEmpty() && grey.center().x() > red.center().x() + 20;
            },
            15000))
            << "the four quadrants in the source view";
        const QPoint origin = source->mapTo(&sub, QPoint(0, 0));
        const QRectF picture(QPointF(red.topLeft() - origin), QSizeF(2.0 * red.width(), 2.0 * red.height()));
        const double scale = picture.width() / 320.0;
        // A crop centre (pixels, y from the bottom edge) in the source view.
        auto inView = [&](QPointF centre) {
            return QPointF(picture.left() + centre.x() * scale, picture.bottom() - centre.y() * scale).toPoint();
        };
        auto drag = [&](QPoint from, QPoint to) {
            QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, from);
            for (int i = 1; i <= 10; ++i) {
                QTest::mouseMove(source, from + (to - from) * i / 10);
                QTest::qWait(20);
            }
            QTest::mouseRelease(source, Qt::LeftButton, Qt::NoModifier, to);
        };
        auto settled = [&](const std::function<bool(const QRectF&)>& test) {
            return SpinUntil(
                [&] {
                    const auto tag = editor.curSelectedTag();
                    return tag != nullptr && editor.tagFrameInfo().isEmpty() && test(tag->frame());
                },
                5000);
        };
        // The bottom-right handle dragged in: a smaller frame.
        drag(picture.bottomRight().toPoint() - QPoint(1, 1), picture.center().toPoint());
        ASSERT_TRUE(settled([](const QRectF& f) { return f.width() < 200.0; })) << "the frame was resized";
        // The frame dragged by its middle onto the red quadrant (centre 80, 180).
        drag(inView(editor.curSelectedTag()->frame().topLeft()), inView(QPointF(80.0, 180.0)));
        ASSERT_TRUE(settled([](const QRectF& f) {
            return std::abs(f.x() - 80.0) < 12.0 && std::abs(f.y() - 180.0) < 12.0;
        })) << "the frame on the red quadrant: " << editor.curSelectedTag()->frame().x() << ","
            << editor.curSelectedTag()->frame().y();

        // Key frame 2 at the clip's end, moved onto the grey quadrant in the frame popover: the
        // quadrant diagonally opposite the red one, in the crop's own coordinates (y counts from
        // the picture's bottom edge: the grey quadrant's centre is (240, 60)).
        const QRectF first = editor.curSelectedTag()->frame();
        const QPointF greyCentre(320.0 - first.x(), 240.0 - first.y());
        EXPECT_NEAR(greyCentre.x(), 240.0, 12.0);
        EXPECT_NEAR(greyCentre.y(), 60.0, 12.0);
        QTest::mouseClick(editor.nextTagBtn(), Qt::LeftButton);
        EXPECT_EQ(editor.curSelectedTag(), nullptr) << "no key frame after the first: the clip's end";
        QTest::mouseClick(editor.addPointBtn(), Qt::LeftButton);
        ASSERT_EQ(editor.cameraTags().size(), 2);
        ASSERT_TRUE(editor.bottomViewContainer()->isVisible()) << "the detail row shows the chosen key frame";
        KeyFrameTableCell* detail = editor.listModeBar()->detailCell();
        ASSERT_NE(detail, nullptr);
        QTest::mouseClick(detail->frameEditButton(), Qt::LeftButton);
        ASSERT_TRUE(SpinUntil([&] { return detail->popover() != nullptr && detail->popover()->isVisible(); }, 3000));
        CameraFrameViewController* frame = detail->frameViewController();
        ASSERT_NE(frame, nullptr);
        const QString x = QString::number(std::lround(greyCentre.x()));
        const QString y = QString::number(std::lround(greyCentre.y()));
        for (const auto& [field, text] : {std::pair{frame->xStepperField(), x}, std::pair{frame->yStepperField(), y}}) {
            QLineEdit* edit = field->stepperValueField();
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, text);
            QTest::keyClick(edit, Qt::Key_Return);
        }
        detail->popover()->hide();
        Idle();
        ASSERT_EQ(editor.cameraTags().size(), 2);
        EXPECT_NEAR(editor.cameraTags()[1]->frame().x(), std::lround(greyCentre.x()), 1.0);
        EXPECT_NEAR(editor.cameraTags()[1]->frame().y(), std::lround(greyCentre.y()), 1.0);

        // The result view at 0 s, at the end and at 2 s.
        auto resultShares = [&](Shares* out, const std::function<bool(const Shares&)>& test) {
            return SpinUntil(
                [&] {
                    *out = SharesIn(*GrabOf(&sub), In(&sub, result));
                    return test(*out);
                },
                10000);
        };
        editor.selectCameraTag(editor.cameraTags()[0]);
        EXPECT_TRUE(resultShares(&atStart, [](const Shares& s) { return s.red > 0.9; })) << atStart.red;
        editor.selectCameraTag(editor.cameraTags()[1]);
        EXPECT_TRUE(resultShares(&atEnd, [](const Shares& s) { return s.grey > 0.9; })) << atEnd.grey;
        // A click on the strip at 2 s.
        CropPicDocView* strip = editor.documentView();
        const QPoint at2s(static_cast<int>(editor.rulerView()->posFromMsec(2000.0)), strip->height() / 2);
        editor.scrollView()->ensureVisible(at2s.x(), at2s.y());
        QTest::mouseClick(strip, Qt::LeftButton, {}, at2s);
        EXPECT_NEAR(editor.rulerView()->msecFromPos(editor.rulerView()->markerLocation()), 2000.0, 40.0);
        EXPECT_TRUE(resultShares(&atMiddle, [](const Shares& s) { return s.red < 0.8 && s.grey < 0.8 && s.picture > 0; }))
            << atMiddle.red << " " << atMiddle.grey;

        // The ruler's flags 1 and 2, drawn in the key frames' blue.
        for (const auto& tag : editor.cameraTags()) {
            flagNames.push_back(tag->name());
        }
        auto pixels = GrabOf(&sub);
        const QRect ruler = In(&sub, editor.rulerView());
        for (const auto& tag : editor.cameraTags()) {
            const int x = ruler.left() + static_cast<int>(editor.rulerView()->posFromMsec(tag->time()) -
                                                          editor.scrollView()->horizontalScrollBar()->value());
            const QRect around(x - 10, ruler.top(), 20, ruler.height());
            bluePixelsAtFlags += PixelExtent(*pixels, around.intersected(ruler), FlagBlue).isEmpty() ? 0 : 1;
        }
        thumbnails = editor.timelineScreenshot() != nullptr && !editor.timelineScreenshot()->screenshots().empty();
        // The strip under the ruler shows those pictures: the quadrants' red and grey in its frame
        // band (between the 19-point title band and the 34-point wave band), where the band alone
        // is 0x1A1A1A.
        SpinUntil(
            [&] {
                auto strip = GrabOf(&sub);
                const QRect shown = In(&sub, editor.scrollView()->viewport());
                const QRect band = In(&sub, editor.documentView()).adjusted(0, 19, 0, -34).intersected(shown);
                stripRed = 0;
                stripGrey = 0;
                for (int y = band.top(); y <= band.bottom(); y += 2) {
                    for (int x = band.left(); x <= band.right(); x += 2) {
                        const Rgb rgb = strip->rgb(x, y);
                        stripRed += MotionWindowRed(rgb) ? 1 : 0;
                        stripGrey += MotionWindowGrey(rgb) ? 1 : 0;
                    }
                }
                return stripRed > 20 && stripGrey > 20;
            },
            15000);
        QTest::mouseClick(editor.doneButton(), Qt::LeftButton);
    }));
    EXPECT_EQ(flagNames, (std::vector<QString>{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(bluePixelsAtFlags, 2) << "both flags drawn on the ruler";
    EXPECT_TRUE(thumbnails) << "the strip received the clip's thumbnails";
    EXPECT_GT(stripRed, 20) << "the strip shows the pictures' red quadrant";
    EXPECT_GT(stripGrey, 20) << "and their grey one";

    EXPECT_TRUE(WaitPreview(0.0, [](const Shares& s) { return s.red > 0.9; }, &shares)) << "red at 0 s: " << shares.red;
    EXPECT_TRUE(WaitPreview(3960.0, [](const Shares& s) { return s.grey > 0.9; }, &shares))
        << "grey at 3.96 s: " << shares.grey;
    ASSERT_TRUE(undo.CanUndo());
    view->opUndoButton()->setEnabled(true);
    view->opUndoButton()->click();
    Idle();
    for (double ms : {0.0, 3960.0}) {
        EXPECT_TRUE(WaitPreview(ms, [](const Shares& s) { return s.red > 0.15 && s.red < 0.4 && s.grey > 0.15; }, &shares))
            << "one Undo: the four quadrants at " << ms << " ms: red " << shares.red << " grey " << shares.grey;
    }
    EXPECT_EQ(undo.CanUndo(), couldUndo);

    // A second visit inserting a preset, closed with Don't Save.
    const std::string project = wrapper->c_app()->GetProjectJson();
    ScriptedAlerts alerts;
    alerts.answers.push_back(SubWindowClosing::DontSave);
    size_t inserted = 0;
    ASSERT_TRUE(RunMotionEditor([&](VESubWindowController& sub, VAdvanceCropViewController& editor) {
        sub.setAlertService(&alerts);
        QTest::mouseClick(editor.stopButton(), Qt::LeftButton);
        int zoom = -1;
        for (int i = 0; i < editor.cropPresetDatas().size(); ++i) {
            zoom = editor.cropPresetDatas()[i].ID() == QStringLiteral("zoom_in") ? i : zoom;
        }
        ASSERT_GE(zoom, 0) << "the zoom_in preset is offered";
        MouseTrackingCollectionView* tiles = editor.cropPresetCollectionView();
        const QRect tile = tiles->viewportRectForItem(CVIndexPath{0, zoom});
        QTest::mouseMove(tiles->viewport(), tile.center());
        Idle();
        const QPoint insert = VAdvanceCropPresetItem::InsertButtonRect(QRectF(tile)).center().toPoint();
        QTest::mouseMove(tiles->viewport(), insert);
        QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {}, insert);
        inserted = static_cast<size_t>(editor.cameraTags().size());
        sub.close();
    }));
    EXPECT_GT(inserted, 0u) << "the preset's key frames";
    EXPECT_EQ(alerts.texts.size(), 1u) << "the close asked";
    EXPECT_EQ(wrapper->c_app()->GetProjectJson(), project) << "Don't Save left the project";
    EXPECT_EQ(undo.CanUndo(), couldUndo);
    EXPECT_TRUE(WaitPreview(0.0, [](const Shares& s) { return s.red > 0.15 && s.red < 0.4 && s.grey > 0.15; }, &shares))
        << "the preview as before: red " << shares.red;
    view->launchers()->setWindows(nullptr);
}

}  // namespace
