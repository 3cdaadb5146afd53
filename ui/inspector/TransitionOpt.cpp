/*
 * Offers batch changes to transitions, directly from the module's own row or through a modal
 * settings window. The row hands a direction and a random flag straight to the effect wrapper. The
 * window collects a BatchTransitionSettings value and passes it through doneBlock to
 * applyBatchSettings(), which turns the chosen style into a pool of resources and the seconds into
 * milliseconds. Either path can cause the module to be given a new wrapper or be rebuilt while its
 * own code still runs, so wrappers are held by shared pointers and the window reaches the module
 * through a guarded pointer.
 */
#include "inspector/TransitionOpt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "bridge/LibraryNode.h"
#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "controls/ModalRunner.h"
#include "inspector/EffectPropertyWrapper.h"
#include "inspector/InspectorModuleTable.h"
#include "resource/Resource.h"
#include "util/Localize.h"

namespace {

// The position in this array is the segment's button id, which modeForSegment() translates.
// Reordering the keys means changing that switch too.
constexpr const char* kSegmentKeys[] = {"Before", "All", "After"};

// Fixes the width at the size hint. The hint follows the current text, so calling this again after
// a text change gives the new width.
void TransitionOptSizeToFitAndPinWidth(QWidget* widget) {
    widget->adjustSize();
    widget->setFixedWidth(widget->sizeHint().width());
}

}  // namespace

TransitionOpt::TransitionOpt(QWidget* parent)
    : StackDiscloseViewController(MODULE_TRANSITION, QStringLiteral("Batch Transition"), parent) {
    auto* grid = new QGridLayout(disclosedView());
    grid->setContentsMargins(15, 6, 15, 6);
    grid->setHorizontalSpacing(8);
    label_ = new QLabel(LocalizedString(QStringLiteral("Apply to")), disclosedView());
    label_->setObjectName(QStringLiteral("batchLabel"));
    grid->addWidget(label_, 0, 0);
    auto* segmentsView = new QWidget(disclosedView());
    segmentsView->setObjectName(QStringLiteral("batchDirectionSegment"));
    auto* row = new QHBoxLayout(segmentsView);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    segments_ = new QButtonGroup(segmentsView);
    segments_->setExclusive(true);
    for (int s = 0; s < 3; ++s) {
        auto* button = new QPushButton(segmentsView);
        button->setCheckable(true);
        // Keeps the untranslated key on the button, so that reloadParams() can translate it afresh
        // each time. The button has no text until then.
        button->setProperty("fwKey", QString::fromLatin1(kSegmentKeys[s]));
        segments_->addButton(button, s);
        row->addWidget(button);
    }
    grid->addWidget(segmentsView, 0, 1, 1, 2);
    random_ = new QCheckBox(LocalizedString(QStringLiteral("Random")), disclosedView());
    random_->setObjectName(QStringLiteral("batchRandomCheckBox"));
    grid->addWidget(random_, 1, 1);
    apply_ = new QPushButton(LocalizedString(QStringLiteral("Apply")), disclosedView());
    apply_->setObjectName(QStringLiteral("applybatchButton"));
    grid->addWidget(apply_, 1, 2);
    connect(apply_, &QPushButton::clicked, this, [this] { batchTransitionDirection(); });
    settings_ = new QPushButton(LocalizedString(QStringLiteral("Settings...")), disclosedView());
    settings_->setObjectName(QStringLiteral("batchSettingsButton"));
    grid->addWidget(settings_, 2, 2);
    connect(settings_, &QPushButton::clicked, this, [this] { openBatchSettings(); });
    // Fills in the segment texts and the initial choice, so it has to run after the buttons and
    // the check box exist and before the sizes are taken.
    reloadParams();
    finishBody();
    disclosureNameButtonSizeToFit();
}

EffectPropertyWrapper* TransitionOpt::effectProperty() const {
    return dynamic_cast<EffectPropertyWrapper*>(propertyWrapper().get());
}

