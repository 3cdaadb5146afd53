/*
 * Edits the text, font and look of a title or a subtitle line, and holds the button that asks for
 * the advanced editor. setupDialogue fills the controls from the clip under loadingText_, so the
 * fill is not taken for typing; user edits go back as bracketed changes followed by a redraw.
 * Title typing is diffed against shownText_, queued in pendingEdits_ and applied together on a
 * later event-loop turn, after which the selection follows. Subtitle typing rewrites the whole
 * line at once in escaped form. The title module is also its wrapper's delegate, through which
 * typing and dragging on the preview reach it.
 */
#include "inspector/TextOptions.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QThread>
#include <QTimer>

#include <cmath>

#include "bridge/MediaPlayerWrapper.h"
#include "bridge/SubtitleDailogPropertyMgrWrapper.h"
#include "bridge/SubtitleDocPropertyMgrWrapper.h"
#include "bridge/TimelineMirror.h"
#include "controls/JCocoaColorWell.h"
#include "controls/StepSlider.h"
#include "model/BlockResource.h"
#include "util/Localize.h"

namespace {

// The one edit that turns `before` into `after`: the first differing unit, how many units of
// `before` it replaces, and by what.
struct TextEdit {
    int location = 0;
    int length = 0;
    QString replacement;
};

// Matches a common start, then a common end, and takes what lies between as the edit. From "cat"
// to "cart" the prefix is 2 and the suffix 1, which gives location 2, length 0 and replacement
// "r". All counts are UTF-16 units, as QString indexes them.
TextEdit DiffText(const QString& before, const QString& after) {
    const int shorter = static_cast<int>(std::min(before.size(), after.size()));
    int prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix]) {
        ++prefix;
    }
    int suffix = 0;
    // The suffix may not reach back into the prefix. From "aa" to "aaa" the prefix is 2, so no
    // room is left for a suffix; counting 2 there as well would make the length 2 - 2 - 2 = -2.
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    // Never start or end the edit inside a surrogate pair.
    if (prefix > 0 && prefix < before.size() && before[prefix].isLowSurrogate()) {
        // Two emoji can share their high half: D83D DE00 against D83D DE01 stops the prefix at 1,
        // and stepping back to 0 replaces the whole pair.
        --prefix;
    }
    if (suffix > 0 && before.size() - suffix > 0 && before[before.size() - suffix].isLowSurrogate() &&
        before.size() - suffix - 1 >= prefix) {
        --suffix;
    }
    TextEdit edit;
    edit.location = prefix;
    edit.length = static_cast<int>(before.size()) - prefix - suffix;
    edit.replacement = after.mid(prefix, after.size() - prefix - suffix);
    return edit;
}

QPlainTextEdit* MakeTextBox(QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QStringLiteral("textEditView"));
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, QColor(170, 170, 170));
    box->setPalette(palette);
    box->setFixedHeight(70);
    return box;
}

QPushButton* AlignButton(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setFixedSize(28, 22);
    return button;
}

QString NumberedTitle(const char* key, int number) {
    QString format = LocalizedString(QLatin1String(key));
    format.replace(QStringLiteral("%d"), QString::number(number));
    return format;
}

}  // namespace

// Turns typed text into the one-line form a subtitle line stores: a{b} followed by a line break
// and c becomes a\{b\}\Nc. Braces are escaped because bare ones enclose override tags in ASS text.
QString EscapeSubtitleText(const QString& typed) {
    QString text = typed;
    // Has to come before the single line feed is replaced; otherwise a CRLF would leave its
    // carriage return in the stored text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(0x2029), QChar('\n'));
    text.replace(QChar('\n'), QStringLiteral("\\N"));
    text.replace(QChar('{'), QStringLiteral("\\{"));
    text.replace(QChar('}'), QStringLiteral("\\}"));
    return text;
}

