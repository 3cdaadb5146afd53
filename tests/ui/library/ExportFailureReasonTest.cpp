// Exports through the export window that fail on real file systems: a read-only folder and a full
// one. The alert keeps its text and names the system's reason; no partial file stays behind.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <filesystem>
#include <string>

#include "ExportWindowFixture.h"
#include "library/ExportWndController.h"
#include "support/SpawnCapture.h"

namespace fs = std::filesystem;

namespace {

using Window = NewExportWndController;

class ExportFailureReasonTest : public ExportWindowFixture {
protected:
    void TearDown() override {
        window.reset();
        for (const std::string& point : mounts) {
            fwtest::RunCapture({"umount", point});
        }
        ExportWindowFixture::TearDown();
    }
    // A tmpfs of `size` with `options` on `folder` (the tests run as root).
    void Mount(const std::string& folder, const std::string& options) {
        fs::create_directories(folder);
        ASSERT_TRUE(fwtest::RunCapture({"mount", "-t", "tmpfs", "-o", options, "tmpfs", folder}).has_value())
            << "mounting a tmpfs needs root";
        mounts.push_back(folder);
    }
    Window& Open(const std::string& folder) {
        conf()->setConfigureValue(0, QStringLiteral("EnableVideoEncodeAcceleration"));
        conf()->setConfigureValue(QString::fromStdString(folder), QStringLiteral("ProjectOutputPath"));
        window = std::make_unique<Window>(timeline());
        window->setupWithExportSize(QSizeF(160, 120));
        window->setPlayerFPS({25, 1});
        window->setExpType(Window::kOrdinary);
        window->loadWindow();
        return *window;
    }
    const Window::Outlets& ui() const { return window->outlets(); }
    // Starts with the button; after the error alert the user closes the window.
    void ExportUntilTheError() {
        QTimer::singleShot(0, window.get(), [this] {
            ui().startButton->click();
            services.hooks.push_back([this](CNAlert& alert) {
                QTimer::singleShot(0, window.get(), [this] { window->reject(); });
                return alert.buttons().empty() ? 0 : 1000;
            });
        });
        QPointer<Window> guard(window.get());
        QTimer::singleShot(120000, window.get(), [guard] {
            if (guard != nullptr && guard->isVisible()) {
                ADD_FAILURE() << "the export did not end";
                guard->done(0);
            }
        });
        window->showWindow();
    }
    static std::vector<std::string> Entries(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    std::unique_ptr<Window> window;
    std::vector<std::string> mounts;
};

const QString kErrorInfo = QStringLiteral("An error occurred in the export file.\nError info:");

TEST_F(ExportFailureReasonTest, AReadOnlyFolderNamesTheSystemsReason) {
    StartProject();
    PutClip(2.0);
    const std::string folder = scratch / "readonly";
    Mount(folder, "ro,size=1m");
    Open(folder);
    ExportUntilTheError();
    ASSERT_FALSE(services.messages.empty());
    EXPECT_EQ(services.messages.back(), "Export Error?");
    EXPECT_EQ(services.informatives.back(), kErrorInfo + "Export initialization failed!\nRead-only file system");
    EXPECT_TRUE(window->outputFileURLs().isEmpty());
    EXPECT_TRUE(Entries(folder).empty());
}

// A constant 30 Mbit/s for 8 s does not fit into 20 MB: the free-space check says so before the
// start, and when the user goes on, the alert names the full disk and the partial file goes.
TEST_F(ExportFailureReasonTest, AFullDiskIsReportedAsSuchAndThePartialFileGoes) {
    StartProject();
    PutClip(8.0);
    const std::string folder = scratch / "small";
    Mount(folder, "size=20m");
    Open(folder);
    ui().bitrateFButton->click();
    ui().bitrateInputField->setText(QStringLiteral("30000"));
    Q_EMIT ui().bitrateInputField->editingFinished();
    EXPECT_GT(window->exportSizeBound(), 20 * 1024 * 1024);
    services.answers = {1000};  // Continue after the space question
    ExportUntilTheError();
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages.front(), "No enough disk space!");
    EXPECT_EQ(services.messages.back(), "Export Error?");
    EXPECT_EQ(services.informatives.back(), kErrorInfo + "Writing the output file failed!\nNo space left on device");
    EXPECT_TRUE(window->outputFileURLs().isEmpty());
    EXPECT_TRUE(Entries(folder).empty());
}

// An export that fits is not asked about: the bound stays below the free space.
TEST_F(ExportFailureReasonTest, AnExportThatFitsIsNotAskedAbout) {
    StartProject();
    PutClip(2.0);
    const std::string folder = scratch / "roomy";
    Mount(folder, "size=20m");
    Open(folder);
    QTimer::singleShot(0, window.get(), [this] { ui().startButton->click(); });
    QPointer<Window> guard(window.get());
    QTimer::singleShot(60000, window.get(), [guard] {
        if (guard != nullptr && guard->isVisible()) {
            ADD_FAILURE() << "the export did not end";
            guard->done(0);
        }
    });
    window->showWindow();
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(fs::exists(folder + "/Proj.mp4"));
}

}  // namespace
