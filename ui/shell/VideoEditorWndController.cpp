/*
 * Builds the editor's main window and runs it from creation to shutdown. windowDidLoad puts a
 * title bar with news and save buttons above a container holding the VE2ViewController, and wires
 * up notifications and menu actions. The first project reload starts a check on a worker thread;
 * its result is queued back to the GUI thread, updates the news button and may fill popups_. From
 * there a single-shot timer takes one popup at a time, waiting while a dialog, a minimised window
 * or a held mouse button blocks it. Closing joins the worker before the view and the text engine's
 * resources are released.
 */
#include "shell/VideoEditorWndController.h"

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>

#include "bridge/AppConfWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "controls/AppInfo.h"
#include "controls/LSegmentControl.h"
#include "controls/MouseOverButton.h"
#include "gl/ShaderCompiler.h"
#include "shell/EditorWindowRules.h"
#include "shell/ExportWindowOpeners.h"
#include "shell/VE2ViewController.h"
#include "shell/WebService.h"
#include "text/SsaRenderer.h"
#include "util/AppBundleName.h"
#include "util/DNLogger.h"
#include "util/NotificationCenter.h"

namespace {

#ifdef NDEBUG
constexpr bool kDebugBuild = false;
#else
constexpr bool kDebugBuild = true;
#endif

constexpr int kTitleBarHeight = 28;

// The name the window shows without a project.
QString AppName() {
    // An empty bundle name would leave the title blank, so a fixed name takes its place.
    const QString name = AppBundleName();
    return name.isEmpty() ? QStringLiteral("Framewick") : name;
}

// A stand-in picture for the title-bar buttons while there are no image files: a rounded square
// with a bar (save) or a dot (news) in `color`.
QPixmap TitleBarImage(bool save, const QColor& color) {
    // The coordinates below are fixed and centred on (9, 9): the square runs from 2.5 to 15.5 on
    // both axes. They do not scale with kTitleBarButtonSize, so a change of that constant means
    // redrawing the shapes.
    QPixmap pixmap(kTitleBarButtonSize, kTitleBarButtonSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.5));
    painter.drawRoundedRect(QRectF(2.5, 2.5, 13, 13), 2, 2);
    if (save) {
        painter.fillRect(QRectF(6, 4, 6, 4), color);
    } else {
        painter.setBrush(color);
        painter.drawEllipse(QPointF(9, 9), 2.5, 2.5);
    }
    return pixmap;
}

// A named image wins; the drawn picture appears when NamedImage gives a null one, so the buttons
// have a picture either way.
QPixmap VideoEditorWndControllerImageOr(const char* name, bool save, const QColor& color) {
    QPixmap image = NamedImage(QString::fromLatin1(name));
    return image.isNull() ? TitleBarImage(save, color) : image;
}

}  // namespace

// Each channel is 0.161 of full scale, about 41 of 255. DarkPalette uses it as the Window role.
QColor VideoEditorWndController::WindowGrey() {
    return QColor::fromRgbF(0.161f, 0.161f, 0.161f, 1.0f);
}

QPalette VideoEditorWndController::DarkPalette() {
    QPalette palette;
    const QColor grey = WindowGrey();
    const QColor text(0xeb, 0xeb, 0xeb);
    palette.setColor(QPalette::Window, grey);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::AlternateBase, QColor(0x24, 0x24, 0x24));
    palette.setColor(QPalette::ToolTipBase, QColor(0x33, 0x33, 0x33));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x33, 0x33, 0x33));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
    // Setting a role without a group writes it for the active, inactive and disabled groups alike.
    // This loop therefore has to follow the calls above, or they would overwrite the dimmed text
    // colours.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, QColor(0x70, 0x70, 0x70));
    }
    return palette;
}

