/*
 * Edits how an overlay clip enters and leaves: a fade switch, one of five directions and a
 * duration for each end. Index 0 is the entrance and index 1 the exit throughout, in ends_ and in
 * the wrapper calls. The wrapper holds the values: a handler writes the change to it, updates the
 * player and then reloads the controls from it, except that a running slider drag puts the reload
 * off. The direction buttons carry their value in a "tag" property and get their pictures by name
 * from a cache that is painted on demand.
 */
#include "inspector/OverlayInOutOpt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

#include "bridge/VideoPropertyMgrWrapper.h"
#include "controls/LiOSLikeSwitch.h"
#include "controls/MouseOverButton.h"
#include "controls/StepSlider.h"
#include "controls/UiHelpers.h"
#include "inspector/InspectorModuleTable.h"
#include "base/CLog.h"
#include "util/Localize.h"
#include "util/NotificationCenter.h"

namespace {

// Runs parallel to kDirectionParts: the same position gives a direction's tag, its name part and
// the index PaintDirection draws, so the two arrays must be reordered together.
constexpr int kDirectionTags[5] = {OverlayInOutOpt::kDirectionNone, 0, 1, 2, 3};
constexpr const char* kDirectionParts[5] = {"None", "LeftTop", "LeftBottom", "RightTop", "RightBottom"};
constexpr const char* kStateParts[3] = {"Nor", "On", "Down"};
constexpr int kImageSide = 24;

// Turns a stored tag into a table position, for example tag 2 into index 3, "RightTop". Gives -1
// for a value outside the table, which callers must test before indexing.
int IndexOfTag(int tag) {
    for (int i = 0; i < 5; ++i) {
        if (kDirectionTags[i] == tag) {
            return i;
        }
    }
    return -1;
}

// A placeholder picture: a rounded square in the state's colour with a dot at the corner the clip
// slides from (a ring for none), entrance arrows pointing in, exit arrows pointing out.
QPixmap PaintDirection(int index, bool fadeIn, int state) {
    QPixmap pixmap(kImageSide, kImageSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    static const QColor backgrounds[3] = {QColor(0x3a, 0x3a, 0x3a), QColor(0x55, 0x55, 0x55), QColor(0x01, 0x96, 0xff)};
    painter.setPen(Qt::NoPen);
    // The state is used as an index without a check, so callers must pass 0 to 2.
    painter.setBrush(backgrounds[state]);
    painter.drawRoundedRect(QRectF(0.5, 0.5, kImageSide - 1, kImageSide - 1), 4, 4);
    painter.setPen(QPen(QColor(0xe6, 0xe6, 0xe6), 1.6));
    painter.setBrush(Qt::NoBrush);
    const QPointF centre(kImageSide / 2.0, kImageSide / 2.0);
    if (index == 0) {
        painter.drawEllipse(centre, 5, 5);
        return pixmap;
    }
    // Index 2, "LeftBottom", gives left without top, so the corner is (5, 19) in the 24-pixel
    // square. The entrance line then runs from (5, 19) to the centre (12, 12) and the exit line
    // the other way; the dot drawn last marks the end of the line.
    const bool left = index == 1 || index == 2;
    const bool top = index == 1 || index == 3;
    const QPointF corner(left ? 5.0 : kImageSide - 5.0, top ? 5.0 : kImageSide - 5.0);
    const QPointF from = fadeIn ? corner : centre;
    const QPointF to = fadeIn ? centre : corner;
    painter.drawLine(from, to);
    painter.setBrush(QColor(0xe6, 0xe6, 0xe6));
    painter.drawEllipse(to, 2.2, 2.2);
    return pixmap;
}

}  // namespace

// A button without the property yields 0, which is also the tag of "LeftTop", so the tag must be
// set before this is read.
int DirectionTag(const QAbstractButton* button) { return button->property("tag").toInt(); }

// Takes a name apart in the form dirImageName builds. "VEOverlayFadeInRightTopDown" loses its
// prefix and "In", and "RightTopDown" then matches index 3 with state 2. A name that fits no
// combination gives a null pixmap and is not cached. The cache is static and holds pixmaps, so it
// belongs to the GUI thread.
QPixmap OverlayDirectionImage(const QString& name) {
    static QHash<QString, QPixmap> cache;
    if (auto it = cache.constFind(name); it != cache.constEnd()) {
        return *it;
    }
    const QString prefix = QStringLiteral("VEOverlayFade");
    if (!name.startsWith(prefix)) {
        return {};
    }
    QString rest = name.mid(prefix.size());
    bool fadeIn = false;
    if (rest.startsWith(QStringLiteral("In"))) {
        fadeIn = true;
        rest = rest.mid(2);
    } else if (rest.startsWith(QStringLiteral("Out"))) {
        rest = rest.mid(3);
    } else {
        return {};
    }
    for (int index = 0; index < 5; ++index) {
        for (int state = 0; state < 3; ++state) {
            if (rest == QLatin1String(kDirectionParts[index]) + QLatin1String(kStateParts[state])) {
                QPixmap image = PaintDirection(index, fadeIn, state);
                cache.insert(name, image);
                return image;
            }
        }
    }
    return {};
}

// Tag 2 for the exit in state 1 gives "VEOverlayFadeOutRightTopOn". The format must stay in step
// with the parsing in OverlayDirectionImage.
QString OverlayInOutOpt::dirImageName(int direction, bool fadeIn, int state) {
    const int index = IndexOfTag(direction);
    if (index < 0 || state < 0 || state > 2) {
        FW_LOG(LOG_WARN, "------------------>Invalid direction value.");
        return {};
    }
    return QStringLiteral("VEOverlayFade") + (fadeIn ? QStringLiteral("In") : QStringLiteral("Out")) +
           QLatin1String(kDirectionParts[index]) + QLatin1String(kStateParts[state]);
}

OverlayInOutOpt::OverlayInOutOpt(QWidget* parent)
    : StackDiscloseViewController(MODULE_OVERLAY_IN_OUT, QStringLiteral("Overlay In/Out"), parent) {
    auto* grid = new QGridLayout(disclosedView());
    grid->setContentsMargins(12, 4, 12, 0);
    grid->setHorizontalSpacing(8);
    int line = 0;
    for (int animation = 0; animation < 2; ++animation) {
        End& end = ends_[animation];
        const bool in = animation == 0;
        const QString side = in ? QStringLiteral("fadeIn") : QStringLiteral("fadeOut");
        end.fade = AddSwitchRow(disclosedView(), grid, line++, in ? QStringLiteral("Fade In") : QStringLiteral("Fade Out"),
                                in ? QStringLiteral("fadeinButton") : QStringLiteral("fadeoutButton"));
        end.directionLabel = new QLabel(LocalizedString(QStringLiteral("Direction")), disclosedView());
        end.directionLabel->setObjectName(side + QStringLiteral("DirectionLabel"));
        grid->addWidget(end.directionLabel, line, 0);
        auto* buttons = new QWidget(disclosedView());
        auto* row = new QHBoxLayout(buttons);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        for (int i = 0; i < 5; ++i) {
            auto* button = new MouseOverButton(buttons);
            button->setObjectName(side + QStringLiteral("Animation") + QLatin1String(kDirectionParts[i]) +
                                  QStringLiteral("Button"));
            button->setFixedSize(kImageSide, kImageSide);
            button->setAccessibleName(QLatin1String(kDirectionParts[i]));
            row->addWidget(button);
            end.directions[i] = button;
            // The button itself is captured because the handler works out both the end and the
            // direction from it.
            connect(button, &QAbstractButton::clicked, this, [this, button] { selectFadeInOutAnimationDirection(button); });
        }
        row->addStretch(1);
        grid->addWidget(buttons, line++, 1, 1, 3);
        end.duration = AddStepperOptionRow(disclosedView(), grid, line++, QStringLiteral("Duration"),
                                           side + QStringLiteral("Duration"), this, 0.1, QStringLiteral("%.2f"));
        trackContinuedSlider(end.duration.slider);
        end.duration.slider->setAction([this, animation](CellSlider*) { onDurationSliderChanged(animation); });
        connect(end.duration.reset, &QPushButton::clicked, this, [this, animation] { onResetButtonClicked(animation); });
        connect(end.fade, &LiOSLikeSwitch::actionTriggered, this, [this, animation] { onFadeSwitchButtonClicked(animation); });
    }
    grid->setColumnStretch(1, 1);
    // Gives the buttons their tags and pictures before the first click can read them.
    setupFadeInOutAnimationButtons();
    NotificationCenter::defaultCenter().observe(QString::fromLatin1(kPlayoutRefreshNotification), this,
                                                [this](QObject* sender, const QVariantMap&) { playOutRefreshCallback(sender); });
    finishBody();
    disclosureNameButtonSizeToFit();
}

// Null when there is no wrapper or it is of another kind, so callers have to test the result
// before using it.
std::shared_ptr<VideoPropertyMgrWrapper> OverlayInOutOpt::videoProperty() const {
    return std::dynamic_pointer_cast<VideoPropertyMgrWrapper>(propertyWrapper());
}

// Half the clip for clips shorter than about two seconds, otherwise one second: 1500 ms gives
// 0.75, 3000 ms gives 1.0. The two rules meet at two seconds, so the default does not jump there.
// Without a clip it is one second.
double OverlayInOutOpt::defaultDuration() const {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    const TimelineClipMirror* clip = video != nullptr ? video->clipData() : nullptr;
    if (clip == nullptr) {
        return 1.0;
    }
    const double seconds = clip->duration() / 1000.0;
    return seconds <= 1.999999 ? seconds / 2.0 : 1.0;
}

void OverlayInOutOpt::reloadParams() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    for (int animation = 0; animation < 2; ++animation) {
        const End& end = ends_[animation];
        end.fade->setChecked(video != nullptr && video->fadeInOutOverlay(animation));
        if (video != nullptr) {
            const double max = video->overlayAnimationMaxDuration(animation);
            // The range goes in before the value, so the value is shown against the current clip's
            // limits. The lower bound drops with the maximum on very short clips: a maximum of
            // 0.06 gives 0.06 to 0.06 instead of a minimum above the maximum.
            end.duration.setRange(std::min(0.1, max), max);
            end.duration.show(video->overlayAnimationDuration(animation, nullptr));
        }
    }
    setupFadeInOutAnimationButtons();
    displayResetButtons();
    modifiedLabel()->setVisible(video != nullptr && video->testChanges(PROPERTY_TEST_OVERLAY_IN_OUT));
    StackDiscloseViewController::reloadParams();
}

