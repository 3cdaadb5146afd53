// The colour editor opened from the real main window on a private X server: a lavfi clip of four
// quadrants (red, lime, blue, grey 96) imported and dropped on the main track, selected, and the
// toolbar's Color opening "Color Editor" on it. A drag of the exposure slider brightens the grey
// quadrant; Done brightens it in the main preview; one Undo brings it back; a second visit closed
// with Don't Save leaves the preview and the undo stack alone. The screen is read back at the
// preview's rectangle.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QTest>

#include <algorithm>
#include <array>
#include <cfloat>

#include "EditorCoordinationFixture.h"
#include "attr/CVideoAttribute.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "gl/ShaderCompiler.h"
#include "controls/CellSlider.h"
#include "controls/ColorUICustomSlider.h"
#include "library/VEResourceViewController.h"
#include "model/MainTimeline.h"
#include "model/VideoTrack.h"
#include "shell/EditorLaunchers.h"
#include "shell/EditorLibraryPane.h"
#include "shell/EditorProjectLoader.h"
#include "shell/EditorTimelineWidgets.h"
#include "shell/SubEditorWindows.h"
#include "shell/VE2ViewController.h"
#include "subeditors/VESubWindowController.h"
#include "subeditors/colour/VColorViewController.h"
#include "support/MediaFixtures.h"
#include "support/ScriptedAlerts.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableView.h"
#include "MainWindowScreen.h"