// Reads once from left to right, judging each backslash by the character right after it. Only \N,
// \{ and \} are turned back; another sequence such as \h keeps both characters, and a backslash at
// the very end stays.
QString UnescapeSubtitleText(const QString& stored) {
    QString text;
    text.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i] == QChar('\\') && i + 1 < stored.size()) {
            const QChar next = stored[i + 1];
            if (next == QChar('N')) {
                text += QChar('\n');
                ++i;
                continue;
            }
            if (next == QChar('{') || next == QChar('}')) {
                text += next;
                ++i;
                continue;
            }
        }
        text += stored[i];
    }
    return text;
}

// ---- title text ----

SMTextOpt::SMTextOpt(std::shared_ptr<FontList> fonts, QWidget* parent)
    : TextOptionBase(23, QStringLiteral("Text"), parent) {
    QWidget* body = disclosedView();
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(12, 4, 12, 4);
    grid->setHorizontalSpacing(8);
    textEdit_ = MakeTextBox(body);
    grid->addWidget(textEdit_, 0, 0, 1, 4);

    colorLabel_ = new QLabel(LocalizedString(QStringLiteral("Color")), body);
    colorButton_ = new JCocoaColorWell(body);
    colorButton_->setObjectName(QStringLiteral("colorButton"));
    grid->addWidget(colorLabel_, 1, 0);
    grid->addWidget(colorButton_, 1, 1, Qt::AlignLeft);

    fontControl_ = new FontSelectController(std::move(fonts), body);
    fontControl_->setObjectName(QStringLiteral("fontControl"));
    fontControl_->setFixedSize(345, 30);
    fontControl_->setControlSize(false);
    grid->addWidget(fontControl_, 2, 0, 1, 4, Qt::AlignLeft);

    aligmentLabel_ = new QLabel(LocalizedString(QStringLiteral("Alignment")), body);
    auto* aligns = new QWidget(body);
    auto* alignRow = new QHBoxLayout(aligns);
    alignRow->setContentsMargins(0, 0, 0, 0);
    left_ = AlignButton(QStringLiteral("\u2190"), "leftButton", aligns);
    center_ = AlignButton(QStringLiteral("\u2194"), "centerButton", aligns);
    right_ = AlignButton(QStringLiteral("\u2192"), "rightButton", aligns);
    alignRow->addWidget(left_);
    alignRow->addWidget(center_);
    alignRow->addWidget(right_);
    alignRow->addStretch(1);
    grid->addWidget(aligmentLabel_, 3, 0);
    grid->addWidget(aligns, 3, 1, 1, 3);

    styleLabel_ = new QLabel(LocalizedString(QStringLiteral("Style")), body);
    styleList_ = new QComboBox(body);
    styleList_->setObjectName(QStringLiteral("styleList"));
    for (int i = 1; i <= MarkPropertyMgrWrapper::Styles(); ++i) {
        styleList_->addItem(NumberedTitle("Style %d", i));
    }
    // Adding the first item makes the combo box select it; -1 takes that back, so the list does
    // not claim a style for the title.
    styleList_->setCurrentIndex(-1);
    grid->addWidget(styleLabel_, 4, 0);
    grid->addWidget(styleList_, 4, 1, 1, 3);

    resetTempVars();
    connect(textEdit_->document(), &QTextDocument::contentsChanged, this, [this] { onDocumentChanged(); });
    connect(textEdit_, &QPlainTextEdit::cursorPositionChanged, this, [this] { textViewDidChangeSelection(); });
    connect(textEdit_, &QPlainTextEdit::selectionChanged, this, [this] { textViewDidChangeSelection(); });
    connect(colorButton_, &QAbstractButton::clicked, this, [this] { onColorAction(); });
    // The codes are 0 for left, 1 for right and 2 for centre, which is not the order of the
    // buttons on screen; setupTextAlignButton uses the same mapping.
    connect(left_, &QPushButton::clicked, this, [this] { onTextAlignAction(0); });
    connect(right_, &QPushButton::clicked, this, [this] { onTextAlignAction(1); });
    connect(center_, &QPushButton::clicked, this, [this] { onTextAlignAction(2); });
    // activated is raised only by the user's choice, so filling the list or setting its index
    // writes nothing to the title, while choosing the same style again applies it once more.
    connect(styleList_, &QComboBox::activated, this, [this](int) { onStyleAction(); });
    fontControl_->setFontDelegate(this);
    finishBody();
    disclosureNameButtonSizeToFit();
}

