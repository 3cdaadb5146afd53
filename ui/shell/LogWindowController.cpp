#include "shell/LogWindowController.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/AppLogger.h"
#include "util/Localize.h"

namespace {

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
    windowDidLoad();
}

LogWindowController::~LogWindowController() {
    if (AppLogger::Instance().displayView() == textview_) {
        AppLogger::Instance().setDisplayView(nullptr);
    }
}

void LogWindowController::windowDidLoad() {
    AppLogger::Instance().setDisplayView(textview_);
}

LogWindowController* showLogWindow(QWidget* sender) {
    QPointer<LogWindowController>& kept = LogWindowControllerKept();
    if (!kept) {
        kept = new LogWindowController(sender != nullptr ? sender->window() : nullptr);
    }
    kept->show();
    kept->raise();
    kept->activateWindow();
    return kept.data();
}

LogWindowController* sharedLogWindow() { return LogWindowControllerKept().data(); }
