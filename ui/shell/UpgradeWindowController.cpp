/*
 * Runs the update dialog, which moves between a checking view, an update-available view and an
 * up-to-date view. startChecking launches a worker that paces the progress bar, performs the
 * blocking request and posts each window change to the GUI thread, where presentResult picks the
 * final view. The worker never touches the window directly: it shares an exit flag and a done flag
 * with it and works on copies of the rest. Cancelling, closing or destroying the window sets the
 * exit flag, after which progress, failures and results that are still queued are ignored.
 */
#include "shell/UpgradeWindowController.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <chrono>

#include "controls/AppInfo.h"
#include "controls/WebLinks.h"
#include "shell/AppSetting.h"
#include "shell/FCUpdate.h"
#include "shell/HttpClient.h"
#include "util/AppBundleName.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace {

constexpr int kWindowWidth = 520;
constexpr int kWindowHeight = 420;
// Pause before each of the ten progress steps: seven come before the request and three after it,
// so a successful check takes at least about 1.5 seconds.
constexpr int kStepMs = 150;

void DefaultSleep(int ms, const std::atomic<bool>& stop) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Sleeps in 10 ms slices so that a raised stop flag ends the wait almost at once instead of
    // after the full step.
    while (!stop.load() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

QLabel* UpgradeWindowControllerMakeLabel(QWidget* parent, const QRect& frame, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(frame);
    label->setAlignment(Qt::AlignCenter);
    // Plain text shows any markup literally; a label meant to show HTML has to switch its format
    // afterwards.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const QRect& frame, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(frame);
    return button;
}

// Appends the notes to the view, a blank line between entries; entries that show no text are left out.
void AppendNotes(HtmlTextView* view, const QStringList& notes) {
    // Clearing first lets the same view be filled again without keeping the notes of an earlier
    // result.
    view->clear();
    QTextCursor cursor(view->document());
    bool first = true;
    for (const QString& note : notes) {
        if (!HtmlHasText(note)) {
            continue;
        }
        if (!first) {
            // The first block ends the previous note's paragraph and the second leaves the empty
            // line. As the flag changes only after an insertion, skipped notes add no gaps: a
            // text, an empty note and another text give two notes with one blank line between
            // them.
            cursor.insertBlock();
            cursor.insertBlock();
        }
        cursor.insertFragment(QTextDocumentFragment::fromHtml(note));
        first = false;
    }
}

}  // namespace

HtmlTextView::HtmlTextView(QWidget* parent, QString linkTag) : QTextBrowser(parent), linkTag_(std::move(linkTag)) {
    // With the browser's own link handling off, a click only emits anchorClicked, and the handler
    // below lets nothing but openable https links through.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (IsOpenableLink(url) && url.scheme() == QLatin1String("https")) {
            OpenLinkClick(url.toString(), linkTag_);
        }
    });
}

// Returning nothing for each resource keeps pictures and style sheets named in the HTML from being
// loaded, whether from disk or elsewhere.
QVariant HtmlTextView::loadResource(int, const QUrl&) {
    return {};
}

// Widens a button whose title does not fit and centres it on the reference; both rectangles must
// be in the same parent's coordinates. A title of 130 on a button of 100, with a reference at x 40
// and 440 wide, gives a width of 140 and x = 40 + 220 - 70 = 190. A title exactly as wide as the
// button leaves it unchanged.
QRect FitButtonToTitle(const QRect& button, int titleWidth, const QRect& reference) {
    if (titleWidth <= button.width()) {
        return button;
    }
    const int width = titleWidth + 10;
    const double x = reference.x() + 0.5 * reference.width() - 0.5 * width;
    return {static_cast<int>(std::lround(x)), button.y(), width, button.height()};
}

UpgradeWindowController::UpgradeWindowController(QWidget* parent) : UpgradeWindowController(parent, Options()) {}