// The font control and the title's wrapper hold a pointer to this module, so both let go of it
// here. The wrapper is shared and may outlive the module; its delegate is cleared only while it is
// still this one, so that a successor keeps its place.
SMTextOpt::~SMTextOpt() {
    fontControl_->setFontDelegate(nullptr);
    if (MarkPropertyMgrWrapper* mark = textMark(); mark != nullptr && mark->delegate() == this) {
        mark->setDelegate(nullptr);
    }
}

// What is open on the old title is finished while propertyWrapper() still returns it; the base
// call at the end makes the swap. Passing the same wrapper again skips this, so typing and a drag
// in progress go on.
void SMTextOpt::setPropertyWrapper(std::shared_ptr<PropertyMgrBaseWrapper> wrapper) {
    if (wrapper != propertyWrapper()) {
        // The typing not yet applied belongs to the clip it was typed for.
        applyPendingEdits();
        if (MarkPropertyMgrWrapper* old = textMark(); old != nullptr && old->delegate() == this) {
            old->setDelegate(nullptr);
        }
        UITextChangeIgnoreFlag_ = false;
        // The press on the preview opened a change on this clip. It is closed here because
        // resetTempVars clears mousePressed_, after which mouseEventCallback would no longer act
        // on the release.
        if (mousePressed_ && propertyWrapper() != nullptr) {
            propertyWrapper()->applyAttributeChanged(true, false);
        }
        resetTempVars();
    }
    TextOptionBase::setPropertyWrapper(std::move(wrapper));
}

void SMTextOpt::disclosureNameButtonSizeToFit() { sizeHeader({aligmentLabel_, colorLabel_, styleLabel_}); }

bool SMTextOpt::optionDoesChanged() {
    return propertyWrapper() != nullptr && propertyWrapper()->testChanges(kChangeTestCode);
}

// Queued typing is written now; a timer still pending for it then finds an empty list and returns.
void SMTextOpt::viewWillRemove() {
    applyPendingEdits();
    TextOptionBase::viewWillRemove();
    fontControl_->setFontDelegate(nullptr);
}

void SMTextOpt::reloadParams() {
    // textChanged sets this flag when typing on the preview begins. It swallows one reload only;
    // the next one fills the controls again.
    if (UITextChangeIgnoreFlag_) {
        UITextChangeIgnoreFlag_ = false;
        return;
    }
    reloadIgnoreFlag_ = true;
    setupDialogue();
    modifiedLabel()->setVisible(optionDoesChanged());
    TextOptionBase::reloadParams();
}

void SMTextOpt::setupDialogue() {
    MarkPropertyMgrWrapper* mark = textMark();
    loadingText_ = true;
    if (mark == nullptr) {
        textEdit_->setPlainText(QString());
        shownText_.clear();
        styleList_->clear();
        loadingText_ = false;
        reloadIgnoreFlag_ = false;
        return;
    }
    mark->setDelegate(this);
    // viewWillRemove takes the delegate off the font control, so a module that is reloaded
    // afterwards gets it back here.
    fontControl_->setFontDelegate(this);
    colorButton_->setColor(mark->getTextColor());
    fontControl_->setTitleFontname(mark->getTextFont());
    fontControl_->setFontSize(mark->getTextSize());
    // While typed edits wait to reach the title, the text box holds more than the title: it keeps
    // the user's text and caret. Otherwise it is rewritten only when the title's text differs.
    if (pendingEdits_.empty()) {
        const QString text = mark->getText();
        if (textEdit_->toPlainText() != text) {
            textEdit_->setPlainText(text);
        }
        // The baseline for the next diff has to equal the title's text, because the offsets worked
        // out from it are passed on to replaceText.
        shownText_ = text;
    }
    setupTextAlignButton(mark->getTextAlign());
    loadingText_ = false;
    reloadIgnoreFlag_ = false;
}