// Absent services are replaced by the null members, so updates_ and windows_ can be called without
// a null check. Both are read from options_, and members are initialised in declaration order, so
// options_ must stay declared before them. The timers are created before windowDidLoad because
// resizeEvent uses liveResizeTimer_ as soon as the window gets a resize event.
VideoEditorWndController::VideoEditorWndController(VideoEditorAppWrapper* app, Options options)
    : app_(app),
      options_(std::move(options)),
      updates_(options_.updates != nullptr ? options_.updates : &nullUpdates_),
      windows_(options_.windows != nullptr ? options_.windows : &nullWindows_) {
    setObjectName(QStringLiteral("VideoEditorWndController"));
    popupTimer_ = new QTimer(this);
    popupTimer_->setSingleShot(true);
    connect(popupTimer_, &QTimer::timeout, this, &VideoEditorWndController::firePopupTimer);
    liveResizeTimer_ = new QTimer(this);
    liveResizeTimer_->setSingleShot(true);
    liveResizeTimer_->setInterval(150);
    // resizeEvent restarts this timer, so the view hears of a drag once, 150 ms after its last
    // step: resizes at 0, 50 and 100 ms give one call at about 250 ms.
    connect(liveResizeTimer_, &QTimer::timeout, this, [this] {
        if (videoEditorView_ != nullptr) {
            videoEditorView_->notifyWindowSizeChanged();
        }
    });
    windowDidLoad();
}

VideoEditorWndController::VideoEditorWndController(VideoEditorAppWrapper* app)
    : VideoEditorWndController(app, Options()) {}

// The worker holds `this` and posts to it, and destroying a std::thread that is still joinable
// ends the program, so the join comes before any member goes away.
VideoEditorWndController::~VideoEditorWndController() {
    joinBackgroundCheck();
}

// The order matters: the view needs stepViewsContainer_ as its parent, and setupTitleBar needs
// titleBarView_. The save and news observers come after the buttons they act on.
void VideoEditorWndController::windowDidLoad() {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        fusion->setParent(this);  // a widget's own style is not owned by the widget
        setStyle(fusion);
    }
    setPalette(DarkPalette());
    setAutoFillBackground(true);

    // Stays a null rectangle when no area is given and there is no primary screen;
    // PlaceEditorWindow has to cope with that.
    QRect visible;
    if (options_.screenArea) {
        visible = *options_.screenArea;
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        visible = screen->availableGeometry();
    }
    const WindowPlacement placement = PlaceEditorWindow(visible);
    setMinimumSize(placement.minimum);
    setGeometry(placement.frame);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("windowContent"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    titleBarView_ = new QWidget(central);
    titleBarView_->setObjectName(QStringLiteral("titleBarView"));
    titleBarView_->setFixedHeight(kTitleBarHeight);
    // No layout manages the buttons inside the title bar, so eventFilter watches its resize events
    // and calls sortTitlebarButtons to place them again.
    titleBarView_->installEventFilter(this);
    column->addWidget(titleBarView_);
    stepViewsContainer_ = new QWidget(central);
    stepViewsContainer_->setObjectName(QStringLiteral("stepViewsContainer"));
    column->addWidget(stepViewsContainer_, 1);
    setCentralWidget(central);

    createEditorViewController();
    updateWindowTitle();
    setupTitleBar();
    NotificationCenter::defaultCenter().observe(QStringLiteral("AppSaveStatusChanged"), this,
                                                [this](QObject*, const QVariantMap&) { onSaveStatusChanged(); });
    NotificationCenter::defaultCenter().observe(
        QStringLiteral("NewsWindowWillClose"), this, [this](QObject*, const QVariantMap& info) {
            // A missing "snapshot" converts to a null image, which makes newsWindowWillClose
            // return at once; a missing "frame" gives an invalid rectangle, for which it has a
            // fallback.
            newsWindowWillClose(info.value(QStringLiteral("snapshot")).value<QImage>(),
                                info.value(QStringLiteral("frame")).toRect());
        });

    // The name serves as both text and object name. Adding the action to the window is what makes
    // its shortcut work there without a menu; the actions belong to the window and are deleted
    // with it.
    const auto action = [this](const QString& name, void (VideoEditorWndController::*slot)()) {
        auto* item = new QAction(name, this);
        item->setObjectName(name);
        connect(item, &QAction::triggered, this, slot);
        addAction(item);
        return item;
    };
    moveLeftAction_ = action(QStringLiteral("moveLeft"), &VideoEditorWndController::moveLeft);
    moveLeftAction_->setShortcut(QKeySequence(Qt::Key_Left));
    moveRightAction_ = action(QStringLiteral("moveRight"), &VideoEditorWndController::moveRight);
    moveRightAction_->setShortcut(QKeySequence(Qt::Key_Right));
    addTimelineMarkerAction_ =
        action(QStringLiteral("addTimelineMarkder"), &VideoEditorWndController::addTimelineMarkder);
    addClipMarkerAction_ = action(QStringLiteral("addClipMarker"), &VideoEditorWndController::addClipMarker);
}

