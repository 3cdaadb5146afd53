/*
 * Shows one key frame as a table row and turns each edit in it into a change event with the state
 * before and after, performed by the property wrapper. Values flow in through setObjectValue and
 * updateControlsValue, which read the tag and the wrapper; edits flow out through send, which
 * announces those that succeeded. The tag holds clip times while events carry file times, and
 * nodeFileTime converts between them. The frame popover is different: its edits reach the wrapper
 * directly while it is open, and the row sends the whole visit as one change when it closes.
 */
#include "subeditors/motion/KeyFrameTableCell.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <optional>

#include "bridge/VideoPropertyMgrWrapper.h"
#include "controls/ColorView.h"
#include "controls/MouseOverButton.h"
#include "controls/TrackingButton.h"
#include "controls/UiHelpers.h"
#include "subeditors/crop/CommandWrapper.h"
#include "subeditors/motion/CameraFrameViewController.h"
#include "subeditors/motion/CameraTagModel.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace {

using Ev = CommandWrapper::Event;

// The smooth types of the key frame's easing, by index.
constexpr int kSmoothTypeCount = 7;
// The position in this table is the smooth type itself: the pop-up is filled in this order, its
// index is sent as the new type and the wrapper's type is used as its index. Reordering the titles
// would change what each choice does.
const char* const kSmoothTypeTitles[kSmoothTypeCount] = {"Linear",   "Ease In",   "Ease Out",  "Slow In",
                                                         "Slow Out", "Gentle In", "Gentle Out"};
// Role under which each pop-up item keeps its untranslated title. The visible text is replaced by
// a translation, so it could not serve as the key for the next lookup.
constexpr int kTitleKeyRole = Qt::UserRole + 1;

// The smooth switch: a small box, filled while on, before the title.
class SmoothToggle : public TrackingButton {
public:
    explicit SmoothToggle(QWidget* parent) : TrackingButton(parent) {
        setCheckable(true);
        setAlignment(Qt::AlignRight);  // the title right of the box
    }

protected:
    void handleAfterDrawRect(QPainter& painter, const QRect& rect) override {
        // The box is 11 by 11 and centred vertically: in a height of 20 its top is at 4.5 + 0.5 =
        // 5. The left edge at 1.5 puts the one-pixel outline on whole pixels.
        const QRectF box(1.5, (rect.height() - 11) / 2.0 + 0.5, 11, 11);
        const QColor colour = titleColor().value_or(NSColorFromHex(QStringLiteral("0xAAAAAA")));
        painter.setPen(colour);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 2, 2);
        if (isChecked()) {
            // The filling leaves a gap inside the outline: from x 4, and 11 - 2.5 - 2 = 6.5 wide.
            painter.fillRect(box.adjusted(2.5, 2.5, -2, -2), NSColorFromHex(QStringLiteral("0x01FF59")));
        }
    }
};

QLabel* MakeLabel(const QString& text, const QRect& frame, QWidget* parent, const char* name) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(frame);
    return label;
}

// Sets both roles because the callers' widgets differ: a label draws with WindowText, a line edit
// with Text.
void KeyFrameTableCellSetTextColour(QWidget* widget, const QColor& colour) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    widget->setPalette(p);
}

// The whole number a text starts with (after white space), or nothing.
std::optional<long long> LeadingInteger(const QString& text) {
    // A sign is accepted only directly before the digits. "-12abc" gives -12 and "12.7" gives 12,
    // while "abc", "-" and an empty text give nothing.
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed[end] == QLatin1Char('-') || trimmed[end] == QLatin1Char('+'))) {
        ++end;
    }
    const qsizetype digits = end;
    while (end < trimmed.size() && trimmed[end].isDigit()) {
        ++end;
    }
    if (end == digits) {
        return std::nullopt;
    }
    bool ok = false;
    const long long value = trimmed.left(end).toLongLong(&ok);
    if (!ok) {
        // Too many digits for a long long still count as a number, one so large that the callers'
        // angle limit applies, with the sign kept.
        return trimmed[0] == QLatin1Char('-') ? -(1LL << 62) : (1LL << 62);  // beyond any limit
    }
    return value;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Popover

