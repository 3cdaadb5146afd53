/*
 * Shows the forced-update notice in a fixed-size dialog and ends the application once it closes.
 * The constructor lays out the controls and, if there is a banner, starts a worker that loads it
 * and posts the image back to the GUI thread. Button, Escape and close all lead to finish(), which
 * acts once: after exec() returns when run by showWindow, or straight from the handler when shown
 * by present(). The stop flag is shared with the worker so that it outlives the window's own copy.
 */
#include "shell/ForceUpdateWndController.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include "controls/AppInfo.h"
#include "controls/WebLinks.h"
#include "shell/HttpClient.h"
#include "shell/UPParser.h"
#include "shell/UpgradeWindowController.h"
#include "util/AppBundleName.h"
#include "util/Localize.h"

namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 460;

}  // namespace

ForceUpdateWndController::ForceUpdateWndController(FCUpdate notice, Options options, QWidget* parent)
    : QDialog(parent), notice_(std::move(notice)), options_(std::move(options)) {
    // The default has to be in place before windowDidLoad, which may call makeClient for the
    // banner.
    if (!options_.makeClient) {
        options_.makeClient = [] { return MakeHttpClient(); };
    }
    windowDidLoad();
}

ForceUpdateWndController::~ForceUpdateWndController() {
    // Set before the members go: destroying the jthread joins it, so the destructor waits until
    // the worker has returned.
    stop_->store(true);
}

void ForceUpdateWndController::windowDidLoad() {
    setObjectName(QStringLiteral("ForceUpdateWndController"));
    setWindowTitle(LocalizedString(QStringLiteral("Update Required")));
    setFixedSize(kWidth, kHeight);
    setWindowModality(Qt::ApplicationModal);
    QPalette palette = this->palette();
    const QColor background = QColor::fromRgbF(0.99f, 0.99f, 0.99f, 1.0f);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Button, QColor(0x25, 0x9e, 0x43));
    setPalette(palette);
    setAutoFillBackground(true);

    imageView_ = new QLabel(this);
    imageView_->setObjectName(QStringLiteral("imageView"));
    imageView_->setGeometry((kWidth - 96) / 2, 20, 96, 96);
    imageView_->setScaledContents(true);
    imageView_->setPixmap(ApplicationIconPixmap(96));
    appNameField_ = new QLabel(this);
    appNameField_->setObjectName(QStringLiteral("appNameField"));
    appNameField_->setGeometry(20, 122, kWidth - 40, 26);
    appNameField_->setAlignment(Qt::AlignCenter);
    appNameField_->setTextFormat(Qt::PlainText);
    appNameField_->setText(AppBundleName());
    titleField_ = new HtmlTextView(this, QStringLiteral("upui"));
    titleField_->setObjectName(QStringLiteral("titleField"));
    titleField_->setGeometry(20, 152, kWidth - 40, 40);
    titleField_->setFrameShape(QFrame::NoFrame);
    textView_ = new HtmlTextView(this, QStringLiteral("upui"));
    textView_->setObjectName(QStringLiteral("textView"));
    textView_->setGeometry(30, 196, kWidth - 60, 170);
    updateBtn_ = new QPushButton(this);
    updateBtn_->setObjectName(QStringLiteral("updateBtn"));
    updateBtn_->setText(LocalizedString(QStringLiteral("Update Now")));
    connect(updateBtn_, &QPushButton::clicked, this, &ForceUpdateWndController::dismissController);

    const QString title = notice_.title();
    if (!title.isEmpty()) {
        titleField_->setHtml(title);
    }
    const QString message = notice_.message();
    if (!message.isEmpty()) {
        textView_->setHtml(message);
    }
    LocalizeControlsInView(this, true);
    // The button fits its title, and is never smaller than 212 by 48; centred, its y kept.
    updateBtn_->adjustSize();
    // Measured after the text is set and the controls are localized. A fitted size of 180 by 30
    // becomes 212 by 48, placed at x = 260 - 106 = 154.
    const QSize size(std::max(updateBtn_->width(), 212), std::max(updateBtn_->height(), 48));
    updateBtn_->setGeometry(static_cast<int>(0.5 * kWidth - 0.5 * size.width()), 384, size.width(), size.height());

    // The banner arrives from a worker, by a queued call to a guarded window.
    const QString banner = notice_.bannerImageURLStr();
    if (!banner.isEmpty()) {
        const QPointer<ForceUpdateWndController> guard(this);
        std::shared_ptr<std::atomic<bool>> stop = stop_;
        // Made here on the GUI thread, then moved into the worker, which is its only owner from
        // then on.
        std::unique_ptr<HttpClient> client = options_.makeClient();
        bannerWorker_ = std::jthread([guard, stop, banner, client = std::move(client)] {
            if (!client) {
                return;
            }
            const QImage image = LoadServiceImage(*client, banner, stop.get());
            // The flag is checked again because the window may have finished while the image was
            // loading.
            if (image.isNull() || stop->load()) {
                return;
            }
            // Posted to qApp rather than to the window, which may be gone by then. The worker
            // hands over a QImage because a QPixmap belongs on the GUI thread.
            QMetaObject::invokeMethod(
                qApp,
                [guard, image] {
                    // Tested on the GUI thread, where the window is also destroyed, so it cannot
                    // vanish between this test and its use.
                    if (guard) {
                        guard->imageView_->setPixmap(QPixmap::fromImage(image));
                        guard->bannerLoaded_ = true;
                    }
                },
                Qt::QueuedConnection);
        });
    }
}

void ForceUpdateWndController::showWindow() {
    // While this is set, the button and close handlers leave finish() to this method, so the
    // application is ended only after the modal loop has returned.
    inModalLoop_ = true;
    exec();
    inModalLoop_ = false;
    finish();
}

void ForceUpdateWndController::present() {
    show();
    raise();
}

void ForceUpdateWndController::dismissController() {
    const QString page = notice_.upgradeURL();
    if (IsServiceAddress(page)) {
        OpenLinkClick(page, QStringLiteral("upui"));
    }
    // Hiding a dialog that is in exec() also ends its loop, so showWindow goes on to finish().
    // This happens with or without a download page.
    hide();
    if (!inModalLoop_) {
        finish();
    }
}

void ForceUpdateWndController::finish() {
    // One close can arrive here twice: QDialog's closeEvent calls reject(), which finishes, and
    // then our closeEvent does so again. The flag is set before terminate runs, so a nested close
    // is ignored too.
    if (finished_) {
        return;
    }
    finished_ = true;
    stop_->store(true);
    if (options_.terminate) {
        options_.terminate();
    } else {
        QCoreApplication::quit();
    }
}

// Inside the modal loop its end finishes; without one, closing (or Escape) does.
void ForceUpdateWndController::reject() {
    QDialog::reject();
    if (!inModalLoop_) {
        finish();
    }
}

void ForceUpdateWndController::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    // An ignored close event leaves the window open, so it must not end the application.
    if (event->isAccepted() && !inModalLoop_) {
        finish();
    }
}
