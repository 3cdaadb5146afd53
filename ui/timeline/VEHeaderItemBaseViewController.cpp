/*
 * Builds and runs one track header: a view with its icon, name, switches, buttons and percentage
 * control, whose clicks end in the connected actions. Construction makes the widgets first and
 * then sets images, texts, geometry and visibility from the header type; a type change repeats
 * only the second part. Geometry comes from HeaderItemLayout and colours and visibility from
 * HeaderItemLook, both worked out from the type and the flags kept here. The percentage lives in
 * the stepper: the title and the pop-up slider are filled from it, and slider moves are written
 * back to it before they are reported.
 */
#include "timeline/VEHeaderItemBaseViewController.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QWidgetAction>

#include <cmath>

#include "controls/CellSlider.h"
#include "controls/ColorBGButtons.h"
#include "controls/ColorView.h"
#include "controls/MorvantaView.h"
#include "controls/MouseOverButton.h"
#include "controls/SliderCell.h"
#include "controls/Stepper.h"
#include "controls/TitleColorButtons.h"
#include "timeline/HeaderIcons.h"
#include "timeline/HeaderItemLayout.h"
#include "util/Localize.h"

namespace {

QPixmap Image(const char* name) {
    return HeaderIcon(QString::fromLatin1(name));
}

// The header's own view: lays its controls out again whenever its size changes.
class HeaderItemView : public MorvantaView {
public:
    // Takes the layout step as a function, so this view needs no knowledge of the controller; an
    // empty function means resizes lay nothing out.
    HeaderItemView(std::function<void()> relayout) : relayout_(std::move(relayout)) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        MorvantaView::resizeEvent(event);
        if (relayout_) {
            relayout_();
        }
    }

private:
    std::function<void()> relayout_;
};

// The "on" images belong to state 1 and the "off" images to state 0. The hover image also serves
// as the pressed one. At the end the button's own state is written back to it, so configuring a
// header again keeps whether its switch is on.
void SetSwitchImages(MouseOverSwitchButton* button, const char* onNormal, const char* onHover, const char* offNormal,
                     const char* offHover) {
    button->setImage(Image(onNormal));
    button->setAlternateImage(Image(onHover));
    button->setMouseoverImage(Image(onHover));
    button->setOffStateNormalImage(Image(offNormal));
    button->setOffStateDownImage(Image(offHover));
    button->setOffStateOverImage(Image(offHover));
    button->getImages();
    button->setState(button->state());
}

void SetPlainImages(MouseOverButton* button, const char* normal, const char* down, const char* hover) {
    button->setImage(Image(normal));
    button->setAlternateImage(Image(down));
    button->setMouseoverImage(Image(hover));
}

}  // namespace

// The virtual call made here reaches this class's version even when a subclass is being built,
// because the subclass part doesn't exist yet. A kind of header that overrides the set-up
// therefore uses the other constructor, which leaves it out.
VEHeaderItemBaseViewController::VEHeaderItemBaseViewController(int32_t headerType, QObject* parent)
    : QObject(parent), headerType_(headerType) {
    buildView();
    configureDefaultInterface();
}

VEHeaderItemBaseViewController::VEHeaderItemBaseViewController(int32_t headerType, WithoutDefaultInterface,
                                                               QObject* parent)
    : QObject(parent), headerType_(headerType) {
    buildView();
}

// Deleting the view takes the controls and the pop-up menu with it, as they are its descendants.
// The guarded pointer reads null once a parent has deleted the view, and deleting null does
// nothing.
VEHeaderItemBaseViewController::~VEHeaderItemBaseViewController() {
    // The view may already be gone with a parent it was placed in.
    delete view_.data();
}