KeyFramePopover::KeyFramePopover(QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("KeyFramePopover"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, NSColorFromHex(QStringLiteral("0x323232")));
    setPalette(p);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
}

void KeyFramePopover::setContentViewController(QWidget* content) {
    // The popover owns its content, so the previous one is disposed of here. The deletion waits
    // for the event loop, because the old content may still be handling an event. Setting the same
    // widget again does not delete it.
    if (content_ != nullptr && content_ != content) {
        layout()->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = content;
    if (content != nullptr) {
        content->setParent(this);
        // The content's current size becomes its minimum, so the layout cannot squeeze a panel
        // whose controls have fixed positions.
        content->setMinimumSize(content->size());
        layout()->addWidget(content);
    }
}

void KeyFramePopover::showRelativeTo(QWidget* anchor) {
    // The size must be settled first, as the placing below uses width and height.
    adjustSize();
    // Centred under the anchor: for an anchor 26 wide and a popover 292 wide the left edge lies 13
    // - 146 = -133 from the anchor's.
    QPoint at = anchor != nullptr
                    ? anchor->mapToGlobal(QPoint(anchor->width() / 2 - width() / 2, anchor->height()))
                    : QPoint(0, 0);
    if (anchor != nullptr && anchor->screen() != nullptr) {
        const QRect screen = anchor->screen()->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one when the popover is
        // wider than the screen; std::clamp requires that order.
        at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() - width())));
        if (at.y() + height() > screen.bottom()) {
            at.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height());  // no room below: above
        }
    }
    move(at);
    show();
}

void KeyFramePopover::showEvent(QShowEvent* event) {
    // Sent before the popover appears, so the listener can record the state before the user can
    // change anything.
    Q_EMIT aboutToShow();
    QFrame::showEvent(event);
}

void KeyFramePopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    // Sent after the base class has handled the hiding. It comes for every way of closing,
    // including a click outside the popup.
    Q_EMIT hidden();
}

// ---------------------------------------------------------------------------------------------
// Cell

KeyFrameTableCell::KeyFrameTableCell(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("KeyFrameTableCell"));
    buildView();
    setCellSelected(false);
}

KeyFrameTableCell::~KeyFrameTableCell() {
    if (popover_ != nullptr) {
        // Closing the popover now would send a change for a row that is going away.
        disconnect(popover_, nullptr, this, nullptr);
        delete popover_;
    }
}

