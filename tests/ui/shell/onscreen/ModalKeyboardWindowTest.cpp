// The keyboard between the program's modal windows, in real X windows with no window manager, read
// back from the X server's own input focus. As the new-project window goes after the question about
// the open project's changes (New, or Open Project), the main window has the keyboard: the
// question's alert gave it back to the new-project window, and making or opening the project closed
// that window before the server's report of it came. As a window goes, the keyboard is handed to the
// topmost modal window still up over the window it belongs to (for a sheet going under a dialog, the
// dialog, not the window the dialog blocks), else to that window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

#include "SpineClips.h"
#include "controls/CNAlert.h"
#include "shell/AppDelegateKeyboard.h"
#include "shell/EditorProjectLoader.h"
#include "shell/NewProjWndController.h"
#include "shell/ProjectFilePanels.h"
#include "shell/VE2ViewController.h"
#include "shell/VideoEditorWndController.h"
// Includes Xlib: included last.
#include "SpineClipsOnScreen.h"

namespace {

// The program's own alert (a real window, made without a parent as the program makes its
// questions), answered by a person who clicks the button named `answer` on it.
class ClickedAlerts : public AlertService {
public:
    int RunModal(const std::string& text, const std::vector<std::string>& buttons) override {
        texts.push_back(text);
        QTimer clicker;
        clicker.setInterval(20);
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            auto* alert = qobject_cast<CNAlert*>(QApplication::activeModalWidget());
            if (alert == nullptr || !alert->isVisible() || alert->windowHandle() == nullptr ||
                !alert->windowHandle()->isExposed() || QGuiApplication::focusWindow() != alert->windowHandle()) {
                return;  // not up yet, or not yet with the keyboard
            }
            for (QPushButton* button : alert->buttons()) {
                if (button->text().toStdString() == answer) {
                    clicker.stop();
                    QTest::mouseClick(alert->windowHandle(), Qt::LeftButton, {},
                                      button->mapTo(alert, button->rect().center()));
                    return;
                }
            }
        });
        clicker.start();
        return service.RunModal(text, buttons);
    }
    std::string answer = "Save";
    std::vector<std::string> texts;
    CNAlertService service;
};

struct AnsweringPanels : ProjectFilePanels {
    QString chooseProject(QWidget*) override { return project; }
    QString chooseFolder(QWidget*, const QString&) override { return {}; }
    QString project;
};

class ModalKeyboardWindowTest : public SpineClipsOnScreenFixture {
protected:

    // The program on the real clock with "Demo" open, one clip dropped on it since its save (a
    // change to ask about), the main window shown with the keyboard. The engine's questions come
    // through real alerts.
    void ReadyWithAChange() {
        engineAlerts = &clicked;
        AppDelegate::Options options = Options();
        options.timers = nullptr;
        options.alerts = &clicked;
        Ready(std::move(options));
        if (HasFatalFailure()) {
            return;
        }
        main = delegate->videoEditorController();
        ASSERT_NE(main, nullptr);
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        ASSERT_TRUE(app()->saveProject(true));
        IdleApp();
        const std::shared_ptr<ILibraryNode> video = Import("video.mp4", MakeVideoClip);
        ASSERT_TRUE(video);
        ASSERT_TRUE(Put({video}, 0, 0.0));
        ASSERT_TRUE(app()->needSaveProject());
        ASSERT_TRUE(SpinUntil([&] { return XFocus() == main->winId(); }, 5000)) << "the window has the keyboard";
    }

