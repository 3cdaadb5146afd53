// The file-loading window: its progress bar, its message panel (red plain lines, OK ending the sheet
// with the stored code) and, as the editor's load sheet, a bar that never goes back while opening a
// project and the continuation chosen by the code.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>

#include "SpineFixture.h"
#include "controls/LFileLoadWindowController.h"
#include "shell/EditorProjectLoader.h"
#include "shell/FileLoadSheet.h"
#include "shell/VE2ViewController.h"

namespace {

TEST(SpineFileLoadWindow, ProgressAndMessages) {
    EXPECT_EQ(LFileLoadWindowController::MessagePanelFrame(QRect(100, 100, 400, 200), QSize(460, 260)),
              QRect(70, 70, 460, 260));
    // On a screen: centred where that fits, moved onto the screen where the centred frame leaves it.
    struct Case {
        QRect window;
        QRect frame;
    };
    const QRect screen(0, 24, 1280, 776);
    for (const Case& c : {Case{QRect(100, 100, 400, 200), QRect(70, 70, 460, 260)},
                          Case{QRect(430, 30, 420, 160), QRect(410, 24, 460, 260)},
                          Case{QRect(-20, 300, 420, 160), QRect(0, 250, 460, 260)},
                          Case{QRect(900, 700, 420, 160), QRect(820, 540, 460, 260)}}) {
        const QRect frame = LFileLoadWindowController::MessagePanelFrame(c.window, QSize(460, 260), screen);
        EXPECT_EQ(frame, c.frame) << c.window.x() << "," << c.window.y();
        EXPECT_TRUE(screen.contains(frame)) << c.window.x() << "," << c.window.y();
    }

    QWidget parent;
    parent.resize(800, 600);
    parent.show();
    LFileLoadWindowController window;
    std::vector<int> codes;
    window.beginSheetWithCode(&parent, [&codes](int code) { codes.push_back(code); });
    EXPECT_EQ(window.parentWindow(), &parent);
    EXPECT_EQ(window.windowModality(), Qt::WindowModal);
    window.setIndicatorValue(0.426);
    EXPECT_DOUBLE_EQ(window.indicatorValue(), 0.426);
    // Escape while the operation runs does nothing.
    window.reject();
    EXPECT_TRUE(window.isSheetShown());

    // Two messages: two red lines, the first above the second; markup stays text.
    window.showMessageAndWait({"Missing file a.mp4", "<b>broken</b> b.mov"}, -1002);
    EXPECT_FALSE(window.normalMessageView()->isVisible());
    EXPECT_TRUE(window.errorMessageView()->isVisible());
    EXPECT_EQ(window.size(), window.errorMessageView()->size());
    QTextDocument* text = window.textView()->document();
    ASSERT_EQ(text->blockCount(), 2);
    EXPECT_EQ(text->firstBlock().text(), "Missing file a.mp4");
    EXPECT_EQ(text->lastBlock().text(), "<b>broken</b> b.mov");
    EXPECT_EQ(window.textView()->palette().color(QPalette::Text), QColor(0xff, 0x3b, 0x30));
    EXPECT_EQ(window.textView()->font().pointSize(), 13);
    EXPECT_EQ(window.response(), -1002);
    EXPECT_TRUE(codes.empty()) << "it waits for OK";
    window.okButton()->click();
    EXPECT_EQ(codes, (std::vector<int>{-1002}));
    EXPECT_FALSE(window.isSheetShown());

    // No messages: the empty panel; OK still ends with the code.
    LFileLoadWindowController empty;
    empty.beginSheetWithCode(&parent, [&codes](int code) { codes.push_back(code); });
    empty.showMessageAndWait({}, 0);
    EXPECT_EQ(empty.textView()->toPlainText(), "");
    empty.reject();  // Escape acts as OK now
    EXPECT_EQ(codes, (std::vector<int>{-1002, 0}));
}

class SpineLoadSheetTest : public SpineFixture {
protected:
    void Ready() {
        ASSERT_TRUE(LaunchToWindow());
        loader = delegate->videoEditorController()->videoEditorView()->projectLoader();
        loader->setScheduler([this](int ms, std::function<void()>) { scheduled.push_back(ms); });
    }
    LFileLoadWindowController* Window() {
        auto* sheet = dynamic_cast<FileLoadSheet*>(loader->loadingProjWC());
        return sheet != nullptr ? sheet->window() : nullptr;
    }
    EditorProjectLoader* loader = nullptr;
    std::vector<int> scheduled;
};

TEST_F(SpineLoadSheetTest, OpeningNeverGoesBackAndTheCodeDecides) {
    Ready();
    loader->appWrapperStartLoadProject();
    ASSERT_NE(Window(), nullptr) << "the program's load sheet is the file-loading window";
    EXPECT_TRUE(Window()->isSheetShown());
    EXPECT_EQ(Window()->parentWindow(), delegate->videoEditorController());
    loader->appWrapperLoadProjectProgress(0.4, "a.mp4");
    loader->appWrapperLoadProjectProgress(0.3, "b.mp4");
    EXPECT_EQ(Window()->loadingProgressField()->text(), "40%");
    EXPECT_DOUBLE_EQ(Window()->indicatorValue(), 0.4);
    EXPECT_EQ(Window()->loadingFileNameField()->text(), "b.mp4");
    // Opened with two messages: the panel, then OK continues with the project.
    loader->appWrapperFinishedLoadProject({"one", "two"}, true);
    EXPECT_EQ(Window()->textView()->document()->blockCount(), 2);
    scheduled.clear();
    Window()->okButton()->click();
    EXPECT_EQ(scheduled, (std::vector<int>{100})) << "-1002 continues";

    // A failed opening: OK offers the new-project window.
    loader->appWrapperStartLoadProject();
    loader->appWrapperFinishedLoadProject({"cannot read"}, false);
    scheduled.clear();
    Window()->okButton()->click();
    EXPECT_EQ(scheduled, (std::vector<int>{250})) << "0 offers the new-project window";
}

}  // namespace