void KeyFrameTableCell::buildView() {
    resize(1180, kRowHeight);
    tagColorView_ = new ColorView(this);
    tagColorView_->setObjectName(QStringLiteral("tagColorView"));
    tagColorView_->setGeometry(0, 0, 4, kRowHeight);

    nameField_ = MakeLabel(QString(), QRect(12, 5, 80, 20), this, "nameField");
    timeLabel_ = MakeLabel(QStringLiteral("Time"), QRect(96, 5, 40, 20), this, "timeLabel");
    timeStepperField_ = new LStepperTimeField(QRect(138, 4, 132, 22), this);
    timeStepperField_->setObjectName(QStringLiteral("timeStepperField"));
    timeStepperField_->setDelegate(this);
    durationLabel_ = MakeLabel(QStringLiteral("Hold"), QRect(280, 5, 40, 20), this, "durationLabel");
    durationStepperField_ = new LStepperTimeField(QRect(322, 4, 132, 22), this);
    durationStepperField_->setObjectName(QStringLiteral("durationStepperField"));
    durationStepperField_->setDelegate(this);

    transSmoothBtn_ = new SmoothToggle(this);
    transSmoothBtn_->setObjectName(QStringLiteral("transSmoothBtn"));
    transSmoothBtn_->setGeometry(466, 5, 80, 20);
    transSmoothBtn_->setText(QStringLiteral("Smooth"));
    connect(transSmoothBtn_, &QAbstractButton::clicked, this, [this] { onTransSmoothClicked(); });
    speedLabel_ = MakeLabel(QStringLiteral("Speed"), QRect(550, 5, 44, 20), this, "speedLabel");
    inFramePopup_ = new QComboBox(this);
    inFramePopup_->setObjectName(QStringLiteral("inFramePopup"));
    inFramePopup_->setGeometry(596, 4, 110, 22);
    // Each title is stored twice, as the text to show and as the lookup key that
    // updateControlsValue translates again.
    for (const char* title : kSmoothTypeTitles) {
        inFramePopup_->addItem(QString::fromLatin1(title));
        inFramePopup_->setItemData(inFramePopup_->count() - 1, QString::fromLatin1(title), kTitleKeyRole);
    }
    connect(inFramePopup_, &QComboBox::activated, this, [this](int) { onSmoothTypeChanged(); });

    frameLabel_ = MakeLabel(QStringLiteral("Frame"), QRect(716, 5, 44, 20), this, "frameLabel");
    frameSizeLabel_ = MakeLabel(QString(), QRect(762, 5, 200, 20), this, "frameSizeLabel");
    frameEditButton_ = new QPushButton(QStringLiteral("..."), this);
    frameEditButton_->setObjectName(QStringLiteral("frameEditButton"));
    frameEditButton_->setGeometry(964, 4, 26, 22);
    frameEditButton_->setToolTip(QStringLiteral("Edit Frame"));
    connect(frameEditButton_, &QPushButton::clicked, this, [this] { editFrameSize(frameEditButton_); });

    rotateLabel_ = MakeLabel(QStringLiteral("Rotate"), QRect(996, 5, 44, 20), this, "rotateLabel");
    rotateUnclockwiseButton_ = new MouseOverButton(this);
    rotateUnclockwiseButton_->setObjectName(QStringLiteral("rotateUnclockwiseButton"));
    rotateUnclockwiseButton_->setGeometry(1042, 5, 20, 20);
    rotateUnclockwiseButton_->setText(QStringLiteral("-"));
    rotateDegreeField_ = new QLineEdit(this);
    rotateDegreeField_->setObjectName(QStringLiteral("rotateDegreeField"));
    rotateDegreeField_->setGeometry(1064, 4, 56, 22);
    rotateDegreeField_->setAlignment(Qt::AlignCenter);
    // The row needs the field's arrow keys, Return and Tab, which eventFilter picks out before the
    // line edit sees them.
    rotateDegreeField_->installEventFilter(this);
    rotateClockwiseButton_ = new MouseOverButton(this);
    rotateClockwiseButton_->setObjectName(QStringLiteral("rotateClockwiseButton"));
    rotateClockwiseButton_->setGeometry(1122, 5, 20, 20);
    rotateClockwiseButton_->setText(QStringLiteral("+"));
    for (MouseOverButton* button : {rotateUnclockwiseButton_, rotateClockwiseButton_}) {
        connect(button, &QAbstractButton::clicked, this,
                [this, button] { onRotateAngleDegreeButtonClicked(button); });
    }

    deleteBtn_ = new QPushButton(QStringLiteral("x"), this);
    deleteBtn_->setObjectName(QStringLiteral("deleteBtn"));
    deleteBtn_->setGeometry(1150, 4, 24, 22);
    deleteBtn_->setToolTip(QStringLiteral("Delete"));
    connect(deleteBtn_, &QPushButton::clicked, this, [this] { deleteMarker(); });

    // Captions, button titles and tooltips in the user's language, then the row laid out.
    LocalizeControlsInView(this, true);
    // Comes after the translation, since the widths are measured from the final texts. The
    // positions given above only supply heights.
    layoutControls();

    // The row draws on the table's stripes and the editor's dark bar alike: its texts take the
    // window text colour (inside a table they would take the text colour of its base).
    setBackgroundRole(QPalette::Window);
    QPalette field = rotateDegreeField_->palette();
    field.setColor(QPalette::Base, NSColorFromHex(QStringLiteral("0x1e1e1e")));
    rotateDegreeField_->setPalette(field);
}