void VEHeaderItemBaseViewController::buildView() {
    auto* view = new HeaderItemView([this] { layoutControls(); });
    view_ = view;
    // The view is still hidden, so Qt holds the resize event back until it is shown. That matters
    // because the event runs layoutControls, which uses control pointers that are not set yet at
    // this point.
    view->resize(200, 61);
    trackIconBGView_ = new ColorView(view);
    trackBGView_ = new ColorView(view);
    // The type icon is a child of the icon background, and the drag handle further down is a child
    // of the track background. Their geometry is therefore relative to those views, not to the
    // header.
    trackTypeIconView_ = new QLabel(trackIconBGView_);
    trackTitleLabel_ = new QLabel(view);
    trackLockButton_ = new MouseOverSwitchButton(view);
    trackMuteOrLinkButton_ = new MouseOverSwitchButton(view);
    trackVisibleButton_ = new MouseOverSwitchButton(view);
    trackDeleteButton_ = new MouseOverButton(view);
    trackInsertButton_ = new MouseOverButton(view);
    trackDragImage_ = new QLabel(trackBGView_);
    trackTransparencyButton_ = new TitledColorBGButton(view);
    trackTransparencyStepper_ = new Stepper(view);

    // Mouse events pass through the title, the icon and the drag handle to the widget beneath, so
    // a press on them isn't swallowed by a label.
    trackTitleLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    trackTypeIconView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    trackDragImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
    trackDragImage_->setObjectName(QStringLiteral("trackDragImage"));
    QFont small = trackTitleLabel_->font();
    small.setPixelSize(12);
    trackTitleLabel_->setFont(small);
    trackTransparencyButton_->setTitleColor(QColor(0x9a, 0x9a, 0x9a));
    trackTransparencyButton_->setBgColor(QColor(0, 0, 0, 0));
    QFont tiny = small;
    tiny.setPixelSize(10);
    trackTransparencyButton_->setFont(tiny);
    trackTransparencyButton_->setAlignment(Qt::AlignLeft);

    // The stepper holds whole percents from 0 to 100 and starts at 100. The pop-up slider copies
    // this range each time it opens, so a change here carries over to it.
    trackTransparencyStepper_->setMinValue(0);
    trackTransparencyStepper_->setMaxValue(100);
    trackTransparencyStepper_->setIncrement(1);
    trackTransparencyStepper_->setDoubleValue(100);

    trackLockButton_->setObjectName(QStringLiteral("trackLockButton"));
    trackMuteOrLinkButton_->setObjectName(QStringLiteral("trackMuteOrLinkButton"));
    trackVisibleButton_->setObjectName(QStringLiteral("trackVisibleButton"));
    trackDeleteButton_->setObjectName(QStringLiteral("trackDeleteButton"));
    trackInsertButton_->setObjectName(QStringLiteral("trackInsertButton"));
    trackTransparencyButton_->setObjectName(QStringLiteral("trackTransparencyButton"));
    trackTransparencyStepper_->setObjectName(QStringLiteral("trackTransparencyStepper"));

    // Clicks run the same public methods that other code can call directly. Passing this object as
    // the context drops the connections when the controller goes away.
    connect(trackInsertButton_, &QAbstractButton::clicked, this, [this] { insert(); });
    connect(trackDeleteButton_, &QAbstractButton::clicked, this, [this] { deleteTrack(); });
    connect(trackLockButton_, &QAbstractButton::clicked, this, [this] { lock(); });
    connect(trackMuteOrLinkButton_, &QAbstractButton::clicked, this, [this] { muteOrLink(); });
    connect(trackVisibleButton_, &QAbstractButton::clicked, this, [this] { hidden(); });
    connect(trackTransparencyButton_, &QAbstractButton::clicked, this, [this] { updateTransparencyByButton(); });
    trackTransparencyStepper_->setAction([this](ArrowStepper*) { updateTransparency(); });
}

// Unlike the call in the constructor, the set-up called here reaches a subclass's override. With
// the default set-up everything that depends on the type is redone, even when the type is the
// same.
void VEHeaderItemBaseViewController::setHeaderType(int32_t type) {
    headerType_ = type;
    configureDefaultInterface();
}

