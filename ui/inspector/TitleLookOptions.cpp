/*
 * Builds the panel modules that edit a title's shadow, border, character layout and in and out
 * animations. A numeric setting is a row of slider, number field and reset button, tied to the
 * title by a read and a write callback. Reloading carries values from the title into the controls;
 * a user action goes the other way, converted first and then written through the property wrapper.
 * Slider actions run between continuedEventWillBegin and continuedEventDidEnd and write directly
 * while a bracket is open, whereas fields, lists, colours and resets go through changeWith.
 * Handlers look up the title again at each action and write nothing when there is none.
 */
#include "inspector/TitleLookOptions.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <cmath>

#include "controls/JCocoaColorWell.h"
#include "controls/StepSlider.h"
#include "util/Localize.h"

// Turns a control's value into the one to store. With 7.6 on a whole-number row, the slider gives
// 8 and the field gives 7. A fractional row keeps its fraction but narrows it to float, so that
// onRowSlider compares at the precision in which the angle is written, not at that of a double.
double TitleValueRow::fromInput(double value, bool typed) const {
    if (fractional) {
        return static_cast<double>(static_cast<float>(value));
    }
    // A slider value is rounded, a typed one cut to an integer.
    return typed ? std::trunc(value) : std::round(value);
}

// ---- the row pattern ----

TitleLookOpt::TitleLookOpt(int code, const QString& title, unsigned changeTestCode, QWidget* parent)
    : TextOptionBase(code, title, parent), changeTestCode_(changeTestCode) {}

// Without a wrapper the module counts as unchanged. The code comes from the subclass constructor:
// 19 for the shadow, 17 for the border, 16 for the characters.
bool TitleLookOpt::optionDoesChanged() {
    return propertyWrapper() != nullptr && propertyWrapper()->testChanges(changeTestCode_);
}

// Works from captions_, which addRow and the subclass constructors fill. Call it once the last
// caption is in, as the constructors do in their final line.
void TitleLookOpt::disclosureNameButtonSizeToFit() { sizeHeader(captions_); }

// Creates one row, places its widgets on the given grid line and returns a pointer that stays
// owned by this module. The handlers are not connected here: the subclass does that, through
// WireRow or by hand.
TitleValueRow* TitleLookOpt::addRow(QGridLayout* grid, int line, const QString& caption, double min, double max,
                                    std::function<double(MarkPropertyMgrWrapper&)> read,
                                    std::function<void(MarkPropertyMgrWrapper&, double)> write, double defaultValue,
                                    bool fractional) {
    // The row is allocated on its own so that its address survives growth of the vectors. Subclass
    // members and the control callbacks hold this raw pointer for as long as the module uses the
    // row.
    auto owned = std::make_unique<TitleValueRow>();
    TitleValueRow* row = owned.get();
    row->row = AddOptionRow(disclosedView(), grid, line, caption);
    row->read = std::move(read);
    row->write = std::move(write);
    row->defaultValue = defaultValue;
    row->fractional = fractional;
    row->row.slider->setMinValue(min);
    row->row.slider->setMaxValue(max);
    // Zero is only a placeholder until loadRow fetches the title's value.
    row->row.slider->setDoubleValue(0.0);
    row->row.slider->setShowCenterDistance(false);
    row->row.field->setRange(min, max);
    // Typed fractions are accepted, then cut to an integer.
    row->row.field->setDecimals(fractional ? 2 : 1);
    row->row.field->loadValue(0.0);
    // The slider handlers ask bracketOpen() and currentPhase() how to write, so each row's slider
    // is registered with the base class here.
    trackContinuedSlider(row->row.slider);
    captions_.push_back(row->row.label);
    ownedRows_.push_back(std::move(owned));
    rowList_.push_back(row);
    return row;
}

// Copies the title's value into the slider and the field, and offers the reset button only while
// that value differs from the default. Without a title the controls keep what they show.
void TitleLookOpt::loadRow(TitleValueRow& row) {
    MarkPropertyMgrWrapper* mark = textMark();
    if (mark == nullptr) {
        return;
    }
    const double value = row.read(*mark);
    row.row.slider->setDoubleValue(value);
    row.row.field->loadValue(value);
    row.row.reset->setHidden(row.atDefault(value));
}