    // The X window the server gives key presses to now.
    unsigned long XFocus() {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(x, &focus, &revert);
        return focus;
    }
    // A name for an X window of ours, for messages.
    std::string NameOf(unsigned long window) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->internalWinId() == window) {
                return top->metaObject()->className();
            }
        }
        return "no window of ours (" + std::to_string(window) + ")";
    }
    // Runs the new-project window as the program does (File > New Project); `person` acts on it
    // once it is up with the keyboard, from the window's own loop.
    void WithNewProjectWindow(const std::function<void(NewProjWndController&)>& person) {
        bool acted = false;
        QTimer watcher;
        watcher.setInterval(20);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* window = qobject_cast<NewProjWndController*>(QApplication::activeModalWidget());
            if (acted || window == nullptr || !window->isVisible() || !window->windowHandle()->isExposed() ||
                XFocus() != window->winId()) {
                return;
            }
            acted = true;
            watcher.stop();
            person(*window);
        });
        watcher.start();
        // A step that failed leaves its window up: the run ends it rather than waiting for ever.
        QTimer watchdog;
        watchdog.setInterval(30000);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << dialog->metaObject()->className() << " stayed up";
                dialog->done(0);
            }
        });
        watchdog.start();
        main->videoEditorView()->projectLoader()->showNewProjWnd();
        EXPECT_TRUE(acted) << "the new-project window never had the keyboard";
    }
    static void Click(QWidget* widget) {
        QWidget* top = widget->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, widget->rect().center()));
    }

    ClickedAlerts clicked;
    VideoEditorWndController* main = nullptr;
};

// New over a project with changes: the question, answered on its alert, then the new project made
// and the new-project window gone. Whatever the answer that goes on, the main window has the
// keyboard again, with the new project open.
TEST_F(ModalKeyboardWindowTest, TheWindowHasTheKeysAfterANewProjectReplacesOneWithChanges) {
    ASSERT_NO_FATAL_FAILURE(ReadyWithAChange());
    for (const char* answer : {"Save", "Don't Save"}) {
        SCOPED_TRACE(answer);
        clicked.answer = answer;
        const size_t questions = clicked.texts.size();
        const std::string name = std::string("Next") + (answer[0] == 'S' ? "Saved" : "Dropped");
        WithNewProjectWindow([&](NewProjWndController& window) {
            window.nameField()->setText(QString::fromStdString(name));
            Click(window.projectNewButton());
        });
        ASSERT_EQ(clicked.texts.size(), questions + 1) << "the changes were asked about";
        EXPECT_NE(clicked.texts.back().find("save the changes"), std::string::npos) << clicked.texts.back();
        IdleApp();
        ASSERT_TRUE(app()->hasProject());
        EXPECT_EQ(main->windowTitle().toStdString(), name + ".mfw");
        EXPECT_TRUE(SpinUntil([&] { return XFocus() == main->winId(); }, 5000))
            << "the keyboard is with " << NameOf(XFocus());
        EXPECT_TRUE(SpinUntil([&] { return QGuiApplication::focusWindow() == main->windowHandle(); }, 5000));
        // A change for the next round's question.
        const std::shared_ptr<ILibraryNode> video = Import(name + ".mp4", MakeVideoClip);
        ASSERT_TRUE(video);
        ASSERT_TRUE(Put({video}, 0, 0.0));
    }
}

// Open Project on the new-project window over a project with changes: the question answered
// on its alert, the chosen project opened (its load sheet comes and goes) and the new-project window
// gone: the main window has the keyboard, with the chosen project open.
TEST_F(ModalKeyboardWindowTest, TheWindowHasTheKeysAfterAProjectOpenedFromTheNewProjectWindow) {
    ASSERT_NO_FATAL_FAILURE(ReadyWithAChange());
    // Another project to open, made and left through the wrapper.
    const std::string demo = app()->c_app()->GetCurrentProject()->projectFile;
    const std::string work = scratch / "work";
    ASSERT_TRUE(app()->saveProject(true));
    IdleApp();
    ASSERT_TRUE(app()->newProject({{"name", "Other"}, {"path", QString::fromStdString(work)}, {"framerate", 25}}));
    IdleApp();
    const std::shared_ptr<ILibraryNode> video = Import("other.mp4", MakeVideoClip);
    ASSERT_TRUE(video);
    ASSERT_TRUE(Put({video}, 0, 0.0));
    ASSERT_TRUE(app()->needSaveProject());
    AnsweringPanels panels;
    panels.project = QString::fromStdString(demo);
    SetProjectFilePanels(&panels);
    clicked.answer = "Save";
    WithNewProjectWindow([&](NewProjWndController& window) { Click(window.projectOpenButton()); });
    SetProjectFilePanels(nullptr);
    ASSERT_FALSE(clicked.texts.empty());
    EXPECT_NE(clicked.texts.back().find("save the changes"), std::string::npos) << clicked.texts.back();
    IdleApp();
    EXPECT_TRUE(SpinUntil([&] { return main->windowTitle() == "Demo.mfw"; }, 20000)) << main->windowTitle().toStdString();
    EXPECT_TRUE(SpinUntil([&] { return XFocus() == main->winId(); }, 5000)) << "the keyboard is with " << NameOf(XFocus());
    EXPECT_TRUE(SpinUntil([&] { return QGuiApplication::focusWindow() == main->windowHandle(); }, 5000));
}