void KeyFrameTableCell::layoutControls() {
    // Left to right, each caption fitted to its (localised) text, 6 points before its control and
    // 14 points between groups; every control centred in the row's height.
    int x = 12;
    // Places a control at x and moves x past it: a caption 40 wide at x 12 with a gap of 6 puts
    // its control at 58. A control with no height yet gets 22, and none is taller than the row.
    const auto place = [&](QWidget* w, int width, int gapAfter) {
        const int height = std::min(w->height() > 0 ? w->height() : 22, kRowHeight);
        w->setGeometry(x, (kRowHeight - height) / 2, width, height);
        x += width + gapAfter;
    };
    const auto caption = [&](QLabel* label) {
        label->adjustSize();
        place(label, label->width(), 6);
    };
    const QFontMetrics metrics(nameField_->font());
    // Measured with a two-digit number and not with the row's own, so the columns of different
    // rows line up whatever their number up to 99.
    place(nameField_,
          metrics.horizontalAdvance(LocalizedString(QStringLiteral("Keyframe %ld"))
                                        .replace(QStringLiteral("%ld"), QStringLiteral("99"))) +
              8,
          14);
    caption(timeLabel_);
    place(timeStepperField_, 132, 14);
    caption(durationLabel_);
    place(durationStepperField_, 132, 14);
    place(transSmoothBtn_,
          QFontMetrics(transSmoothBtn_->font()).horizontalAdvance(transSmoothBtn_->text()) + 24, 14);
    caption(speedLabel_);
    place(inFramePopup_, std::max(110, inFramePopup_->sizeHint().width()), 14);
    caption(frameLabel_);
    // A sample text with four-digit values fixes the width, so later changes to the frame do not
    // move the controls to its right.
    place(frameSizeLabel_, metrics.horizontalAdvance(QStringLiteral("(9999, 9999) 9999x9999 [Original]")) + 8,
          4);
    place(frameEditButton_, 26, 14);
    caption(rotateLabel_);
    place(rotateUnclockwiseButton_, 20, 2);
    place(rotateDegreeField_, 56, 2);
    place(rotateClockwiseButton_, 20, 14);
    place(deleteBtn_, 24, 8);
    // x has now passed the last control and is the width the row needs. The row may be wider than
    // that but not narrower.
    setMinimumSize(x, kRowHeight);
    resize(std::max(width(), x), kRowHeight);
}

void KeyFrameTableCell::setObjectValue(const std::shared_ptr<CameraPosTag>& tag) {
    // The tag is shared with its other holders, not copied. With a null tag the controls keep what
    // they showed, as updateControlsValue returns at once.
    tag_ = tag;
    updateControlsValue();
}

double KeyFrameTableCell::videoFrameRate() const {
    // A rate of 1 or less, such as the 0 of a rate not yet known, falls back to 25, so the
    // conversions between frames and milliseconds have a usable divisor.
    return presentFPS_ > 1.0 ? presentFPS_ : 25.0;
}

double KeyFrameTableCell::nodeFileTime() const {
    // Clip time 200 in a range that starts at 5000 is file time 5200. Without a tag the result is
    // the start of the range, so callers check the tag first.
    return (tag_ != nullptr ? tag_->time() : 0.0) + clipValidRange_.location;
}

CameraFrameViewController* KeyFrameTableCell::frameViewController() const {
    return popover_ != nullptr ? qobject_cast<CameraFrameViewController*>(popover_->contentViewController())
                               : nullptr;
}

namespace {

void ShowTime(LStepperTimeField* field, double ms, double fps) {
    // The fraction of a second is shown as frames: 3725480 ms at 25 fps gives 1 h, 2 min, 5 s and
    // 0.48 * 25 = 12 frames.
    const SplitTime split = SplitMilliseconds(static_cast<std::int64_t>(std::trunc(ms)));
    field->setHour(split.hours);
    field->setMinute(split.minutes);
    field->setSecond(split.seconds);
    field->setFrameValue(static_cast<int>(std::lround(split.milliseconds / 1000.0 * fps)));
}

}  // namespace