// Handles one slider action. The value is rounded first, so a drag from 20 to 20.3 on a
// whole-number row still compares equal to 20 and writes nothing.
void TitleLookOpt::onRowSlider(TitleValueRow& row) {
    MarkPropertyMgrWrapper* mark = textMark();
    if (mark == nullptr) {
        return;
    }
    const double value = row.fromInput(row.row.slider->doubleValue(), false);
    // Begin and end run even when the value is unchanged, which keeps them paired. Begin must come
    // before the test of bracketOpen() below, since that decides the way of writing.
    continuedEventWillBegin();
    if (value != row.read(*mark)) {
        // Inside an open bracket the write goes straight to the title as part of the running
        // change. With no input phase there is no bracket to join, so the write gets a
        // changeAttribute call of its own.
        const auto write = [&row, mark, value] { row.write(*mark, value); };
        if (bracketOpen()) {
            write();
        } else if (currentPhase() == InputPhase::None) {
            propertyWrapper()->changeAttribute(write);
        }
        row.row.field->loadValue(value);
        row.row.reset->setHidden(row.atDefault(value));
        afterChange();
    }
    continuedEventDidEnd();
}

// Handles a typed value. It is written without comparing it to the current one, then loaded back
// into the field, so 12.7 typed on a whole-number row becomes 12 both in the title and on screen.
void TitleLookOpt::onRowField(TitleValueRow& row) {
    MarkPropertyMgrWrapper* mark = textMark();
    if (mark == nullptr) {
        return;
    }
    const double value = row.fromInput(row.row.field->value(), true);
    changeWith([&row, mark, value] { row.write(*mark, value); });
    row.row.field->loadValue(value);
    row.row.slider->setDoubleValue(value);
    row.row.reset->setHidden(row.atDefault(value));
    afterChange();
}

// The default need not be zero: shadow size returns to 20, blur to 3 and line spacing to 2.
void TitleLookOpt::onRowReset(TitleValueRow& row) {
    MarkPropertyMgrWrapper* mark = textMark();
    if (mark == nullptr) {
        return;
    }
    const double value = row.defaultValue;
    changeWith([&row, mark, value] { row.write(*mark, value); });
    row.row.slider->setDoubleValue(value);
    row.row.field->loadValue(value);
    row.row.reset->setHidden(true);
    afterChange();
}

namespace {

// Connects a row's three controls to the module's handlers. The lambdas capture the functions by
// copy, because the references refer to temporaries in the caller that are gone once this returns.
// The row is captured as a pointer and must outlive its controls' callbacks.
void WireRow(TitleLookOpt* module, TitleValueRow* row, const std::function<void(TitleValueRow&)>& onSlider,
             const std::function<void(TitleValueRow&)>& onField, const std::function<void(TitleValueRow&)>& onReset) {
    row->row.slider->setAction([row, onSlider](CellSlider*) { onSlider(*row); });
    row->row.field->userChanged = [row, onField](OptionNumberField*) { onField(*row); };
    QObject::connect(row->row.reset, &QPushButton::clicked, module, [row, onReset] { onReset(*row); });
}

// Converting a negative double to unsigned is undefined in C++, so zero and below give 0. Positive
// values lose their fraction: 7.9 gives 7.
unsigned ToUnsigned(double value) { return value <= 0.0 ? 0u : static_cast<unsigned>(value); }

}  // namespace

// ---- shadow ----