UpgradeWindowController::UpgradeWindowController(QWidget* parent, Options options)
    : QDialog(parent), options_(std::move(options)) {
    // Empty hooks are filled in here, so startChecking can call both without testing them.
    if (!options_.sleep) {
        options_.sleep = DefaultSleep;
    }
    if (!options_.makeClient) {
        options_.makeClient = [] { return MakeHttpClient(); };
    }
    buildWindow();
}

UpgradeWindowController::~UpgradeWindowController() {
    // Blocks until the worker has ended, so no check outlives its window.
    stopWorker();
}

void UpgradeWindowController::stopWorker() {
    // The worker watches this flag and ignores its stop token, so the flag must be raised before
    // the join; otherwise the join would wait for the whole check.
    exitWhileChecking_->store(true);
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
}

void UpgradeWindowController::buildWindow() {
    setObjectName(QStringLiteral("UpgradeWindowController"));
    setWindowTitle(AppBundleName());
    setFixedSize(kWindowWidth, kWindowHeight);
    // Background and text colours are set together, so a dark system theme cannot put light text
    // on the light background.
    QPalette palette = this->palette();
    const QColor background = QColor::fromRgbF(0.99f, 0.99f, 0.99f, 1.0f);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Button, QColor(0xee, 0xee, 0xee));
    setPalette(palette);
    setAutoFillBackground(true);

    iconImageView_ = UpgradeWindowControllerMakeLabel(this, QRect(228, 16, 64, 64), "iconImageView");
    iconImageView_->setPixmap(ApplicationIconPixmap(64));
    iconImageView_->setScaledContents(true);
    nameLabel_ = UpgradeWindowControllerMakeLabel(this, QRect(20, 84, kWindowWidth - 40, 24), "nameLabel");
    nameLabel_->setText(AppBundleName());
    QFont bold = nameLabel_->font();
    bold.setBold(true);
    bold.setPointSize(14);
    nameLabel_->setFont(bold);

    upgradeContentView_ = new QWidget(this);
    upgradeContentView_->setObjectName(QStringLiteral("upgradeContentView"));
    upgradeContentView_->setGeometry(0, 116, kWindowWidth, kWindowHeight - 116);
    const QRect area(0, 0, kWindowWidth, kWindowHeight - 116);

    // The three state views start as hidden children of the dialog; showStateView later moves the
    // chosen one into the content view.
    progressView_ = new QWidget(this);
    progressView_->setObjectName(QStringLiteral("progressView"));
    progressView_->setGeometry(area);
    hintCheckUpdatesField_ = UpgradeWindowControllerMakeLabel(progressView_, QRect(40, 30, 440, 24), "hintCheckUpdatesField");
    hintWaitField_ = UpgradeWindowControllerMakeLabel(progressView_, QRect(40, 60, 440, 24), "hintWaitField");
    progressIndicator_ = new QProgressBar(progressView_);
    progressIndicator_->setObjectName(QStringLiteral("progressIndicator"));
    progressIndicator_->setGeometry(40, 100, 440, 14);
    progressIndicator_->setRange(0, 100);
    progressIndicator_->setValue(0);
    progressIndicator_->setTextVisible(false);
    cancelProgressBtn_ = MakeButton(progressView_, QRect(210, 150, 100, 30), "cancelProgressBtn");
    connect(cancelProgressBtn_, &QPushButton::clicked, this, &UpgradeWindowController::cancelChecking);

    upgradeAvailableView_ = new QWidget(this);
    upgradeAvailableView_->setObjectName(QStringLiteral("upgradeAvailableView"));
    upgradeAvailableView_->setGeometry(area);
    haveNewVersionTitleLabel_ = UpgradeWindowControllerMakeLabel(upgradeAvailableView_, QRect(20, 0, 480, 24), "haveNewVersionTitleLabel");
    // This label receives HTML from showNewVersionFound, which therefore has to escape the texts
    // it inserts.
    haveNewVersionTitleLabel_->setTextFormat(Qt::RichText);
    releaseNoteLabel1_ = new HtmlTextView(upgradeAvailableView_, QStringLiteral("upui"));
    releaseNoteLabel1_->setObjectName(QStringLiteral("releaseNoteLabel1"));
    releaseNoteLabel1_->setGeometry(20, 28, 480, 30);
    releaseNoteLabel1_->setFrameShape(QFrame::NoFrame);
    whatsNewFiled1_ = new HtmlTextView(upgradeAvailableView_, QStringLiteral("upui"));
    whatsNewFiled1_->setObjectName(QStringLiteral("whatsNewFiled1"));
    whatsNewFiled1_->setGeometry(20, 62, 480, 170);
    downloadNowBtn_ = MakeButton(upgradeAvailableView_, QRect(210, 248, 100, 30), "downloadNowBtn");
    connect(downloadNowBtn_, &QPushButton::clicked, this, &UpgradeWindowController::upgradeAction);

    noUpgradeFoundView_ = new QWidget(this);
    noUpgradeFoundView_->setObjectName(QStringLiteral("noUpgradeFoundView"));
    noUpgradeFoundView_->setGeometry(area);
    upToDateLabel_ = UpgradeWindowControllerMakeLabel(noUpgradeFoundView_, QRect(20, 0, 480, 24), "upToDateLabel");
    releaseNoteLabel2_ = new HtmlTextView(noUpgradeFoundView_, QStringLiteral("upui"));
    releaseNoteLabel2_->setObjectName(QStringLiteral("releaseNoteLabel2"));
    releaseNoteLabel2_->setGeometry(20, 28, 480, 30);
    releaseNoteLabel2_->setFrameShape(QFrame::NoFrame);
    whatsNewFiled2_ = new HtmlTextView(noUpgradeFoundView_, QStringLiteral("upui"));
    whatsNewFiled2_->setObjectName(QStringLiteral("whatsNewFiled2"));
    whatsNewFiled2_->setGeometry(20, 62, 480, 170);
    learMoreBtn_ = MakeButton(noUpgradeFoundView_, QRect(210, 248, 100, 30), "learMoreBtn");
    connect(learMoreBtn_, &QPushButton::clicked, this, &UpgradeWindowController::onOKClicked);

    for (QWidget* view : {progressView_, upgradeAvailableView_, noUpgradeFoundView_}) {
        view->hide();
    }
}