void SMTextOpt::setupTextAlignButton(int align) {
    left_->setChecked(align == 0);
    right_->setChecked(align == 1);
    center_->setChecked(align == 2);
}

void SMTextOpt::onFontFamilyChanged(FontSelectController*) { handleFontChange(); }
void SMTextOpt::onFontStyleChanged(FontSelectController*) { handleFontChange(); }

void SMTextOpt::handleFontChange() {
    MarkPropertyMgrWrapper* mark = textMark();
    const QString name = fontControl_->getFontname();
    if (mark == nullptr || name.isNull() || name == mark->getTextFont()) {
        return;
    }
    changeWith([mark, name] { mark->setTextFont(name); });
    refresh();
}

void SMTextOpt::onFontSizeChanged(FontSelectController*) {
    MarkPropertyMgrWrapper* mark = textMark();
    const double size = fontControl_->getFontSize();
    if (mark == nullptr || size == static_cast<double>(mark->getTextSize())) {
        return;
    }
    // The title takes whole sizes, and the cast cuts the fraction: 24.6 on a title at 24 becomes
    // 24 and ends below without a change or a redraw.
    const auto whole = static_cast<unsigned>(size);
    if (whole == mark->getTextSize()) {
        return;
    }
    changeWith([mark, whole] { mark->setTextSize(whole); });
    refresh();
}

void SMTextOpt::onColorAction() {
    MarkPropertyMgrWrapper* mark = textMark();
    if (mark == nullptr) {
        return;
    }
    const std::uint32_t colour = MarkPropertyMgrWrapper::FromNSColor(colorButton_->getColor());
    if (colour == mark->getTextColorI()) {
        return;
    }
    changeWith([mark, colour] { mark->setTextColorI(colour); });
    refresh();
}

void SMTextOpt::onTextAlignAction(int align) {
    MarkPropertyMgrWrapper* mark = textMark();
    if (mark == nullptr || align == mark->getTextAlign()) {
        // The click has already toggled the checkable button, so clicking left on a left-aligned
        // title would leave it unchecked; the title's alignment is shown again. Without a title,
        // -1 matches no code and unchecks all three.
        setupTextAlignButton(mark != nullptr ? mark->getTextAlign() : -1);
        return;
    }
    changeWith([mark, align] { mark->setTextAlign(align); });
    setupTextAlignButton(align);
    refresh();
}

void SMTextOpt::onStyleAction() {
    MarkPropertyMgrWrapper* mark = textMark();
    const int index = styleList_->currentIndex();
    if (mark == nullptr || index < 0) {
        return;
    }
    changeWith([mark, index] { mark->setStyle(index); });
    refresh();
}

// contentsChanged does not say what changed, and a change of format alone raises it too. The text
// is therefore compared with shownText_, and DiffText works out the edit.
void SMTextOpt::onDocumentChanged() {
    const QString now = textEdit_->toPlainText();
    if (loadingText_ || now == shownText_) {
        shownText_ = now;
        return;
    }
    const TextEdit edit = DiffText(shownText_, now);
    // The baseline moves on at once, not when the edit is applied. Typing "a" and then "b" into an
    // empty box thus queues {0, 0, "a"} and {1, 0, "b"}, which replay correctly in that order.
    shownText_ = now;
    textEdited(edit.location, edit.length, edit.replacement);
}

void SMTextOpt::textEdited(int location, int length, const QString& replacement) {
    if (textMark() == nullptr) {
        return;
    }
    // Applied once the text box has taken the edit, together with every edit typed before that
    // turn: one undo step for the burst, one redraw.
    pendingEdits_.push_back({location, length, replacement});
    if (!applyQueued_) {
        applyQueued_ = true;
        QTimer::singleShot(0, this, [this] { applyPendingEdits(); });
    }
}