// Maps a segment to the mode number of batchChangeTransition(): Before (0) gives 2, All (1) gives
// 1 and After (2) gives 3. Anything else, including the -1 that a button group reports when
// nothing is checked, counts as All.
int TransitionOpt::modeForSegment(int segment) {
    switch (segment) {
        case 0:
            return 2;
        case 2:
            return 3;
        default:
            return 1;
    }
}

// Puts the choice back to Before and not random on each reload, so a selection made by the user
// does not survive one. Nothing is written to the wrapper.
void TransitionOpt::reloadParams() {
    segments_->button(0)->setChecked(true);
    random_->setChecked(false);
    for (QAbstractButton* button : segments_->buttons()) {
        const QString text = LocalizedString(button->property("fwKey").toString());
        button->setText(text);
        button->setToolTip(text);
    }
    modifiedLabel()->setVisible(optionDoesChanged());
    StackDiscloseViewController::reloadParams();
}

bool TransitionOpt::optionDoesChanged() {
    PropertyMgrBaseWrapper* wrapper = propertyWrapper().get();
    return wrapper != nullptr && wrapper->testChanges(PROPERTY_TEST_TRANSITION);
}

// Applies the row's current choice at once, without the settings window. It does nothing when the
// wrapper is not an effect wrapper.
void TransitionOpt::batchTransitionDirection() {
    // The batch's notices may hand this module a new wrapper while the old one still runs.
    const std::shared_ptr<PropertyMgrBaseWrapper> keep = propertyWrapper();
    if (auto* effect = dynamic_cast<EffectPropertyWrapper*>(keep.get())) {
        effect->batchChangeTransition(modeForSegment(segments_->checkedId()), random_->isChecked());
    }
}

TransitionOpt::~TransitionOpt() {
    if (window_ != nullptr) {
        // Deferred, because the module can be destroyed from inside the window's own Done handler:
        // doneBlock changes the timeline, the module is rebuilt, and performOperation() still has
        // to call accept() on the window afterwards.
        window_->deleteLater();
    }
}

void TransitionOpt::openBatchSettings() {
    EffectPropertyWrapper* effect = effectProperty();
    VideoEditorAppWrapper* app = effect != nullptr ? effect->appWrapper() : nullptr;
    if (app == nullptr) {
        return;
    }
    if (window_ == nullptr) {
        // A window of the main window, not of this module: the module may be rebuilt while the
        // window runs (its Done changes the timeline, and the panels follow the change).
        window_ = new AVTransitionUpdateController(window());
        window_->setObjectName(QStringLiteral("AVTransitionUpdateController"));
    }
    // The window is kept and reused, so each opening fills it again: the style list and the
    // picture check follow the current timeline, and the earlier input is dropped.
    window_->configureWindowWithWrapper(app);
    // The window can outlive the module while it runs. The guarded pointer turns null when the
    // module is destroyed, and Done then applies nothing.
    QPointer<TransitionOpt> self(this);
    window_->doneBlock = [self](const BatchTransitionSettings& settings) {
        if (self != nullptr) {
            self->applyBatchSettings(settings);
        }
    };
    // Has to stay the last step. The call runs the window modally, and the module may be gone when
    // it returns, so no member may be touched after it.
    window_->showWindow();
}