void UpgradeWindowController::showStateView(QWidget* view) {
    // The content view holds exactly the current state's view.
    for (QWidget* other : {progressView_, upgradeAvailableView_, noUpgradeFoundView_}) {
        if (other != view && other->parentWidget() == upgradeContentView_) {
            other->hide();
            other->setParent(this);
            other->hide();
        }
    }
    // Changing the parent hides a widget and moves it to the origin, so geometry and visibility
    // are set again afterwards, in this order.
    view->setParent(upgradeContentView_);
    view->setGeometry(0, 0, upgradeContentView_->width(), upgradeContentView_->height());
    view->show();
}

void UpgradeWindowController::showUpgradeWindow() {
    // The check is started before exec, whose event loop then handles the changes the worker
    // posts.
    startChecking();
    exec();
}

void UpgradeWindowController::showUpgradeWindowNoProgress(std::shared_ptr<const UPParser> info) {
    // Shows a result obtained elsewhere, without a worker. A null info is accepted and shown as up
    // to date. This path does not call deliver().
    presentResult(std::move(info));
    exec();
}

void UpgradeWindowController::startChecking() {
    // Must be cleared before the worker starts, or it would leave at its first test.
    exitWhileChecking_->store(false);
    state_ = State::Checking;
    showStateView(progressView_);
    hintCheckUpdatesField_->setText(LocalizedString(QStringLiteral("Checking for updates...")));
    hintWaitField_->setText(LocalizedString(QStringLiteral("Please wait. Getting update information from the server...")));
    // Removes the red colour that checkFailed may have left from an earlier run.
    hintWaitField_->setStyleSheet(QString());
    cancelProgressBtn_->setText(LocalizedString(QStringLiteral("Cancel")));
    updateLocalizationDetail();
    show();

    // The worker holds only shared flags and a guarded pointer: a closed window is not updated.
    const QPointer<UpgradeWindowController> guard(this);
    const std::shared_ptr<std::atomic<bool>> exit = exitWhileChecking_;
    const std::shared_ptr<std::atomic<bool>> done = workerDone_;
    done->store(false);
    const auto sleep = options_.sleep;
    // The client and the address are obtained here on the GUI thread and handed over, so the
    // worker does not read window members.
    std::unique_ptr<HttpClient> client = options_.makeClient();
    const QString address = upgradeInfoURLStr_;
    // Queues a change to the application object, so it runs on the GUI thread. The guard is tested
    // there, on the thread that also destroys the window, so the window cannot vanish between the
    // test and the call. Queued changes run in posting order, which keeps progress ahead of the
    // result.
    const auto post = [guard](std::function<void(UpgradeWindowController&)> change) {
        QMetaObject::invokeMethod(
            qApp,
            [guard, change = std::move(change)] {
                if (guard) {
                    change(*guard);
                }
            },
            Qt::QueuedConnection);
    };
    worker_ = std::jthread([exit, done, sleep, address, post, client = std::move(client)](std::stop_token) {
        const auto finish = [&done] { done->store(true); };
        // Posts 10, 20 and so on up to 70 before the request begins; the bar shows paced steps,
        // not bytes received.
        for (int i = 0; i <= 6; ++i) {
            if (exit->load()) {
                return finish();
            }
            sleep(kStepMs, *exit);
            post([value = 10 * i + 10](UpgradeWindowController& window) { window.setProgress(value); });
        }
        if (exit->load()) {
            return finish();
        }
        std::shared_ptr<UPParser> info;
        // A factory that returned no client leaves info null and ends in the same failure message
        // as a failed request.
        if (client) {
            // The exit flag doubles as the transfer's stop flag, so cancelling can also end a
            // request in progress.
            info = UPParser::initWithXMLURL(*client, address, false, exit.get());
        }
        // Tested before info, because a cancelled transfer also gives null and must not be
        // reported as a connection failure.
        if (exit->load()) {
            return finish();
        }
        if (!info) {
            post([](UpgradeWindowController& window) { window.checkFailed(); });
            return finish();
        }
        // Posts the remaining 80, 90 and 100, so the bar is full before the result replaces it.
        for (int i = 7; i <= 9; ++i) {
            if (exit->load()) {
                return finish();
            }
            sleep(kStepMs, *exit);
            post([value = 10 * i + 10](UpgradeWindowController& window) { window.setProgress(value); });
        }
        if (!exit->load()) {
            std::shared_ptr<const UPParser> result = info;
            post([result](UpgradeWindowController& window) {
                // Tested again on the GUI thread, since the user may close the window after this
                // was queued; the notice and the news are then not stored either.
                if (!window.exitWhileChecking()) {
                    result->deliver();
                    window.presentResult(result);
                }
            });
        }
        finish();
    });
}

