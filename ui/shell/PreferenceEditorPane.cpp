/*
 * Moves the editor's playback and duration settings between the configuration and a set of
 * controls. buildControls creates the widgets, which must exist before initializationInterface
 * fills them from the stored values and internationalizationDetailUpdate translates and realigns
 * them. The timeline picture check box is written as soon as it is clicked, while the other
 * settings wait for storeSetting. Photo durations pass through CorrectedPhotoDuration and
 * DurationText, so the box and the stored number agree to three decimals.
 */
#include "shell/PreferenceEditorPane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "bridge/AppConfWrapper.h"
#include "controls/DarkPopups.h"
#include "controls/ElidingComboBox.h"
#include "controls/LStepperField.h"
#include "controls/PopoverVC.h"
#include "util/Localize.h"

namespace {

// The position of a title is the number stored as VideoEditorSyncSource and also selects the text
// in SyncTipOfIndex. Reordering the titles would change the meaning of settings already saved.
const char* const kPriorityTitles[] = {"Video", "Audio", "Smooth Playback"};
const char* const kPhotoDurations[] = {"1.0", "2.0", "3.0", "5.0", "10.0"};
// The duration pop-ups' items: tag 0 keeps the engine's own default.
const std::pair<const char*, int> kDurationItems[] = {{"Default", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"5", 5}};

int PreferenceEditorPaneRightEdge(const QWidget* widget) { return widget->x() + widget->width(); }

// The number travels as item data, so translating a title does not disturb what SelectTag looks up
// and storeSetting writes.
void FillDurations(LPPUButton* popup) {
    for (const auto& [title, tag] : kDurationItems) {
        popup->addItem(QString::fromLatin1(title), tag);
    }
}

// Drops the fraction and looks for that tag: 2.7 selects "2". A number without an item, such as 4,
// gives index -1, which is raised to 0 and so selects "Default".
void SelectTag(QComboBox* popup, double stored) {
    const int index = popup->findData(static_cast<int>(std::trunc(stored)));
    popup->setCurrentIndex(std::max(0, index));
}

}  // namespace

// Formats with three decimals, then drops trailing zeros but keeps at least one decimal: 5 goes
// from "5.000" to "5.0", 1.25 from "1.250" to "1.25", and 0.034 stays as it is.
QString DurationText(double seconds) {
    QString text = QString::asprintf("%.3f", seconds);
    if (text.endsWith(QLatin1String("00"))) {
        return QString::asprintf("%.1f", seconds);
    }
    if (text.endsWith(QLatin1Char('0'))) {
        return QString::asprintf("%.2f", seconds);
    }
    return text;
}

// Text without a number counts as 0, and anything closer to zero than 0.03 becomes the default of
// 5 seconds. The rest is clamped: 0.031 rises to 0.034, -2 also ends at 0.034, and 9000 falls to
// 7200.
double CorrectedPhotoDuration(const QString& text) {
    const double value = LeadingNumber(text).value_or(0.0);
    if (std::fabs(value) < 0.03) {
        return 5.0;
    }
    // Held to what the text shows with three decimals, so 0.0341 is stored as it is shown.
    return QString::asprintf("%.3f", std::clamp(value, 0.034, 7200.0)).toDouble();
}

// The cases follow the order of kPriorityTitles. Index 2 and any index outside the table share the
// last text.
QString VEEditorSettingViewController::SyncTipOfIndex(int index) {
    switch (index) {
    case 0:
        return LocalizedString(QStringLiteral(
            "It facilitates the real-time preview of each frame but may change the voice pitch or lose some audio."));
    case 1:
        return LocalizedString(QStringLiteral(
            "Audio is the default priority. It is recommended for most cases because audio is always stable."));
    default:
        return LocalizedString(QStringLiteral(
            "If the playback keeps lagging or freezing seriously, this option helps render less frames."));
    }
}

VEEditorSettingViewController::VEEditorSettingViewController(VideoEditorAppWrapper* app, QWidget* parent)
    : PreferencePaneBase(app, parent) {
    setObjectName(QStringLiteral("VEEditorSettingViewController"));
}

VEEditorSettingViewController::~VEEditorSettingViewController() = default;

