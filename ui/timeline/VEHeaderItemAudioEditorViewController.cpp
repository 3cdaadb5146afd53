/*
 * Builds the audio editor's track header and keeps its volume slider, percentage field and owner
 * callbacks in step. An event filter notes which mouse event the slider is about to handle, so the
 * slider's drag callback can tell a press, a drag and a release apart. Slider moves, sliderAction
 * and typed values all end in report(), which puts the kind of event in currentEvent_, runs the
 * owner's action and then writes the percentage. The callbacks receive the controller and can read
 * the state from it.
 */
#include "timeline/VEHeaderItemAudioEditorViewController.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "controls/DoubleStickSlider.h"
#include "controls/ColorBGButtons.h"
#include "controls/ColorView.h"
#include "controls/MouseOverButton.h"
#include "controls/Stepper.h"
#include "controls/TitleColorButtons.h"
#include "util/Localize.h"

namespace {

constexpr double kMargin = 8.0;
constexpr double kRowHeight = 20.0;
constexpr double kSliderWidth = 16.0;
constexpr double kMuteWidth = 28.0;
constexpr double kMuteTextMargins = 16.0;

// "%.0lf%%" of a percentage.
QString PercentText(double percent) {
    // Rounds to a whole number: 49.6 becomes "50%".
    return QString::number(percent, 'f', 0) + QLatin1Char('%');
}

// The integer a text starts with (after blanks), as a number field reads it; 0 without one.
long long LeadingInteger(const QString& text) {
    // "80%" gives 80, " 12.7" gives 12 and "abc" gives 0. The expression is compiled once and
    // reused.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch()) {
        return 0;
    }
    bool ok = false;
    const long long v = match.captured(1).toLongLong(&ok);
    // More digits than a long long can hold make the conversion fail, which also gives 0.
    return ok ? v : 0;
}

}  // namespace

VEHeaderItemAudioEditorViewController::VEHeaderItemAudioEditorViewController(int32_t headerType, QObject* parent)
    : VEHeaderItemBaseViewController(headerType, WithoutDefaultInterface{}, parent) {
    QWidget* root = view();
    // The track controls stay built (the column and the base answer for them) but out of sight.
    auto* trackControls = new QWidget(root);
    trackControls->hide();
    for (QWidget* control : std::initializer_list<QWidget*>{
             trackIconBGView(), trackBGView(), trackTitleLabel(),
             trackLockButton(), trackMuteOrLinkButton(),
             trackVisibleButton(), trackDeleteButton(),
             trackInsertButton(), trackTransparencyButton(),
             trackTransparencyStepper()}) {
        // Under a hidden parent a control stays out of sight even if it is shown by itself, while
        // pointers to it stay valid.
        control->setParent(trackControls);
    }

    background_ = new ColorView(root);
    background_->setBackgroundColor(QColor(0x26, 0x26, 0x26));
    trackTitleButton_ = new TitleColoredButton(root);
    trackTitleButton_->setTitleColor(QColor(Qt::white));
    trackTitleButton_->setCheckable(true);
    trackTitleButton_->setChecked(true);
    trackTitleButton_->setObjectName(QStringLiteral("trackTitleButton"));
    trackMuteButton_ = new QPushButton(LocalizedString(QStringLiteral("Mute")), root);
    trackMuteButton_->setCheckable(true);
    trackMuteButton_->setObjectName(QStringLiteral("trackMuteButton"));
    trackVolumeSlider_ = new DoubleStickSlider(root);
    trackVolumeSlider_->setVertical(true);
    trackVolumeSlider_->setForeColor(QColor(0x62, 0xf5, 0x8a));
    // Qt runs the filter before the slider handles the event, so the phase is already noted when
    // the drag callback below is called.
    trackVolumeSlider_->installEventFilter(this);
    trackVolumeSlider_->setMinValue(0.0);
    trackVolumeSlider_->setMaxValue(100.0);
    trackVolumeSlider_->setDoubleValue(100.0);
    trackVolumeSlider_->setObjectName(QStringLiteral("trackVolumeSlider"));
    trackVolumeValueLabel_ = new QLineEdit(PercentText(100.0), root);
    trackVolumeValueLabel_->setObjectName(QStringLiteral("trackVolumeValueLabel"));
    trackTitleField_ = new QLineEdit(root);
    trackTitleField_->setObjectName(QStringLiteral("trackTitleField"));
    trackTitleField_->hide();
    // The background covers the whole view and has to stay behind the other controls.
    background_->lower();

    // Qt emits clicked after a checkable button has flipped, so the callbacks find the new checked
    // state.
    connect(trackTitleButton_, &QAbstractButton::clicked, this, [this] { enableTrackAction(); });
    connect(trackMuteButton_, &QPushButton::clicked, this, [this] { muteAction(); });
    // The slider reports at its press, at every drag step and at its release.
    trackVolumeSlider_->setDragEvent([this](double value) {
        VolumeEvent phase = sliderPhase_;
        // sliderPressed_ remembers an open press, so that each press reported to the owner can be
        // closed by a release even when no release event comes.
        if (phase == VolumeEvent::Other && sliderPressed_) {
            phase = VolumeEvent::Release;  // the press ended without a release (focus lost, hidden)
        }
        if (phase == VolumeEvent::Press) {
            sliderPressed_ = true;
        } else if (phase == VolumeEvent::Release) {
            sliderPressed_ = false;
        }
        report(value, phase);
    });
    connect(trackVolumeValueLabel_, &QLineEdit::editingFinished, this, [this] { volumeTextDidEndEditing(); });
    viewDidLayout();
}

