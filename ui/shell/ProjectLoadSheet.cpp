/*
 * Runs a window-modal dialog from begin() to a single end(). A load either calls end() itself or
 * calls showMessageAndWait(), which parks a code until the user confirms with OK, Escape or the
 * close button. These ways out all meet in end(), which hides the dialog and hands the code to the
 * completion. ended_ is never set back, so one sheet serves one load.
 */
#include "shell/ProjectLoadSheet.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "util/Localize.h"

namespace {

// Escape and the close button act as OK once the messages show; while the project loads they do
// nothing (the load runs on and its end closes the sheet).
class SheetDialog : public QDialog {
public:
    std::function<void()> onReject;
    // QDialog sends both Escape and the close button through here. The base reject() is left out
    // on purpose of state: it would hide the dialog without running the completion.
    void reject() override {
        if (onReject) {
            onReject();
        }
    }
};

}  // namespace

SimpleLoadSheet::SimpleLoadSheet() {
    auto* dialog = new SheetDialog;
    dialog->onReject = [this] {
        if (ok_->isVisible()) {
            end(pendingCode_);
        }
    };
    dialog_ = dialog;
    dialog_->setObjectName(QStringLiteral("LFileLoadWindowController"));
    dialog_->resize(420, 160);
    auto* column = new QVBoxLayout(dialog_);
    file_ = new QLabel(dialog_);
    file_->setObjectName(QStringLiteral("loadingFileNameField"));
    bar_ = new QProgressBar(dialog_);
    bar_->setObjectName(QStringLiteral("loadProgressIndicator"));
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    percent_ = new QLabel(QStringLiteral("0%"), dialog_);
    percent_->setObjectName(QStringLiteral("loadingProgressField"));
    messages_ = new QTextEdit(dialog_);
    messages_->setReadOnly(true);
    messages_->hide();
    ok_ = new QPushButton(LocalizedString(QStringLiteral("OK")), dialog_);
    ok_->hide();
    column->addWidget(file_);
    column->addWidget(bar_);
    column->addWidget(percent_);
    column->addWidget(messages_, 1);
    column->addWidget(ok_, 0, Qt::AlignRight);
    QObject::connect(ok_, &QPushButton::clicked, dialog_, [this] { end(pendingCode_); });
}

SimpleLoadSheet::~SimpleLoadSheet() {
    // The QPointer is null if the window has already destroyed the dialog as its child, and
    // deleting null does nothing.
    delete dialog_;
}

void SimpleLoadSheet::begin(QWidget* window, std::function<void(int)> completion) {
    completion_ = std::move(completion);
    if (window != nullptr) {
        // setParent() hides a widget and replaces its flags, so it comes before open() and passes
        // the old flags on.
        dialog_->setParent(window, dialog_->windowFlags() | Qt::Sheet);
    }
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->open();
}

void SimpleLoadSheet::setProgressValue(double value) {
    value_ = value;
    // The bar counts in thousandths: 0.4257 becomes 425, the rest is cut off.
    bar_->setValue(static_cast<int>(value * 1000));
}

void SimpleLoadSheet::setProgressText(const QString& text) {
    percent_->setText(text);
}

void SimpleLoadSheet::setFileName(const QString& name) {
    file_->setText(name);
}

void SimpleLoadSheet::showMessageAndWait(const QStringList& messages, int code) {
    // Returns at once; the code waits here for the confirmation.
    pendingCode_ = code;
    messages_->setPlainText(messages.join(QLatin1Char('\n')));
    messages_->show();
    ok_->show();
    ok_->setDefault(true);
    dialog_->resize(420, 320);
}

void SimpleLoadSheet::end(int code) {
    if (ended_) {
        return;
    }
    ended_ = true;
    dialog_->hide();
    if (completion_) {
        // Moved to a local first, so no member is touched once the callback runs.
        const std::function<void(int)> completion = std::move(completion_);
        completion(code);
    }
}