// Positions are fixed pixels for the untranslated captions. internationalizationDetailUpdate later
// corrects the x positions and leaves each y as set here.
void VEEditorSettingViewController::buildControls() {
    resize(600, 340);
    auto label = [this](const QString& text, int x, int y) {
        auto* field = new QLabel(text, this);
        field->move(x, y);
        field->adjustSize();
        return field;
    };
    auto info = [this](int x, int y) {
        auto* button = new QToolButton(this);
        button->setText(QStringLiteral("?"));
        button->setGeometry(x, y, 20, 20);
        // The button passes itself along, because performOperation tells its senders apart by
        // pointer.
        connect(button, &QToolButton::clicked, this, [this, button] { performOperation(button); });
        return button;
    };
    trackSnapshotEnableButton_ = new QCheckBox(QStringLiteral("Show detailed clip pictures on the timeline"), this);
    trackSnapshotEnableButton_->move(30, 24);
    trackSnapshotEnableButton_->adjustSize();
    // clicked, unlike toggled, is not emitted by setChecked, so filling the box from the
    // configuration does not write the setting back.
    connect(trackSnapshotEnableButton_, &QCheckBox::clicked, this,
            [this] { performOperation(trackSnapshotEnableButton_); });
    keyframeInfoButton_ = info(340, 22);
    syncTitleLabel_ = label(QStringLiteral("Playback priority:"), 30, 70);
    synchronizationPopup_ = new ElidingComboBox(this);
    synchronizationPopup_->setGeometry(160, 66, 180, 26);
    for (const char* title : kPriorityTitles) {
        synchronizationPopup_->addItem(QString::fromLatin1(title));
    }
    // activated reports only the user's choice, not setCurrentIndex, which is why
    // initializationInterface sets the tip itself.
    connect(synchronizationPopup_, QOverload<int>::of(&QComboBox::activated), this,
            [this] { durationPopClicked(synchronizationPopup_); });
    synchronizationInfoButton_ = info(350, 69);
    syncTipLabel_ = new QLabel(this);
    syncTipLabel_->setWordWrap(true);
    syncTipLabel_->setGeometry(160, 98, 400, 40);
    picTitleLabel_ = label(QStringLiteral("Photo duration:"), 30, 160);
    photoDurationPopup_ = new QComboBox(this);
    photoDurationPopup_->setEditable(true);
    photoDurationPopup_->setGeometry(190, 156, 100, 26);
    for (const char* duration : kPhotoDurations) {
        photoDurationPopup_->addItem(QString::fromLatin1(duration));
    }
    // Typed text arrives through editingFinished and a picked item through activated. Both may
    // fire for one entry, which is harmless because correcting an already corrected text yields
    // the same text.
    connect(photoDurationPopup_->lineEdit(), &QLineEdit::editingFinished, this, [this] { controlTextDidEndEditing(); });
    connect(photoDurationPopup_, QOverload<int>::of(&QComboBox::activated), this, [this] { controlTextDidEndEditing(); });
    picSecLabel_ = label(QStringLiteral("s"), 300, 160);
    transTitleLabel_ = label(QStringLiteral("Transition duration:"), 30, 204);
    transitionDurationPopup_ = new LPPUButton(this);
    transitionDurationPopup_->setGeometry(190, 200, 100, 26);
    FillDurations(transitionDurationPopup_);
    transSecLabel_ = label(QStringLiteral("s"), 300, 204);
    effectTitleLabel_ = label(QStringLiteral("Effect duration:"), 30, 248);
    effectDurationPopup_ = new LPPUButton(this);
    effectDurationPopup_->setGeometry(190, 244, 100, 26);
    FillDurations(effectDurationPopup_);
    effectSecLabel_ = label(QStringLiteral("s"), 300, 248);
}

void VEEditorSettingViewController::initializationInterface() {
    trackSnapshotEnableButton_->setChecked(boolSetting(QStringLiteral("VideoTrackSnapShot")));
    const double stored = numberSetting(QStringLiteral("VideoEditorSyncSource"));
    // The range is tested on the double before the cast, so a huge or invalid number is never
    // converted. 2.9 gives 2, while -1 and 3 fall back to 0.
    const int index = stored >= 0 && stored < 3 ? static_cast<int>(stored) : 0;
    synchronizationPopup_->setCurrentIndex(index);
    updateSyncTipLabelContentWithIndex(index);
    // Shown as stored, without correction: a stored 0 appears as "0.0" and turns into 5.0 when
    // editing ends or the pane stores.
    photoDurationPopup_->setEditText(DurationText(numberSetting(QStringLiteral("VideoEditorPhotoDuration"))));
    SelectTag(transitionDurationPopup_, numberSetting(QStringLiteral("VideoEditorTransitionDuration")));
    SelectTag(effectDurationPopup_, numberSetting(QStringLiteral("VideoEditorEffectDuration")));
}