// Runs from the timer, and directly before the clip is swapped or the view is removed. If no title
// is left, the edits are dropped.
void SMTextOpt::applyPendingEdits() {
    applyQueued_ = false;
    if (pendingEdits_.empty()) {
        return;
    }
    const std::vector<PendingEdit> edits = std::move(pendingEdits_);
    // A moved-from vector is valid but its contents are unspecified, so it is emptied explicitly:
    // setupDialogue, textChanged and textViewDidChangeSelection test it for emptiness.
    pendingEdits_.clear();
    MarkPropertyMgrWrapper* mark = textMark();
    if (mark == nullptr) {
        return;
    }
    // Each edit was measured against the text the one before it left, in the same order.
    changeWith([mark, &edits] {
        for (const PendingEdit& edit : edits) {
            mark->replaceText(edit.location, edit.length, edit.replacement);
        }
    });
    // The caret and selection the user has now, which the title could not take while it lacked the
    // typed text.
    syncSelection();
    scheduleRefresh();
}

// Ignores caret moves the module caused itself. The first ignored move also clears
// reloadIgnoreFlag_, whereas loadingText_ holds until the fill has ended.
void SMTextOpt::textViewDidChangeSelection() {
    if (reloadIgnoreFlag_ || loadingText_) {
        reloadIgnoreFlag_ = false;
        return;
    }
    if (!pendingEdits_.empty()) {
        return;  // the typing's application passes the selection on
    }
    syncSelection();
}

void SMTextOpt::syncSelection() {
    MarkPropertyMgrWrapper* mark = textMark();
    if (mark == nullptr) {
        return;
    }
    const QTextCursor cursor = textEdit_->textCursor();
    // selectionStart is the smaller end whichever way the user dragged, so the length is never
    // negative. A caret at 5 gives start 4 and length 0; a selection from 2 to 5 gives start 2 and
    // length 3.
    const int location = cursor.selectionStart();
    const int length = cursor.selectionEnd() - location;
    // A caret stands for the character before it; a caret at the start selects from 0.
    const int start = length == 0 ? std::max(0, location - 1) : location;
    // Captures numbers, not the wrapper: the title is looked up when this runs, which on the timer
    // route is later.
    auto apply = [this, start, length] {
        if (MarkPropertyMgrWrapper* m = textMark()) {
            m->setSelectRange(start, length);
            scheduleRefresh();
        }
    };
    if (QThread::currentThread() == thread()) {
        apply();
    } else {
        QTimer::singleShot(0, this, apply);
    }
}

// Type 0 opens a change on the wrapper and a call with another type closes it, so typing on the
// preview is bracketed like an edit made in the box.
void SMTextOpt::textChanged(const QString& text, int type) {
    const std::shared_ptr<PropertyMgrBaseWrapper> wrapper = propertyWrapper();
    if (wrapper == nullptr) {
        return;
    }
    if (type == 0) {
        UITextChangeIgnoreFlag_ = true;
        wrapper->applyAttributeChanged(false);
        return;
    }
    // The text typed on the preview; the text box keeps its caret when it holds that text already
    // (and its own typing, which the title has not taken yet, wins).
    if (pendingEdits_.empty() && textEdit_->toPlainText() != text) {
        // setPlainText puts the caret at the start, so the old position is restored, cut to the
        // end of the new text. characterCount() includes the final paragraph separator: for "abc"
        // it is 4, and a caret from position 5 lands on 3.
        const int caret = textEdit_->textCursor().position();
        reloadIgnoreFlag_ = true;
        loadingText_ = true;
        textEdit_->setPlainText(text);
        QTextCursor cursor = textEdit_->textCursor();
        cursor.setPosition(std::min(caret, static_cast<int>(textEdit_->document()->characterCount()) - 1));
        textEdit_->setTextCursor(cursor);
        shownText_ = text;
        loadingText_ = false;
        reloadIgnoreFlag_ = false;
    }
    wrapper->applyAttributeChanged(true);
}