// Picks the resources by style and passes them on with the durations. A style index below 0 stands
// for random and takes the wrapper's own candidates; 0 and above is a position in
// videoTransition(), the list that filled the popup.
void TransitionOpt::applyBatchSettings(const BatchTransitionSettings& settings) {
    // Holds the wrapper for the whole call, since the raw pointer taken from it below would not
    // keep it alive if the module got a new one meanwhile.
    const std::shared_ptr<PropertyMgrBaseWrapper> keep = propertyWrapper();
    auto* effect = dynamic_cast<EffectPropertyWrapper*>(keep.get());
    if (effect == nullptr) {
        return;
    }
    BatchTransitionCandidates candidates;
    if (settings.removeTransitions) {
        // The style and the transition duration are off: only the pictures' length applies.
    } else if (settings.styleIndex < 0) {
        candidates = effect->transitionCandidates();
    } else {
        VideoEditorAppWrapper* app = effect->appWrapper();
        const LibraryNodeList groups = app != nullptr ? app->videoTransition() : LibraryNodeList{};
        // The list is fetched again here and may be shorter than when the popup was filled, so the
        // index is checked before it is used.
        if (settings.styleIndex >= static_cast<int>(groups.size())) {
            return;
        }
        auto group = std::dynamic_pointer_cast<ILibraryGroup>(groups[static_cast<qsizetype>(settings.styleIndex)]);
        // A group that is null or of another type yields an empty list, and nodes without a
        // Resource are passed over. If nothing is left, the method returns before any change, so
        // the picture duration is not applied either.
        for (const std::shared_ptr<ILibraryNode>& node : group != nullptr ? group->medias() : LibraryNodeList{}) {
            if (auto* resource = node != nullptr ? dynamic_cast<Resource*>(node->c_resource()) : nullptr) {
                candidates.pool.push_back(resource);
            }
        }
        if (candidates.pool.empty()) {
            return;  // an empty group has nothing to put anywhere
        }
    }
    // Without pictures on the main track the picture duration has nothing to change.
    effect->applyBatchTransitionSettings(candidates, settings.transitionDuration * 1000.0,
                                         settings.pictureDuration * 1000.0, settings.removeTransitions);
}

void TransitionOpt::disclosureNameButtonSizeToFit() {
    QFont font = disclosureNameButton()->font();
    font.setPointSize(13);
    disclosureNameButton()->setFont(font);
    // The width is measured with the 13 point font that was just set, plus 10 pixels: a text 96
    // pixels wide gives a button of 106.
    disclosureNameButton()->setFixedWidth(
        QFontMetrics(font).horizontalAdvance(disclosureNameButton()->text()) + 10);
    // Until the rows have been built only the name button can be sized.
    if (random_ != nullptr) {
        TransitionOptSizeToFitAndPinWidth(random_);
        TransitionOptSizeToFitAndPinWidth(apply_);
        TransitionOptSizeToFitAndPinWidth(label_);
    }
}

void RegisterTransitionOption() {
    RegisterInspectorModule(MODULE_TRANSITION,
                            [](int) -> StackDiscloseViewController* { return new TransitionOpt(); });
}

// ---- the batch-transition window ----

AVTransitionUpdateController::AVTransitionUpdateController(QWidget* parent) : QDialog(parent) {
    setWindowTitle(LocalizedString(QStringLiteral("Batch Transition")));
    setModal(true);
    auto* form = new QFormLayout(this);
    style_ = new QComboBox(this);
    style_->setObjectName(QStringLiteral("transitionStylePopup"));
    form->addRow(LocalizedString(QStringLiteral("Transition Style")), style_);
    // Both durations share these limits: 0.1 to 10.0 seconds in steps of 0.1, with one decimal, so
    // a finer input is rounded.
    const auto stepper = [this](const QString& name) {
        auto* box = new QDoubleSpinBox(this);
        box->setObjectName(name);
        box->setRange(0.1, 10.0);
        box->setSingleStep(0.1);
        box->setDecimals(1);
        return box;
    };
    transitionDuration_ = stepper(QStringLiteral("transitionDurationStepper"));
    form->addRow(LocalizedString(QStringLiteral("Transition Duration")), transitionDuration_);
    pictureDuration_ = stepper(QStringLiteral("photoSlideDurationStepper"));
    form->addRow(LocalizedString(QStringLiteral("Picture Duration")), pictureDuration_);
    remove_ = new QCheckBox(LocalizedString(QStringLiteral("Remove Transitions")), this);
    form->addRow(remove_);
    auto* buttons = new QHBoxLayout();
    cancel_ = new QPushButton(LocalizedString(QStringLiteral("Cancel")), this);
    done_ = new QPushButton(LocalizedString(QStringLiteral("Done")), this);
    done_->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(done_);
    form->addRow(buttons);
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(done_), static_cast<QAbstractButton*>(cancel_),
          static_cast<QAbstractButton*>(remove_)}) {
        connect(button, &QAbstractButton::clicked, this, [this, button] { performOperation(button); });
    }
    // Gives a window that has no wrapper yet its defaults: the random entry alone in the popup and
    // the picture duration disabled.
    configureWindowWithWrapper(nullptr);
}