void KeyFrameTableCell::updateControlsValue() {
    if (tag_ == nullptr) {
        return;
    }
    const double fps = videoFrameRate();
    const double t = nodeFileTime();
    const std::shared_ptr<VideoPropertyMgrWrapper> wrapper = propertyMgr();
    nameField_->setText(LocalizedString(QStringLiteral("Keyframe %ld"))
                            .replace(QStringLiteral("%ld"), QString::number(tag_->index() + 1)));
    // The rate goes in before the times, so each field has it when its frame number arrives.
    timeStepperField_->setFps(fps);
    durationStepperField_->setFps(fps);
    ShowTime(timeStepperField_, tag_->time(), fps);
    ShowTime(durationStepperField_, tag_->duration(), fps);

    transSmoothBtn_->setChecked(tag_->smooth());
    // The easing can be chosen only while the key frame is smooth.
    inFramePopup_->setEnabled(tag_->smooth());
    const int smoothType = wrapper != nullptr ? wrapper->cropSmoothType(t) : 0;
    // A type outside the list leaves the pop-up as it is. Setting the index from code does not
    // raise activated, so no change event comes of it.
    if (smoothType >= 0 && smoothType < inFramePopup_->count()) {
        inFramePopup_->setCurrentIndex(smoothType);
    }

    const int ratio = wrapper != nullptr ? wrapper->getSelectedCropRatio(t) : 0;
    const QRectF frame = tag_->frame();
    // The first pair is the crop's centre, because the tag's frame has the centre as its origin:
    // centre 640, 360 and size 1280 by 720 read "(640, 360) 1280x720", followed by the ratio's
    // name. Modes above 10 are shown under the name of mode 10.
    frameSizeLabel_->setText(
        QString::asprintf("(%.f, %.f) %.fx%.f [", frame.x(), frame.y(), frame.width(), frame.height()) +
        LocalizedString(VideoPropertyMgrWrapper::ratioName(ratio > 10 ? 10 : ratio)) + QStringLiteral("]"));

    rotateDegreeField_->setText(QString::asprintf("%.f", tag_->degree()));
    // A button is off once the angle has reached the limit on its side: at 10 degrees with a
    // maximum of 10, clockwise is disabled. This also stops the Up and Down keys, which go through
    // the buttons.
    rotateClockwiseButton_->setEnabled(tag_->maxDegree() > tag_->degree());
    rotateUnclockwiseButton_->setEnabled(tag_->minDegree() < tag_->degree());

    for (int i = 0; i < inFramePopup_->count(); ++i) {
        inFramePopup_->setItemText(i, LocalizedString(inFramePopup_->itemData(i, kTitleKeyRole).toString()));
    }
    setCellSelected(tag_->selected());
    // Last, so listeners find every control already up to date.
    Q_EMIT controlsUpdated();
}

// Changes the row's look only and leaves the tag alone; the next updateControlsValue takes the
// tag's own selection again.
void KeyFrameTableCell::setCellSelected(bool selected) {
    cellSelected_ = selected;
    const QColor text = NSColorFromHex(selected ? QStringLiteral("0xFFFFFF") : QStringLiteral("0xAAAAAA"));
    for (QWidget* label :
         std::initializer_list<QWidget*>{nameField_, timeLabel_, durationLabel_, speedLabel_, frameLabel_,
                                         rotateLabel_, frameSizeLabel_, rotateDegreeField_}) {
        KeyFrameTableCellSetTextColour(label, text);
    }
    timeStepperField_->setNormalFieldTextColor(text);
    durationStepperField_->setNormalFieldTextColor(text);
    // The toggle gets its colour together with its title, so the present text is passed back
    // unchanged.
    transSmoothBtn_->setupTitle(transSmoothBtn_->text(), text);
    tagColorView_->setBackgroundColor(
        NSColorFromHex(selected ? QStringLiteral("0x01FF59") : QStringLiteral("0x254B33")));
}

// ---------------------------------------------------------------------------------------------
// Changes

bool KeyFrameTableCell::send(unsigned event, const QVariantMap& arguments) {
    const std::shared_ptr<VideoPropertyMgrWrapper> wrapper = propertyMgr();
    // A missing wrapper and a refused change are treated alike: false, and no signal. Listeners
    // therefore hear only of changes that took place.
    if (wrapper == nullptr || !wrapper->performSubChange(arguments, event)) {
        return false;
    }
    Q_EMIT subChangePerformed(event);
    return true;
}