// Event 0 is handled as the press and 2 as the release; other values do nothing. The press stores
// angle, zoom and frame and opens a change; the release compares against them and closes it.
void SMTextOpt::mouseEventCallback(int event, bool confirm) {
    MarkPropertyMgrWrapper* mark = textMark();
    if (mark == nullptr) {
        return;
    }
    if (event == 0 && !mousePressed_) {
        mousePressed_ = true;
        textAngle_ = mark->getAngle();
        textZoom_ = mark->getZoom();
        textFrame_ = mark->getFrame();
        mark->applyAttributeChanged(false);
        return;
    }
    if (event == 2 && mousePressed_) {
        // Angle and zoom have to differ by more than 0.01, so a turn from 10 to 10.005 does not
        // count. The comparison must come before resetTempVars overwrites the starting values.
        const bool changed = std::fabs(mark->getAngle() - textAngle_) > 0.01f ||
                             std::fabs(mark->getZoom() - textZoom_) > 0.01f || mark->getFrame() != textFrame_;
        mark->applyAttributeChanged(true, changed && confirm);
        resetTempVars();
        mark->reload();
        if (!confirm) {
            showSelectedBorder();
        }
    }
}

void SMTextOpt::resetTempVars() {
    mousePressed_ = false;
    textAngle_ = 0.0f;
    textZoom_ = 1.0f;
    textFrame_ = QRectF();
}

// ---- subtitle text ----

SBTextOpt::SBTextOpt(std::shared_ptr<FontList> fonts, QWidget* parent)
    : TextOptionBase(18, QStringLiteral("Text"), parent) {
    QWidget* body = disclosedView();
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(12, 4, 12, 4);
    grid->setHorizontalSpacing(8);
    textEdit_ = MakeTextBox(body);
    grid->addWidget(textEdit_, 0, 0, 1, 4);
    fontControl_ = new FontSelectController(std::move(fonts), body);
    fontControl_->setObjectName(QStringLiteral("fontControl"));
    fontControl_->setFixedHeight(30);
    fontControl_->setMinimumWidth(300);
    fontControl_->setControlSize(true);
    grid->addWidget(fontControl_, 1, 0, 1, 4);
    h_ = AddOptionRow(body, grid, 2, QStringLiteral("Horizontal"));
    v_ = AddOptionRow(body, grid, 3, QStringLiteral("Vertical"));
    // Both rows get the same setup for positions from 0 to 1. Their handlers receive the control
    // that was used, and the slot tells the rows apart by comparing that pointer with the members
    // of h_ and v_.
    for (const OptionRow* row : {&h_, &v_}) {
        row->slider->setMinValue(0.0);
        row->slider->setMaxValue(1.0);
        row->slider->setShowCenterDistance(false);
        row->field->setRange(0.0, 1.0);
        row->field->setDecimals(3);
        row->field->setSingleStep(0.01);
        trackContinuedSlider(row->slider);
        row->slider->setAction([this](CellSlider* slider) { updateTextPositionWithSlider(slider); });
        row->field->userChanged = [this](OptionNumberField* field) { stepperFieldValueDidChanged(field); };
        QPushButton* reset = row->reset;
        connect(reset, &QPushButton::clicked, this, [this, reset] { resetValue(reset); });
    }
    // Filling the box raises textChanged too; without this test, showing a line would write it
    // straight back as a change.
    connect(textEdit_, &QPlainTextEdit::textChanged, this, [this] {
        if (!loadingText_) {
            saveText();
        }
    });
    fontControl_->setFontDelegate(this);
    finishBody();
    disclosureNameButtonSizeToFit();
}

SBTextOpt::~SBTextOpt() { fontControl_->setFontDelegate(nullptr); }

