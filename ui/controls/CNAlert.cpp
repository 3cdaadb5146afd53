/*
 * Builds the panel's child widgets once in the constructor and places them later. The setters only
 * fill the text views and set flags; layout() gathers widths, flags and height callbacks, passes
 * them to LayoutAlert() and applies the rectangles that come back. runModal() and the sheet calls
 * trigger that layout the first time only, so content changed afterwards needs a direct call to
 * layout(). A click on a button goes to selectButton(), which ends a sheet at once and calls its
 * completion, or fades the window out before exec() returns.
 */
#include "controls/CNAlert.h"
#include "controls/JWindowPresentPosDelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QVariantAnimation>
#include <cmath>

#include "controls/UiHelpers.h"
#include "util/Localize.h"

namespace {

// A document that never loads anything an HTML text refers to (images, style sheets).
class LocalOnlyDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    // QTextDocument asks here for a resource it does not hold yet; the invalid variant answers
    // that there is none.
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// Sizes in pixels, because setTextContent() writes pixelSize() into its HTML and that is -1 for a
// font sized in points.
QFont SystemFont(int pixels, bool bold) {
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Margin, frame and scroll bars are all off so that the height DocumentHeight() measures is the
// height the view needs. The view stays hidden until layout() gives it a rectangle.
QTextEdit* MakeTextView(QWidget* parent, const QFont& font) {
    auto* view = new QTextEdit(parent);
    // The document must be replaced before the margin and default font are set, or those settings
    // would go to the old one. The view is its parent and deletes it.
    view->setDocument(new LocalOnlyDocument(view));
    view->document()->setDocumentMargin(0);
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse);
    view->setFrameShape(QFrame::NoFrame);
    // Without focus the texts take no keys, so Return still reaches the dialog and its default
    // button.
    view->setFocusPolicy(Qt::NoFocus);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->viewport()->setAutoFillBackground(false);
    view->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    view->setFont(font);
    view->document()->setDefaultFont(font);
    view->setToolTip(QString());
    view->hide();
    return view;
}

// Leaves the document wrapped at `width` as a side effect. The height is rounded up so that the
// last line is not cut: 31.2 gives 32.
double DocumentHeight(QTextDocument* document, double width) {
    document->setTextWidth(width);
    return std::ceil(document->documentLayout()->documentSize().height());
}

}  // namespace

CNAlert::CNAlert(QWidget* parent) : QDialog(parent) {
    // CustomizeWindowHint drops the default title bar controls, and only the title is asked for
    // again, so there is no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(420, 200);
    iconView_ = new QLabel(this);
    iconView_->setGeometry(10, 16, 64, 64);
    QPixmap icon(QStringLiteral(":/images/REG_icon.png"));
    if (icon.isNull()) {
        icon = QApplication::windowIcon().pixmap(64, 64);
    }
    setIcon(icon);
    messageView_ = MakeTextView(this, SystemFont(13, true));
    messageView_->setGeometry(84, 20, 300, 30);
    informationView_ = MakeTextView(this, SystemFont(11, false));
    informationView_->setGeometry(84, 0, 300, 100);
    defaultButton_ = createButtonWithTitle(LocalizedString(QStringLiteral("OK")), true);
    // layout() reads this button's width without fitting it again, so it must be fitted here.
    sizeToFitButton(defaultButton_);
    defaultButton_->hide();
}

CNAlert::~CNAlert() = default;

// Gives the scaled pixmap held by the label, not the one passed to setIcon(). layout() and
// contentWidth() take a null result to mean that no room is needed for an icon.
QPixmap CNAlert::icon() const {
    return iconView_->pixmap();
}