// Resets every input and rebuilds the style list. The random entry takes row 0 and the groups
// follow in the order of videoTransition(), which settings() and applyBatchSettings() rely on to
// find the group again.
void AVTransitionUpdateController::configureWindowWithWrapper(VideoEditorAppWrapper* appWrapper) {
    appWrapper_ = appWrapper;
    style_->clear();
    style_->addItem(LocalizedString(QStringLiteral("Use random transitions")));
    bool pictures = false;
    if (appWrapper_ != nullptr) {
        for (const std::shared_ptr<ILibraryNode>& group : appWrapper_->videoTransition()) {
            // A null group still gets a row, with an empty name. Skipping it would shift the later
            // rows against the group list.
            style_->addItem(group != nullptr ? group->name() : QString());
        }
        TimelineWrapper* timeline = appWrapper_->timeline();
        const auto tracks =
            timeline != nullptr ? timeline->tracks() : std::vector<std::shared_ptr<TimelineTrackMirror>>{};
        // Only the first track is searched for pictures. One image clip there is enough to enable
        // the picture duration.
        if (!tracks.empty() && tracks.front() != nullptr) {
            for (TimelineClipMirror* clip : tracks.front()->contents()) {
                pictures = pictures || (clip != nullptr && clip->clipKind() == CLIP_KIND_IMAGE);
            }
        }
    }
    style_->setCurrentIndex(0);
    transitionDuration_->setValue(3.0);
    pictureDuration_->setValue(5.0);
    pictureDuration_->setEnabled(pictures);
    // setChecked() does not emit clicked, so performOperation() does not run here. The two inputs
    // that a ticked box had disabled must therefore be enabled by hand.
    remove_->setChecked(false);
    style_->setEnabled(true);
    transitionDuration_->setEnabled(true);
}

BatchTransitionSettings AVTransitionUpdateController::settings() const {
    BatchTransitionSettings s;
    // Takes off the random entry in row 0: row 0 gives -1 for random, and row 3 gives 2, the third
    // group.
    s.styleIndex = style_->currentIndex() - 1;
    s.transitionDuration = transitionDuration_->value();
    s.pictureDuration = pictureDuration_->value();
    s.removeTransitions = remove_->isChecked();
    return s;
}

int AVTransitionUpdateController::showWindow() { return CurrentModalRunner().runModal(*this); }

// Serves all three buttons and tells them apart by pointer. Done hands over the settings while the
// window is still open and closes it afterwards; Cancel closes it without calling doneBlock.
void AVTransitionUpdateController::performOperation(QObject* sender) {
    if (sender == done_) {
        if (doneBlock) {
            // Calls a copy, so that the running function stays intact even if doneBlock is
            // replaced during the call.
            const auto call = doneBlock;
            call(settings());
        }
        accept();
    } else if (sender == cancel_) {
        reject();
    } else if (sender == remove_) {
        // By the time clicked is emitted the box already has its new state. The picture duration
        // stays as it is, because it also applies when transitions are removed.
        const bool on = remove_->isChecked();
        style_->setEnabled(!on);
        transitionDuration_->setEnabled(!on);
    }
}