QVariantMap KeyFrameTableCell::frameStatusNow() const {
    const std::shared_ptr<VideoPropertyMgrWrapper> wrapper = propertyMgr();
    // An empty map means there is no wrapper; popoverDidClose relies on this to tell that nothing
    // was recorded.
    return wrapper != nullptr ? CollectNodeFrameStatus(*wrapper, nodeFileTime()) : QVariantMap{};
}

void KeyFrameTableCell::stepperTimerFieldValueDidChange(LStepperTimeField* field) {
    if (tag_ == nullptr || (field != timeStepperField_ && field != durationStepperField_)) {
        return;
    }
    // Remembers which of the two fields was used last, so the signal goes out when the user moves
    // to the other one and not with every value.
    if (field != lastHighlightedStepperField_) {
        lastHighlightedStepperField_ = field;
        Q_EMIT timeDurationFieldSelectionDidChange(this);
    }
    // While digits are still being typed the value is incomplete, and the change waits for
    // stepperTimerFieldEntryDidEnd.
    if (!field->isEntering()) {
        stepperTimerFieldEntryDidEnd(field);
    }
}

void KeyFrameTableCell::stepperTimerFieldEntryDidEnd(LStepperTimeField* field) {
    if (tag_ == nullptr || (field != timeStepperField_ && field != durationStepperField_)) {
        return;
    }
    const double fps = videoFrameRate();
    const double old = nodeFileTime();
    // Frames become milliseconds, cut to whole ones: frame 12 at 25 fps is 480 ms.
    const int wholeMs = static_cast<int>(std::trunc(field->frameValue() * 1000.0 / fps));
    double value = HMSToSeconds(field->hour(), field->minute(), field->second(), wholeMs) * 1000.0;
    const double location = clipValidRange_.location;
    if (field == timeStepperField_) {
        value += location;
        // The field and the tag's limits are in clip time, the event in file time. With a location
        // of 5000 and a minimum of 400, an entry of 200 gives 5200, below 5400: the field is set
        // to 400 and 5400 is sent.
        if (value < tag_->minTime() + location) {
            field->setTimeValue(tag_->minTime());
            value = tag_->minTime() + location;
        } else if (value > tag_->maxTime() + location) {
            field->setTimeValue(tag_->maxTime());
            value = tag_->maxTime() + location;
        }
        if (old > -0.0001 && value > 0.0) {
            send(Ev::MoveNode, {{QStringLiteral("from"), old}, {QStringLiteral("to"), value}});
        }
        return;
    }
    const std::shared_ptr<VideoPropertyMgrWrapper> wrapper = propertyMgr();
    if (wrapper == nullptr) {
        return;
    }
    double maxDuration = 0.0;
    // The hold and its limit are asked of the wrapper and not taken from the tag, so the
    // comparison and the undo state rest on the current values.
    const double present = wrapper->cropGetDuration(old, maxDuration);
    if (value > maxDuration) {
        field->setTimeValue(maxDuration);
        value = maxDuration;
    }
    if (value == present) {
        return;  // the field reports unchanged values too: no empty step to undo
    }
    send(Ev::NodeDuration,
         {{QStringLiteral("time"), old}, {QStringLiteral("from"), present}, {QStringLiteral("to"), value}});
}

void KeyFrameTableCell::stepperTimerFieldSelectionDidChange(LStepperTimeField* field,
                                                            int /*selectionField*/) {
    LStepperTimeField* other = field == timeStepperField_ ? durationStepperField_ : timeStepperField_;
    // Only one of the two fields may show a selected part, so the other one drops its own.
    other->unselectAll();
    Q_EMIT timeDurationFieldSelectionDidChange(this);
    field->setFocus(Qt::MouseFocusReason);
}