SubtitleDocPropertyMgrWrapper* SBTextOpt::document() const {
    return dynamic_cast<SubtitleDocPropertyMgrWrapper*>(propertyWrapper().get());
}

// Fetches the line's handle on first use and keeps it until setDialogIndex or reloadDialog drops
// it. A fetch that gives null is tried again on the next call. The returned pointer is owned by
// mydialogue_, so callers must not keep it past either of those two.
SubtitleDailogPropertyMgrWrapper* SBTextOpt::dialogue() {
    if (mydialogue_ == nullptr) {
        if (SubtitleDocPropertyMgrWrapper* doc = document()) {
            mydialogue_ = doc->getDialogProperty(dialogIndex_);
        }
    }
    return mydialogue_.get();
}

// The index counts from 0 and the title from 1, so index 0 shows "Text 1". The former line's
// handle is dropped and the new one is fetched on demand.
void SBTextOpt::setDialogIndex(int index) {
    dialogIndex_ = index;
    mydialogue_.reset();
    disclosureNameButton()->setText(NumberedTitle("Text %d", index + 1));
    disclosureNameButtonSizeToFit();
}

void SBTextOpt::reloadDialog() {
    mydialogue_.reset();
    dialogue();
}

void SBTextOpt::viewWillRemove() {
    TextOptionBase::viewWillRemove();
    fontControl_->setFontDelegate(nullptr);
}

void SBTextOpt::disclosureNameButtonSizeToFit() {
    QPushButton* name = disclosureNameButton();
    name->setFixedWidth(name->sizeHint().width() + 20);
    AlignCaptions({h_.label, v_.label});
}

void SBTextOpt::reloadParams() {
    fontControl_->setFontDelegate(this);
    // The text box is only rewritten when the line's text differs from it, so the reload that the
    // module's own typing causes leaves the caret where it is, while an undo is shown.
    setupDialogue();
    TextOptionBase::reloadParams();
}

void SBTextOpt::setupDialogue() {
    SubtitleDailogPropertyMgrWrapper* line = dialogue();
    loadingText_ = true;
    if (line == nullptr) {
        textEdit_->setPlainText(QString());
        loadingText_ = false;
        return;
    }
    disclosureNameButton()->setText(NumberedTitle("Text %d", dialogIndex_ + 1));
    h_.slider->setDoubleValue(line->posX());
    h_.field->loadValue(line->posX());
    v_.slider->setDoubleValue(line->posY());
    v_.field->loadValue(line->posY());
    // Any non-zero bold value counts as bold here; handleFontChange writes 2 or 0.
    fontControl_->setFontname(line->fontname(), line->bold() != 0, line->italic());
    fontControl_->setFontSize(line->fontsize());
    // The box holds unescaped text, so the comparison is made in that form. The stored form would
    // differ for each line with a break or a brace, and rewriting the box would move the caret.
    const QString text = UnescapeSubtitleText(line->text());
    if (textEdit_->toPlainText() != text) {
        textEdit_->setPlainText(text);
    }
    loadingText_ = false;
}

// Runs on each text change of the box and writes the whole line as a change of its own; only the
// redraws are merged, by scheduleRefresh.
void SBTextOpt::saveText() {
    SubtitleDailogPropertyMgrWrapper* line = dialogue();
    if (line == nullptr) {
        return;
    }
    const QString escaped = EscapeSubtitleText(textEdit_->toPlainText());
    changeWith([line, escaped] { line->setText(escaped); });
    scheduleRefresh();
}

void SBTextOpt::onFontFamilyChanged(FontSelectController*) { handleFontChange(); }
void SBTextOpt::onFontStyleChanged(FontSelectController*) { handleFontChange(); }