void VEHeaderItemBaseViewController::configureDefaultInterface() {
    SetSwitchImages(trackLockButton_, "VETimelineHeaderLockOn", "VETimelineHeaderLockOnHover",
                    "VETimelineHeaderLockOff", "VETimelineHeaderLockOffHover");
    trackLockButton_->setToolTip(LocalizedString(QStringLiteral("Lock Track")));
    // On audio headers (type 2) the hide button acts as the mute button. In both branches the
    // "Off" images are given for state 1, so state 1 means muted or hidden and state 0 means heard
    // or seen.
    if (headerType_ == 2) {
        SetSwitchImages(trackVisibleButton_, "VETimelineHeaderVolumnOff", "VETimelineHeaderVolumnOffHover",
                        "VETimelineHeaderVolumnOn", "VETimelineHeaderVolumnOnHover");
        trackVisibleButton_->setToolTip(LocalizedString(QStringLiteral("Mute Track")));
    } else {
        SetSwitchImages(trackVisibleButton_, "VETimelineHeaderVisibleOff", "VETimelineHeaderVisibleOffHover",
                        "VETimelineHeaderVisibleOn", "VETimelineHeaderVisibleOnHover");
        trackVisibleButton_->setToolTip(LocalizedString(QStringLiteral("Hide Track")));
    }
    SetPlainImages(trackDeleteButton_, "VETimelineHeaderDeleteNor", "VETimelineHeaderDeleteDown",
                   "VETimelineHeaderDeleteOn");
    trackDeleteButton_->setToolTip(LocalizedString(QStringLiteral("Delete Track")));
    SetPlainImages(trackInsertButton_, "VEHeaderInsertNor", "VEHeaderInsertDown", "VEHeaderInsertOn");
    trackInsertButton_->setToolTip(LocalizedString(QStringLiteral("New Track")));
    trackDragImage_->setPixmap(Image(HeaderDragImageName(headerType_)));
    const char* icon = HeaderTypeIconName(headerType_);
    // A type without an icon has an empty name; the empty pixmap then clears an icon left by the
    // previous type.
    trackTypeIconView_->setPixmap(*icon ? Image(icon) : QPixmap());
    SetSwitchImages(trackMuteOrLinkButton_, "VETimelineHeaderVolumnOff", "VETimelineHeaderVolumnOffHover",
                    "VETimelineHeaderVolumnOn", "VETimelineHeaderVolumnOnHover");
    trackMuteOrLinkButton_->setToolTip(LocalizedString(QStringLiteral("Mute Track")));
    // Accessible names for the icon-only buttons.
    trackLockButton_->setAccessibleName(trackLockButton_->toolTip());
    // Accessible names are copied from the tool tips, so this has to come after the tool tips for
    // the current type are set.
    trackVisibleButton_->setAccessibleName(trackVisibleButton_->toolTip());
    trackMuteOrLinkButton_->setAccessibleName(trackMuteOrLinkButton_->toolTip());
    trackDeleteButton_->setAccessibleName(trackDeleteButton_->toolTip());
    trackInsertButton_->setAccessibleName(trackInsertButton_->toolTip());
    LocalizeControlsInView(view_, true);
    // The title's wording depends on the type as well as the value, so it is rebuilt here even
    // though the stepper hasn't moved.
    trackTransparencyButton_->setTitle(percentageTitle(stepperValue()));
    // Positions depend on the type too, and a type change causes no resize event, so the layout is
    // run by hand.
    layoutControls();
    applyHighlightLook();
}

// Runs on each resize and after the default set-up. Every control is placed again from the type
// and the view's current size, so a position set elsewhere lasts only until the next run.
void VEHeaderItemBaseViewController::layoutControls() {
    if (!view_) {
        return;
    }
    const HeaderItemLayout l = HeaderItemLayout::For(headerType_, view_->width(), view_->height());
    trackIconBGView_->setGeometry(l.iconBG.toRect());
    trackTypeIconView_->setGeometry(l.icon.toRect());
    trackBGView_->setGeometry(l.background.toRect());
    trackTitleLabel_->setGeometry(l.title.toRect());
    trackLockButton_->setGeometry(l.lock.toRect());
    trackMuteOrLinkButton_->setGeometry(l.muteOrLink.toRect());
    trackVisibleButton_->setGeometry(l.visible.toRect());
    trackDeleteButton_->setGeometry(l.deleteButton.toRect());
    trackInsertButton_->setGeometry(l.insert.toRect());
    trackDragImage_->setGeometry(l.dragHandle.toRect());
    trackTransparencyButton_->setGeometry(l.percentage.toRect());
    trackTransparencyStepper_->setGeometry(l.stepper.toRect());
    // The background sits under the controls.
    trackIconBGView_->lower();
    // Lowered last, so it ends up beneath the icon background as well as the controls; swapping
    // the two calls would put it above the icon background.
    trackBGView_->lower();
    // Called last so that a subclass can place its own controls, or move these, with the standard
    // geometry already in force.
    viewDidLayout();
}

// Turns the type and the three flags into colours and visibility. The flag setters store their
// value and come through here, so showing or hiding one of these buttons directly holds only until
// the next call.
void VEHeaderItemBaseViewController::applyHighlightLook() {
    const HeaderItemLook look = HeaderItemLook::For(headerType_, highlighted_, dragEnabled_, deleteOffered_);
    trackIconBGView_->setBackgroundColor(look.iconBGColor);
    trackBGView_->setBackgroundColor(look.backgroundColor);
    QPalette palette = trackTitleLabel_->palette();
    palette.setColor(QPalette::WindowText, look.titleColor);
    trackTitleLabel_->setPalette(palette);
    trackDragImage_->setVisible(look.dragHandleShown);
    trackInsertButton_->setVisible(look.insertShown);
    trackDeleteButton_->setVisible(look.deleteShown);
    trackTransparencyStepper_->setVisible(look.percentageShown);
    trackTransparencyButton_->setVisible(look.percentageShown);
    trackMuteOrLinkButton_->setVisible(look.muteOrLinkShown);
    trackIconBGView_->update();
    trackBGView_->update();
}