SMShadowOpt::SMShadowOpt(QWidget* parent) : TitleLookOpt(21, QStringLiteral("Shadow"), 19, parent) {
    auto* grid = new QGridLayout(disclosedView());
    grid->setContentsMargins(12, 4, 12, 4);
    grid->setHorizontalSpacing(8);
    auto* typeLabel = new QLabel(LocalizedString(QStringLiteral("Type")), disclosedView());
    grid->addWidget(typeLabel, 0, 0);
    auto* cells = new QWidget(disclosedView());
    auto* cellGrid = new QGridLayout(cells);
    cellGrid->setContentsMargins(0, 0, 0, 0);
    cellGrid->setSpacing(2);
    static const char* const kNames[] = {"markTypeTL", "markTypeTC", "markTypeTR", "markTypeML", "markTypeMC",
                                         "markTypeMR", "markTypeBL", "markTypeBC", "markTypeBR"};
    // The cell index is also the shadow type handed to the title, so the order of kNames and the
    // grid must agree with it. Index 5, for example, lands in row 1, column 2 and is markTypeMR.
    for (int i = 0; i < 9; ++i) {
        auto* cell = new QPushButton(cells);
        cell->setObjectName(QLatin1String(kNames[i]));
        cell->setCheckable(true);
        cell->setFixedSize(18, 18);
        cellGrid->addWidget(cell, i / 3, i % 3);
        connect(cell, &QPushButton::clicked, this, [this, i] { configureShadowType(i); });
        cells_.push_back(cell);
    }
    grid->addWidget(cells, 0, 1, Qt::AlignLeft);
    size_ = addRow(grid, 1, QStringLiteral("Size"), 0, 100, [](MarkPropertyMgrWrapper& m) { return double(m.getShadowSize()); },
                   [](MarkPropertyMgrWrapper& m, double v) { m.setShadowSize(ToUnsigned(v)); }, 20);
    blur_ = addRow(grid, 2, QStringLiteral("Blur"), 0, 20, [](MarkPropertyMgrWrapper& m) { return double(m.getShadowBlur()); },
                   [](MarkPropertyMgrWrapper& m, double v) { m.setShadowBlur(ToUnsigned(v)); }, 3);
    auto* colorLabel = new QLabel(LocalizedString(QStringLiteral("Color")), disclosedView());
    colour_ = new JCocoaColorWell(disclosedView());
    colour_->setObjectName(QStringLiteral("colorButton"));
    // Stays disabled until reloadParams finds a title to take the colour from.
    colour_->setEnabled(false);
    grid->addWidget(colorLabel, 3, 0);
    grid->addWidget(colour_, 3, 1, Qt::AlignLeft);
    captions_.push_back(typeLabel);
    captions_.push_back(colorLabel);
    for (TitleValueRow* row : {size_, blur_}) {
        WireRow(this, row, [this](TitleValueRow& r) { onRowSlider(r); }, [this](TitleValueRow& r) { onRowField(r); },
                [this](TitleValueRow& r) { onRowReset(r); });
    }
    connect(colour_, &QAbstractButton::clicked, this, [this] { onShadowColorAction(); });
    finishBody();
    // Has to follow the pushes into captions_ above, or the type and colour labels would be left
    // out of the header sizing.
    disclosureNameButtonSizeToFit();
}

// Loads the rows, the colour and the type cell from the title, then shows the modified label
// according to the wrapper's change test. The base class reload comes last.
void SMShadowOpt::reloadParams() {
    loadRow(*size_);
    loadRow(*blur_);
    if (MarkPropertyMgrWrapper* mark = textMark()) {
        colour_->setEnabled(true);
        colour_->setColor(mark->getShadowColor());
        setupShadowType(static_cast<int>(mark->getShadowType()));
    }
    modifiedLabel()->setVisible(optionDoesChanged());
    TitleLookOpt::reloadParams();
}

// Checks the cell of the given type and clears the others, which makes the checkable buttons
// exclusive. A type outside 0 to 8, such as the -1 used when there is no title, leaves them all
// clear.
void SMShadowOpt::setupShadowType(int type) {
    for (int i = 0; i < static_cast<int>(cells_.size()); ++i) {
        cells_[static_cast<size_t>(i)]->setChecked(i == type);
    }
}

// A click has already toggled the cell by the time this runs. Clicking the current type would
// therefore leave it unchecked, so the early return first puts the cells back to the title's type,
// or clears them without a title.
void SMShadowOpt::configureShadowType(int type) {
    MarkPropertyMgrWrapper* mark = textMark();
    if (mark == nullptr || static_cast<unsigned>(type) == mark->getShadowType()) {
        setupShadowType(mark != nullptr ? static_cast<int>(mark->getShadowType()) : -1);
        return;
    }
    changeWith([mark, type] { mark->setShadowType(static_cast<unsigned>(type)); });
    setupShadowType(type);
    refresh();
}

