#pragma once
// The inspector panels' bases. MediaAttBaseViewController holds the selected clip's property
// wrapper and the panel's module order; MediaAttFoldViewController stacks the option modules in a
// scroll area under a header row (collapse, fold all / expand all, reset all) and reloads them when
// the wrapper, the selection or the clip changes. One panel serves every clip of its kind; the
// editor hands it each selected clip's wrapper. GUI thread only.

#include <QMetaObject>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class AlertService;
class PropertyMgrBaseWrapper;
class QPushButton;
class QScrollArea;
class StackDiscloseViewController;

class MediaAttBaseViewController : public QWidget {
    Q_OBJECT
public:
    explicit MediaAttBaseViewController(int panelIndex, QWidget* parent = nullptr);
    ~MediaAttBaseViewController() override;

    // The edit type (0 to 10) the panel serves.
    int panelIndex() const { return panelIndex_; }
    const std::shared_ptr<PropertyMgrBaseWrapper>& mediaProperty() const { return mediaProperty_; }
    virtual void setMediaProperty(std::shared_ptr<PropertyMgrBaseWrapper> wrapper);
    const std::vector<int>& submodulesOrder() const { return submodulesOrder_; }
    void setSubmodulesOrder(std::vector<int> order) { submodulesOrder_ = std::move(order); }
    // 1 rebuilds the modules, -1 rebuilds unless the clip is a media clip, 0 reloads the values.
    virtual void reloadProperty(int mode);
    virtual void forceReloadDurationOpt() {}
    // The panel is leaving the editor's pane.
    virtual void viewWillRemove() {}

protected:
    std::shared_ptr<PropertyMgrBaseWrapper> mediaProperty_;

private:
    int panelIndex_;
    std::vector<int> submodulesOrder_;
};

class MediaAttFoldViewController : public MediaAttBaseViewController {
    Q_OBJECT
public:
    static constexpr const char* kCollapsedNotification = "ClipViewPropertyPartViewCollapsedNotification";
    // Modules above which the duration option starts folded.
    static constexpr int kOpenDurationModules = 4;
    // Milliseconds before a reload for changed effect connections.
    static constexpr int kConnectionReloadMs = 10;

    explicit MediaAttFoldViewController(int panelIndex, QWidget* parent = nullptr);
    ~MediaAttFoldViewController() override;

    void setMediaProperty(std::shared_ptr<PropertyMgrBaseWrapper> wrapper) override;
    void reloadProperty(int mode) override;
    void forceReloadDurationOpt() override;
    void viewWillRemove() override;

    // The modules built for the current wrapper, in display order (empty before the first build).
    const std::vector<StackDiscloseViewController*>& optionsModules() const { return modules_; }
    // The first module of `code`, or null.
    StackDiscloseViewController* moduleWithCode(int code) const;
    // Rebuilds the modules, keeping the scroll position.
    void viewForceReload();
    // Builds the view and the modules once (the first wrapper does it too).
    void loadViewIfNeeded();
    bool isViewLoaded() const { return viewLoaded_; }

    void foldOrExpandOperation(bool fold);
    // 1 offers "Expand All", anything else "Fold All".
    void updateFoldExpandModuleButtonWithState(int state);
    int foldExpandState() const { return foldExpandState_; }
    // YES when no foldable module is open; YES when no foldable module is folded.
    bool submoduleDoesDisclose() const;
    bool allSubmoduleIsOpen() const;

    // The reset-all confirmation: true for "OK".
    bool alertResetProperty();
    // The panel's own reset; nothing here.
    virtual void resetAllProperties() {}
    // The questions of the panel (reset all); null: the alert panel.
    void setAlertService(AlertService* alerts) { alerts_ = alerts; }

    // The three header buttons' actions.
    void collapsePropertyViewAction();
    void foldExpandSubModulesAction();
    void resetAllPropertyAction();

    // Handlers of "_MediaClipPropertyDidChangedNotification" and of a module's toggle.
    void onPropertyDidChangedNotification(QObject* sender, const QVariantMap& userInfo);
    void subModulesToggledDiscloseCallback();

    QPushButton* collapsePropertyButton() const { return collapseButton_; }
    QPushButton* resetAllPropertyButton() const { return resetAllButton_; }
    QPushButton* foldExpandModulesButton() const { return foldExpandButton_; }
    QScrollArea* scrollArea() const { return scrollArea_; }

protected:
    // The modules for the current wrapper, built from the order list by the panel's accepted codes.
    virtual std::vector<StackDiscloseViewController*> buildOptionsModules();
    // Whether the panel turns `code` into a module (for the current wrapper).
    virtual bool acceptsCode(int code) const;
    // Runs once, when the view is first needed: builds and stacks the modules.
    virtual void viewDidLoad();
    // Reset all: asks the modules, confirms, runs `reset` as one undoable change and reloads the
    // modules (the duration option through its outside reload when `durationOutside`).
    void resetWithConfirmation(const std::function<void(PropertyMgrBaseWrapper&)>& reset, bool durationOutside);
    // A module of `code` for this panel from the module table (null without one).
    StackDiscloseViewController* makeModule(int code) const;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void addPropertySubmodules(const std::vector<StackDiscloseViewController*>& modules);
    void foldDurationWhenCrowded();
    void retireModules();
    bool isMediaClip() const;

    std::vector<StackDiscloseViewController*> modules_;  // owned by the stack widget
    QScrollArea* scrollArea_ = nullptr;
    QPushButton* collapseButton_ = nullptr;
    QPushButton* resetAllButton_ = nullptr;
    QPushButton* foldExpandButton_ = nullptr;
    AlertService* alerts_ = nullptr;  // not owned
    int foldExpandState_ = 0;
    bool viewLoaded_ = false;
    bool building_ = false;
    QMetaObject::Connection propertyObserver_;
    QMetaObject::Connection toggleObserver_;
};