void UpgradeWindowController::setProgress(int value) {
    // Steps queued before a cancel still arrive here and are dropped.
    if (exitWhileChecking()) {
        return;
    }
    progressIndicator_->setValue(value);
    progressHistory_.append(value);
}

void UpgradeWindowController::checkFailed() {
    if (exitWhileChecking()) {
        return;
    }
    // The state stays at Checking and the progress view stays up with its Cancel button, so the
    // user closes the window after reading the message.
    hintWaitField_->setText(LocalizedString(QStringLiteral("Unable to connect to update server.")));
    hintWaitField_->setStyleSheet(QStringLiteral("color: #ff0000;"));
}

void UpgradeWindowController::presentResult(std::shared_ptr<const UPParser> info) {
    upgradeInfo_ = std::move(info);
    if (upgradeInfo_ && upgradeInfo_->foundNewVerion()) {
        showNewVersionFound();
    } else {
        showNoNewVersion();
    }
    // Has to follow the view setup, because the button widths are measured from the titles just
    // set.
    updateLocalizationDetail();
    show();
}

void UpgradeWindowController::showNewVersionFound() {
    state_ = State::Available;
    showStateView(upgradeAvailableView_);
    if (!upgradeInfo_->banner.isNull()) {
        // The banner takes the place of the application icon and is stretched to the icon label's
        // 64 x 64 area; without a banner the icon stays.
        iconImageView_->setPixmap(QPixmap::fromImage(upgradeInfo_->banner));
    }
    downloadNowBtn_->setText(LocalizedString(QStringLiteral("Update")));
    releaseNoteLabel1_->setHtml(upgradeInfo_->releaseTitle);
    const QString running = AppSetting::shareSetting().shortVersion();
    const QString outdated = LocalizedString(QStringLiteral("You are using an outdated version: %@"));
    const QString upgrade = LocalizedString(QStringLiteral("Please upgrade to:%@"));
    // The placeholder is filled before escaping, so markup characters in a version, including one
    // sent by the service, appear as text.
    const QString a = QString(outdated).replace(QStringLiteral("%@"), running).toHtmlEscaped();
    const QString b = QString(upgrade).replace(QStringLiteral("%@"), upgradeInfo_->version).toHtmlEscaped();
    // Passing all three values to one arg call replaces them in a single pass, so a "%2" inside a
    // translated text is not taken for a placeholder.
    haveNewVersionTitleLabel_->setText(QStringLiteral("<div align=\"center\">%1, <span style=\"color:%2\">%3</span></div>")
                                           .arg(a, NSColorFromHex(QStringLiteral("0xFE7D35")).name(), b));
    AppendNotes(whatsNewFiled1_, upgradeInfo_->updateLog);
}