// Compares the packed 32-bit colours before writing, so confirming the colour the title already
// has opens no change.
void SMShadowOpt::onShadowColorAction() {
    MarkPropertyMgrWrapper* mark = textMark();
    if (mark == nullptr) {
        return;
    }
    const std::uint32_t colour = MarkPropertyMgrWrapper::FromNSColor(colour_->getColor());
    if (colour == mark->getShadowColorI()) {
        return;
    }
    changeWith([mark, colour] { mark->setShadowColorI(colour); });
    refresh();
}

// ---- border ----

SMBorderOpt::SMBorderOpt(QWidget* parent) : TitleLookOpt(20, QStringLiteral("Border"), 17, parent) {
    auto* grid = new QGridLayout(disclosedView());
    grid->setContentsMargins(12, 4, 12, 4);
    grid->setHorizontalSpacing(8);
    size_ = addRow(grid, 0, QStringLiteral("Size"), 0, 20, [](MarkPropertyMgrWrapper& m) { return double(m.getBorderSize()); },
                   [](MarkPropertyMgrWrapper& m, double v) { m.setBorderSize(ToUnsigned(v)); }, 0);
    // The row starts at 0, which is also its default, so there is nothing to reset before the
    // first load.
    size_->row.reset->setHidden(true);
    auto* colorLabel = new QLabel(LocalizedString(QStringLiteral("Color")), disclosedView());
    colour_ = new JCocoaColorWell(disclosedView());
    colour_->setObjectName(QStringLiteral("colorButton"));
    colour_->setEnabled(false);
    grid->addWidget(colorLabel, 1, 0);
    grid->addWidget(colour_, 1, 1, Qt::AlignLeft);
    captions_.push_back(colorLabel);
    // The border connects its size row to its own handlers instead of using WireRow.
    size_->row.slider->setAction([this](CellSlider*) { onSizeSliderAction(); });
    size_->row.field->userChanged = [this](OptionNumberField*) { onSizeField(); };
    connect(size_->row.reset, &QPushButton::clicked, this, [this] { resetBorderSize(); });
    connect(colour_, &QAbstractButton::clicked, this, [this] { onBorderColorAction(); });
    finishBody();
    disclosureNameButtonSizeToFit();
}

void SMBorderOpt::reloadParams() {
    loadRow(*size_);
    if (MarkPropertyMgrWrapper* mark = textMark()) {
        colour_->setEnabled(true);
        colour_->setColor(mark->getBorderColor());
    }
    modifiedLabel()->setVisible(optionDoesChanged());
    TitleLookOpt::reloadParams();
}

// Follows the same way of writing as onRowSlider, but refreshes on every action, changed or not,
// and only after the continued event has ended.
void SMBorderOpt::onSizeSliderAction() {
    MarkPropertyMgrWrapper* mark = textMark();
    if (mark == nullptr) {
        return;
    }
    const double value = std::round(size_->row.slider->doubleValue());
    continuedEventWillBegin();
    // Both sides are whole numbers held in doubles, so the exact comparison is reliable.
    if (value != double(mark->getBorderSize())) {
        const auto write = [mark, value] { mark->setBorderSize(ToUnsigned(value)); };
        if (bracketOpen()) {
            write();
        } else if (currentPhase() == InputPhase::None) {
            propertyWrapper()->changeAttribute(write);
        }
        size_->row.field->loadValue(value);
        size_->row.reset->setHidden(value == 0.0);
    }
    continuedEventDidEnd();
    refresh();
}

void SMBorderOpt::onSizeField() {
    MarkPropertyMgrWrapper* mark = textMark();
    if (mark == nullptr) {
        return;
    }
    // A typed size is cut, not rounded: 3.9 is stored as 3, while the slider at 3.9 stores 4.
    const double value = std::trunc(size_->row.field->value());
    changeWith([mark, value] { mark->setBorderSize(ToUnsigned(value)); });
    size_->row.reset->setHidden(value == 0.0);
    refresh();
}

// The refresh at the end runs even without a title; the write and the control updates do not.
void SMBorderOpt::resetBorderSize() {
    MarkPropertyMgrWrapper* mark = textMark();
    if (mark != nullptr) {
        changeWith([mark] { mark->setBorderSize(0); });
        size_->row.field->loadValue(0.0);
        size_->row.reset->setHidden(true);
    }
    refresh();
}