void KeyFrameTableCell::onTransSmoothClicked() {
    if (tag_ == nullptr) {
        return;
    }
    // The clicked signal comes after the toggle has switched, so the button holds the new state
    // while the tag still has the old one.
    send(Ev::NodeSmooth, {{QStringLiteral("time"), nodeFileTime()},
                          {QStringLiteral("from"), tag_->smooth()},
                          {QStringLiteral("to"), transSmoothBtn_->isChecked() ? 1 : 0}});
}

void KeyFrameTableCell::onSmoothTypeChanged() {
    const std::shared_ptr<VideoPropertyMgrWrapper> wrapper = propertyMgr();
    if (tag_ == nullptr || wrapper == nullptr) {
        return;
    }
    const double t = nodeFileTime();
    // The choice has so far changed only the pop-up, so the wrapper can still tell the previous
    // type.
    send(Ev::SmoothType, {{QStringLiteral("time"), t},
                          {QStringLiteral("from"), wrapper->cropSmoothType(t)},
                          {QStringLiteral("to"), inFramePopup_->currentIndex()}});
}

void KeyFrameTableCell::sendRotation(double angle) {
    const std::shared_ptr<VideoPropertyMgrWrapper> wrapper = propertyMgr();
    if (tag_ == nullptr || wrapper == nullptr) {
        return;
    }
    const QVariantMap from = frameStatusNow();
    // The new state is a copy of the old with just the angle replaced, so the frame and the ratio
    // are carried over unchanged. The angle is sent as a whole number.
    QVariantMap to = from;
    to.insert(QStringLiteral("angle"), static_cast<qlonglong>(angle));
    send(Ev::NodeChange, {{QStringLiteral("from"), from},
                          {QStringLiteral("to"), to},
                          {QStringLiteral("static"), false},
                          {QStringLiteral("time"), nodeFileTime()}});
    // Asked for again, because listeners of subChangePerformed have run in the meantime and the
    // cell may no longer have a wrapper.
    if (const std::shared_ptr<VideoPropertyMgrWrapper> still = propertyMgr()) {
        still->updatePlayer(false);
    }
}

void KeyFrameTableCell::onRotateAngleDegreeButtonClicked(QAbstractButton* sender) {
    if (tag_ == nullptr) {
        return;
    }
    // The field's number; text that is none steps from the stored angle.
    const std::optional<long long> typed = LeadingInteger(rotateDegreeField_->text());
    // The typed text counts even if its entry was not ended: with 12 in the field, the clockwise
    // button sends 13.
    const double current = typed.has_value() ? static_cast<double>(*typed) : std::trunc(tag_->degree());
    const double angle = current + (sender == rotateClockwiseButton_ ? 1.0 : -1.0);
    // A step past the limit is dropped, not clamped, so nothing is sent and the angle stays.
    if (std::fabs(angle) <= kMaxDegree) {
        sendRotation(angle);
    }
}

void KeyFrameTableCell::onRotateDegreeEditingEnded() {
    if (tag_ == nullptr) {
        return;
    }
    const std::optional<long long> typed = LeadingInteger(rotateDegreeField_->text());
    if (!typed.has_value()) {
        // No number: refused; the field shows the stored angle again.
        rotateDegreeField_->setText(QString::asprintf("%.f", tag_->degree()));
        return;
    }
    // A typed angle beyond the limit is brought back to it, and the field shows the value that is
    // actually sent.
    const double angle = std::clamp(static_cast<double>(*typed), -kMaxDegree, kMaxDegree);
    rotateDegreeField_->setText(QString::asprintf("%.f", angle));
    sendRotation(angle);
}