namespace {

using shelltest::EditorCoordinationFixture;

// Plays one long user session in which the steps share the window, the main view, the timeline
// table and the undo stack. OpenWithDemo fills `view` and `table`, which the other helpers
// dereference, so it comes first. GreyInPreview finds the quadrant once, and PreviewLevel then
// rereads that same rectangle after each edit. RunColourEditor installs a handler for modal
// dialogs, clicks the toolbar button and calls the test's lambda while the editor is open. Grey96
// accepts 86 to 106 per channel, which leaves room for encoding and YUV conversion.
bool Grey96(const std::array<int, 3>& rgb) {
    return std::abs(rgb[0] - 96) <= 10 && std::abs(rgb[1] - 96) <= 10 && std::abs(rgb[2] - 96) <= 10;
}

class ColourEditorMainWindowTest : public MainWindowScreen<EditorCoordinationFixture> {
protected:
    bool OpenWithDemo() {
        // The built-in filters' programs, as the program's effect loader compiles them at start-up.
        ShaderCompiler::instance().makeCurrent();
        // Compiling GL programs needs a current context, hence the makeCurrent and doneCurrent
        // around this call.
        CVideoAttribute::createBuiltinPrograms();
        ShaderCompiler::instance().doneCurrent();
        // Short-circuits: if the window does not open, the timeline is not loaded and `view` and
        // `table` stay null.
        return MainWindowScreen::OpenWithDemo() && this->LoadDemoTimeline(view, table);
    }
    std::unique_ptr<QMimeData> FirstTileDragData() const {
        return fwtest::FirstTileDragData(view->libraryPane()->mResourceVC());
    }
    // The grey quadrant's rectangle in the main preview (empty until it shows).
    QRect GreyInPreview() {
        QWidget* picture = view->previewContainer()->holdView();
        // The grab is read in the window's coordinates, so the picture's origin is mapped to the
        // window first.
        const QRect area(picture->mapTo(window.get(), QPoint(0, 0)), picture->size());
        std::unique_ptr<WindowPixels> pixels = Grab();
        // The bounds start inverted. With no match the width test below computes -1 - INT32_MAX,
        // which still fits an int and is far below 10, so the result is the empty rectangle.
        int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (Grey96(pixels->rgb(x, y))) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
            }
        }
        // This is the bounding box of the matching pixels, so it relies on the other quadrants and
        // the surround holding no such grey. A box under 12 pixels either way counts as not shown
        // yet.
        return x1 - x0 > 10 && y1 - y0 > 10 ? QRect(QPoint(x0, y0), QPoint(x1, y1)) : QRect();
    }
    // The mean level over the middle half of `area` of a window's pixels.
    static double MeanLevel(const WindowPixels& pixels, const QRect& area) {
        // A quarter is cut from each side to keep the blurred borders with the neighbouring
        // quadrants out. An 80x60 area at (100, 100) is read as 40x30 from (120, 115).
        const QRect inner = area.adjusted(area.width() / 4, area.height() / 4, -area.width() / 4, -area.height() / 4);
        double sum = 0;
        int n = 0;
        for (int y = inner.top(); y <= inner.bottom(); ++y) {
            for (int x = inner.left(); x <= inner.right(); ++x) {
                const std::array<int, 3> rgb = pixels.rgb(x, y);
                sum += (rgb[0] + rgb[1] + rgb[2]) / 3.0;
                ++n;
            }
        }
        // An empty rectangle runs neither loop, so this guards the division by zero.
        return n > 0 ? sum / n : 0.0;
    }
    // Takes a fresh grab per call, so that polling it sees new frames. `grey` is in window
    // coordinates, as GreyInPreview returns it.
    double PreviewLevel(const QRect& grey) { return MeanLevel(*Grab(), grey); }
    // Runs the colour editor's window as the toolbar opens it; `inside` plays the user.
    bool RunColourEditor(QAbstractButton* colour, const std::function<void(VESubWindowController&,
                                                                           VColorViewController&)>& inside) {
        bool opened = false;
        // The handler captures this function's locals by reference, so it must be removed again
        // before the function returns.
        modals.answer = [&](QDialog& dialog) {
            auto* sub = qobject_cast<VESubWindowController*>(&dialog);
            if (sub == nullptr) {
                // A dialog of another type is turned down unshown and `opened` stays false, which
                // fails the caller's assertion.
                return static_cast<int>(QDialog::Rejected);
            }
            opened = true;
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Color Editor"));
            // Qt ignores a change of modality on a visible window, so it is set before show().
            dialog.setWindowModality(Qt::ApplicationModal);
            dialog.show();
            if (!QTest::qWaitForWindowExposed(&dialog)) {
                ADD_FAILURE() << "the colour editor's window was not exposed";
                return static_cast<int>(QDialog::Rejected);
            }
            // The cast is unchecked and rests on the colour editor's window hosting a
            // VColorViewController.
            auto* editor = static_cast<VColorViewController*>(sub->getViewController());
            // `inside` works the sliders and reads the property list, so it waits for both the
            // player and the property manager.
            if (!SpinUntil([&] { return editor->colorPlayer() != nullptr && editor->propertyMgr() != nullptr; },
                           10000)) {
                ADD_FAILURE() << "the colour player did not start";
            } else {
                inside(*sub, *editor);
            }
            // Closing may take a few turns of the event loop after the lambda's last click, hence
            // the bounded wait.
            SpinUntil([&] { return !dialog.isVisible(); }, 5000);
            if (dialog.isVisible()) {
                // After reporting the failure the window is closed here, so the handler can return
                // and the test can go on.
                ADD_FAILURE() << "the colour editor's window stayed open";
                sub->setQuitType(1);
                dialog.close();
            }
            // Done and Don't Save both end in this same code; the test tells them apart by the
            // project and the preview.
            return static_cast<int>(QDialog::Accepted);
        };
        // The handler has to run inside this click, because the next line removes it and `opened`
        // is returned soon after.
        QTest::mouseClick(colour, Qt::LeftButton);
        modals.answer = nullptr;
        Idle();
        return opened;
    }

    VE2ViewController* view = nullptr;
    LTimelineTableView* table = nullptr;
};

