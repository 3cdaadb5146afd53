#pragma once
// Runs a caller's view in an application-modal window centred over a parent window and returns when
// the view reports that it is done. The view controller follows JRunModalProtocol: its optional
// members answer "absent" unless it overrides them. The content always comes from the caller's
// factory.

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class JRunModalWindowController;

class JRunModalProtocol {
public:
    virtual ~JRunModalProtocol() = default;
    // The content: the view controller's until the runner loads it, then a child of the runner's window.
    virtual QWidget* view() = 0;
    // The confirming button; null: absent.
    virtual QAbstractButton* getDoneButton() { return nullptr; }
    // Stores `done` to call when the view is done; false: absent.
    virtual bool setDoneTargetAction(JRunModalWindowController* target,
                                     void (JRunModalWindowController::*action)(QObject* sender)) {
        (void)target;
        (void)action;
        return false;
    }
    // Stores the block to call when the view is done; false: absent.
    virtual bool setDoneCallback(std::function<void()> done) {
        (void)done;
        return false;
    }
    // Asked before the window closes; nullopt: absent (closing is allowed).
    virtual std::optional<bool> shouldDone() { return std::nullopt; }
};

class JRunModalWindowController : public QDialog {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<JRunModalProtocol>()>;
    // A runner over the view controller the factory makes; null when the factory made none.
    static std::unique_ptr<JRunModalWindowController> LoadWithViewController(const Factory& factory);

    explicit JRunModalWindowController(std::unique_ptr<JRunModalProtocol> viewController, QWidget* parent = nullptr);
    ~JRunModalWindowController() override;

    JRunModalProtocol* viewController() const { return viewController_.get(); }
    QWidget* modalWindow2() const { return modalWindow2_; }

    // Places the window over `parent` (centred, then moved by `offset`: positive y is up) and runs it
    // modally; returns when the run was stopped.
    void presentForWindow(QWidget* parent, QPoint offset = QPoint());
    // The child's frame centred over `parentFrame` and shifted by `offset` (y up).
    static QRect computeGoodPosition(const QRect& parentFrame, QSize child, QPoint offset);
    // The window's frame for a view of `view` on a screen whose visible area is `visible`: the size
    // limited to the visible size, centred in it.
    static QRect adjustedFrame(QSize view, const QRect& visible);
    void abortPresentWindow();
    // Closes unless the view controller answers shouldDone with false.
    void onCloseAction(QObject* sender);
    void connectAction(QAbstractButton* button);
    // Which completion the view controller took: 1 button, 2 target/action, 3 callback, 0 none.
    int connectedBy() const { return connectedBy_; }
    // The screen's visible area used for sizing (tests may fix it).
    void setVisibleFrame(const QRect& visible) { visibleOverride_ = visible; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void windowDidLoad();
    void adjustView(QWidget* view);
    void connectDone();

    std::unique_ptr<JRunModalProtocol> viewController_;
    QPointer<QWidget> modalWindow2_;
    std::optional<QRect> visibleOverride_;
    int connectedBy_ = 0;
    bool loaded_ = false;
    bool aborting_ = false;
};