void VEHeaderItemBaseViewController::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    applyHighlightLook();
}

void VEHeaderItemBaseViewController::setDeleteOffered(bool offered) {
    deleteOffered_ = offered;
    applyHighlightLook();
}

void VEHeaderItemBaseViewController::setDragEnabled(bool enabled) {
    dragEnabled_ = enabled;
    trackDragImage_->setVisible(HeaderItemLook::For(headerType_, highlighted_, dragEnabled_).dragHandleShown);
}

void VEHeaderItemBaseViewController::insert() {
    if (actions_.insert) {
        actions_.insert(this);
    }
}

void VEHeaderItemBaseViewController::deleteTrack() {
    if (actions_.deleteTrack) {
        actions_.deleteTrack(this);
    }
}

void VEHeaderItemBaseViewController::drag() {
    if (actions_.drag) {
        actions_.drag(this);
    }
}

// Without a connected action the click changes nothing, so the switch can't show a state nobody
// was told about. Otherwise the switch flips first, and the action can read the new state from the
// button. A locked track (state 1) has its delete button disabled; unlocking enables it again.
void VEHeaderItemBaseViewController::lock() {
    if (!actions_.lock) {
        return;
    }
    const int state = trackLockButton_->state() == 1 ? 0 : 1;
    trackLockButton_->setState(state);
    trackDeleteButton_->setEnabled(state == 0);
    actions_.lock(this);
}

void VEHeaderItemBaseViewController::muteOrLink() {
    if (!actions_.muteOrLink) {
        return;
    }
    trackMuteOrLinkButton_->setState(trackMuteOrLinkButton_->state() == 1 ? 0 : 1);
    actions_.muteOrLink(this);
}

// Flips the switch before calling the action, as lock does, so the receiver reads the new state: 1
// is hidden, or muted on audio headers.
void VEHeaderItemBaseViewController::hidden() {
    if (!actions_.hidden) {
        return;
    }
    trackVisibleButton_->setState(trackVisibleButton_->state() == 1 ? 0 : 1);
    actions_.hidden(this);
}

// Rounds to the nearest whole percent, halves away from zero: 49.5 gives 50.
int64_t VEHeaderItemBaseViewController::stepperValue() const {
    return static_cast<int64_t>(std::llround(trackTransparencyStepper_->doubleValue()));
}

QString VEHeaderItemBaseViewController::opacityStringFormat() const {
    return LocalizedString(headerType_ == 2 ? QStringLiteral("Volume: %ld%%") : QStringLiteral("Opacity: %ld%%"));
}

// Walks the format once and copies whatever it doesn't recognise. With "Volume: %ld%%" and 75, the
// text up to the first percent sign is copied, "%ld" becomes "75" and "%%" becomes "%", giving
// "Volume: 75%". A lone percent sign at the end, or another specifier such as "%d", stays as
// written.
QString VEHeaderItemBaseViewController::percentageTitle(int64_t value) const {
    // The format is a printf one ("%ld" for the value, "%%" for a percent sign): only those two
    // are filled, so a translation can never make the text read memory.
    const QString format = opacityStringFormat();
    QString out;
    out.reserve(format.size() + 8);
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format.at(i) == QLatin1Char('%') && i + 1 < format.size()) {
            if (format.at(i + 1) == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            if (format.mid(i + 1, 2) == QStringLiteral("ld")) {
                out += QString::number(value);
                // Skips "ld"; the loop's own increment skips the percent sign.
                i += 2;
                continue;
            }
        }
        out += format.at(i);
    }
    return out;
}

void VEHeaderItemBaseViewController::sendTransparency(const HeaderTransparencyChange& change) {
    if (actions_.transparency) {
        actions_.transparency(this, change);
    }
}

// Each stepper change is complete in itself, so it is sent as confirmed and without a start value.
void VEHeaderItemBaseViewController::updateTransparency() {
    const int64_t value = stepperValue();
    trackTransparencyButton_->setTitle(percentageTitle(value));
    sendTransparency({std::nullopt, value, true});
}