void VideoEditorWndController::createEditorViewController() {
    videoEditorView_ = new VE2ViewController(app_, {updates_, windows_}, stepViewsContainer_);
    auto* layout = new QVBoxLayout(stepViewsContainer_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(videoEditorView_);
    // Runs on every reload, but backgroundCheckTaskStart_ lets just the first one start the check;
    // later reloads only refresh the title.
    videoEditorView_->projectDidReload = [this] {
        updateWindowTitle();
        startBackgroundCheckTask();
    };
    // Deferred to the next turn of the event loop, after the constructor has finished. With the
    // view as the context object, the call is dropped if the view is destroyed first.
    QTimer::singleShot(0, videoEditorView_, &VE2ViewController::setupSplitView);
}

// Test mode needs a build without NDEBUG and a non-empty environment variable. It suppresses the
// path log and clears the window's file path, as does having no project.
void VideoEditorWndController::updateWindowTitle() {
    const char* debugValue = std::getenv("tovlane_debug");
    const bool testMode = kDebugBuild && debugValue != nullptr && debugValue[0] != '\0';
    const bool project = app_->hasProject();
    // A loose project file is named by its own name: several may share a folder.
    const QString path =
        project ? EditorTitlePath(app_->projectFilePath(), VideoEditorAppWrapper::projectBundleExtension()) : QString();
    if (!testMode && project) {
        if (path.isEmpty()) {
            DNRoughLog("Bundle path is empty");
        } else {
            DNRoughLog("Bundle path %s", path.toUtf8().constData());
        }
    }
    setWindowTitle(EditorWindowTitle(AppName(), testMode, project, path));
    setWindowFilePath(!testMode && project ? path : QString());
}

void VideoEditorWndController::setupTitleBar() {
    newsButton_ = new MouseOverButton(titleBarView_);
    newsButton_->setObjectName(QStringLiteral("newsButton"));
    newsButton_->setAccessibleName(QStringLiteral("News"));
    newsButton_->setGeometry(0, 0, kTitleBarButtonSize, kTitleBarButtonSize);
    connect(newsButton_, &QAbstractButton::clicked, this, &VideoEditorWndController::newsButtonClicked);
    // Must follow the assignment of newsButton_, since updateNewsButtonState returns early on
    // null. It also hides the button when there is no news, which the layout at the end of this
    // method takes into account.
    updateNewsButtonState(updates_->hasUnreadNews());

    saveButton_ = new MouseOverButton(titleBarView_);
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    saveButton_->setAccessibleName(QStringLiteral("Save"));
    saveButton_->setGeometry(0, 0, kTitleBarButtonSize, kTitleBarButtonSize);
    saveButton_->setImage(VideoEditorWndControllerImageOr("VEProjectSaveNor", true, QColor(0xb0, 0xb0, 0xb0)));
    saveButton_->setMouseoverImage(VideoEditorWndControllerImageOr("VEProjectSaveOn", true, QColor(0xeb, 0xeb, 0xeb)));
    saveButton_->setAlternateImage(VideoEditorWndControllerImageOr("VEProjectSaveDown", true, Qt::white));
    saveButton_->setDisStateImage(VideoEditorWndControllerImageOr("VEProjectSaveDis", true, QColor(0x55, 0x55, 0x55)));
    // A save handler in the options replaces the app's own save entirely; the two are not both
    // run.
    connect(saveButton_, &QAbstractButton::clicked, this, [this] {
        if (options_.save) {
            options_.save();
        } else {
            app_->saveProject(false);
        }
    });
    // Starts disabled, and onSaveStatusChanged sets the real state when "AppSaveStatusChanged" is
    // posted.
    saveButton_->setEnabled(false);
    sortTitlebarButtons();
}

void VideoEditorWndController::sortTitlebarButtons() {
    // The event filter is installed before the buttons exist, so a resize of the title bar can
    // arrive here too early.
    if (titleBarView_ == nullptr || newsButton_ == nullptr || saveButton_ == nullptr) {
        return;
    }
    std::vector<TitleBarButtonSlot> slots;
    for (MouseOverButton* button : {newsButton_, saveButton_}) {
        // isHidden reports the explicit hidden flag. Testing isVisible instead would count both
        // buttons as absent until the window itself is shown.
        slots.push_back({button->width(), button->height(), button->isHidden()});
    }
    const std::vector<TitleBarButtonPlace> places =
        LayoutTitleBarButtons(titleBarView_->width(), titleBarView_->height(), slots);
    // The order must match the loop that filled the slots, because place i is applied to button i.
    // A place without an x leaves its button where it was.
    MouseOverButton* buttons[] = {newsButton_, saveButton_};
    for (size_t i = 0; i < places.size(); ++i) {
        if (places[i].x) {
            buttons[i]->move(*places[i].x, places[i].y);
        }
    }
}

// Sets the three pictures for the unread or read state, then hides the button if the service has
// no news at all. Hiding changes the slots but moves nothing; that takes a call to
// sortTitlebarButtons.
void VideoEditorWndController::updateNewsButtonState(bool unread) {
    if (newsButton_ == nullptr) {
        return;
    }
    if (unread) {
        newsButton_->setImage(VideoEditorWndControllerImageOr("VENewsAllUnreadNor", false, QColor(0xe0, 0x40, 0x40)));
        newsButton_->setMouseoverImage(VideoEditorWndControllerImageOr("VENewsAllUnreadOn", false, QColor(0xff, 0x60, 0x60)));
        newsButton_->setAlternateImage(VideoEditorWndControllerImageOr("VENewsAllUnreadDown", false, QColor(0xff, 0x80, 0x80)));
    } else {
        newsButton_->setImage(VideoEditorWndControllerImageOr("VENewsAllReadNor", false, QColor(0xb0, 0xb0, 0xb0)));
        newsButton_->setMouseoverImage(VideoEditorWndControllerImageOr("VENewsAllReadOn", false, QColor(0xeb, 0xeb, 0xeb)));
        newsButton_->setAlternateImage(VideoEditorWndControllerImageOr("VENewsAllReadDown", false, Qt::white));
    }
    newsButton_->setHidden(!updates_->hasNews());
}

void VideoEditorWndController::newsButtonClicked() {
    // Used as a flag: it goes from 0 to 1 at the first opening and stays there. firePopupTimer
    // reads it to avoid popping up news that has already been opened, by hand or automatically.
    if (displayNewsWndTimes_ == 0) {
        ++displayNewsWndTimes_;
    }
    windows_->showNewsWindow();
}

// Animates a picture of the closing news window into the news button, then asks for the unread
// state again, as reading may have changed it. Without a snapshot, or with this window minimised,
// there is no animation and the button keeps its pictures.
void VideoEditorWndController::newsWindowWillClose(const QImage& snapshot, const QRect& frame) {
    if (snapshot.isNull() || isMinimized() || newsButton_ == nullptr) {
        return;
    }
    // In global coordinates, because the picture is a top-level window of its own.
    const QRect destination(newsButton_->mapToGlobal(QPoint(0, 0)), newsButton_->size());
    auto* ghost = new QLabel(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    ghost->setAttribute(Qt::WA_DeleteOnClose);
    ghost->setScaledContents(true);
    ghost->setPixmap(QPixmap::fromImage(snapshot));
    // Without a valid frame the picture starts at the screen origin in the snapshot's own size.
    ghost->setGeometry(frame.isValid() ? frame : QRect(QPoint(0, 0), snapshot.size()));
    ghost->show();
    // The animations have no start value, so they begin from the geometry and opacity the label
    // has when the group starts; its geometry must be set before that. The group is a child of the
    // label, so closing the label at the end, with WA_DeleteOnClose set, frees the animations too.
    auto* group = new QParallelAnimationGroup(ghost);
    auto* shrink = new QPropertyAnimation(ghost, "geometry", group);
    shrink->setDuration(500);
    shrink->setEndValue(destination);
    auto* fade = new QPropertyAnimation(ghost, "windowOpacity", group);
    fade->setDuration(500);
    fade->setEndValue(0.0);
    connect(group, &QAbstractAnimation::finished, ghost, &QWidget::close);
    group->start();
    updateNewsButtonState(updates_->hasUnreadNews());
}

void VideoEditorWndController::onSaveStatusChanged() {
    if (saveButton_ != nullptr) {
        saveButton_->setEnabled(app_->needSaveProject());
    }
}

// ---- update and news check ----

QDateTime VideoEditorWndController::now() const {
    return options_.now ? options_.now() : QDateTime::currentDateTime();
}

// Starts the check at most once per window. The flag also protects checkThread_: assigning to a
// std::thread that is still joinable would end the program.
void VideoEditorWndController::startBackgroundCheckTask() {
    if (backgroundCheckTaskStart_) {
        return;
    }
    const QDateTime installed = InstallDate(false);
    // An unknown install date counts as 0 seconds ago, so it falls in the quiet period. So does a
    // date in the future, whose difference is negative.
    const double since = installed.isValid() ? static_cast<double>(installed.secsTo(now())) : 0.0;
    backgroundCheckTaskStart_ = true;
    const bool firstDay = since < kQuietSeconds;
    const QString url = options_.serviceURL ? *options_.serviceURL : MessageServiceURL();
    // The service pointer, the flag and the address are copied into the lambda, so the worker
    // reads no members of the window; `this` serves it just as the target of the queued call.
    UpdateService* updates = updates_;
    checkThread_ = std::thread([this, updates, firstDay, url] {
        std::shared_ptr<const UpdateReply> reply;
        // With an empty address the check is skipped, yet the result is still posted with a null
        // reply, so the news button is updated and the check counts as finished.
        if (!url.isEmpty()) {
            reply = updates->check(url, true);
        }
        // The queue belongs to the GUI thread: the result goes there (after what the check handed
        // the GUI thread itself, such as the news, so the unread state is asked there).
        QMetaObject::invokeMethod(
            this, [this, firstDay, reply, url] { backgroundCheckDone(firstDay, reply, updates_->hasUnreadNews(), url); },
            Qt::QueuedConnection);
    });
}

// Blocks the caller until the worker returns. Later calls do nothing, since a joined thread is no
// longer joinable, so the done handler, the close path and the destructor can all call it.
void VideoEditorWndController::joinBackgroundCheck() {
    if (checkThread_.joinable()) {
        checkThread_.join();
    }
}

// Runs on the GUI thread. Posting this call is the worker's last act, so the join hardly waits.
// The buttons are sorted after the state update because the news button may just have appeared or
// gone. In the quiet period the method stops there and queues no popup.
void VideoEditorWndController::backgroundCheckDone(bool firstDay, std::shared_ptr<const UpdateReply> reply,
                                                   bool unread, const QString& serviceURL) {
    joinBackgroundCheck();
    backgroundCheckFinished_ = true;
    updateNewsButtonState(unread);
    sortTitlebarButtons();
    if (firstDay) {
        return;
    }
    if (reply && reply->foundNewVersion) {
        const QDateTime current = now();
        const QDateTime stored = UserDefaults().value(QStringLiteral("UpdateDateAuto")).toDateTime();
        const QDateTime last = stored.isValid() ? stored : current;
        int frequency = 0;
        if (AppConfWrapper* settings = app_->appSetting()) {
            frequency = settings->getConfigureValue(QStringLiteral("GeneralCheckUpdateFrequency"),
                                                    AppConfWrapper::kNumber)
                            .toInt();
        }
        // A wait of 0 lets the upgrade popup through regardless of the last date. Otherwise the
        // elapsed time must exceed the wait: with a wait of 86400 seconds, 86400.0 is not enough
        // and 86400.5 is. Dividing milliseconds keeps that fraction. Without a settings object the
        // frequency is 0.
        const double wait = UpgradeWaitSeconds(frequency);
        const double elapsed = static_cast<double>(last.msecsTo(current)) / 1000.0;
        if ((wait == 0.0 || elapsed > wait) && !updates_->forcedUpdatePending()) {
            popups_.append({PendingPopup::Kind::Upgrade, reply, serviceURL});
        }
    }
    // Appended after the upgrade popup, so when both apply the upgrade is ahead in the queue.
    if (unread) {
        popups_.append({PendingPopup::Kind::News, nullptr, QString()});
    }
    startNextTimer();
}

void VideoEditorWndController::startNextTimer() {
    if (popups_.dueAt()) {
        return;  // the head is scheduled already
    }
    popups_.startNext(now().toMSecsSinceEpoch());
    armPopupTimer();
}

// Sets the timer from the head's due time, replacing any earlier setting. It leaves the timer
// stopped when nothing is due or when the options turn the timer off; the due time can still be
// read through popupDueAt.
void VideoEditorWndController::armPopupTimer() {
    popupTimer_->stop();
    const std::optional<int64_t> due = popups_.dueAt();
    if (!due || !options_.popupTimer) {
        return;
    }
    // A head that was due 300 ms ago gives -300, raised to 0 so that it fires at once. The upper
    // bound of kPopupDelayMs keeps the wait short if the clock was set back; should the timer then
    // fire too early, firePopupTimer arms it again.
    const int64_t wait = std::max<int64_t>(0, *due - now().toMSecsSinceEpoch());
    popupTimer_->start(static_cast<int>(std::min<int64_t>(wait, kPopupDelayMs)));
}

std::optional<QDateTime> VideoEditorWndController::popupDueAt() const {
    const std::optional<int64_t> due = popups_.dueAt();
    if (!due) {
        return std::nullopt;
    }
    return QDateTime::fromMSecsSinceEpoch(*due);
}

// Decides whether a popup may interrupt the user now, and logs the first obstacle found. Visible
// window-modal dialogs are looked for among all descendants of this window, not just its direct
// children.
bool VideoEditorWndController::canPopupSubWindow() const {
    for (const QDialog* dialog : findChildren<QDialog*>()) {
        if (dialog->isVisible() && dialog->windowModality() == Qt::WindowModal) {
            qInfo("cannot show due to sheet block");
            return false;
        }
    }
    if (QApplication::activeModalWidget() != nullptr) {
        qInfo("cannot show due to modal block");
        return false;
    }
    if (isMinimized()) {
        qInfo("cannot show due to main window is miniaturized");
        return false;
    }
    // The left button is checked so that a popup does not open in the middle of a click or drag.
    // The options can supply the button state instead of the application.
    const Qt::MouseButtons buttons = options_.mouseButtons ? options_.mouseButtons() : QGuiApplication::mouseButtons();
    if (buttons & Qt::LeftButton) {
        qInfo("cannot show due to mouse down or drag");
        return false;
    }
    return true;
}

// Handles one popup per call. An early or stray timeout just sets the timer again. Once a head is
// taken, the next one is scheduled even if this one was not shown, so a skipped popup does not
// hold up the queue.
void VideoEditorWndController::firePopupTimer() {
    const int64_t current = now().toMSecsSinceEpoch();
    if (!popups_.dueAt() || *popups_.dueAt() > current) {
        armPopupTimer();
        return;
    }
    std::optional<PendingPopup> head = popups_.fire(current, canPopupSubWindow());
    if (!head) {
        armPopupTimer();  // not now: again in 5 seconds
        return;
    }
    // Opening a window may run an event loop in which this controller is deleted. The guard turns
    // null in that case, and the method must return without touching a member.
    const QPointer<VideoEditorWndController> guard(this);
    if (head->kind == PendingPopup::Kind::Upgrade) {
        if (displayUpgradeWndTimes_ == 0) {
            windows_->showUpgradeWindow(head->serviceURL, head->reply);
            if (guard.isNull()) {
                return;
            }
            // backgroundCheckDone measures the wait for the next upgrade popup from this moment.
            UserDefaults().setValue(QStringLiteral("UpdateDateAuto"), now());
        }
    } else if (displayNewsWndTimes_ == 0 && newsButton_ != nullptr && !newsButton_->isHidden()) {
        newsButtonClicked();
        if (guard.isNull()) {
            return;
        }
    }
    startNextTimer();
}

// ---- menu commands ----

bool VideoEditorWndController::previewEditorVisible() const {
    return videoEditorView_ != nullptr && videoEditorView_->isPreviewEditorVisible();
}

// Does nothing while the preview editor is visible, as do the three commands below.
// validateMenuItem asks for the same state, so the two must be kept in step.
void VideoEditorWndController::moveLeft() {
    if (!previewEditorVisible()) {
        toggleAppMenuEvent(3);
    }
}

void VideoEditorWndController::moveRight() {
    if (!previewEditorVisible()) {
        toggleAppMenuEvent(4);
    }
}

void VideoEditorWndController::addTimelineMarkder() {
    if (!previewEditorVisible() && videoEditorView_ != nullptr) {
        // Goes through the view's own button operation, whereas addClipMarker calls the timeline
        // directly.
        videoEditorView_->performOperation(videoEditorView_->opAddTimelineTagButton());
    }
}

void VideoEditorWndController::addClipMarker() {
    if (!previewEditorVisible()) {
        if (TimelineWrapper* timeline = app_->timeline()) {
            timeline->insertTagToSelectedClips();
        }
    }
}

void VideoEditorWndController::toggleAppMenuEvent(unsigned event) {
    if (videoEditorView_ != nullptr) {
        videoEditorView_->handleAppMenuEvent(event);
    }
}

// Actions are recognised by pointer, and an unknown one, null included, is treated as Other.
// EditorMenuCommandEnabled makes the decision from the facts gathered here.
bool VideoEditorWndController::validateMenuItem(const QAction* item) const {
    EditorMenuCommand command = EditorMenuCommand::Other;
    if (item == moveLeftAction_) {
        command = EditorMenuCommand::MoveLeft;
    } else if (item == moveRightAction_) {
        command = EditorMenuCommand::MoveRight;
    } else if (item == addTimelineMarkerAction_) {
        command = EditorMenuCommand::AddTimelineMarker;
    } else if (item == addClipMarkerAction_) {
        command = EditorMenuCommand::AddClipMarker;
    }
    const bool editor = previewEditorVisible();
    bool clipMarker = false;
    // The timeline is asked just for the clip marker command with the preview editor hidden;
    // without a timeline the answer is false.
    if (command == EditorMenuCommand::AddClipMarker && !editor) {
        TimelineWrapper* timeline = app_->timeline();
        clipMarker = timeline != nullptr && timeline->validateButton(1);
    }
    return EditorMenuCommandEnabled(command, editor, clipMarker);
}

void VideoEditorWndController::validateMenuItems() {
    for (QAction* item : {moveLeftAction_, moveRightAction_, addTimelineMarkerAction_, addClipMarkerAction_}) {
        // A disabled QAction does not react to its shortcut either, so this also decides whether
        // the left and right arrow keys reach moveLeft and moveRight.
        item->setEnabled(validateMenuItem(item));
    }
}

// ---- window events ----

void VideoEditorWndController::closeEvent(QCloseEvent* event) {
    // Shutdown has already run, so a further close event is accepted without asking about the
    // project or tearing down twice.
    if (closed_) {
        event->accept();
        return;
    }
    // Not while an export window is up (its export reads the project). A modified project asks
    // first; Cancel, or a save that failed (its error already shown), keeps the window and the changes.
    if (ExportWindowIsUp() || !app_->alertChangeProject()) {
        event->ignore();
        return;
    }
    event->accept();
    windowWillClose();
}

// closed_ is set first so that a close event arising during the steps below takes the short path
// in closeEvent. The worker is joined and the popup timer stopped before the view is torn down, so
// no popup timeout comes in between.
void VideoEditorWndController::windowWillClose() {
    closed_ = true;
    DNRoughLog("Close project window");
    joinBackgroundCheck();
    popupTimer_->stop();
    if (videoEditorView_ != nullptr) {
        DNRoughLog("Teardown player");
        videoEditorView_->teardown();
    }
    DNRoughLog("clear subtitle");
    ShaderCompiler& compiler = ShaderCompiler::instance();
    // The text engine's resources are released while the compiler's GL context is current, so the
    // call has to stay between makeCurrent and doneCurrent.
    compiler.makeCurrent();
    ReleaseTextEngineResources();
    compiler.doneCurrent();
    DNRoughLog("Close project window done");
    if (options_.terminate) {
        options_.terminate();
    } else {
        QCoreApplication::quit();
    }
}

void VideoEditorWndController::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Starting a running timer restarts it, which puts off the view's notification until the
    // resizing pauses.
    liveResizeTimer_->start();
}

// Watches the title bar and the dialogs registered by childEvent. It acts alongside the event and
// hands it to the base class, so the watched object still gets it.
bool VideoEditorWndController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == titleBarView_ && event->type() == QEvent::Resize) {
        sortTitlebarButtons();
    } else if (event->type() == QEvent::Show) {
        // A window-modal dialog of this window hangs below the title bar.
        if (auto* dialog = qobject_cast<QDialog*>(watched);
            dialog != nullptr && dialog->windowModality() == Qt::WindowModal && dialog->parentWidget() == this) {
            // The dialog is centred across the window in global coordinates, with its top at the
            // client area's top, before positionSheet adjusts it. For a client area at x = 100 and
            // 1000 wide, center().x() is 599, so a dialog 400 wide starts at 399.
            const QRect client(mapToGlobal(QPoint(0, 0)), size());
            QRect sheet(QPoint(client.center().x() - dialog->width() / 2, client.top()), dialog->size());
            dialog->move(positionSheet(sheet).topLeft());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void VideoEditorWndController::childEvent(QChildEvent* event) {
    // When a child is added, its QDialog constructor has not run yet and the cast would fail; by
    // the time it is polished the type is complete. Modality is tested later, at the Show event,
    // since it may be set in between. Installing the same filter again does not make it run twice.
    if (event->polished()) {
        if (auto* dialog = qobject_cast<QDialog*>(event->child())) {
            dialog->installEventFilter(this);
        }
    }
    QMainWindow::childEvent(event);
}
