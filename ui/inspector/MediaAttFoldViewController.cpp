/*
 * Holds the clip wrapper a panel shows and manages the foldable modules that edit it. The view
 * loads once, on the first setMediaProperty or reloadProperty: the module order is filtered
 * through acceptsCode, and the modules go into a stack inside the scroll area. Later reloads
 * either refresh the modules' values or replace the modules altogether. While the panel is visible
 * it observes clip changes and module toggles, and it picks the smallest reload that fits the
 * change. Subclasses choose the codes and supply the reset that resetWithConfirmation wraps.
 */
#include "inspector/MediaAttFoldViewController.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AlertService.h"
#include "bridge/PropertyMgrBaseWrapper.h"
#include "bridge/TimelineMirror.h"
#include "bridge/TimelineWrapper.h"
#include "controls/CNAlert.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/StackDiscloseViewController.h"
#include "timeline/TimelineClipData.h"
#include "util/Localize.h"
#include "util/NotificationCenter.h"

namespace {

constexpr int kHeaderRowHeight = 32;

// Media clips: video, audio, picture, freeze frame and overlay (the reset-all button's kinds).
bool IsMediaKind(int kind) {
    switch (kind) {
        case CLIP_KIND_AUDIO:
        case CLIP_KIND_VIDEO:
        case CLIP_KIND_IMAGE:
        case CLIP_KIND_FREEZE_FRAME:
        case CLIP_KIND_VIDEO_OVERLAY: return true;
        default: return false;
    }
}

}  // namespace

// ---- base ----

MediaAttBaseViewController::MediaAttBaseViewController(int panelIndex, QWidget* parent)
    : QWidget(parent), panelIndex_(panelIndex) {
    // Panel 3 is named "inspectorPanel3", so each panel index gives a distinct name for lookups
    // and style sheets.
    setObjectName(QStringLiteral("inspectorPanel%1").arg(panelIndex));
}

MediaAttBaseViewController::~MediaAttBaseViewController() = default;

void MediaAttBaseViewController::setMediaProperty(std::shared_ptr<PropertyMgrBaseWrapper> wrapper) {
    mediaProperty_ = std::move(wrapper);
}

void MediaAttBaseViewController::reloadProperty(int /*mode*/) {}

// ---- fold panel ----

MediaAttFoldViewController::MediaAttFoldViewController(int panelIndex, QWidget* parent)
    : MediaAttBaseViewController(panelIndex, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("panelHeader"));
    header->setFixedHeight(kHeaderRowHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 0, 20, 0);
    collapseButton_ = new QPushButton(LocalizedString(QStringLiteral("Collapse")), header);
    collapseButton_->setObjectName(QStringLiteral("collapsePropertyButton"));
    collapseButton_->setFlat(true);
    foldExpandButton_ = new QPushButton(header);
    foldExpandButton_->setObjectName(QStringLiteral("foldExpandModulesButton"));
    foldExpandButton_->setFlat(true);
    foldExpandButton_->setCheckable(true);
    resetAllButton_ = new QPushButton(LocalizedString(QStringLiteral("Reset All")), header);
    resetAllButton_->setObjectName(QStringLiteral("resetAllPropertyButton"));
    resetAllButton_->setFlat(true);
    // Stays hidden until reloadProperty finds a media clip.
    resetAllButton_->hide();
    row->addWidget(collapseButton_);
    row->addWidget(foldExpandButton_);
    row->addStretch(1);
    row->addWidget(resetAllButton_);
    layout->addWidget(header);
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setObjectName(QStringLiteral("panelScrollView"));
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scrollArea_, 1);

    connect(collapseButton_, &QPushButton::clicked, this, [this] { collapsePropertyViewAction(); });
    connect(foldExpandButton_, &QPushButton::clicked, this, [this] { foldExpandSubModulesAction(); });
    connect(resetAllButton_, &QPushButton::clicked, this, [this] { resetAllPropertyAction(); });
    updateFoldExpandModuleButtonWithState(0);
}

MediaAttFoldViewController::~MediaAttFoldViewController() {
    // The observers go first, so that no notification calls into the panel while it is being torn
    // down. Drag brackets still open are then closed while the modules and the wrapper exist.
    QObject::disconnect(propertyObserver_);
    QObject::disconnect(toggleObserver_);
    for (StackDiscloseViewController* module : modules_) {
        module->closeOpenBracket();
    }
}

bool MediaAttFoldViewController::isMediaClip() const {
    const TimelineClipMirror* clip = mediaProperty_ != nullptr ? mediaProperty_->clipData() : nullptr;
    return clip != nullptr && IsMediaKind(clip->clipKind());
}