// As with the shadow colour, picking the colour already in use changes nothing.
void SMBorderOpt::onBorderColorAction() {
    MarkPropertyMgrWrapper* mark = textMark();
    if (mark == nullptr) {
        return;
    }
    const std::uint32_t colour = MarkPropertyMgrWrapper::FromNSColor(colour_->getColor());
    if (colour == mark->getBorderColorI()) {
        return;
    }
    changeWith([mark, colour] { mark->setBorderColorI(colour); });
    refresh();
}

// ---- characters ----

SMCharOpt::SMCharOpt(QWidget* parent) : TitleLookOpt(22, QStringLiteral("Character"), 16, parent) {
    auto* grid = new QGridLayout(disclosedView());
    grid->setContentsMargins(12, 4, 12, 4);
    grid->setHorizontalSpacing(8);
    // The closing true makes this the one fractional row: 45.5 degrees stays 45.5, while 45.5
    // typed as a spacing becomes 45.
    angle_ = addRow(grid, 0, QStringLiteral("Rotate"), 0, 360, [](MarkPropertyMgrWrapper& m) { return double(m.getAngle()); },
                    [](MarkPropertyMgrWrapper& m, double v) { m.setAngle(static_cast<float>(v)); }, 0, true);
    charSpace_ = addRow(grid, 1, QStringLiteral("Character Spacing"), 0, 100,
                        [](MarkPropertyMgrWrapper& m) { return double(m.getCharSpace()); },
                        [](MarkPropertyMgrWrapper& m, double v) { m.setCharSpace(static_cast<int>(v)); }, 0);
    // The default is 2, so the reset button is hidden at 2 and shown at 0.
    lineSpace_ = addRow(grid, 2, QStringLiteral("Line Spacing"), 0, 100,
                        [](MarkPropertyMgrWrapper& m) { return double(m.getLineSpace()); },
                        [](MarkPropertyMgrWrapper& m, double v) { m.setLineSpace(static_cast<int>(v)); }, 2);
    for (TitleValueRow* row : {angle_, charSpace_, lineSpace_}) {
        WireRow(this, row, [this](TitleValueRow& r) { onRowSlider(r); }, [this](TitleValueRow& r) { onRowField(r); },
                [this](TitleValueRow& r) { onRowReset(r); });
    }
    finishBody();
    disclosureNameButtonSizeToFit();
}

void SMCharOpt::reloadParams() {
    angle_->row.slider->setEnabled(true);
    loadRow(*angle_);
    loadRow(*charSpace_);
    loadRow(*lineSpace_);
    TitleLookOpt::reloadParams();
}

// The row handlers call this after an edit. In a slider action it runs before
// continuedEventDidEnd, so the continued event has not yet been closed here.
void SMCharOpt::afterChange() {
    refresh();
    showSelectedBorder();
}

// ---- animations ----

QString SMFilterOpt::FilterName(int id) {
    // In and out animations share one id range, with matching effects 9 apart: 2 and 11 are both
    // Circleopen. Ids without a case, among them 0 and 9, give None.
    switch (id) {
        case 1: return QStringLiteral("Fade In");
        case 10: return QStringLiteral("Fade Out");
        case 2: case 11: return QStringLiteral("Circleopen");
        case 3: case 12: return QStringLiteral("LinearBlur");
        case 4: case 13: return QStringLiteral("Squeeze");
        case 5: case 14: return QStringLiteral("WipeUp");
        case 6: case 15: return QStringLiteral("WipeDown");
        case 7: case 16: return QStringLiteral("WipeLeft");
        case 8: case 17: return QStringLiteral("WipeRight");
        default: return QStringLiteral("None");
    }
}