void VEHeaderItemBaseViewController::updateTransparencyByButton() {
    if (!view_) {
        return;
    }
    // The menu is built at the first opening and then reused, so its connections are made only
    // once.
    if (!menu_) {
        menu_ = new QMenu(view_);
        menu_->setObjectName(QStringLiteral("transparencyMenu"));
        slider_ = new CellSlider();
        slider_->setCell(std::make_unique<SliderCell>());
        slider_->setSmallControlSize(true);
        slider_->setFixedSize(200, 14);
        slider_->setFocusPolicy(Qt::NoFocus);
        slider_->setObjectName(QStringLiteral("transparencySlider"));
        auto* action = new QWidgetAction(menu_);
        action->setDefaultWidget(slider_);  // the action owns the slider
        menu_->addAction(action);
        slider_->setAction([this](CellSlider*) { updateTransparencyBySlider(); });
        connect(menu_, &QMenu::aboutToShow, this, [this] { menuWillOpen(); });
        connect(menu_, &QMenu::aboutToHide, this, [this] { menuDidClose(); });
    }
    // Range and value have to be in place before the menu pops up: menuWillOpen runs as it is
    // about to show and takes the slider's value as the start of the change.
    slider_->setMinValue(trackTransparencyStepper_->minValue());
    slider_->setMaxValue(trackTransparencyStepper_->maxValue());
    slider_->setDoubleValue(static_cast<double>(stepperValue()));
    // Centred under the percentage button, 3 points below it.
    const QWidget* button = trackTransparencyButton_;
    // The 200 is the slider's fixed width set above, and the two must agree. For a button 60 wide,
    // (60 - 200) * 0.5 = -70, so the menu starts 70 to the left of the button's left edge.
    const QPoint at(static_cast<int>((button->width() - 200) * 0.5), button->height() + 3);
    menu_->popup(button->mapToGlobal(at));
}

void VEHeaderItemBaseViewController::menuWillOpen() {
    sliderStartValue_ = static_cast<int64_t>(std::llround(slider_->doubleValue()));
}

// While the pop-up is open every move is sent unconfirmed with the same start value. Opening at 80
// and dragging to 35 sends {80, ..., false} for the moves, and closing then sends {80, 35, true}.
void VEHeaderItemBaseViewController::updateTransparencyBySlider() {
    const int64_t value = static_cast<int64_t>(std::llround(slider_->doubleValue()));
    trackTransparencyStepper_->setDoubleValue(static_cast<double>(value));
    trackTransparencyButton_->setTitle(percentageTitle(value));
    sendTransparency({sliderStartValue_, value, false});
}

// Sends the one confirmed change of the pop-up. It is sent on every close, so if the slider wasn't
// moved the start and current values are equal.
void VEHeaderItemBaseViewController::menuDidClose() {
    const int64_t value = static_cast<int64_t>(std::llround(slider_->doubleValue()));
    sendTransparency({sliderStartValue_, value, true});
}

// The view's geometry is already in its parent's coordinates, so the point needs no conversion.
// Points on the edges count as inside.
bool VEHeaderItemBaseViewController::mouseDownInRect(const QPointF& point) const {
    return view_ && QRectF(view_->geometry()).contains(point);
}

bool VEHeaderItemBaseViewController::mouseDownInDragRect(const QPointF& point) const {
    if (!dragEnabled_ || !view_) {
        return false;
    }
    // Goes from the parent's coordinates to the view's and then to the track background's, where
    // the handle's geometry is measured. With the view at (0, 122) and the background at (40, 0),
    // the point (50, 130) becomes (10, 8).
    const QPointF p = point - QPointF(view_->pos()) - QPointF(trackBGView_->pos());
    const QRect f = trackDragImage_->geometry();
    // The left and top edges belong to the handle, the right and bottom ones don't: a handle 10
    // wide at x = 5 is hit from 5 up to but not including 15.
    return p.x() >= f.x() && p.x() < f.x() + f.width() && p.y() >= f.y() && p.y() < f.y() + f.height();
}

// Gives a null pixmap once the view is gone.
QPixmap VEHeaderItemBaseViewController::draggedThumbnail() const {
    return view_ ? view_->grab() : QPixmap();
}

void VEHeaderItemBaseViewController::removeViewFromSuperView() {
    if (view_) {
        view_->hide();
        // With no parent left to delete the view, the controller's destructor is what frees it.
        view_->setParent(nullptr);
    }
}