void MediaAttFoldViewController::setMediaProperty(std::shared_ptr<PropertyMgrBaseWrapper> wrapper) {
    // The wrapper is stored before the view loads, because acceptsCode may ask it which modules
    // fit. On a loaded view the existing modules just get the new wrapper; the choice of modules
    // changes only when a reload rebuilds them.
    MediaAttBaseViewController::setMediaProperty(std::move(wrapper));
    for (StackDiscloseViewController* module : modules_) {
        module->setPropertyWrapper(mediaProperty_);
    }
    loadViewIfNeeded();
    LocalizeControlsInView(this, true);
}

void MediaAttFoldViewController::loadViewIfNeeded() {
    if (viewLoaded_) {
        return;
    }
    // Set before the virtual call, so a loadViewIfNeeded reached from inside viewDidLoad returns
    // at once.
    viewLoaded_ = true;
    viewDidLoad();
}

void MediaAttFoldViewController::viewDidLoad() {
    updateFoldExpandModuleButtonWithState(0);
    // Modules that exist already are kept and only laid out; otherwise they are built here and
    // given the current wrapper.
    if (modules_.empty()) {
        modules_ = buildOptionsModules();
        for (StackDiscloseViewController* module : modules_) {
            module->setPropertyWrapper(mediaProperty_);
        }
    }
    addPropertySubmodules(modules_);
    foldDurationWhenCrowded();
}

StackDiscloseViewController* MediaAttFoldViewController::makeModule(int code) const {
    return MakeInspectorModule(code, panelIndex());
}

// The base accepts nothing, so a fold panel without an override has no modules.
bool MediaAttFoldViewController::acceptsCode(int /*code*/) const { return false; }

// The modules follow submodulesOrder, not the order of the codes. A refused code, or one for which
// makeModule gives null, is skipped without leaving a gap.
std::vector<StackDiscloseViewController*> MediaAttFoldViewController::buildOptionsModules() {
    std::vector<StackDiscloseViewController*> modules;
    for (int code : submodulesOrder()) {
        if (!acceptsCode(code)) {
            continue;
        }
        if (StackDiscloseViewController* module = makeModule(code)) {
            modules.push_back(module);
        }
    }
    return modules;
}

// Gives the first match, which matters where several modules share a code, as the text panel's
// dialogue modules do; null when there is none.
StackDiscloseViewController* MediaAttFoldViewController::moduleWithCode(int code) const {
    for (StackDiscloseViewController* module : modules_) {
        if (module->moduleCode() == code) {
            return module;
        }
    }
    return nullptr;
}

