/*
 * Shows the in-app log in one floating tool window that is made on demand and then reused.
 * showLogWindow builds the window, places it with PlaceBesideWindow and raises it; a later call
 * finds it through a guarded pointer and only shows it again. The window hands its text view to
 * AppLogger while it is built and withdraws it when it is destroyed, because the logger keeps a
 * pointer to a view it does not own.
 */
#include "shell/LogWindowController.h"

#include <QAction>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "shell/AppLogger.h"
#include "util/Localize.h"
#include "util/ViewConveniences.h"

namespace {

// QPointer turns null when the owner window deletes the log window, so the next showLogWindow
// makes a new one instead of using a dangling pointer.
QPointer<LogWindowController>& LogWindowControllerKept() {
    static QPointer<LogWindowController> kept;
    return kept;
}

}  // namespace

LogWindowController::LogWindowController(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      textview_(new QPlainTextEdit(this)),
      clear_(new QPushButton(this)) {
    setObjectName(QStringLiteral("LogWindowController"));
    setWindowTitle(LocalizedString(QStringLiteral("Log")));
    textview_->setObjectName(QStringLiteral("textview"));
    textview_->setReadOnly(true);
    textview_->setLineWrapMode(QPlainTextEdit::NoWrap);
    textview_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QPalette palette = textview_->palette();
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    textview_->setPalette(palette);
    clear_->setObjectName(QStringLiteral("clearButton"));
    clear_->setText(LocalizedString(QStringLiteral("Clear")));
    connect(clear_, &QPushButton::clicked, this, [] { AppLogger::Instance().clear(); });
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(clear_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(textview_, 1);
    layout->addLayout(buttons);
    resize(720, 420);
    // Closed with the keys that close the other tool windows (it is no dialog: Escape too).
    CloseOnCloseKey(this, {QKeySequence(Qt::Key_Escape)});
    windowDidLoad();
}

LogWindowController::~LogWindowController() {
    // The logger may meanwhile hold another window's view, so only this window's own is withdrawn.
    // It happens here because textview_, a child widget, still exists in the destructor's body.
    if (AppLogger::Instance().displayView() == textview_) {
        AppLogger::Instance().setDisplayView(nullptr);
    }
}

void LogWindowController::windowDidLoad() {
    AppLogger::Instance().setDisplayView(textview_);
}

QPoint PlaceBesideWindow(const QRect& main, QSize size, const QRect& available) {
    const int width = std::min(size.width(), available.width());
    const int height = std::min(size.height(), available.height());
    int x = main.right() + 1;
    int y = main.top();
    // right() is the last column inside a rectangle, hence the + 1. On a screen 1920 wide, a main
    // window over columns 900 to 1899 gives 1900 + 720 = 2620 > 1920, so a tool window 720 wide
    // goes to 900 - 720 = 180.
    if (x + width > available.right() + 1) {
        x = main.left() - width;  // no room on the right: on the left
    }
    if (x < available.left()) {
        // No room on either side: over the window's lower right corner, clear of its title and menus.
        x = main.right() + 1 - width;
        y = main.bottom() + 1 - height;
    }
    // width and height were cut to the area above, so the upper bound is not below the lower one,
    // which std::clamp requires.
    x = std::clamp(x, available.left(), available.right() + 1 - width);
    y = std::clamp(y, available.top(), available.bottom() + 1 - height);
    return {x, y};
}

LogWindowController* showLogWindow(QWidget* sender) {
    QPointer<LogWindowController>& kept = LogWindowControllerKept();
    // Size and place are set for a new window only; a later showing leaves it where the person put
    // it.
    if (!kept) {
        QWidget* main = sender != nullptr ? sender->window() : nullptr;
        kept = new LogWindowController(main);
        QScreen* screen = main != nullptr && main->screen() != nullptr ? main->screen() : QGuiApplication::primaryScreen();
        if (screen != nullptr) {
            const QRect available = screen->availableGeometry();
            const QRect beside = main != nullptr ? main->frameGeometry() : available;
            const QSize size = kept->size().boundedTo(available.size());
            kept->resize(size);
            kept->move(PlaceBesideWindow(beside, kept->frameGeometry().size().boundedTo(available.size()), available));
        }
    }
    kept->show();
    kept->raise();
    kept->activateWindow();
    return kept.data();
}

LogWindowController* sharedLogWindow() { return LogWindowControllerKept().data(); }