void UpgradeWindowController::showNoNewVersion() {
    state_ = State::UpToDate;
    showStateView(noUpgradeFoundView_);
    if (upgradeInfo_ && !upgradeInfo_->banner.isNull()) {
        iconImageView_->setPixmap(QPixmap::fromImage(upgradeInfo_->banner));
    }
    // The information may be null here, so the title and notes fall back to empty and clear
    // whatever was shown before.
    releaseNoteLabel2_->setHtml(upgradeInfo_ ? upgradeInfo_->releaseTitle : QString());
    upToDateLabel_->setText(LocalizedString(QStringLiteral("You are using latest version.")));
    learMoreBtn_->setText(LocalizedString(QStringLiteral("OK")));
    AppendNotes(whatsNewFiled2_, upgradeInfo_ ? upgradeInfo_->updateLog : QStringList());
}

// Call this after the button texts change. It only widens: the current geometry is the starting
// point, so a button enlarged for a long title keeps that width when a shorter one follows.
void UpgradeWindowController::updateLocalizationDetail() {
    const std::pair<QPushButton*, QWidget*> pairs[] = {{cancelProgressBtn_, hintCheckUpdatesField_},
                                                       {downloadNowBtn_, haveNewVersionTitleLabel_},
                                                       {learMoreBtn_, releaseNoteLabel2_}};
    for (const auto& [button, reference] : pairs) {
        const int width = QFontMetrics(button->font()).horizontalAdvance(button->text());
        button->setGeometry(FitButtonToTitle(button->geometry(), width, reference->geometry()));
    }
}

void UpgradeWindowController::cancelChecking() {
    // Raised before the window hides, so progress or results already queued find it set.
    exitWhileChecking_->store(true);
    hide();
    close();
}

void UpgradeWindowController::onOKClicked() {
    hide();
    close();
}

void UpgradeWindowController::upgradeAction() {
    hide();
    // The address is a public field that other code could have set, so it is tested again before
    // use; if it is empty or unsuitable, the window just closes.
    if (upgradeInfo_ && IsServiceAddress(upgradeInfo_->upgradeURL)) {
        // Only the page opens; nothing is downloaded or run here.
        OpenLinkClick(upgradeInfo_->upgradeURL, QStringLiteral("upui"));
    }
    close();
}

void UpgradeWindowController::closeEvent(QCloseEvent* event) {
    // Closing in any way ends the check and the modal loop.
    exitWhileChecking_->store(true);
    QDialog::closeEvent(event);
}
