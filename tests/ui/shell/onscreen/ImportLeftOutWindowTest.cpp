// An import into the library of the real main window on the private X server, over the real engine
// behind the bridge, of a good clip and files in which nothing decodes: one alert over the main
// window names each file left out and why, the log says the same, and Return sends the alert away.
// The screen is read back at the alert's text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "SpineFixture.h"
#include "controls/CNAlert.h"
#include "library/AppNodeFactory.h"
#include "library/VEResourceViewController.h"
#include "shell/EditorLibraryPane.h"
#include "shell/VE2ViewController.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "util/NotificationCenter.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

class ImportLeftOutWindowTest : public SpineFixture {
protected:
    void SetUp() override {
        if (!WindowEnvironment::why().empty()) {
            GTEST_FAIL() << "no X server could be started (" << WindowEnvironment::why() << ")";
        }
        SpineFixture::SetUp();
        InstallLibraryNodeFactory();  // as the program does before the bridge reads the catalogues
    }
};

// What the test saw of the alert while it was up.
struct SeenAlert {
    int alerts = 0;  // alerts of the editor up at once
    QString message;
    QString text;
    int darkPixels = 0;
    bool answered = false;
};

TEST_F(ImportLeftOutWindowTest, FilesLeftOutAreNamedWithWhyInOneAlert) {
    ASSERT_TRUE(LaunchToWindow());
    QWidget* main = delegate->videoEditorController();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    Demo();
    VE2ViewController* view = delegate->videoEditorController()->videoEditorView();
    ASSERT_NE(view, nullptr);

    const std::string media = scratch / "media";
    std::filesystem::create_directories(media);
    ASSERT_TRUE(fwtest::MakeColourClipWithTone(media + "/good.mp4", "red", 440, 1.0));
    // A picture cut before its first frame and a sound file in a codec nobody knows.
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=160x90", "-frames:v", "1", media + "/whole.jpg"}));
    std::filesystem::copy_file(media + "/whole.jpg", media + "/cut.jpg");
    std::filesystem::resize_file(media + "/cut.jpg", 150);
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "pcm_s16le", media + "/tone.wav"}));
    std::string wav;
    {
        std::ifstream in(media + "/tone.wav", std::ios::binary);
        wav.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t fmt = wav.find("fmt ");
    ASSERT_NE(std::string::npos, fmt);
    wav[fmt + 8] = '\x22';
    wav[fmt + 9] = '\x22';
    ASSERT_TRUE(fwtest::WriteText(media + "/odd.wav", wav));

    // The alert runs modally: a timer looks at it on screen and answers it with Return, given to
    // its window as a person's key press.
    SeenAlert seen;
    int polls = 0;
    QTimer poll;
    poll.setInterval(40);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const QList<CNAlert*> alerts = main->findChildren<CNAlert*>(QStringLiteral("EditorAlert"));
        CNAlert* alert = nullptr;
        for (CNAlert* candidate : alerts) {
            if (candidate->isVisible() && candidate->windowHandle() != nullptr &&
                candidate->windowHandle()->isExposed()) {
                alert = candidate;
            }
        }
        if (alert == nullptr || seen.answered) {
            return;
        }
        seen.alerts = static_cast<int>(alerts.size());
        seen.message = alert->messageView()->toPlainText();
        seen.text = alert->informationView()->toPlainText();
        const QRect panel(alert->informationView()->mapToGlobal(QPoint(0, 0)), alert->informationView()->size());
        const QImage shot =
            QGuiApplication::primaryScreen()->grabWindow(0, panel.x(), panel.y(), panel.width(), panel.height()).toImage();
        seen.darkPixels = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                seen.darkPixels += qGray(shot.pixel(x, y)) < 110 ? 1 : 0;
            }
        }
        if (seen.darkPixels > 40 || ++polls > 200) {
            shot.save(QString::fromStdString(fwtest::TestTmpDir() + "/ImportLeftOutWindow.png"));
            seen.answered = true;
            QTest::keyClick(alert->windowHandle(), Qt::Key_Return);
        }
    });
    poll.start();

    bool announced = false;
    QObject context;
    NotificationCenter::defaultCenter().observe(QStringLiteral("AddMediaResourceDidFinish"), &context,
                                                [&announced](QObject*, const QVariantMap&) { announced = true; });
    LogCapture log;
    VEResourceViewController* grid = view->libraryPane()->mResourceVC();
    grid->loadMediaFromPathOrURL({QString::fromStdString(media + "/good.mp4"), QString::fromStdString(media + "/cut.jpg"),
                                  QString::fromStdString(media + "/odd.wav")});
    ASSERT_TRUE(SpinUntil([&] { return announced; }, 90000));
    ASSERT_TRUE(SpinUntil([&] { return seen.answered; }, 20000)) << "no alert came up";
    ASSERT_TRUE(SpinUntil(
        [&] {
            const QList<CNAlert*> alerts = main->findChildren<CNAlert*>(QStringLiteral("EditorAlert"));
            return std::none_of(alerts.begin(), alerts.end(), [](CNAlert* a) { return a->isVisible(); });
        },
        5000))
        << "Return did not answer the alert";
    poll.stop();

    EXPECT_EQ(1, seen.alerts);
    EXPECT_EQ(QStringLiteral("Some files were not imported."), seen.message);
    const QStringList lines = seen.text.split(QLatin1Char('\n'));
    ASSERT_EQ(2, lines.size()) << seen.text.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("cut.jpg: it holds no stream this program can play")))
        << seen.text.toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("odd.wav: nothing in it can be decoded: audio")))
        << seen.text.toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("(no decoder)"))) << seen.text.toStdString();
    EXPECT_GT(seen.darkPixels, 40) << "the alert's text was not on screen";
    // The log names the same files with the same reasons.
    EXPECT_TRUE(log.Has(LOG_WARN, "the import left out 2 of 3 files"));
    for (const QString& line : lines) {
        const QString reason = line.mid(line.indexOf(QStringLiteral(": ")) + 2);
        EXPECT_TRUE(log.Has(LOG_WARN, reason.toStdString())) << reason.toStdString();
    }
    // The good clip is in the library.
    IdleApp();
    EXPECT_EQ(1, app()->videoGroup()->contents().size());
}

}  // namespace