// Where the keyboard goes as a window of ours goes, over the program's own kinds of windows: the
// main window, an application-modal dialog over it (the export and new-project windows), a
// window-modal sheet over the main window (the save and load sheets) and an alert made without a
// parent over the dialog (the program's questions).
TEST_F(ModalKeyboardWindowTest, TheKeysGoToTheTopmostWindowStillUpOverTheOneTheClosingWindowBelongsTo) {
    // The delegate's own hand-back, as it runs on every window's hide.
    struct HandBack : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
                ReturnKeyboardAfterHide(static_cast<QWidget*>(watched));
            }
            return false;
        }
    } handBack;
    qApp->installEventFilter(&handBack);
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    QDialog dialog(&owner);
    dialog.setWindowFlag(Qt::Window, true);
    dialog.setWindowModality(Qt::ApplicationModal);
    QDialog sheet(&owner, Qt::Sheet);
    sheet.setWindowModality(Qt::WindowModal);
    CNAlert alert;
    alert.addButtonWithTitle("OK");
    alert.setupContentIfNeeded();
    alert.setWindowModality(Qt::ApplicationModal);

    EXPECT_TRUE(ModalWindowBlocks(&dialog, &owner));
    EXPECT_FALSE(ModalWindowBlocks(&dialog, &dialog));
    EXPECT_TRUE(ModalWindowBlocks(&sheet, &owner));
    EXPECT_FALSE(ModalWindowBlocks(&sheet, &dialog)) << "a sheet blocks only the windows it belongs to";

    // The sheet alone over its window: its window.
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_EQ(KeyboardHeirOf(&sheet), &owner);
    sheet.hide();
    // The dialog up, then the sheet over the window under it (a save's sheet while the export window
    // is up): as the sheet goes, the dialog, which blocks the sheet's window.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(SpinUntil([&] { return XFocus() == dialog.winId(); }, 5000)) << "the keyboard is with " << NameOf(XFocus());
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_EQ(KeyboardHeirOf(&sheet), &dialog);
    sheet.hide();
    // The alert over the dialog, made without a parent: the window it was put over.
    alert.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert));
    ASSERT_TRUE(SpinUntil([&] { return XFocus() == alert.winId(); }, 5000));
    EXPECT_EQ(KeyboardHeirOf(&alert), &dialog);
    alert.hide();
    EXPECT_TRUE(SpinUntil([&] { return XFocus() == dialog.winId(); }, 5000)) << "the keyboard is with " << NameOf(XFocus());
    // The dialog going: its window again; a window that is away takes nothing.
    dialog.hide();
    EXPECT_TRUE(SpinUntil([&] { return XFocus() == owner.winId(); }, 5000)) << "the keyboard is with " << NameOf(XFocus());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    owner.hide();
    EXPECT_EQ(KeyboardHeirOf(&dialog), nullptr);
    dialog.hide();
    qApp->removeEventFilter(&handBack);
}

}  // namespace
