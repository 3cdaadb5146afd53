/*
 * Turns the effect wrapper's parameter items into rows of controls and writes what the user
 * changes back into those items. A new wrapper leads to configureInterface, which discards the old
 * rows, builds and stacks new ones, and ends in reloadParams, where the number controls get their
 * values. An edit runs the other way: the action takes the item index from the control's tag,
 * writes the item through the wrapper or the slider helper, then refreshes the reset button or the
 * "modified" label. Rows are placed by hand, so a resize of the content view runs the layout
 * again. The items belong to the wrapper; the controls keep just an index.
 */
#include "inspector/VideoEffectOpt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "controls/LSegmentControl.h"
#include "controls/MouseOverButton.h"
#include "controls/StepSlider.h"
#include "effectapi/VideoEffectTypes.h"
#include "inspector/EffectPropertyWrapper.h"
#include "inspector/InspectorModuleTable.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace {

constexpr const char* kTagProperty = "fwTag";
constexpr const char* kRowTypeProperty = "fwRowType";
constexpr const char* kRowIndexProperty = "fwRowIndex";
constexpr const char* kSegmentTitles[] = {"Repeat Frame", "Retrieve Frame", "Stretch Frame"};
constexpr int kSegmentWidth = 100;
// What a segment's title leaves on either side.
constexpr int kSegmentPadding = 6;
// Holds a segment's whole localised title, because the button's own text may be shortened by
// layoutRow and could not be measured or restored from then on.
constexpr const char* kFullTitleProperty = "fwFullTitle";

// Answers -1 for null or an untagged object. After a base is subtracted the index is still
// negative (-1 - 10000 = -10001), which itemAt turns into null, so the actions then do nothing.
int TagOf(const QObject* object) {
    const QVariant tag = object != nullptr ? object->property(kTagProperty) : QVariant();
    return tag.isValid() ? tag.toInt() : -1;
}

// The tag lives in a dynamic property, which TagOf reads; the object name, such as "tag10002" for
// the slider of item 2, merely mirrors it.
void SetTag(QWidget* widget, int tag) {
    widget->setProperty(kTagProperty, tag);
    widget->setObjectName(QStringLiteral("tag%1").arg(tag));
}

// The control with `tag` among the direct children of `row`.
QWidget* InRow(const QWidget* row, int tag) {
    if (row == nullptr) {
        return nullptr;
    }
    // Searching direct children keeps the three buttons nested inside a segments widget out of the
    // search. Tags stay distinct within a row as long as indexes are below 10000, where the slider
    // tags begin.
    for (QWidget* child : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (TagOf(child) == tag) {
            return child;
        }
    }
    return nullptr;
}

// The exact comparisons send 0.0 to segment 0, 1.0 to segment 1 and whatever is left to segment 2,
// so 2.0 and also 0.5 select "Stretch Frame". segmentControlAction maps the other way.
int SegmentFor(double value) {
    if (value == 0.0) {
        return 0;
    }
    return value == 1.0 ? 1 : 2;
}

QFont TitleFont() {
    QFont font;
    font.setPointSize(12);
    return font;
}

}  // namespace

// The content view must exist before configureInterface, which parents rows to it and sets its
// height. Without an effect wrapper that call makes no rows and leaves the height at 0.
VideoEffectOpt::VideoEffectOpt(QWidget* parent)
    : StackDiscloseViewController(MODULE_VIDEO_EFFECT, QStringLiteral("Effect"), parent) {
    auto* layout = new QVBoxLayout(disclosedView());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    contentView_ = new QWidget(disclosedView());
    contentView_->setObjectName(QStringLiteral("contentView"));
    // No layout manages the rows inside the content view, so the filter has to catch its resize
    // events; otherwise the rows would keep their old width.
    contentView_->installEventFilter(this);
    layout->addWidget(contentView_);
    configureInterface();
    disclosureNameButtonSizeToFit();
}

// Null both when there is no wrapper and when the wrapper is of another kind; the methods here
// treat either case as an effect without parameters.
EffectPropertyWrapper* VideoEffectOpt::effectProperty() const {
    return dynamic_cast<EffectPropertyWrapper*>(propertyWrapper().get());
}