bool OverlayInOutOpt::optionDoesChanged() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    return video != nullptr && video->testChanges(PROPERTY_TEST_OVERLAY_IN_OUT);
}

// Marks the button whose tag equals the wrapper's direction and clears the others, so the choice
// is exclusive within each end without a button group. Without a video wrapper "None" is marked.
// The tag is set before updateButton, which reads it to choose the pictures.
void OverlayInOutOpt::setupFadeInOutAnimationButtons() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    for (int animation = 0; animation < 2; ++animation) {
        const int current = video != nullptr ? video->overlayAnimationDirection(animation) : kDirectionNone;
        for (int i = 0; i < 5; ++i) {
            MouseOverButton* button = ends_[animation].directions[i];
            button->setProperty("tag", kDirectionTags[i]);
            updateButton(button, animation == 0, kDirectionTags[i] == current);
        }
    }
}

void OverlayInOutOpt::updateButton(MouseOverButton* button, bool fadeIn, bool selected) {
    const int tag = DirectionTag(button);
    const QPixmap normal = OverlayDirectionImage(dirImageName(tag, fadeIn, 0));
    const QPixmap over = OverlayDirectionImage(dirImageName(tag, fadeIn, 1));
    const QPixmap down = OverlayDirectionImage(dirImageName(tag, fadeIn, 2));
    // A selected button gets the "Down" picture in all three slots, so hovering over it does not
    // make it look unselected.
    button->setMouseoverImage(selected ? down : over);
    button->setAlternateImage(down);
    button->setImage(selected ? down : normal);
    button->setChecked(selected);
}

