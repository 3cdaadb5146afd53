// The program started with a home that cannot be written (an empty home of mode 555): its start-up
// alert, a real window on the private X server, names the folder that cannot be made, the system's
// reason and the folder that cannot be written, and nothing starts. As root a mode-555 folder is
// still writable, so the start runs with the capabilities that override file permissions dropped
// from the main thread (the thread that makes the engine's folders).
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "controls/CNAlert.h"
#include "support/TopWindowInput.h"
// Includes Xlib: last.
#include "ProgramRoad.h"

namespace {

// Drops the capabilities that override file permissions from this thread's effective set while it
// lives (nothing to drop for a user without them).
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (syscall(SYS_capget, &header_, saved_) != 0) {
            return;
        }
        __user_cap_data_struct dropped[2] = {saved_[0], saved_[1]};
        for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            dropped[capability / 32].effective &= ~(1u << (capability % 32));
        }
        dropped_ = syscall(SYS_capset, &header_, dropped) == 0;
    }
    ~WithoutPermissionOverride() {
        if (dropped_) {
            syscall(SYS_capset, &header_, saved_);
        }
    }
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

private:
    __user_cap_header_struct header_ {};
    __user_cap_data_struct saved_[2] {};
    bool dropped_ = false;
};

class ReadOnlyHomeTest : public ProgramRoadTest {};

}  // namespace

TEST_F(ReadOnlyHomeTest, TheStartUpAlertNamesTheFolderAndTheReason) {
    const std::string readOnly = *scratch / "locked-home";
    fs::create_directories(readOnly);
    ASSERT_EQ(chmod(readOnly.c_str(), 0555), 0);
    ScopedEnv lockedHome("HOME", readOnly.c_str());
    WithoutPermissionOverride withoutOverride;
    ASSERT_NE(mkdir((readOnly + "/probe").c_str(), 0755), 0) << "the home is writable here: the test proves nothing";

    CNAlertService windows;
    AppDelegate::Options options = ProgramDelegateOptions(&windows, false, {}, QString::fromUtf8(FW_E2E_STAGE_DIR));
    options.exit = [this](int status) { exits.push_back(status); };
    delegate = std::make_unique<AppDelegate>(std::move(options));

    // The alert as it is on screen: its text, the text's pixels inside the message view, then its
    // one button clicked through the window.
    QString shown;
    int inkPixels = -1;
    bool clicked = false;
    QTimer look;
    look.setInterval(100);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* alert = qobject_cast<CNAlert*>(QApplication::activeModalWidget());
        if (alert == nullptr || clicked || !alert->windowHandle() || !alert->windowHandle()->isExposed()) {
            return;
        }
        look.stop();
        QTest::qWait(300);
        shown = alert->messageView()->toPlainText() + "\n" + alert->informationView()->toPlainText();
        Shot("read-only-home-alert");
        // The window as the X server holds it.
        const QImage pixels = alert->windowHandle()->screen()->grabWindow(alert->winId()).toImage();
        const QRect rect(alert->messageView()->mapTo(alert, QPoint(0, 0)), alert->messageView()->size());
        if (!pixels.isNull() && pixels.rect().contains(rect.bottomRight())) {
            const QColor ground = pixels.pixelColor(rect.right() - 2, rect.bottom() - 2);
            inkPixels = 0;
            for (int py = rect.top(); py <= rect.bottom(); ++py) {
                for (int px = rect.left(); px <= rect.right(); ++px) {
                    const QColor c = pixels.pixelColor(px, py);
                    const int away = std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                                     std::abs(c.blue() - ground.blue());
                    inkPixels += away > 150 ? 1 : 0;
                }
            }
        }
        clicked = !alert->buttons().empty() && fwtest::ClickThroughWindow(alert->buttons().front());
        if (!clicked) {
            alert->done(1000);
            clicked = true;
        }
    });
    look.start();
    const bool started = delegate->applicationDidFinishLaunching();
    look.stop();

    EXPECT_FALSE(started);
    ASSERT_FALSE(shown.isEmpty()) << "no start-up alert came";
    const std::string text = shown.toStdString();
    EXPECT_NE(text.find("could not start"), std::string::npos) << text;
    EXPECT_NE(text.find("The folder " + readOnly + "/.local cannot be made: Permission denied."), std::string::npos)
        << text;
    EXPECT_NE(text.find("The folder " + readOnly + " cannot be written."), std::string::npos) << text;
    EXPECT_EQ(text.find("log file"), std::string::npos) << "no log file that cannot exist\n" << text;
    EXPECT_GT(inkPixels, 50) << "the message's text is on screen";
    EXPECT_EQ(delegate->videoEditorController(), nullptr);
}
