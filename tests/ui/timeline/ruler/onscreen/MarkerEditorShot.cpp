// The marker editor in a real window on the private X server: it shows a clip bookmark's name, time
// and colour, its seven colour buttons in order on the screen, and writes the colour at once and
// the name on Done.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <array>
#include <cstdlib>
#include <memory>

#include "controls/LColorButton.h"
#include "model/TMBookmark.h"
#include "timeline/MarkerEditorWindowController.h"
#include "timeline/TimelineBookmarkWrapper.h"
// Xlib's macros clash with names of Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

bool MarkerEditorShotNear(const std::array<int, 3>& c, const QColor& want, int tolerance) {
    return std::abs(c[0] - want.red()) <= tolerance && std::abs(c[1] - want.green()) <= tolerance &&
           std::abs(c[2] - want.blue()) <= tolerance;
}

struct RecordingHandler : MarkerEditorHandler {
    void performDeleteAction(TimelineBookmarkWrapper* tag) override { deleted = tag; }
    void updateTimelineTag(TimelineBookmarkWrapper* tag) override { updated = tag; }
    TimelineBookmarkWrapper* deleted = nullptr;
    TimelineBookmarkWrapper* updated = nullptr;
};

class MarkerEditorShot : public XScreenTest {};

TEST_F(MarkerEditorShot, ShowsTheBookmarkWritesColourAtOnceAndNameOnDone) {
    TMBookmark bookmark;
    bookmark.SetTitle("Intro");
    bookmark.SetStartTime(2500.0);
    auto tag = TimelineBookmarkWrapper::tagWithCTag(&bookmark, nullptr);
    RecordingHandler handler;

    MarkerEditorWindowController editor;
    editor.loadWindowWithHandler(&handler, tag, false);
    editor.move(0, 0);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));

    EXPECT_EQ(editor.nameField()->text(), QStringLiteral("Intro"));
    EXPECT_EQ(editor.timeValueLabel()->text(), QStringLiteral("00:00:02.500"));
    // The bookmark's own colour (0x0b7ff2) is none of the seven: red is on.
    EXPECT_TRUE(editor.colorButton(0)->state());
    for (int i = 1; i < MarkerEditorWindowController::kColorCount; ++i) {
        EXPECT_FALSE(editor.colorButton(i)->state()) << i;
    }
    // A clip's bookmark shows the clip's picture.
    EXPECT_TRUE(editor.thumbnailView()->isVisible());

    // The seven colours on the screen, in order, at the buttons' centres.
    const QPoint origin = editor.mapToGlobal(QPoint(0, 0));
    std::unique_ptr<WindowPixels> shot;
    const bool seen = QTest::qWaitFor(
        [&] {
            XSync(x, kXlibFalse);
            shot = std::make_unique<WindowPixels>(x, DefaultRootWindow(x), origin.x() + editor.width(),
                                                  origin.y() + editor.height());
            if (!shot->valid()) {
                return false;
            }
            for (int i = 0; i < MarkerEditorWindowController::kColorCount; ++i) {
                const QPoint centre = origin + editor.colorButton(i)->geometry().center();
                if (!MarkerEditorShotNear(shot->rgb(centre.x(), centre.y()), MarkerEditorWindowController::colorSchemas()[static_cast<size_t>(i)], 8)) {
                    return false;
                }
            }
            return true;
        },
        5000);
    EXPECT_TRUE(seen) << "the seven colour buttons never showed their colours in order";

    // Blue reaches the model at once, before Done.
    QTest::mouseClick(editor.colorButton(5), Qt::LeftButton);
    EXPECT_EQ(bookmark.GetBackgroundColor().GetValue(), 0x007AFFFFU);
    EXPECT_TRUE(editor.colorButton(5)->state());
    EXPECT_FALSE(editor.colorButton(0)->state());

    editor.nameField()->selectAll();
    QTest::keyClicks(editor.nameField(), QStringLiteral("Chorus"));
    EXPECT_EQ(bookmark.GetTitle(), "Intro");  // nothing before Done
    QTest::mouseClick(editor.doneButton(), Qt::LeftButton);
    EXPECT_EQ(bookmark.GetTitle(), "Chorus");
    EXPECT_EQ(handler.updated, tag.get());
    EXPECT_EQ(handler.deleted, nullptr);
    EXPECT_FALSE(editor.isVisible());
}

}  // namespace