void SBTextOpt::handleFontChange() {
    SubtitleDailogPropertyMgrWrapper* line = dialogue();
    const QString name = fontControl_->getFontname();
    if (line == nullptr || name.isNull() || name == line->fontname()) {
        return;
    }
    // Name, bold and italic are written inside one changeWith, so they form a single undoable
    // change.
    const QString style = fontControl_->getFontStyle();
    const int bold = FontSelectController::IsBold(style) ? 2 : 0;
    const bool italic = FontSelectController::IsItalic(style);
    changeWith([line, name, bold, italic] {
        line->setFontname(name);
        line->setBold(bold);
        line->setItalic(italic);
    });
    refresh();
}

void SBTextOpt::onFontSizeChanged(FontSelectController*) {
    SubtitleDailogPropertyMgrWrapper* line = dialogue();
    const double size = fontControl_->getFontSize();
    if (line == nullptr || size == static_cast<double>(line->fontsize())) {
        return;
    }
    // Unlike a title's size, a line's size keeps its fraction.
    changeWith([line, size] { line->setFontsize(static_cast<float>(size)); });
    refresh();
}

void SBTextOpt::updateTextPositionWithSlider(CellSlider* slider) {
    SubtitleDailogPropertyMgrWrapper* line = dialogue();
    if (line == nullptr) {
        return;
    }
    const double value = slider->doubleValue();
    const bool vertical = slider == v_.slider;
    // Slider moves go through applySliderEdit, not changeWith; the constructor registered both
    // sliders with trackContinuedSlider.
    applySliderEdit([line, value, vertical] {
        if (vertical) {
            line->setPosY(value);
        } else {
            line->setPosX(value);
        }
    });
    (vertical ? v_.field : h_.field)->loadValue(value);
    refresh();
}

void SBTextOpt::stepperFieldValueDidChanged(OptionNumberField* field) {
    if (field == v_.field) {
        setSubtitlePosY(field->value());
    } else if (field == h_.field) {
        setSubtitlePosX(field->value());
    }
}

void SBTextOpt::setSubtitlePosX(double x) {
    SubtitleDailogPropertyMgrWrapper* line = dialogue();
    if (line == nullptr) {
        return;
    }
    changeWith([line, x] { line->setPosX(x); });
    refresh();
}

void SBTextOpt::setSubtitlePosY(double y) {
    SubtitleDailogPropertyMgrWrapper* line = dialogue();
    if (line == nullptr) {
        return;
    }
    changeWith([line, y] { line->setPosY(y); });
    refresh();
}

void SBTextOpt::resetValue(QPushButton* sender) {
    SubtitleDailogPropertyMgrWrapper* line = dialogue();
    if (line == nullptr) {
        return;
    }
    // One undoable change that the preview and the row show at once.
    const bool vertical = sender == v_.reset;
    changeWith([line, vertical] {
        if (vertical) {
            // The middle of the row's 0 to 1 range, the same value the slider and field are given
            // below.
            line->setPosY(0.5);
        } else {
            line->setPosX(0.5);
        }
    });
    const OptionRow& row = vertical ? v_ : h_;
    row.slider->setDoubleValue(0.5);
    row.field->loadValue(0.5);
    refresh();
}

// ---- advanced editor button ----

TextEditorOpt::TextEditorOpt(QWidget* parent) : TextOptionBase(17, QStringLiteral("Text Editor"), parent) {
    auto* row = new QHBoxLayout(disclosedView());
    row->setContentsMargins(12, 4, 12, 4);
    editBtn_ = new QPushButton(LocalizedString(QStringLiteral("Advanced Edit")), disclosedView());
    editBtn_->setObjectName(QStringLiteral("editBtn"));
    row->addWidget(editBtn_);
    row->addStretch(1);
    connect(editBtn_, &QPushButton::clicked, this, [this] { openAdvanceEditor(); });
    finishBody();
    disclosureNameButtonSizeToFit();
}

void TextEditorOpt::openAdvanceEditor() {
    // The callback is optional; until one is set, the button does nothing.
    if (opBlock_) {
        opBlock_(0);
    }
}

void TextEditorOpt::disclosureNameButtonSizeToFit() {
    sizeHeader({});
    editBtn_->setFixedWidth(editBtn_->sizeHint().width());
}