void VideoEffectOpt::setPropertyWrapper(std::shared_ptr<PropertyMgrBaseWrapper> wrapper) {
    // Compared before the base class receives the new wrapper and before the move empties the
    // argument. Setting the same wrapper again keeps the existing rows.
    const bool changed = wrapper != propertyWrapper();
    StackDiscloseViewController::setPropertyWrapper(std::move(wrapper));
    if (changed) {
        configureInterface();
    }
}

// The bounds check lets callers pass an index straight from a tag. The pointer returned is
// borrowed from the wrapper's list, so it must not be kept beyond the item's life there.
EPropertyItem* VideoEffectOpt::itemAt(int index) const {
    const EffectPropertyWrapper* effect = effectProperty();
    if (effect == nullptr || index < 0 || index >= static_cast<int>(effect->propertyItems().size())) {
        return nullptr;
    }
    return effect->propertyItems()[static_cast<size_t>(index)].get();
}

// Measures the localised titles in the font the labels use, since a translation may be longer than
// its key. A widest advance of 63.4 gives 73.4; the number and check box rows round that up to 74
// for the label. Without a wrapper, or without items, the result is 0.
double VideoEffectOpt::maxEffectTitleWidth() const {
    const EffectPropertyWrapper* effect = effectProperty();
    if (effect == nullptr) {
        return 0.0;
    }
    const QFontMetricsF metrics(TitleFont());
    double widest = 0.0;
    for (const auto& item : effect->propertyItems()) {
        widest = std::max(widest, metrics.horizontalAdvance(LocalizedString(item->title())) + 10.0);
    }
    return widest;
}

// True also for no wrapper or an empty list, which keeps the "modified" label hidden. Parameters
// that get no row count too.
bool VideoEffectOpt::allValueIsDefault() const {
    const EffectPropertyWrapper* effect = effectProperty();
    if (effect == nullptr) {
        return true;
    }
    return std::all_of(effect->propertyItems().begin(), effect->propertyItems().end(),
                       [](const auto& item) { return item->isDefaultValue(); });
}

// ---- rows ----

QLabel* VideoEffectOpt::imageViewWithFrame(const QRect& frame, QWidget* parent) {
    auto* view = new QLabel(parent);
    view->setObjectName(QStringLiteral("imageView"));
    view->setGeometry(frame);
    // The bezel: a sunken panel around the picture, which is scaled into it.
    view->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    view->setLineWidth(1);
    // The picture is stretched to fill the label, without keeping its proportions.
    view->setScaledContents(true);
    view->setAlignment(Qt::AlignCenter);
    view->setFocusPolicy(Qt::NoFocus);
    view->setTextInteractionFlags(Qt::NoTextInteraction);
    view->setAcceptDrops(false);
    return view;
}

// The object name matters: layoutRow finds the label by "title" when it places the segments or the
// check box. Callers set the geometry.
QLabel* VideoEffectOpt::titleLabel(QWidget* row, const QString& title) {
    auto* label = new QLabel(LocalizedString(title), row);
    label->setFont(TitleFont());
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setObjectName(QStringLiteral("title"));
    return label;
}

MouseOverButton* VideoEffectOpt::resetButton(QWidget* row, int tag) {
    auto* button = new MouseOverButton(row);
    // If the picture cannot be loaded, the button shows a circular arrow character instead and
    // stays usable.
    const QPixmap normal = NamedImage(QStringLiteral("VEPropertyResetNor"));
    if (!normal.isNull()) {
        button->setImage(normal);
        button->setAlternateImage(NamedImage(QStringLiteral("VEPropertyResetDown")));
        button->setMouseoverImage(NamedImage(QStringLiteral("VEPropertyResetOn")));
    } else {
        button->setText(QStringLiteral("\u21BA"));
    }
    button->setAccessibleName(LocalizedString(QStringLiteral("Reset")));
    SetTag(button, tag);
    // Starts hidden; reloadParams shows it when the item differs from its default.
    button->hide();
    connect(button, &QAbstractButton::clicked, this, [this, button] { resetButtonAction(button); });
    return button;
}

