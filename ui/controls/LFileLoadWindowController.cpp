/*
 * Builds a dialog with two panels, one for progress and a hidden one for messages, and runs it as
 * a sheet that reports its end through a callback. The owner begins the sheet, updates the bar and
 * labels, then either calls endSheet or switches panels with showMessageAndWait, after which OK
 * ends the sheet with the stored response. Between these calls shown_ tells whether a sheet is
 * running and ended_ holds the callback, and endSheet(int) clears both.
 */
#include "controls/LFileLoadWindowController.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "controls/ModalRunner.h"
#include "util/Localize.h"

// Both panels are made in the initialiser list because the body parents the labels, the bar, the
// text box and the button to them.
LFileLoadWindowController::LFileLoadWindowController(QWidget* parent)
    : QDialog(parent),
      indicator_(nullptr),
      progressField_(nullptr),
      fileNameField_(nullptr),
      normalMessageView_(new QWidget(this)),
      errorMessageView_(new QWidget(this)),
      textView_(nullptr),
      okButton_(nullptr) {
    setObjectName(QStringLiteral("LFileLoadWindowController"));
    setWindowTitle(QString());
    normalMessageView_->setObjectName(QStringLiteral("normalMessageView"));
    auto* title = new QLabel(LocalizedString(QStringLiteral("Loading media files...")), normalMessageView_);
    indicator_ = new ColorfulProgress(normalMessageView_);
    indicator_->setObjectName(QStringLiteral("loadProgressIndicator"));
    // The bar takes fractions of the whole operation.
    indicator_->setMinValue(0);
    indicator_->setMaxValue(1);
    indicator_->setFixedHeight(9);
    progressField_ = new QLabel(normalMessageView_);
    progressField_->setObjectName(QStringLiteral("loadingProgressField"));
    progressField_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fileNameField_ = new QLabel(normalMessageView_);
    fileNameField_->setObjectName(QStringLiteral("loadingFileNameField"));
    fileNameField_->setTextFormat(Qt::PlainText);
    fileNameField_->setMinimumWidth(320);
    auto* normal = new QVBoxLayout(normalMessageView_);
    normal->setContentsMargins(20, 16, 20, 16);
    normal->addWidget(title);
    normal->addWidget(indicator_);
    normal->addWidget(progressField_);
    normal->addWidget(fileNameField_);

    errorMessageView_->setObjectName(QStringLiteral("errorMessageView"));
    // This panel is not in the dialog's layout yet, so the size stays as set until
    // showMessageAndWait reads it as the window's new size.
    errorMessageView_->resize(460, 260);
    textView_ = new QTextEdit(errorMessageView_);
    textView_->setObjectName(QStringLiteral("textView"));
    textView_->setReadOnly(true);
    textView_->setAcceptRichText(false);
    okButton_ = new QPushButton(LocalizedString(QStringLiteral("OK")), errorMessageView_);
    okButton_->setObjectName(QStringLiteral("okButton"));
    connect(okButton_, &QPushButton::clicked, this, &LFileLoadWindowController::onOKClicked);
    auto* error = new QVBoxLayout(errorMessageView_);
    error->setContentsMargins(20, 16, 20, 16);
    error->addWidget(textView_, 1);
    error->addWidget(okButton_, 0, Qt::AlignRight);
    errorMessageView_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(normalMessageView_);
    LocalizeTextFieldsInView(normalMessageView_, true);
    LocalizeTextFieldsInView(errorMessageView_, true);
    LocalizeButton(okButton_);
}

double LFileLoadWindowController::indicatorValue() const {
    return indicator_->doubleValue();
}

void LFileLoadWindowController::setIndicatorValue(double value) {
    indicator_->setDoubleValue(value);
}

void LFileLoadWindowController::beginSheet(QWidget* window, std::function<void()> ended) {
    // The wrapper drops the code and checks for an empty callback itself, because ended_ then
    // always holds something callable.
    beginSheetWithCode(window, [ended = std::move(ended)](int) {
        if (ended) {
            ended();
        }
    });
}

void LFileLoadWindowController::beginSheetWithCode(QWidget* window, std::function<void(int)> ended) {
    ended_ = std::move(ended);
    shown_ = true;
    parentWindow_ = window;
    // Reparenting hides a widget, so it happens before open() and is skipped when the window is
    // the parent already.
    if (window != nullptr && parentWidget() != window) {
        setParent(window, windowFlags() | Qt::Sheet);
    }
    setWindowModality(window != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    open();
}

void LFileLoadWindowController::endSheet() {
    endSheet(response_);
}

void LFileLoadWindowController::endSheet(int code) {
    // A second end, or one before any begin, stops here, so the callback runs once for a sheet.
    if (!shown_) {
        return;
    }
    shown_ = false;
    hide();
    // The callback is moved into a local and shown_ is already false, so it may begin a new sheet
    // on this object without overwriting the function that is running.
    if (auto ended = std::move(ended_)) {
        ended(code);
    }
}

int LFileLoadWindowController::showWindow() {
    setWindowModality(Qt::ApplicationModal);
    return CurrentModalRunner().runModal(*this);
}

QRect LFileLoadWindowController::MessagePanelFrame(const QRect& window, const QSize& panel, const QRect& screen) {
    // The offsets are negative when the panel is the larger one: a 400 x 150 window at (100, 100)
    // and a 460 x 260 panel give -30 and -55, so the panel goes to (70, 45).
    const int dx = (window.width() - panel.width()) / 2;
    const int dy = (window.height() - panel.height()) / 2;
    QRect frame(window.x() + dx, window.y() + dy, panel.width(), panel.height());
    if (screen.isEmpty()) {
        return frame;
    }
    // The panel is larger than the progress window it replaces: near a screen edge its centred
    // frame would leave the screen. Its top left corner stays on the screen in any case.
    frame.moveRight(std::min(frame.right(), screen.right()));
    frame.moveBottom(std::min(frame.bottom(), screen.bottom()));
    // Left and top are limited last so that they win when the panel is larger than the screen.
    frame.moveLeft(std::max(frame.left(), screen.left()));
    frame.moveTop(std::max(frame.top(), screen.top()));
    return frame;
}

void LFileLoadWindowController::showMessageAndWait(const QStringList& messages, int response) {
    // Kept for onOKClicked and for endSheet() without a code, which both pass it on.
    response_ = response;
    // The progress panel leaves the layout before the other enters, so the two never share the
    // space.
    layout()->removeWidget(normalMessageView_);
    normalMessageView_->hide();
    const QSize panel = errorMessageView_->size();
    QScreen* shownOn = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    setGeometry(MessagePanelFrame(geometry(), panel, shownOn != nullptr ? shownOn->availableGeometry() : QRect()));
    setFixedSize(panel);
    layout()->addWidget(errorMessageView_);
    errorMessageView_->show();
    // Plain text: a message is never read as markup.
    QFont font = textView_->font();
    font.setPointSize(13);
    textView_->setFont(font);
    QPalette palette = textView_->palette();
    palette.setColor(QPalette::Text, QColor(0xff, 0x3b, 0x30));
    textView_->setPalette(palette);
    textView_->setPlainText(messages.join(QLatin1Char('\n')));
    okButton_->setDefault(true);
    okButton_->setFocus();
}

void LFileLoadWindowController::onOKClicked() {
    endSheet(response_);
}

// The base class version is not called, because it would hide the dialog without clearing shown_
// or running ended_.
void LFileLoadWindowController::reject() {
    // Escape and the close button act as OK once the messages show; while the file operation runs
    // they do nothing (its end closes the sheet).
    if (errorMessageView_->isVisible()) {
        onOKClicked();
    }
}