void VEHeaderItemAudioEditorViewController::viewDidLayout() {
    QWidget* root = view();
    // A layout that arrives before the controls exist is skipped; the constructor lays them out
    // itself as its last step.
    if (root == nullptr || background_ == nullptr) {
        return;
    }
    const double w = root->width();
    const double h = root->height();
    background_->setGeometry(root->rect());
    // The mute button is as wide as its (localised) title needs, with the button's own margins.
    const double muteWidth = std::max(
        kMuteWidth, static_cast<double>(trackMuteButton_->fontMetrics().horizontalAdvance(trackMuteButton_->text())) +
                        kMuteTextMargins);
    // Three margins are taken off: left, between the buttons, and right. With a width of 200 and a
    // title 40 wide, the mute button gets 56 and the title button 200 - 24 - 56 = 120.
    const double titleWidth = std::max(0.0, w - 3.0 * kMargin - muteWidth);
    trackTitleButton_->setGeometry(QRectF(kMargin, kMargin, titleWidth, kRowHeight).toRect());
    trackMuteButton_->setGeometry(QRectF(w - kMargin - muteWidth, kMargin, muteWidth, kRowHeight).toRect());
    const double below = kMargin + kRowHeight + 4.0;
    // The slider starts at 8 + 20 + 4 = 32 and ends one margin above the bottom: 110 high in a
    // view of 150, and 0 when the view is too short.
    trackVolumeSlider_->setGeometry(QRectF(kMargin, below, kSliderWidth, std::max(0.0, h - below - kMargin)).toRect());
    trackVolumeValueLabel_->setGeometry(QRectF(2.0 * kMargin + kSliderWidth, below, 48.0, kRowHeight).toRect());
    trackTitleField_->setGeometry(trackTitleButton_->geometry());
}

void VEHeaderItemAudioEditorViewController::showVolume(double percent) {
    trackVolumeValueLabel_->setText(PercentText(percent));
}

bool VEHeaderItemAudioEditorViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == trackVolumeSlider_) {
        // Every event of the slider sets the phase, and types not listed reset it to Other, so an
        // old press or drag is not reused by a later callback.
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                sliderPhase_ = VolumeEvent::Press;
                break;
            case QEvent::MouseMove:
                sliderPhase_ = VolumeEvent::Drag;
                break;
            case QEvent::MouseButtonRelease:
                sliderPhase_ = VolumeEvent::Release;
                break;
            default:
                sliderPhase_ = VolumeEvent::Other;
                break;
        }
    }
    return VEHeaderItemBaseViewController::eventFilter(watched, event);
}

void VEHeaderItemAudioEditorViewController::report(double percent, VolumeEvent event) {
    // Saved because the action may cause another report. If a drag's action calls sliderAction,
    // currentEvent_ is Other during the inner call and Drag again after it.
    const VolumeEvent outer = currentEvent_;
    currentEvent_ = event;
    if (sliderAction_) {
        ChannelAction action = sliderAction_;  // a copy: the action may replace itself
        action(this);
    }
    currentEvent_ = outer;
    // Written after the action, so the field ends up with the reported percentage even if the
    // action changed its text.
    showVolume(percent);
}

void VEHeaderItemAudioEditorViewController::sliderAction(double percent) {
    // Goes past the slider's drag callback, so it is not taken for the end of a press that is
    // still open.
    report(percent, VolumeEvent::Other);
}

void VEHeaderItemAudioEditorViewController::muteAction() {
    if (muteAction_) {
        muteAction_(this);
    }
}

void VEHeaderItemAudioEditorViewController::enableTrackAction() {
    if (enabledAction_) {
        enabledAction_(this);
    }
}

void VEHeaderItemAudioEditorViewController::volumeTextDidEndEditing() {
    long long v = LeadingInteger(trackVolumeValueLabel_->text());
    // Text without a number reads as 0 and, with the minimum at 0, lands here too. The slider's
    // own value is then kept and reported without its fraction: 62.7 goes out as 62, and the field
    // ends as "62%".
    if (static_cast<double>(v) <= trackVolumeSlider_->minValue()) {
        showVolume(trackVolumeSlider_->doubleValue());
        v = static_cast<long long>(std::trunc(trackVolumeSlider_->doubleValue()));
    } else {
        // A value above the maximum is cut to it: 250 becomes 100 in both the field and the
        // slider.
        if (static_cast<double>(v) > trackVolumeSlider_->maxValue()) {
            v = static_cast<long long>(std::trunc(trackVolumeSlider_->maxValue()));
        }
        trackVolumeValueLabel_->setText(QString::number(v) + QLatin1Char('%'));
        // Set before the report, so an action that reads the slider finds the typed value.
        trackVolumeSlider_->setDoubleValue(static_cast<double>(v));
    }
    // Reported at each end of editing, also when the text was left as it was.
    report(static_cast<double>(v), VolumeEvent::Typed);
}