// Creates and configures the controls without showing a value: that comes from showNumberValue in
// the reload ending configureInterface. The positions of the slider, field and reset button come
// from layoutRow, so the field's x of 0 is provisional.
QWidget* VideoEffectOpt::numberRow(int index, EPropertyItem& item, double titleWidth) {
    auto* row = new QWidget(contentView_);
    row->setFixedHeight(kNumberRowHeight);
    titleLabel(row, item.title())->setGeometry(15, 16, static_cast<int>(std::ceil(titleWidth)), 17);
    resetButton(row, index + kResetTag);

    const bool isInt = item.propertyType() == VE_PROPERTY_INT;
    auto* field = new LStepperField(QRect(0, 15, 60, 22), row);
    SetTag(field, index + kStepperTag);
    field->setMinValue(item.minValue());
    field->setMaxValue(item.maxValue());
    // Whole numbers get no decimals and step by 1; doubles show two decimals and step by 0.01, so
    // one step is visible in the last digit.
    field->setStepperFieldFormat(isInt ? QStringLiteral("%.0f") : QStringLiteral("%0.2f"));
    field->setStepValue(isInt ? 1.0 : 0.01);
    field->setCornerRadius(2.0);
    field->setBorderColor(QColor(255, 255, 255, static_cast<int>(0.08 * 255)));
    field->setBackgroundColor(QColor(0, 0, 0, static_cast<int>(0.15 * 255)));
    field->setFieldTextColor(NSColorFromHex(QStringLiteral("0x999999")));
    field->setDelegate(this);

    auto* slider = new StepSlider(row);
    // The tag is set twice: the property is what InRow and sliderAction read, while setTag fills
    // the slider's own tag.
    SetTag(slider, index + kSliderTag);
    slider->setTag(index + kSliderTag);
    slider->setContinuous(true);
    slider->setShowCenterDistance(false);
    slider->setNumberOfTickMarks(11);
    slider->setTickMarkPosition(0);
    slider->setMinValue(item.minValue());
    slider->setMaxValue(item.maxValue());
    trackContinuedSlider(slider);
    // The cast relies on the sender being the StepSlider this action is set on.
    slider->setAction([this](CellSlider* sender) { sliderAction(static_cast<StepSlider*>(sender)); });
    return row;
}

QWidget* VideoEffectOpt::transitionRow(int index, EPropertyItem& item, double titleWidth) {
    auto* row = new QWidget(contentView_);
    row->setFixedHeight(kTransitionRowHeight);
    QLabel* label = titleLabel(row, item.title());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, NSColorFromHex(QStringLiteral("0xb3b3b3")));
    label->setPalette(palette);
    label->setGeometry(8, 21, static_cast<int>(std::ceil(titleWidth)), 17);
    // Shrinks the label to its own text, replacing the column width set just above. The segments
    // therefore start after this row's title, not after the widest one.
    label->adjustSize();

    auto* segments = new QWidget(row);
    SetTag(segments, index + kSegmentTag);
    // The group is a child of the segments widget. segmentGroup finds it there, and
    // segmentControlAction climbs from it to the row, so this parentage must stay.
    auto* group = new QButtonGroup(segments);
    group->setExclusive(true);
    auto* layout = new QHBoxLayout(segments);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int s = 0; s < 3; ++s) {
        auto* button = new QPushButton(LocalizedString(QString::fromLatin1(kSegmentTitles[s])), segments);
        button->setCheckable(true);
        button->setFixedSize(kSegmentWidth, 21);
        button->setToolTip(button->text());
        button->setProperty(kFullTitleProperty, button->text());
        // The ids 0 to 2 are the segment numbers that SegmentFor returns and segmentControlAction
        // receives.
        group->addButton(button, s);
        layout->addWidget(button);
    }
    segments->setFixedSize(3 * kSegmentWidth, 21);
    const std::optional<double> value = item.propertyItemValue();
    // A parameter without a value shows as 1.0, the middle segment. Checking a button from code
    // does not emit idClicked, so neither this nor a reload writes to the item.
    group->button(SegmentFor(value.value_or(1.0)))->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this,
            [this, group](int id) { segmentControlAction(group, id); });
    resetButton(row, index + kResetTag);
    return row;
}