SMFilterOpt::SMFilterOpt(QWidget* parent) : TextOptionBase(19, QStringLiteral("Animation"), parent) {
    auto* grid = new QGridLayout(disclosedView());
    grid->setContentsMargins(12, 4, 12, 4);
    grid->setHorizontalSpacing(8);
    inList_ = new QComboBox(disclosedView());
    inList_->setObjectName(QStringLiteral("inFilterList"));
    outList_ = new QComboBox(disclosedView());
    outList_->setObjectName(QStringLiteral("outFilterList"));
    // Row i of the lists stands for in filter i and out filter i + kOutBase. The reload and change
    // handlers convert by that rule alone, so the rows must stay in id order.
    for (int i = 0; i < 9; ++i) {
        inList_->addItem(LocalizedString(FilterName(i)));
        outList_->addItem(LocalizedString(FilterName(i + kOutBase)));
    }
    grid->addWidget(inList_, 0, 1, 1, 2);
    in_ = AddOptionRow(disclosedView(), grid, 1, QStringLiteral("In Animation"));
    grid->addWidget(outList_, 2, 1, 1, 2);
    out_ = AddOptionRow(disclosedView(), grid, 3, QStringLiteral("Out Animation"));
    for (OptionRow* row : {&in_, &out_}) {
        // The side is worked out once and captured by value, so the callbacks do not depend on the
        // loop variable.
        const bool isIn = row == &in_;
        row->reset->setHidden(true);
        row->slider->setShowCenterDistance(false);
        // Times are stored in milliseconds and shown in seconds, so three decimals display every
        // stored value exactly.
        row->field->setDecimals(3);
        row->field->setSingleStep(0.1);
        trackContinuedSlider(row->slider);
        row->slider->setAction([this, isIn](CellSlider*) { onFilterSliderChangeAction(isIn); });
        row->field->userChanged = [this](OptionNumberField* field) { stepperFieldValueDidChanged(field); };
        connect(row->reset, &QPushButton::clicked, this, [this, isIn] {
            if (isIn) {
                onInFilterResetAction();
            } else {
                onOutFilterResetAction();
            }
        });
    }
    // QComboBox emits activated only for a choice by the user. The setCurrentIndex calls during a
    // reload therefore do not come back here as edits.
    connect(inList_, &QComboBox::activated, this, [this](int) { onInFilterTypeChangeAction(); });
    connect(outList_, &QComboBox::activated, this, [this](int) { onOutFilterTypeChangeAction(); });
    finishBody();
    disclosureNameButtonSizeToFit();
}

bool SMFilterOpt::optionDoesChanged() {
    return propertyWrapper() != nullptr && propertyWrapper()->testChanges(kChangeTestCode);
}

void SMFilterOpt::disclosureNameButtonSizeToFit() { sizeHeader({in_.label, out_.label}); }

void SMFilterOpt::reloadParams() {
    resetInFilterUI();
    resetOutFilterUI();
    TextOptionBase::reloadParams();
}

// Brings the in side's controls into line with the title. An id outside 0 to 8 selects row 0. With
// filter 0 there is no animation to time, so the slider and field are disabled and the reset
// button hidden.
void SMFilterOpt::resetInFilterUI() {
    MarkPropertyMgrWrapper* mark = textMark();
    if (mark == nullptr) {
        return;
    }
    const int filter = mark->getInFilter();
    inList_->setCurrentIndex(filter >= 0 && filter < 9 ? filter : 0);
    in_.reset->setHidden(filter == 0);
    in_.slider->setEnabled(filter != 0);
    in_.field->setEnabled(filter != 0);
    resetFilterTime(true);
}

// The out side's counterpart, where "no animation" is kOutBase and not 0. Filter kOutBase + 3
// selects row 3, and an id below the base gives a negative index and falls back to row 0.
void SMFilterOpt::resetOutFilterUI() {
    MarkPropertyMgrWrapper* mark = textMark();
    if (mark == nullptr) {
        return;
    }
    const int filter = mark->getOutFilter();
    const int index = filter - kOutBase;
    outList_->setCurrentIndex(index >= 0 && index < 9 ? index : 0);
    out_.reset->setHidden(filter == kOutBase);
    out_.slider->setEnabled(filter != kOutBase);
    out_.field->setEnabled(filter != kOutBase);
    resetFilterTime(false);
}

// Loads one side's time and upper limit, turning milliseconds into seconds: 1500 becomes 1.5.
// Dividing by 1000.0 keeps the fraction that an integer division would drop.
void SMFilterOpt::resetFilterTime(bool isIn) {
    MarkPropertyMgrWrapper* mark = textMark();
    if (mark == nullptr) {
        return;
    }
    const double time = (isIn ? mark->getInFilterTime() : mark->getOutFilterTime()) / 1000.0;
    const double max = (isIn ? mark->inFilterMax() : mark->outFilterMax()) / 1000.0;
    const OptionRow& row = isIn ? in_ : out_;
    // The limits go in before the time, so the new value is never set against limits left from an
    // earlier load.
    row.slider->setMinValue(0.0);
    row.slider->setMaxValue(max);
    row.slider->setDoubleValue(time);
    row.field->setRange(0.0, max);
    row.field->loadValue(time);
}