// Keeps the proportions: 128 by 64 becomes 64 by 32. A null pixmap clears the label, since there
// is nothing to scale.
void CNAlert::setIcon(const QPixmap& icon) {
    iconView_->setPixmap(icon.isNull() ? QPixmap() : icon.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QPushButton* CNAlert::createButtonWithTitle(const QString& title, bool isKeyButton) {
    auto* button = new QPushButton(title, this);
    button->setGeometry(0, 0, 80, 30);
    // An auto-default button would take over Return when it gets the focus; with this off, the key
    // button keeps it.
    button->setAutoDefault(false);
    button->setDefault(isKeyButton);
    connect(button, &QPushButton::clicked, this, [this, button] { selectButton(button); });
    return button;
}

// Never narrower than 80: a hint of 64 gives 80, a hint of 112 stays 112.
double CNAlert::sizeToFitButton(QPushButton* button) {
    const int width = std::max(80, button->sizeHint().width());
    button->resize(width, 30);
    return width;
}

QPushButton* CNAlert::addButtonWithTitle(const QString& title) {
    QPushButton* button = createButtonWithTitle(title, buttons_.empty());
    // Tested before the push, so this holds for the first added button only. It takes the default
    // role from "OK", which layout() does not show once another button exists.
    if (buttons_.empty()) {
        defaultButton_->setDefault(false);
    }
    buttons_.push_back(button);
    // An explicitly hidden child does not appear with its parent, so the button waits for layout()
    // to place and show it.
    button->hide();
    return button;
}

void CNAlert::setTextContent(QTextEdit* view, const QString& html) {
    QString family = view->font().family();
    // The family goes inside a quoted CSS name, where a quote would end the name and a backslash
    // would start an escape.
    family.remove(QLatin1Char('\'')).remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
    QString body = html;
    // A line break ("</br>" is no tag to Qt's reader).
    body.replace(QLatin1String("\n"), QLatin1String("<br/>"));
    // The arg() overload with several strings fills all markers in one pass, so a "%1" inside the
    // body stays as text.
    view->setHtml(QStringLiteral("<span style=\"font-family:'%1'; font-size:%2px;\">%3</span>")
                      .arg(family.toHtmlEscaped(), QString::number(view->font().pixelSize()), body));
}

// Each pass fills the lowest-numbered marker left. Only the arguments are escaped; tags in the
// format itself keep working.
QString CNAlert::HtmlWithArguments(const QString& format, const QStringList& arguments) {
    QString out = format;
    for (const QString& argument : arguments) {
        out = out.arg(argument.toHtmlEscaped());
    }
    return out;
}

// The flag is set whatever the text is, so an empty string still counts as a shown message in
// layout().
void CNAlert::setMessageText(const QString& text) {
    messageView_->setPlainText(text);
    messageShown_ = true;
}

// HTML gets the view's family and size through setTextContent(); plain text is shown literally,
// tags included.
void CNAlert::setMessageText(const QString& text, bool containsHtml) {
    if (containsHtml) {
        setTextContent(messageView_, text);
    } else {
        messageView_->setPlainText(text);
    }
    messageShown_ = true;
}

// Bypasses setTextContent(), so newlines are ordinary HTML white space here and not line breaks.
void CNAlert::setMessageRichText(const QString& html) {
    messageView_->setHtml(html);
    messageShown_ = true;
}

void CNAlert::setInformativeText(const QString& text) {
    informationView_->setPlainText(text);
    informativeShown_ = true;
}

void CNAlert::setInformativeText(const QString& text, bool containsHtml) {
    if (containsHtml) {
        setTextContent(informationView_, text);
    } else {
        informationView_->setPlainText(text);
    }
    informativeShown_ = true;
}

void CNAlert::setInformativeRichText(const QString& html) {
    informationView_->setHtml(html);
    informativeShown_ = true;
}

void CNAlert::setAccessoryView(QWidget* view) {
    // Passing the current view again must not delete it. deleteLater() lets the old view finish an
    // event it may be handling.
    if (accessory_ != nullptr && accessory_ != view) {
        accessory_->hide();
        accessory_->deleteLater();
    }
    accessory_ = view;
    if (view != nullptr) {
        // layout() takes the view's own size as the room to reserve, so the view needs its final
        // size before the panel is first laid out.
        view->setParent(this);
        view->hide();
    }
}

double CNAlert::contentWidth() const {
    return AlertContentWidth(width(), icon().isNull() ? std::nullopt : std::optional<QSizeF>(QSizeF(64, 64)));
}

// Measures in a temporary document with the same zero margin as the text views, so no view is
// changed.
double CNAlert::heightForString(const QString& text, const QFont& font, double width) {
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    document.setPlainText(text);
    return DocumentHeight(&document, width);
}

void CNAlert::layout() {
    needsLayout_ = false;
    AlertLayoutInput in;
    in.contentWidth = width();
    if (!icon().isNull()) {
        in.icon = QSizeF(64, 64);
    }
    for (QPushButton* button : buttons_) {
        // Pushed in the order of buttons_, because the rectangles are matched to the buttons by
        // index below.
        in.buttonWidths.push_back(sizeToFitButton(button));
    }
    in.defaultButtonWidth = defaultButton_->width();
    in.messageShown = messageShown_;
    in.informativeShown = informativeShown_;
    // Passed as functions because a text's height depends on the width it is wrapped at, which the
    // layout chooses.
    in.messageHeight = [this](double w) { return DocumentHeight(messageView_->document(), w); };
    in.informativeHeight = [this](double w) { return DocumentHeight(informationView_->document(), w); };
    if (accessory_ != nullptr) {
        in.accessory = QSizeF(accessory_->size());
    }
    layout_ = LayoutAlert(in);

    setFixedSize(layout_.content.toSize());
    const QColor label = palette().color(QPalette::WindowText);
    if (buttons_.empty()) {
        // Relies on LayoutAlert() returning a rectangle for "OK" even though no button widths were
        // given.
        defaultButton_->setGeometry(layout_.buttons.front().toRect());
        defaultButton_->show();
    } else {
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            buttons_[i]->setGeometry(layout_.buttons[i].toRect());
            buttons_[i]->show();
        }
    }
    iconView_->setVisible(layout_.icon.has_value());
    if (layout_.icon) {
        iconView_->setGeometry(layout_.icon->toRect());
    }
    const std::pair<QTextEdit*, const std::optional<QRectF>*> texts[] = {{messageView_, &layout_.message},
                                                                          {informationView_, &layout_.informative}};
    for (const auto& [view, rect] : texts) {
        view->setVisible(rect->has_value());
        if (rect->has_value()) {
            view->setGeometry((*rect)->toRect());
            view->setTextColor(label);
            QPalette p = view->palette();
            p.setColor(QPalette::Text, label);
            view->setPalette(p);
        }
    }
    if (accessory_ != nullptr && layout_.accessory) {
        accessory_->setGeometry(layout_.accessory->toRect());
        accessory_->show();
    }
}

// Only the first call lays out, as layout() clears needsLayout_.
void CNAlert::setupContentIfNeeded() {
    if (needsLayout_) {
        layout();
    }
    messageView_->setToolTip(QString());
}

int CNAlert::runModal() {
    setupContentIfNeeded();
    // Must be read before exec(), which makes the panel itself the active window. The QPointer
    // turns null if that window is destroyed meanwhile.
    curKeyWindow_ = QApplication::activeWindow();
    sheet_ = false;
    setWindowModality(Qt::ApplicationModal);
    // An earlier run ends faded to 0, so without this a reused panel would stay invisible.
    setWindowOpacity(1.0);
    const int answer = exec();
    if (curKeyWindow_ != nullptr) {
        curKeyWindow_->activateWindow();
    }
    return answer;
}

void CNAlert::beginSheetModalForWindow(QWidget* window, std::function<void(int)> completion) {
    setupContentIfNeeded();
    baseWindow_ = window;
    sheet_ = true;
    completion_ = std::move(completion);
    setAttribute(Qt::WA_DeleteOnClose, true);
    if (window != nullptr) {
        // setParent() hides the widget and resets its position, so the move and open() have to
        // follow it. The added flags keep the panel a window of its own.
        setParent(window, windowFlags() | Qt::Sheet);
        move(PositionSheet(window, this).topLeft());
    }
    setWindowModality(Qt::WindowModal);
    // Returns at once; the answer arrives later through completion_.
    open();
}

void CNAlert::beginSheetModalForWindow(QWidget* window, std::function<void(CNAlert*, int, void*)> didEnd,
                                       void* context) {
    // Wraps the three-argument callback in the simple form. `context` is handed back as it came,
    // and an empty `didEnd` is allowed.
    beginSheetModalForWindow(window, [this, didEnd = std::move(didEnd), context](int answer) {
        if (didEnd) {
            didEnd(this, answer, context);
        }
    });
}

void CNAlert::selectButton(QPushButton* button) {
    const auto it = std::find(buttons_.begin(), buttons_.end(), button);
    // The second added button has index 1 and gives 1001. A button not in the list, such as the
    // built-in "OK", gives 0.
    code_ = it != buttons_.end() ? 1000 + static_cast<int>(it - buttons_.begin()) : 0;
    if (sheet_) {
        // Callback and answer are taken into locals first, since members must not be read once
        // done() has run.
        const std::function<void(int)> completion = std::move(completion_);
        const int answer = code_;
        done(answer);  // may delete the panel
        if (completion) {
            completion(answer);
        }
        return;
    }
    if (fade_ != nullptr) {
        return;  // already ending
    }
    // Fade out over 0.15 s (ease-out), then end the modal run.
    auto* fade = new QVariantAnimation(this);
    fade_ = fade;
    fade->setDuration(150);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setWindowOpacity(v.toDouble()); });
    // Captured by value, so a further click during the fade, which still sets code_, cannot change
    // what runModal() returns.
    const int answer = code_;
    connect(fade, &QVariantAnimation::finished, this, [this, answer] { endModal(answer); });
    // The animation deletes itself at the end, which resets the QPointer fade_ and lets a later
    // run fade again.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void CNAlert::endModal(int answer) {
    done(answer);
}