void MediaAttFoldViewController::addPropertySubmodules(const std::vector<StackDiscloseViewController*>& modules) {
    auto* stack = new QWidget;
    stack->setObjectName(QStringLiteral("moduleStack"));
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (StackDiscloseViewController* module : modules) {
        // The layout makes the stack the module's parent, so modules are deleted together with the
        // stack that holds them, and modules_ only points at them.
        column->addWidget(module);
    }
    column->addStretch(1);
    // The old stack goes later: a rebuild may run inside one of its modules' actions.
    if (QWidget* old = scrollArea_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    // setWidget deletes the widget it replaces immediately, which is why the old stack was taken
    // out beforehand.
    scrollArea_->setWidget(stack);
}

// With exactly kOpenDurationModules modules the duration stays as it is; one more folds it.
void MediaAttFoldViewController::foldDurationWhenCrowded() {
    if (static_cast<int>(modules_.size()) <= kOpenDurationModules) {
        return;
    }
    if (StackDiscloseViewController* duration = moduleWithCode(MODULE_DURATION)) {
        duration->disclosure(false);
    }
}

void MediaAttFoldViewController::retireModules() {
    for (StackDiscloseViewController* module : modules_) {
        // Closes a drag bracket left open (confirmed) and stops the module from following the clip.
        module->setPropertyWrapper(nullptr);
    }
    // Only the list is emptied. The widgets live on in the old stack until addPropertySubmodules
    // schedules its deletion, so a module whose action started the rebuild can still return.
    modules_.clear();
}

// Replaces all modules and keeps the scroll position. The old ones are retired first, so that
// their open brackets are closed before new modules attach to the same wrapper.
void MediaAttFoldViewController::viewForceReload() {
    const int offset = scrollArea_->verticalScrollBar()->value();
    retireModules();
    modules_ = buildOptionsModules();
    for (StackDiscloseViewController* module : modules_) {
        module->setPropertyWrapper(mediaProperty_);
    }
    addPropertySubmodules(modules_);
    for (StackDiscloseViewController* module : modules_) {
        module->reloadParams();
    }
    foldDurationWhenCrowded();
    // The scroll bar limits a value to its current range, so the new stack is sized before the old
    // offset is put back.
    scrollArea_->widget()->adjustSize();
    scrollArea_->verticalScrollBar()->setValue(offset);
}

// Mode 1 rebuilds the modules for any clip, mode -1 only when the clip is not a media clip, and
// mode 0 just refreshes the values. Example: -1 on a video clip keeps its modules, while on a
// transition it builds them again.
void MediaAttFoldViewController::reloadProperty(int mode) {
    loadViewIfNeeded();
    resetAllButton_->setVisible(isMediaClip());
    if (mode == 1 || (mode == -1 && !isMediaClip())) {
        viewForceReload();
    }
    for (StackDiscloseViewController* module : modules_) {
        module->reloadParams();
    }
    MediaAttBaseViewController::reloadProperty(mode);
}

void MediaAttFoldViewController::forceReloadDurationOpt() {
    for (StackDiscloseViewController* module : modules_) {
        if (module->moduleCode() == MODULE_DURATION) {
            module->reloadParamOutSide();
        }
    }
}

void MediaAttFoldViewController::viewWillRemove() {
    for (StackDiscloseViewController* module : modules_) {
        module->viewWillRemove();
    }
}

// ---- fold all / expand all ----

void MediaAttFoldViewController::updateFoldExpandModuleButtonWithState(int state) {
    // Any state other than 1 counts as 0. setChecked does not emit clicked, so updating the button
    // here cannot start another fold or expand.
    foldExpandState_ = state == 1 ? 1 : 0;
    foldExpandButton_->setChecked(foldExpandState_ == 1);
    foldExpandButton_->setText(LocalizedString(state == 1 ? QStringLiteral("Expand All") : QStringLiteral("Fold All")));
    foldExpandButton_->adjustSize();
}

void MediaAttFoldViewController::foldExpandSubModulesAction() {
    // The click has toggled the button already.
    const int state = foldExpandButton_->isChecked() ? 1 : 0;
    // The state is read before the folding and written back after it, so a toggle handled in
    // between does not decide what the button shows.
    foldOrExpandOperation(state == 1);
    updateFoldExpandModuleButtonWithState(state);
}

void MediaAttFoldViewController::foldOrExpandOperation(bool fold) {
    for (StackDiscloseViewController* module : modules_) {
        // The appearance module is left out here and in both checks below, so Fold All never
        // closes it and its state has no say.
        if (module->moduleCode() != MODULE_APPEARANCE) {
            module->disclosure(!fold);
        }
    }
}

bool MediaAttFoldViewController::submoduleDoesDisclose() const {
    for (StackDiscloseViewController* module : modules_) {
        if (module->moduleCode() != MODULE_APPEARANCE && !module->isDisclosed()) {
            return false;
        }
    }
    return true;
}

// Goes by isDisclosed: true when no module besides appearance is disclosed. With no such module at
// all, this and submoduleDoesDisclose are both true.
bool MediaAttFoldViewController::allSubmoduleIsOpen() const {
    for (StackDiscloseViewController* module : modules_) {
        if (module->moduleCode() != MODULE_APPEARANCE && module->isDisclosed()) {
            return false;
        }
    }
    return true;
}

void MediaAttFoldViewController::subModulesToggledDiscloseCallback() {
    updateFoldExpandModuleButtonWithState(submoduleDoesDisclose() && !allSubmoduleIsOpen() ? 1 : 0);
}

// ---- reset all ----

bool MediaAttFoldViewController::alertResetProperty() {
    const std::string text =
        LocalizedString(QStringLiteral("This operation will reset all changed properties to defaults.")).toStdString();
    const std::vector<std::string> buttons = {LocalizedString(QStringLiteral("OK")).toStdString(),
                                              LocalizedString(QStringLiteral("Cancel")).toStdString()};
    // An injected service is used when there is one, otherwise a panel made for this question.
    // Only the answer 1000 counts as consent.
    if (alerts_ != nullptr) {
        return alerts_->RunModal(text, buttons) == 1000;
    }
    CNAlertService service;
    return service.RunModal(text, buttons) == 1000;
}

void MediaAttFoldViewController::resetAllPropertyAction() { resetAllProperties(); }

void MediaAttFoldViewController::resetWithConfirmation(const std::function<void(PropertyMgrBaseWrapper&)>& reset,
                                                       bool durationOutside) {
    // A local owner: the question below can run for a while, and the reset then applies to the
    // clip it was asked about, even if the panel has been given another one or has let go of it.
    const std::shared_ptr<PropertyMgrBaseWrapper> wrapper = mediaProperty_;
    if (wrapper == nullptr) {
        return;
    }
    bool changed = false;
    for (StackDiscloseViewController* module : modules_) {
        // The call stands left of the ||, so every module is asked even after one has reported a
        // change. If none has, neither the question nor an empty undo step appears.
        changed = module->optionDoesChanged() || changed;
    }
    if (!changed) {
        return;
    }
    QPointer<MediaAttFoldViewController> self(this);
    // The panel may be deleted while the question is open, so nothing of it is touched afterwards
    // before this check.
    if (!alertResetProperty() || self == nullptr) {
        return;
    }
    // The two calls bracket the whole reset, so that it forms one edit however many values it
    // changes. The modules are reloaded after the bracket is closed.
    wrapper->applyAttributeChanged(false);
    reset(*wrapper);
    wrapper->applyAttributeChanged(true);
    for (StackDiscloseViewController* module : modules_) {
        if (durationOutside && module->moduleCode() == MODULE_DURATION) {
            module->reloadParamOutSide();
        } else {
            module->reloadParams();
        }
    }
}

// ---- collapse ----

void MediaAttFoldViewController::collapsePropertyViewAction() {
    QEvent leave(QEvent::Leave);
    // Sent directly, so the button has dropped its hover state before the observers of the
    // collapse run; a button hidden under the pointer could otherwise come back highlighted.
    QCoreApplication::sendEvent(collapseButton_, &leave);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kCollapsedNotification), nullptr);
}