bool KeyFrameTableCell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rotateDegreeField_) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
                case Qt::Key_Up:
                    // click does nothing on a disabled button, so the keys obey the same limits as
                    // the mouse. The event is consumed and the line edit does not handle it as
                    // well.
                    rotateClockwiseButton_->click();
                    return true;
                case Qt::Key_Down:
                    rotateUnclockwiseButton_->click();
                    return true;
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    // Return is consumed too, so it does not travel on to the surrounding view.
                    onRotateDegreeEditingEnded();
                    return true;
                default:
                    break;
            }
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Other ways of losing the focus do not end the entry. Clicking one of the rotation
            // buttons thus sends a single change, computed from the typed number. The event itself
            // goes on to the line edit, which needs it for its cursor.
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
                onRotateDegreeEditingEnded();  // Tab moved on: the entry ends
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KeyFrameTableCell::deleteMarker() {
    if (tag_ == nullptr) {
        return;
    }
    // The removal is told through keyFrameNodeDeleted alone (the editor rebuilds its rows on it).
    const std::shared_ptr<CameraPosTag> tag = tag_;
    if (const std::shared_ptr<VideoPropertyMgrWrapper> wrapper = propertyMgr()) {
        wrapper->performSubChange({{QStringLiteral("time"), nodeFileTime()}}, Ev::RemoveNode);
    }
    // The copy above keeps the tag alive while the listeners replace the rows. Nothing of the cell
    // is used after this signal.
    Q_EMIT keyFrameNodeDeleted(tag);
}

// ---------------------------------------------------------------------------------------------
// Frame popover

void KeyFrameTableCell::editFrameSize(QWidget* sender) {
    if (tag_ == nullptr) {
        return;
    }
    // One popover serves the row for good, so its signals are connected once; only its content is
    // made anew for each visit.
    if (popover_ == nullptr) {
        popover_ = new KeyFramePopover(this);
        connect(popover_, &KeyFramePopover::aboutToShow, this, [this] { popoverWillShow(); });
        connect(popover_, &KeyFramePopover::hidden, this, [this] { popoverDidClose(); });
    }
    auto* controller = new CameraFrameViewController();
    controller->setPropertyMgr(propertyMgr());
    controller->setCurNodeTime(nodeFileTime());
    // The popover takes ownership of the controller here and disposes of the one from the previous
    // visit.
    popover_->setContentViewController(controller);
    // Showing raises aboutToShow, which records the frame's state through popoverWillShow before
    // the controller's fields are filled and can be used.
    popover_->showRelativeTo(sender != nullptr ? sender : frameEditButton_);
    controller->setupUIParams();
}

void KeyFrameTableCell::popoverWillShow() {
    tagFrameInfo_ = frameStatusNow();
}

void KeyFrameTableCell::popoverDidClose() {
    // Empty when no state was recorded at opening, and then there is nothing to compare with.
    if (tagFrameInfo_.isEmpty()) {
        return;
    }
    const QVariantMap from = tagFrameInfo_;
    // Cleared before the change is sent, so a second closing signal during the send finds nothing
    // left to do.
    tagFrameInfo_.clear();
    const QVariantMap to = frameStatusNow();
    if (to == from) {
        return;  // a visit that changed nothing leaves no empty step to undo
    }
    // The wrapper already has the new state, so this records the net result: a width taken from
    // 800 to 900 and then to 850 becomes one step from 800 to 850.
    send(Ev::NodeChange, {{QStringLiteral("from"), from},
                          {QStringLiteral("to"), to},
                          {QStringLiteral("static"), false},
                          {QStringLiteral("time"), nodeFileTime()}});
}

// ---------------------------------------------------------------------------------------------
// Row

KeyFrameTableRow::KeyFrameTableRow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("KeyFrameTableRow"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void KeyFrameTableRow::setCell(KeyFrameTableCell* cell) {
    if (cell_ != nullptr) {
        layout()->removeWidget(cell_);
        // The row owns its cell, so the old one is deleted, once control is back in the event
        // loop, since the exchange may have been started by a signal of that cell.
        cell_->deleteLater();
    }
    cell_ = cell;
    if (cell != nullptr) {
        layout()->addWidget(cell);
    }
}

void KeyFrameTableRow::setSelected(bool selected) {
    // Remembered even while the row has no cell to show it.
    selected_ = selected;
    if (cell_ != nullptr) {
        cell_->setCellSelected(selected);
    }
}

void KeyFrameTableRow::mousePressEvent(QMouseEvent* event) {
    // Presses that a control inside the cell accepts do not arrive here, so this stands for a
    // click on the row's free area.
    Q_EMIT pressed(this);
    QWidget::mousePressEvent(event);
}