void CNAlert::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();  // no button answers to Escape
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog also calls this for a close request and ignores the request if the dialog is still
// visible afterwards, so the panel stays up.
void CNAlert::reject() {
    // No close control and no Escape: the panel ends only through its buttons.
}

void CNAlertSelectCancelButton(CNAlert* alert) {
    if (alert == nullptr || alert->buttons().empty()) {
        return;
    }
    const QString no = LocalizedString(QStringLiteral("No"));
    const QString cancel = LocalizedString(QStringLiteral("Cancel"));
    // The fallback when no title matches: "Save", "Quit" picks "Quit", while "Yes", "No", "Help"
    // picks "No".
    QPushButton* chosen = alert->buttons().back();
    for (QPushButton* button : alert->buttons()) {
        if (button->text() == no || button->text() == cancel) {
            chosen = button;
            break;
        }
    }
    alert->selectButton(chosen);
    // Longer than the 0.15 s fade, so that a modal run can end while events are served. The alert
    // is not touched after this, as a sheet may be gone.
    RunCurrentRunLoopFor(0.25);
}

// The panel can live on the stack because runModal() does not set WA_DeleteOnClose. Titles "Yes"
// and "No" answer 1000 and 1001; an empty list shows "OK" and answers 0.
int CNAlertService::RunModal(const std::string& text, const std::vector<std::string>& buttons) {
    CNAlert alert;
    alert.setMessageText(QString::fromStdString(text));
    for (const std::string& title : buttons) {
        alert.addButtonWithTitle(QString::fromStdString(title));
    }
    return alert.runModal();
}