// ---- following the clip ----

void MediaAttFoldViewController::onPropertyDidChangedNotification(QObject* sender, const QVariantMap& userInfo) {
    // Clips are compared by identity: notifications of other clips, or without a sender, are
    // ignored.
    if (mediaProperty_ == nullptr || sender == nullptr || sender != mediaProperty_->clipData()) {
        return;
    }
    const QString key = QString::fromLatin1(TimelineClipData::kPropertyReasonKey);
    // A change without a reason could be anything, so all values are refreshed, as they are for
    // reasons not handled below.
    if (!userInfo.contains(key)) {
        reloadProperty(0);
        return;
    }
    const unsigned reason = userInfo.value(key).toUInt();
    if (reason == TimelineClipData::kReasonEffectScope) {
        QPointer<MediaAttFoldViewController> self(this);
        // Rebuilds with mode 1, because the scope can alter which modules the panel accepts and
        // refreshing values would not add or remove one. The delay lets the current notification
        // finish first, and the timer dies with the panel.
        QTimer::singleShot(kConnectionReloadMs, this, [self] {
            if (self != nullptr) {
                self->reloadProperty(1);
            }
        });
        return;
    }
    // Moving or resizing refreshes just the duration module, which spares the others a reload on
    // each step of a drag.
    if (reason == TimelineClipData::kReasonMoved || reason == TimelineClipData::kReasonResized) {
        if (StackDiscloseViewController* duration = moduleWithCode(MODULE_DURATION)) {
            duration->reloadParams();
        }
        return;
    }
    reloadProperty(0);
}

void MediaAttFoldViewController::showEvent(QShowEvent* event) {
    MediaAttBaseViewController::showEvent(event);
    // Repeated show events do not register twice, because a live connection is kept. Showing does
    // not refresh the values, so a panel that was hidden during a change needs a reloadProperty.
    if (!propertyObserver_) {
        // Observed with this panel as context: a post from another thread arrives queued on the GUI
        // thread.
        propertyObserver_ = NotificationCenter::defaultCenter().observe(
            QString::fromLatin1(TimelineWrapper::kClipPropertyDidChanged), this,
            [this](QObject* sender, const QVariantMap& info) { onPropertyDidChangedNotification(sender, info); });
    }
    if (!toggleObserver_) {
        toggleObserver_ = NotificationCenter::defaultCenter().observe(
            QString::fromLatin1(StackDiscloseViewController::kToggledNotification), this,
            [this](QObject*, const QVariantMap&) { subModulesToggledDiscloseCallback(); });
    }
}

void MediaAttFoldViewController::hideEvent(QHideEvent* event) {
    QObject::disconnect(propertyObserver_);
    QObject::disconnect(toggleObserver_);
    // The cleared handles let the next showEvent connect again. Until then the hidden panel does
    // no work for clip changes.
    propertyObserver_ = {};
    toggleObserver_ = {};
    MediaAttBaseViewController::hideEvent(event);
}