void OverlayInOutOpt::displayResetButtons() {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    for (int animation = 0; animation < 2; ++animation) {
        // Starts as true so that the reset buttons stay hidden when there is no wrapper to ask.
        bool isDefault = true;
        if (video != nullptr) {
            video->overlayAnimationDuration(animation, &isDefault);
        }
        ends_[animation].duration.reset->setVisible(!isDefault);
    }
}

void OverlayInOutOpt::selectFadeInOutAnimationDirection(MouseOverButton* sender) {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr || sender == nullptr) {
        return;
    }
    // Any button not found among the entrance buttons counts as an exit button, so only buttons
    // from ends_ may be passed in.
    const bool entrance = std::find(std::begin(ends_[0].directions), std::end(ends_[0].directions), sender) !=
                          std::end(ends_[0].directions);
    const int direction = DirectionTag(sender);
    const int animation = entrance ? 0 : 1;
    // The closure holds video by reference, which relies on it being run before this method
    // returns. The slider handler passes a copy of the pointer instead.
    video->changeAttribute([&video, direction, animation] { video->setOverlayAnimationDirection(direction, animation); });
    video->updatePlayer(false);
    reloadParams();
}

void OverlayInOutOpt::onFadeSwitchButtonClicked(int animation) {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr) {
        return;
    }
    // The switch's own state is the value to write; the reload below then sets the switch from the
    // wrapper again.
    const bool on = ends_[animation].fade->isChecked();
    video->changeAttribute([&video, on, animation] { video->setFadeInOutOverlay(on, animation); });
    video->updatePlayer(false);
    reloadParams();
}

