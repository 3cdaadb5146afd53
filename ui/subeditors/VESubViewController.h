#pragma once
// The base of the sub-editors the sub-editor window hosts: a widget filling the window, with the
// contract the window drives it through (start once the modal loop runs, end keeping or discarding
// what was done, whether there are unsaved changes, whether the window may be resized) and the
// done callback that closes the window keeping the changes.

#include <QWidget>

#include <functional>

class TimelineClipMirror;
class TimelineWrapper;

class VESubViewController : public QWidget {
    Q_OBJECT
public:
    explicit VESubViewController(QWidget* parent = nullptr) : QWidget(parent) {}

    // Sent once, inside the window's modal loop: the editor makes its player and opens its sub-edit.
    virtual void startWith(TimelineWrapper* timeline, TimelineClipMirror* clip) {
        (void)timeline;
        (void)clip;
    }
    // Sent once while the window closes: keep or discard; the editor stops and removes its player.
    virtual void endEdit(bool keep) { (void)keep; }
    virtual bool haveSubChanges() const { return false; }
    virtual bool resizeWindow() const { return false; }

    const std::function<void()>& doneCallback() const { return doneCallback_; }
    void setDoneCallback(std::function<void()> callback) { doneCallback_ = std::move(callback); }
    // Calls the done callback when one is set.
    void callDone() {
        if (doneCallback_) {
            doneCallback_();
        }
    }
    // Gives the keyboard focus to the editor itself (ends editing in its fields).
    void letWindowLoseFirstResponse() { setFocus(Qt::OtherFocusReason); }

private:
    std::function<void()> doneCallback_;
};