TEST_F(ColourEditorMainWindowTest, ExposureDraggedInTheColourEditorBrightensTheMainPreviewAndUndoTakesItBack) {
    ASSERT_TRUE(OpenWithDemo());
    const int row = RowOfType(TRACK_KIND_VIDEO);
    ASSERT_GE(row, 0);
    const std::string clip = scratch / "quadrants.mp4";
    // Two rows of two 160x120 tiles give a 320x240 picture with the grey at the bottom right. 0x60
    // is 96, the level Grey96 looks for.
    ASSERT_TRUE(fwtest::RunFfmpeg(
        {"-f", "lavfi", "-i",
         "color=c=red:size=160x120:rate=25:duration=2[a];color=c=lime:size=160x120:rate=25:duration=2[b];"
         "color=c=blue:size=160x120:rate=25:duration=2[c];color=c=0x606060:size=160x120:rate=25:duration=2[d];"
         "[a][b]hstack[t];[c][d]hstack[u];[t][u]vstack[out0]",
         "-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
         "yuv420p", "-c:a", "aac", "-shortest", clip}));
    ASSERT_TRUE(ImportThroughAddMedias(clip, view->libraryPane()->addSourceButton()));
    std::unique_ptr<QMimeData> data;
    // The library tile appears some time after the import, so the drag data is asked for until it
    // is not null.
    ASSERT_TRUE(SpinUntil(
        [&] {
            data = FirstTileDragData();
            return data != nullptr;
        },
        10000));
    const QRectF rowRect = table->rectOfRow(row);
    // The drop point is one point right of 0 ms on the ruler and halfway down the row. It is
    // converted to viewport coordinates because the drag events go to the viewport.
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
    // A clip view's geometry is relative to its parent cell, so its centre can be clicked on the
    // cell directly.
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->clipCells().front()->geometry().center());
    Idle();
    ASSERT_NE(view->userSelectedMedia(), nullptr);
    auto* colour = view->findChild<QAbstractButton*>(QStringLiteral("opColorEditorButton"));
    ASSERT_NE(colour, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return colour->isEnabled(); }, 5000)) << "Color is offered for the selected clip";

    QRect grey;
    ASSERT_TRUE(SpinUntil(
        [&] {
            grey = GreyInPreview();
            return !grey.isEmpty();
        },
        15000))
        << "the grey quadrant in the main preview";
    const double before = PreviewLevel(grey);
    EXPECT_NEAR(before, 96.0, 5.0);
    CommandManager& undo = wrapper->c_app()->GetMainTimeline()->GetCommandManager();
    // Taken after the import and the drop, so later comparisons concern what the editor visits
    // add.
    const bool couldUndo = undo.CanUndo();

    SubEditorWindows subEditors;
    // The launchers are given the address of a local object; the test's last line takes it back
    // before the object goes out of scope.
    view->launchers()->setWindows(&subEditors);
    double inEditor = 0.0;
    ASSERT_TRUE(RunColourEditor(colour, [&](VESubWindowController& sub, VColorViewController& editor) {
        (void)sub;
        // Playback is stopped first so that the slider is dragged over a still picture.
        if (editor.isPlaying()) {
            editor.playbackButton()->click();
        }
        CellSlider* slider = editor.lightRowOfEntry(2)->slider;
        const int y = slider->height() / 2;
        const QPoint from(slider->width() / 2, y), to(slider->width() * 3 / 4, y);
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 8; ++i) {
            // Eight small moves make a real drag. On a slider 200 wide the pointer goes from 100
            // to 150, with the first move landing on 106; the waits let the events through.
            QTest::mouseMove(slider, from + (to - from) * i / 8);
            QTest::qWait(15);
        }
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, to);
        // Read before Done is clicked, since Done ends the editor.
        inEditor = editor.colorPropertyList()[2].value;
        // An enabled Undo button shows that the drag has been recorded as a step, which must
        // happen before Done. A timeout here is not reported by itself.
        SpinUntil([&] { return editor.undoButton()->isEnabled(); }, 5000);
        QTest::mouseClick(editor.applyButton(), Qt::LeftButton);
    }));
    EXPECT_GT(inEditor, 35.0);
    double after = 0.0;
    EXPECT_TRUE(SpinUntil(
        [&] {
            after = PreviewLevel(grey);
            // From a start of 96 the quadrant must reach at least 126.
            return after >= before + 30.0;
        },
        10000))
        << "Done brightened the main preview's grey quadrant: " << before << " -> " << after;
    ASSERT_TRUE(undo.CanUndo());
    // click() does nothing on a disabled button, so the button is enabled by hand first.
    view->opUndoButton()->setEnabled(true);
    view->opUndoButton()->click();
    Idle();
    double undone = 0.0;
    EXPECT_TRUE(SpinUntil(
        [&] {
            undone = PreviewLevel(grey);
            // A leftover bright frame cannot pass: even from a start of 91 the brightened level
            // was at least 121, while this accepts 93 to 99.
            return std::abs(undone - 96.0) <= 3.0;
        },
        10000))
        << "one Undo brought it back: " << undone;
    // If nothing could be undone before the visit, a second step left by the editor would show
    // here as CanUndo still being true.
    EXPECT_EQ(undo.CanUndo(), couldUndo);

    // A second visit: contrast moved, then Don't Save.
    const std::string project = wrapper->c_app()->GetProjectJson();
    ScriptedAlerts alerts;
    alerts.answers.push_back(SubWindowClosing::DontSave);
    ASSERT_TRUE(RunColourEditor(colour, [&](VESubWindowController& sub, VColorViewController& editor) {
        // The white balance sliders' titles and values read clear of the scale: no tick's pure
        // white inside their text rectangles (the texts are light grey at most), ticks beside them.
        QCoreApplication::processEvents();
        // Waits until the server has handled the drawing requests. The grab below is of the
        // editor's own window, so slider positions are mapped to `sub`.
        XSync(display(), kXlibFalse);
        const WindowPixels dialog(display(), static_cast<Window>(sub.winId()), sub.width(), sub.height());
        for (const int tag : {0, 1}) {
            ColorUICustomSlider* slider = editor.whiteBalanceSlider(tag);
            // A failed ASSERT in here leaves just this lambda; RunColourEditor then waits five
            // seconds and closes the window itself.
            ASSERT_TRUE(slider->isVisible()) << tag;
            const QPoint at = slider->mapTo(&sub, QPoint(0, 0));
            const auto white = [&](const QRectF& area) {
                int n = 0;
                // toAlignedRect rounds outwards, so pixels partly covered by the text rectangle
                // are checked too.
                const QRect r = area.toAlignedRect().translated(at);
                for (int y = r.top(); y <= r.bottom(); ++y) {
                    for (int x = r.left(); x <= r.right(); ++x) {
                        const std::array<int, 3> c = dialog.rgb(x, y);
                        n += c[0] >= 248 && c[1] >= 248 && c[2] >= 248 ? 1 : 0;
                    }
                }
                return n;
            };
            const std::string title = slider->title().toStdString();
            // Without this, an empty title rectangle would make the count of zero white pixels
            // below pass for nothing.
            EXPECT_GT(slider->titleRect().width(), 15) << title;
            // Three points either side of the texts: no tick stands against a first or last letter.
            EXPECT_EQ(white(slider->titleRect().adjusted(-3, 0, 3, 0)), 0) << "tick white at \"" << title << "\"";
            EXPECT_EQ(white(slider->valueRect().adjusted(-3, 0, 3, 0)), 0) << "tick white at the value of \"" << title << "\"";
            const QVector<QRectF> ticks = slider->track().ticksClearOf({slider->titleRect(), slider->valueRect()});
            ASSERT_FALSE(ticks.isEmpty());
            // The counterpart to the zero counts: ticks really are drawn in this white, so finding
            // none behind the texts means something.
            EXPECT_GT(white(ticks.back()), 2) << "the scale's ticks beside the texts show";
        }
        sub.setAlertService(&alerts);
        QLineEdit* field = editor.lightRowOfEntry(4)->field;
        field->setText(QStringLiteral("80"));
        // setText does not emit editingFinished, so the signal is sent by hand to commit the value
        // as Enter would.
        Q_EMIT field->editingFinished();
        sub.close();
    }));
    EXPECT_EQ(alerts.texts.size(), 1u) << "the close asked";
    EXPECT_EQ(wrapper->c_app()->GetProjectJson(), project) << "Don't Save left the project";
    EXPECT_EQ(undo.CanUndo(), couldUndo);
    // Gives a wrongly applied change time to reach the screen; an immediate grab could still show
    // the old frame.
    QTest::qWait(300);
    EXPECT_NEAR(PreviewLevel(grey), 96.0, 3.0);
    view->launchers()->setWindows(nullptr);
}

}  // namespace