void OverlayInOutOpt::onDurationSliderChanged(int animation) {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr) {
        return;
    }
    const double value = ends_[animation].duration.slider->doubleValue();
    // The field follows the slider on each step, because the reload that would refresh it may be
    // put off.
    ends_[animation].duration.field->setDoubleValue(value);
    applySliderEdit([video, value, animation] { video->setOverlayAnimationDuration(value, animation); });
    video->updatePlayer(false);
    // While the drag's bracket is open the reload is skipped, since it would set the slider's
    // range and value again under the user's hand. Reset buttons and the modified label catch up
    // with the first change handled outside a bracket.
    if (!bracketOpen()) {
        reloadParams();
    }
}

void OverlayInOutOpt::stepperFieldValueDidChanged(LStepperField* field) {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr) {
        return;
    }
    // Both duration fields report here, so the field's identity tells the end; a field of neither
    // end is ignored.
    const int animation = field == ends_[0].duration.field ? 0 : field == ends_[1].duration.field ? 1 : -1;
    if (animation < 0) {
        return;
    }
    const double value = field->doubleValue();
    video->changeAttribute([&video, value, animation] { video->setOverlayAnimationDuration(value, animation); });
    // Reads the duration back instead of using the typed number, so the slider shows what the
    // wrapper actually holds.
    ends_[animation].duration.slider->setDoubleValue(video->overlayAnimationDuration(animation, nullptr));
    video->updatePlayer(false);
    reloadParams();
}

void OverlayInOutOpt::onResetButtonClicked(int animation) {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    if (video == nullptr) {
        return;
    }
    // Resets only the duration of this end; its fade and direction stay. For a 1500 ms clip the
    // value written is 0.75. Whether the reset button then disappears is decided by the wrapper's
    // own default flag, read in displayResetButtons.
    const double value = defaultDuration();
    video->changeAttribute([&video, value, animation] { video->setOverlayAnimationDuration(value, animation); });
    video->updatePlayer(false);
    reloadParams();
}

void OverlayInOutOpt::playOutRefreshCallback(QObject* sender) {
    const std::shared_ptr<VideoPropertyMgrWrapper> video = videoProperty();
    // The notification is observed for all senders, so it is matched against this panel's clip.
    // The null test on sender matters: without it a missing sender would equal a missing clip.
    // Only the player is updated, as no value shown here has changed.
    if (video != nullptr && sender != nullptr && sender == video->clipData()) {
        video->updatePlayer(false);
    }
}

void OverlayInOutOpt::disclosureNameButtonSizeToFit() {
    StackDiscloseViewController::disclosureNameButtonSizeToFit();
    // Without the exit's label the rows are not built yet and there is nothing to measure.
    if (ends_[1].directionLabel == nullptr) {
        return;
    }
    for (const End& end : ends_) {
        SizeToFitAndPinWidth(end.directionLabel);
        SizeToFitAndPinWidth(end.duration.label);
        SizeToFitAndPinWidth(SwitchCaption(end.fade));
    }
    // Measured after the captions are fitted to their text, so the wider "Direction" caption sets
    // the minimum for both ends.
    const int widest = std::max(ends_[0].directionLabel->width(), ends_[1].directionLabel->width());
    for (const End& end : ends_) {
        end.directionLabel->setMinimumWidth(widest);
    }
}
