/*
 * Builds the window and, from its constructor, queues one reading of the file on the global thread
 * pool, so the object has work in flight before it is ever shown. The job touches no widget: it
 * works on its own copy of the path and posts its result to the application object, whose thread
 * then calls readingEnded. That call happens once per window and moves it from busy to done.
 * Closing or deleting the window does not stop the reading; a result that comes too late is
 * dropped.
 */
#include "bridgeviews/MediaInfoWndController.h"

#include <MediaInfoDLL/MediaInfoDLL_Static.h>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTextEdit>
#include <QThreadPool>
#include <QVBoxLayout>

#include <mutex>

#include "controls/ModalRunner.h"
#include "util/Localize.h"
#include "util/MediaInfoText.h"
#include "util/ViewConveniences.h"

namespace {

// One library handle, deleted on every path out.
class MediaInfoHandle {
public:
    // The library can fail to give a handle, so get() may return null and must be tested before
    // use; the destructor allows for it too.
    MediaInfoHandle() : handle_(MediaInfoA_New()) {}
    ~MediaInfoHandle() {
        if (handle_ != nullptr) {
            MediaInfoA_Delete(handle_);
        }
    }
    // A copy would delete the same library handle twice.
    MediaInfoHandle(const MediaInfoHandle&) = delete;
    MediaInfoHandle& operator=(const MediaInfoHandle&) = delete;
    void* get() const { return handle_; }

private:
    void* handle_;
};

}  // namespace

std::unique_ptr<MediaInfoWndController> MediaInfoWndController::initWithMediaFilePath(const QString& path,
                                                                                     QWidget* parent) {
    if (path.isEmpty()) {
        return nullptr;
    }
    return std::make_unique<MediaInfoWndController>(path, parent);
}

MediaInfoWndController::MediaInfoWndController(const QString& path, QWidget* parent)
    : QDialog(parent),
      filePath_(path),
      fileNameLabel_(new QLabel(this)),
      indicator_(new QProgressBar(this)),
      textView_(new QTextEdit(this)) {
    setObjectName(QStringLiteral("MediaInfoWndController"));
    CloseOnCloseKey(this);
    setWindowTitle(QString());
    setModal(true);
    setWindowModality(Qt::ApplicationModal);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
    dark.setColor(QPalette::Text, QColor(0xb2, 0xb2, 0xb2));
    setPalette(dark);
    setAutoFillBackground(true);
    fileNameLabel_->setObjectName(QStringLiteral("fileNameLabel"));
    // Plain text keeps a file name that contains markup characters, such as "<b>.mov", from being
    // shown as rich text.
    fileNameLabel_->setTextFormat(Qt::PlainText);
    fileNameLabel_->setText(QFileInfo(path).fileName());
    indicator_->setObjectName(QStringLiteral("indicator"));
    indicator_->setRange(0, 0);  // busy
    indicator_->setTextVisible(false);
    indicator_->setFixedHeight(6);
    textView_->setObjectName(QStringLiteral("textView"));
    textView_->setReadOnly(true);
    textView_->setMinimumSize(560, 420);
    textView_->setLineWrapMode(QTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileNameLabel_);
    layout->addWidget(indicator_);
    layout->addWidget(textView_);

    // The reading runs on the pool; its result comes back through the application object, which
    // outlives the window, and reaches the window only while it still exists.
    QPointer<MediaInfoWndController> guard(this);
    // The job captures this copy and not the member, because the window may be gone while the pool
    // thread is still reading.
    const QString file = filePath_;
    QThreadPool::globalInstance()->start([guard, file] {
        std::optional<QString> report = ReadMediaInfoReport(file);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, report = std::move(report)] {
                // Tested here and not in the pool job: this runs on the application object's
                // thread, where widgets live, so the window cannot vanish between the test and the
                // call.
                if (guard != nullptr) {
                    guard->readingEnded(report);
                }
            },
            Qt::QueuedConnection);
    });
}

// A maximum of 0 is the busy range set in the constructor, and readingEnded raises it to 1. The
// visibility test makes this false before the window is shown, even though the reading is already
// running.
bool MediaInfoWndController::indicatorAnimating() const { return indicator_->isVisible() && indicator_->maximum() == 0; }

void MediaInfoWndController::readingEnded(const std::optional<QString>& report) {
    done_ = true;
    indicator_->setRange(0, 1);
    indicator_->setValue(1);
    indicator_->hide();
    // Only a missing result counts as unreadable. A file that opened but gave an empty report
    // still goes to the parser.
    if (!report) {
        textView_->setPlainText(UnreadableMessage());
        return;
    }
    BuildMediaInfoReportText(textView_->document(), ParseMediaInfoReport(*report));
}

QString MediaInfoWndController::UnreadableMessage() {
    return LocalizedString(QStringLiteral("The media information of this file cannot be read."));
}

void MediaInfoWndController::showWindow() { CurrentModalRunner().runModal(*this); }

void MediaInfoWndController::dismissController() { reject(); }

bool MediaInfoWndController::validateMenuItem(const QAction* item) const {
    if (item == nullptr) {
        return true;
    }
    const QString name = item->objectName();
    // Matches the command's name with or without a trailing colon, so both "MyTerminate" and
    // "MyTerminate:" are disabled.
    return name != QLatin1String(kQuitCommand) && name != QLatin1String(kQuitCommand) + QLatin1Char(':');
}

std::optional<QString> MediaInfoWndController::ReadMediaInfoReport(const QString& path) {
    if (path.isEmpty()) {
        return std::nullopt;
    }
    // The library's character interface keeps process-wide conversion state: one reading at a time.
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);
    // Declared after the lock, so it is destroyed first: the library handle is deleted while the
    // mutex is still held, on the early returns as well.
    MediaInfoHandle handle;
    if (handle.get() == nullptr) {
        return std::nullopt;
    }
    // Has to come before the open call, since the path is passed as UTF-8 bytes and the report is
    // decoded as UTF-8.
    MediaInfoA_Option(handle.get(), "setlocale_LC_CTYPE", "utf-8");
    const QByteArray utf8 = path.toUtf8();
    if (MediaInfoA_Open(handle.get(), utf8.constData()) == 0) {
        return std::nullopt;
    }
    const char* inform = MediaInfoA_Inform(handle.get(), 0);
    // Copies the text into a QString before the file is closed, because the pointer refers to
    // memory the library owns.
    QString report = inform != nullptr ? QString::fromUtf8(inform) : QString();
    MediaInfoA_Close(handle.get());
    return report;
}