// Each caption is resized before its right edge is read, and each control is moved before the next
// is placed beside it. With a priority caption 110 wide at x 30, the pop-up goes to 151, its right
// edge is 331, and the info button lands at 342.
void VEEditorSettingViewController::internationalizationDetailUpdate() {
    for (int i = 0; i < synchronizationPopup_->count(); ++i) {
        synchronizationPopup_->setItemText(i, LocalizedString(QString::fromLatin1(kPriorityTitles[i])));
    }
    trackSnapshotEnableButton_->adjustSize();
    keyframeInfoButton_->move(PreferenceEditorPaneRightEdge(trackSnapshotEnableButton_) + 11, keyframeInfoButton_->y());
    syncTitleLabel_->adjustSize();
    synchronizationPopup_->move(PreferenceEditorPaneRightEdge(syncTitleLabel_) + 11, synchronizationPopup_->y());
    synchronizationInfoButton_->move(PreferenceEditorPaneRightEdge(synchronizationPopup_) + 11, synchronizationInfoButton_->y());
    syncTipLabel_->move(synchronizationPopup_->x(), syncTipLabel_->y());
    for (QLabel* caption : {picTitleLabel_, transTitleLabel_, effectTitleLabel_}) {
        caption->adjustSize();
    }
    // The widest of the three captions sets one common column. Right edges of 120, 160 and 140 put
    // the controls at 171, and a control 100 wide then has its unit at 282.
    const int edge = std::max({PreferenceEditorPaneRightEdge(picTitleLabel_), PreferenceEditorPaneRightEdge(transTitleLabel_), PreferenceEditorPaneRightEdge(effectTitleLabel_)}) + 11;
    const std::pair<QWidget*, QLabel*> rows[] = {{photoDurationPopup_, picSecLabel_},
                                                 {transitionDurationPopup_, transSecLabel_},
                                                 {effectDurationPopup_, effectSecLabel_}};
    for (const auto& [control, unit] : rows) {
        control->move(edge, control->y());
        unit->adjustSize();
        unit->move(PreferenceEditorPaneRightEdge(control) + 11, unit->y());
    }
    for (LPPUButton* popup : {transitionDurationPopup_, effectDurationPopup_}) {
        for (int i = 0; i < popup->count(); ++i) {
            popup->setItemText(i, LocalizedString(popup->itemText(i)));
        }
    }
}

// Serves the check box and both info buttons; any other sender is ignored. storeSetting does not
// write the check box, so this is the one place where its state is saved, and only when a
// configuration exists.
void VEEditorSettingViewController::performOperation(QObject* sender) {
    if (sender == trackSnapshotEnableButton_) {
        if (AppConfWrapper* config = configuration()) {
            config->setConfigureValue(trackSnapshotEnableButton_->isChecked(), QStringLiteral("VideoTrackSnapShot"));
        }
    } else if (sender == synchronizationInfoButton_) {
        ShowInfoPopover(synchronizationInfoButton_,
                        LocalizedString(QStringLiteral(
                            "It is useful when the video or audio is lagging during playback, especially in low-end "
                            "computers. You can choose the priority of playback quality.")));
    } else if (sender == keyframeInfoButton_) {
        ShowInfoPopover(keyframeInfoButton_,
                        LocalizedString(QStringLiteral(
                            "Enable this option to display as many thumbnails as possible for video clips and show "
                            "waveform for audio clips. When disabled, only the cover image will be displayed, for fast "
                            "loading.")));
    }
}

// Only the explanation below the pop-up follows the choice here; the choice itself is saved by
// storeSetting.
void VEEditorSettingViewController::durationPopClicked(QObject* sender) {
    if (sender == synchronizationPopup_) {
        updateSyncTipLabelContentWithIndex(synchronizationPopup_->currentIndex());
    }
}

void VEEditorSettingViewController::updateSyncTipLabelContentWithIndex(int index) {
    syncTipLabel_->setText(SyncTipOfIndex(index));
}

// Rewrites the box with the value that will be stored, so "3" becomes "3.0" and "0.01" becomes
// "5.0". setEditText emits neither of the connected signals, so this does not call itself again.
void VEEditorSettingViewController::controlTextDidEndEditing() {
    photoDurationPopup_->setEditText(DurationText(CorrectedPhotoDuration(photoDurationPopup_->currentText())));
}

void VEEditorSettingViewController::storeSetting() {
    AppConfWrapper* config = configuration();
    // The preferences window also asks panes that never appeared, so this test has to come before
    // any control is read.
    if (config == nullptr || !viewLoaded()) {
        return;  // never shown: nothing was changed
    }
    config->setConfigureValue(synchronizationPopup_->currentIndex(), QStringLiteral("VideoEditorSyncSource"));
    // The box's text as it stands; text still being typed is corrected first.
    controlTextDidEndEditing();
    config->setConfigureValue(photoDurationPopup_->currentText().toDouble(), QStringLiteral("VideoEditorPhotoDuration"));
    // Writes the item's tag, so "Default" stores 0. A stored number that SelectTag could not match
    // is therefore replaced: an earlier 4 is shown as "Default" and saved as 0, even if the user
    // touched nothing.
    config->setConfigureValue(transitionDurationPopup_->currentData().toInt(),
                              QStringLiteral("VideoEditorTransitionDuration"));
    config->setConfigureValue(effectDurationPopup_->currentData().toInt(), QStringLiteral("VideoEditorEffectDuration"));
}