// Picking the effect already set changes nothing. Otherwise the title is written first, because
// resetInFilterUI reads the id, time and limit back from it.
void SMFilterOpt::onInFilterTypeChangeAction() {
    MarkPropertyMgrWrapper* mark = textMark();
    const int index = inList_->currentIndex();
    if (mark == nullptr || index < 0 || index == mark->getInFilter()) {
        return;
    }
    changeWith([mark, index] { mark->setInFilter(index); });
    resetInFilterUI();
    refresh();
}

void SMFilterOpt::onOutFilterTypeChangeAction() {
    MarkPropertyMgrWrapper* mark = textMark();
    const int index = outList_->currentIndex();
    if (mark == nullptr || index < 0 || index + kOutBase == mark->getOutFilter()) {
        return;
    }
    const int id = index + kOutBase;
    changeWith([mark, id] { mark->setOutFilter(id); });
    resetOutFilterUI();
    refresh();
}

// Writes one side's time for the slider. The caller must have called continuedEventWillBegin
// already, since the open bracket decides between a direct write and a separate change.
void SMFilterOpt::setFilterTime(double seconds, bool isIn) {
    MarkPropertyMgrWrapper* mark = textMark();
    if (mark == nullptr) {
        return;
    }
    // Rounding matters because seconds are seldom exact in binary: 1.005 * 1000.0 comes out just
    // below 1005, and a plain cast would store 1004.
    const int ms = static_cast<int>(std::lround(seconds * 1000.0));
    bool cut = false;
    // The lambda stores the setter's result in a local by reference, so it has to run before this
    // method returns. It must not be kept for later.
    const auto write = [mark, ms, isIn, &cut] { cut = isIn ? mark->setInFilterTime(ms) : mark->setOutFilterTime(ms); };
    if (bracketOpen()) {
        write();
    } else if (currentPhase() == InputPhase::None) {
        propertyWrapper()->changeAttribute(write);
    }
    // A true result means the other side's controls need loading again, hence !isIn: after an in
    // time is written, the out row is refreshed.
    if (cut) {
        resetFilterTime(!isIn);
    }
    (isIn ? in_ : out_).field->loadValue(seconds);
}

void SMFilterOpt::onFilterSliderChangeAction(bool isIn) {
    continuedEventWillBegin();
    setFilterTime((isIn ? in_ : out_).slider->doubleValue(), isIn);
    continuedEventDidEnd();
    refresh();
}

void SMFilterOpt::stepperFieldValueDidChanged(OptionNumberField* field) {
    MarkPropertyMgrWrapper* mark = textMark();
    if (mark == nullptr) {
        return;
    }
    const int ms = static_cast<int>(std::lround(field->value() * 1000.0));
    // Both fields share this handler and are told apart by address; a field other than the in
    // field counts as the out field.
    const bool isIn = field == in_.field;
    changeWith([mark, ms, isIn] {
        if (isIn) {
            mark->setInFilterTime(ms);
        } else {
            mark->setOutFilterTime(ms);
        }
    });
    refresh();
}

void SMFilterOpt::onInFilterResetAction() {
    MarkPropertyMgrWrapper* mark = textMark();
    if (mark == nullptr) {
        return;
    }
    // Effect and time are cleared in a single changeWith call, so they form one change. Two calls
    // would split the reset in two.
    changeWith([mark] {
        mark->setInFilter(0);
        mark->setInFilterTime(0);
    });
    resetInFilterUI();
    refresh();
}

void SMFilterOpt::onOutFilterResetAction() {
    MarkPropertyMgrWrapper* mark = textMark();
    if (mark == nullptr) {
        return;
    }
    changeWith([mark] {
        // The out side's empty effect is kOutBase; 0 belongs to the in side's ids.
        mark->setOutFilter(kOutBase);
        mark->setOutFilterTime(0);
    });
    // Reads the title back after the write, which selects row 0, disables the time controls and
    // hides the reset button.
    resetOutFilterUI();
    refresh();
}
