#pragma once
// The base of every inspector option module: a foldable section with a header (fold button, name
// button, modified label) above a body holding the controls of one group of clip properties. A
// module reads and changes the clip only through the clip's property wrapper.
//
// Folding sets the body's fixed height to 0 (remembering the open height); the animated toggle
// runs 0.3 s and tells the panel about 0.4 s after it started ("StackDiscloseViewControllerToggled",
// the module as sender). Slider drags are bracketed: the press opens one edit on the wrapper, the
// release closes it, so a whole drag is one undo step; a bracket left open by a swap, a new wrapper
// or the module's end is closed as confirmed. GUI thread only.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class CellSlider;
class PropertyMgrBaseWrapper;
class QLabel;
class QPushButton;
class QToolButton;
class QVariantAnimation;

class StackDiscloseViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kToggledNotification = "StackDiscloseViewControllerToggled";
    // Milliseconds of the fold animation and of the delay before the toggle is told.
    static constexpr int kFoldAnimationMs = 300;
    static constexpr int kToggleNoticeMs = 400;

    // What the slider that sends an action is doing (the "current event" of a slider action).
    enum class InputPhase { None, LeftDown, LeftUp };

    // `code` is the module code the panel built it for; `title` the English key of its name.
    StackDiscloseViewController(int code, const QString& title, QWidget* parent = nullptr);
    ~StackDiscloseViewController() override;

    int moduleCode() const { return code_; }

    const std::shared_ptr<PropertyMgrBaseWrapper>& propertyWrapper() const { return wrapper_; }
    // A new wrapper closes a bracket the old one had open.
    virtual void setPropertyWrapper(std::shared_ptr<PropertyMgrBaseWrapper> wrapper);

    // Loads the controls from the wrapper; shows the modified label and the per-row resets.
    virtual void reloadParams() {}
    // Whether the module's values differ from their defaults.
    virtual bool optionDoesChanged() { return false; }
    // The duration option's reload from outside (a panel swap, reset all); others do nothing.
    virtual void reloadParamOutSide() {}
    // The panel is leaving the screen.
    virtual void viewWillRemove();
    virtual void disclosureNameButtonSizeToFit();
    // What only the subtitle text panel's modules use: their dialogue, the advanced editor's
    // callback and the re-reading of their dialogue.
    virtual void setDialogIndex(int /*index*/) {}
    virtual void setOpBlock(std::function<void(int dialogIndex)> /*block*/) {}
    virtual void reloadDialog() {}

    // The slider bracket: opens one edit at a slider press, closes it at the release.
    void continuedEventWillBegin();
    void continuedEventDidEnd();
    // Runs `set` as a slider edit: inside the open bracket, else (a key or wheel step) as one
    // undoable change.
    void applySliderEdit(const std::function<void()>& set);
    bool bracketOpen() const { return bracketOpen_; }
    // Closes an open bracket as confirmed (nothing when none is open).
    void closeOpenBracket();
    InputPhase currentPhase() const { return phase_; }

    // Folds (false) or opens (true) at once, without animation or notice.
    void disclosure(bool open);
    // YES while folded.
    bool isDisclosed() const { return disclosureIsClosed_; }
    bool disclosureIsClosed() const { return disclosureIsClosed_; }
    double openStateHeight() const { return openStateHeight_; }
    // The disclosure button's action: the animated fold or unfold.
    void toggleDisclosure();
    // The body's fixed height (the closing constraint); -1 without one.
    int closingHeight() const;

    QToolButton* disclosureButton() const { return disclosureButton_; }
    QPushButton* disclosureNameButton() const { return disclosureNameButton_; }
    QWidget* headerView() const { return headerView_; }
    QWidget* disclosedView() const { return disclosedView_; }
    QLabel* modifiedLabel() const { return modifiedLabel_; }

protected:
    // Subclasses fill disclosedView() then call this: the body gets its height as the closing
    // height.
    void finishBody();
    // Sliders whose actions run inside the bracket: their press and release set the phase.
    void trackContinuedSlider(CellSlider* slider);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setClosingHeight(int height);

private:
    int code_;
    std::shared_ptr<PropertyMgrBaseWrapper> wrapper_;
    QWidget* headerView_ = nullptr;       // owned by this widget
    QWidget* disclosedView_ = nullptr;    // owned by this widget
    QToolButton* disclosureButton_ = nullptr;
    QPushButton* disclosureNameButton_ = nullptr;
    QLabel* modifiedLabel_ = nullptr;
    QPointer<QVariantAnimation> animation_;
    bool disclosureIsClosed_ = false;
    bool hasClosingHeight_ = false;
    double openStateHeight_ = 0.0;
    InputPhase phase_ = InputPhase::None;
    bool bracketOpen_ = false;
    // The wrapper the open bracket belongs to (closed through it when the wrapper changes).
    std::shared_ptr<PropertyMgrBaseWrapper> bracketWrapper_;
};