// The check box carries the bare index as its tag, and the row has no reset button.
QWidget* VideoEffectOpt::boolRow(int index, EPropertyItem& item, double titleWidth) {
    auto* row = new QWidget(contentView_);
    row->setFixedHeight(kBoolRowHeight);
    titleLabel(row, item.title())->setGeometry(15, 17, static_cast<int>(std::ceil(titleWidth)), 17);
    auto* box = new QCheckBox(row);
    SetTag(box, index);
    box->adjustSize();
    box->setChecked(item.propertyItemValue().value_or(0.0) != 0.0);
    // Connected to clicked rather than toggled: setChecked in reloadParams emits no clicked, so
    // showing a value after an undo does not start another edit.
    connect(box, &QCheckBox::clicked, this, [this, box] { checkButtonClicked(box); });
    return row;
}

// The order matters: old rows go first, the title width is measured before the rows that need it,
// and values are shown last, once rows_ is complete and viewWithTag can find the controls.
void VideoEffectOpt::configureInterface() {
    for (QWidget* row : rows_) {
        // Deleted later: the old controls may be running the action that reloads.
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
    // The old rows still exist until the event loop deletes them. Emptying the list keeps
    // viewWithTag from finding their controls, which carry the same tags as the new ones.
    rows_.clear();
    titleWidth_ = maxEffectTitleWidth();
    int total = 0;
    const EffectPropertyWrapper* effect = effectProperty();
    const int count = effect != nullptr ? static_cast<int>(effect->propertyItems().size()) : 0;
    for (int i = 0; i < count; ++i) {
        EPropertyItem* item = itemAt(i);
        QWidget* row = nullptr;
        switch (item->propertyType()) {
            case VE_PROPERTY_INT:
            case VE_PROPERTY_DOUBLE:
                row = numberRow(i, *item, titleWidth_);
                break;
            case VE_PROPERTY_TRANSI_TYPE:
                row = transitionRow(i, *item, titleWidth_);
                break;
            case VE_PROPERTY_BOOL:
                row = boolRow(i, *item, titleWidth_);
                break;
            // A type without a row still uses up its index, so tags follow the item list and not
            // the position in rows_. With a double, a colour and a bool, rows_ holds two rows and
            // the check box has tag 2.
            default:
                break;
        }
        if (row == nullptr) {
            continue;
        }
        row->setProperty(kRowTypeProperty, item->propertyType());
        row->setProperty(kRowIndexProperty, i);
        row->setObjectName(QStringLiteral("row%1").arg(i));
        rows_.push_back(row);
        total += row->height();
    }
    // A number, a transition and a bool row give 52 + 60 + 52 = 164. The direct call to layoutRows
    // below is needed because an unchanged height brings no resize event.
    contentView_->setFixedHeight(total);
    layoutRows();
    for (QWidget* row : rows_) {
        // Child widgets added to a parent that is already visible stay hidden until shown
        // explicitly.
        row->show();
    }
    finishBody();
    reloadParams();
}

// Rows keep their fixed heights and take the full width. Rows 52, 60 and 52 high start at y 0, 52
// and 112.
void VideoEffectOpt::layoutRows() {
    int y = 0;
    for (QWidget* row : rows_) {
        row->setGeometry(0, y, contentView_->width(), row->height());
        layoutRow(row);
        y += row->height();
    }
}

// The Parts' frames are measured from a row's bottom; Qt's y runs down: y = H - bottom - height.
void VideoEffectOpt::layoutRow(QWidget* row) const {
    const int index = row->property(kRowIndexProperty).toInt();
    const int type = row->property(kRowTypeProperty).toInt();
    const double W = row->width();
    const double H = row->height();
    const double w = titleWidth_;
    if (type == VE_PROPERTY_INT || type == VE_PROPERTY_DOUBLE) {
        QWidget* reset = InRow(row, index + kResetTag);
        QWidget* field = InRow(row, index + kStepperTag);
        QWidget* slider = InRow(row, index + kSliderTag);
        // The reset button and field are anchored to the right edge. With W = 300 the reset button
        // starts at 271 and the field at 203, ending at 263, which leaves 8 between them.
        const double resetX = W - 29;
        const double fieldX = resetX - 68;
        if (reset != nullptr) {
            reset->setGeometry(static_cast<int>(resetX), static_cast<int>(H - 19 - 14), 14, 14);
        }
        if (field != nullptr) {
            field->setGeometry(static_cast<int>(fieldX), static_cast<int>(H - 15 - 22), 60, 22);
        }
        if (slider != nullptr) {
            // The slider takes what remains between title and field, ending 8 before the field.
            // With w = 73.4 and fieldX = 203 it starts at 96 and is round(203 - 31 - 73.4) = 99
            // wide, up to 195. In a row too narrow for it the width stops at 0.
            const double x = 15 + w + 8;
            slider->setGeometry(static_cast<int>(std::round(x)), static_cast<int>(std::round(H - 13.5 - 22)),
                                std::max(0, static_cast<int>(std::round(fieldX - 31 - w))), 22);
        }
    } else if (type == VE_PROPERTY_TRANSI_TYPE) {
        QWidget* segments = InRow(row, index + kSegmentTag);
        QWidget* reset = InRow(row, index + kResetTag);
        if (segments != nullptr) {
            // Right of the title, each segment as wide as the longest title needs (at least 100) while
            // the row has room; in a narrower row the titles are shortened, whole in their tooltips.
            const auto* title = row->findChild<QLabel*>(QStringLiteral("title"), Qt::FindDirectChildrenOnly);
            // QRect::right() is left + width - 1, hence the + 1 before the gap of 8. A title 90
            // wide at x 8 would give 106, so 122 applies; one 130 wide gives 146.
            const int x = std::max(122, title != nullptr ? title->geometry().right() + 1 + 8 : 0);
            const QList<QPushButton*> buttons = segments->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
            const QFontMetrics metrics(segments->font());
            int widest = 0;
            for (const QPushButton* button : buttons) {
                // Measures the stored full titles. Using the shown text would let a shortened
                // title keep its button narrow after the row has widened again.
                widest = std::max(widest, metrics.horizontalAdvance(button->property(kFullTitleProperty).toString()));
            }
            // Sets aside the gap, the 14-wide reset button and the right margin. With W = 500 and
            // x = 122 the room is 348, or 116 for each of three segments; a widest title of 110
            // asks for 122, so 116 wins and the text is cut to fit 104. The lower limit is 24,
            // even if the row then overflows.
            const int room = static_cast<int>(W) - x - 8 - 14 - 8;
            const int each = std::max(std::min(std::max(kSegmentWidth, widest + 2 * kSegmentPadding),
                                               room / std::max(1, static_cast<int>(buttons.size()))),
                                      4 * kSegmentPadding);
            for (QPushButton* button : buttons) {
                const QString full = button->property(kFullTitleProperty).toString();
                button->setFixedWidth(each);
                button->setText(metrics.elidedText(full, Qt::ElideRight, each - 2 * kSegmentPadding));
            }
            segments->setFixedSize(each * static_cast<int>(buttons.size()), 21);
            segments->move(x, static_cast<int>(std::round(H - 16.5 - 21)));
            if (reset != nullptr) {
                // Derived from the segments' geometry, so it must come after their size and
                // position are set.
                reset->setGeometry(segments->geometry().right() + 1 + 8,
                                   segments->geometry().center().y() - 7, 14, 14);
            }
        }
    } else if (type == VE_PROPERTY_BOOL) {
        QWidget* box = InRow(row, index);
        const auto* title = row->findChild<QLabel*>(QStringLiteral("title"), Qt::FindDirectChildrenOnly);
        if (box != nullptr && title != nullptr) {
            // The titles of check box rows all have the shared column width, so their boxes line
            // up: a width of 74 from x 15 puts the box at 97.
            box->move(title->geometry().right() + 1 + 8, static_cast<int>((H - box->height()) / 2));
        }
    }
}

// Relaying out changes the rows and not the content view, so it does not trigger itself. The event
// still goes on to the base class.
bool VideoEffectOpt::eventFilter(QObject* watched, QEvent* event) {
    if (watched == contentView_ && event->type() == QEvent::Resize) {
        layoutRows();
    }
    return StackDiscloseViewController::eventFilter(watched, event);
}

QWidget* VideoEffectOpt::viewWithTag(int tag) const {
    for (QWidget* row : rows_) {
        if (QWidget* found = InRow(row, tag)) {
            return found;
        }
    }
    return nullptr;
}

// Null when no row has the tag, or when the tagged control holds no group.
QButtonGroup* VideoEffectOpt::segmentGroup(int tag) const {
    QWidget* segments = viewWithTag(tag);
    return segments != nullptr ? segments->findChild<QButtonGroup*>() : nullptr;
}

// ---- reload ----

void VideoEffectOpt::showNumberValue(int index) {
    EPropertyItem* item = itemAt(index);
    if (item == nullptr) {
        return;
    }
    // A parameter without a value shows as 0. The value is read from the item, not from a control,
    // so both controls end up agreeing with it.
    const double value = item->propertyItemValue().value_or(0.0);
    if (auto* slider = qobject_cast<StepSlider*>(viewWithTag(index + kSliderTag))) {
        slider->setDoubleValue(value);
    }
    if (auto* field = qobject_cast<LStepperField*>(viewWithTag(index + kStepperTag))) {
        field->setDoubleValue(value);
    }
    if (QWidget* reset = viewWithTag(index + kResetTag)) {
        reset->setHidden(item->isDefaultValue());
    }
}

void VideoEffectOpt::updateModifiedLabel() {
    modifiedLabel()->setHidden(allValueIsDefault());
}

// Refreshes the existing controls without rebuilding rows, so it can run from a control's own
// action. It relies on the rows having been built from the current wrapper's items.
void VideoEffectOpt::reloadParams() {
    const EffectPropertyWrapper* effect = effectProperty();
    const int count = effect != nullptr ? static_cast<int>(effect->propertyItems().size()) : 0;
    for (int i = 0; i < count; ++i) {
        EPropertyItem* item = itemAt(i);
        switch (item->propertyType()) {
            case VE_PROPERTY_INT:
            case VE_PROPERTY_DOUBLE:
                showNumberValue(i);
                break;
            case VE_PROPERTY_TRANSI_TYPE:
                if (QButtonGroup* group = segmentGroup(i + kSegmentTag)) {
                    // The group is exclusive, so checking one button unchecks the previous one.
                    group->button(SegmentFor(item->propertyItemValue().value_or(1.0)))->setChecked(true);
                }
                if (QWidget* reset = viewWithTag(i + kResetTag)) {
                    reset->setHidden(item->isDefaultValue());
                }
                break;
            case VE_PROPERTY_BOOL:
                // After an undo the box shows the parameter again.
                if (auto* box = qobject_cast<QCheckBox*>(viewWithTag(i))) {
                    box->setChecked(item->propertyItemValue().value_or(0.0) != 0.0);
                }
                break;
            default:
                break;
        }
    }
    updateModifiedLabel();
    StackDiscloseViewController::reloadParams();
}

// ---- editing ----

void VideoEffectOpt::sliderAction(StepSlider* slider) {
    // Undoes the tagging in numberRow: tag 10002 is item 2.
    const int index = TagOf(slider) - kSliderTag;
    EPropertyItem* item = itemAt(index);
    if (item == nullptr) {
        return;
    }
    const double value = slider->doubleValue();
    applySliderEdit([item, value] { item->setPropertyItemValue(value); });
    // The library may have clamped or refused the value: the field shows what it holds.
    if (auto* field = qobject_cast<LStepperField*>(viewWithTag(index + kStepperTag))) {
        // Just the field is set from the item here; the slider is left where the user dragged it.
        // If the item reports no value, the field shows the slider's.
        field->setDoubleValue(item->propertyItemValue().value_or(value));
    }
    updateModifiedLabel();
    if (QWidget* reset = viewWithTag(index + kResetTag)) {
        reset->setHidden(item->isDefaultValue());
    }
}

void VideoEffectOpt::stepperFieldValueDidChanged(LStepperField* field) {
    const int index = TagOf(field) - kStepperTag;
    EPropertyItem* item = itemAt(index);
    PropertyMgrBaseWrapper* wrapper = propertyWrapper().get();
    if (item == nullptr || wrapper == nullptr) {
        return;
    }
    // Taken before the write, since showNumberValue below overwrites the field with what the item
    // holds.
    const double value = field->doubleValue();
    wrapper->changeAttribute([item, value] { item->setPropertyItemValue(value); });
    // A refused value shows the one the parameter kept, in the field and the slider.
    showNumberValue(index);
    updateModifiedLabel();
}

void VideoEffectOpt::segmentControlAction(QButtonGroup* segments, int segment) {
    // The group itself has no tag, so the index comes from its parent, the segments widget, once
    // that widget's row is found in rows_. A group from a row already replaced matches nothing,
    // the index stays -1 and the click is ignored.
    int index = -1;
    for (QWidget* row : rows_) {
        QWidget* control = segments != nullptr ? qobject_cast<QWidget*>(segments->parent()) : nullptr;
        if (control != nullptr && control->parentWidget() == row) {
            index = TagOf(control) - kSegmentTag;
        }
    }
    EPropertyItem* item = itemAt(index);
    PropertyMgrBaseWrapper* wrapper = propertyWrapper().get();
    if (item == nullptr || wrapper == nullptr) {
        return;
    }
    // The counterpart of SegmentFor: the value written here selects the same segment at the next
    // reload.
    const double value = segment == 0 ? 0.0 : (segment == 1 ? 1.0 : 2.0);
    wrapper->changeAttribute([item, value] { item->setPropertyItemValue(value); });
    if (QWidget* reset = viewWithTag(index + kResetTag)) {
        reset->setHidden(item->isDefaultValue());
    }
    updateModifiedLabel();
}

void VideoEffectOpt::checkButtonClicked(QCheckBox* box) {
    EPropertyItem* item = itemAt(TagOf(box));
    PropertyMgrBaseWrapper* wrapper = propertyWrapper().get();
    if (item == nullptr || wrapper == nullptr) {
        return;
    }
    const double value = box->isChecked() ? 1.0 : 0.0;
    // The calls with false and true bracket the write to form one undo step, so the item must be
    // changed between them.
    wrapper->applyAttributeChanged(false);
    item->setPropertyItemValue(value);
    wrapper->applyAttributeChanged(true);
    updateModifiedLabel();
}

void VideoEffectOpt::resetButtonAction(MouseOverButton* button) {
    const int index = TagOf(button) - kResetTag;
    EPropertyItem* item = itemAt(index);
    PropertyMgrBaseWrapper* wrapper = propertyWrapper().get();
    if (item == nullptr || wrapper == nullptr) {
        return;
    }
    wrapper->applyAttributeChanged(false);
    item->reset();
    wrapper->applyAttributeChanged(true);
    // Brings the controls to the restored value and hides this reset button if the item now counts
    // as default. The rows are not rebuilt here, so the clicked button outlives its own handler.
    reloadParams();
}

// The width is measured in the same 13-point font that is set on the button, plus 10 to spare, so
// the name is not cut off.
void VideoEffectOpt::disclosureNameButtonSizeToFit() {
    QFont font = disclosureNameButton()->font();
    font.setPointSize(13);
    disclosureNameButton()->setFont(font);
    disclosureNameButton()->setFixedWidth(
        QFontMetrics(font).horizontalAdvance(disclosureNameButton()->text()) + 10);
}

// The factory ignores its integer argument and creates the module without a parent, leaving its
// placement and lifetime to whoever calls it.
void RegisterVideoEffectOption() {
    RegisterInspectorModule(MODULE_VIDEO_EFFECT,
                            [](int) -> StackDiscloseViewController* { return new VideoEffectOpt(); });
}
