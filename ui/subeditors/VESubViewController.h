#pragma once
// The base of the sub-editors the sub-editor window hosts: a widget filling the window, with the
// contract the window drives it through (start once the modal loop runs, end keeping or discarding
// what was done, whether there are unsaved changes, whether the window may be resized) and the
// done callback that closes the window keeping the changes.

#include <QPointer>
#include <QWidget>
#include <functional>

#include "bridge/MediaPlayerWrapper.h"
#include "bridge/TimelineMirror.h"

class QPushButton;
class TimelineClipMirror;
class TimelineWrapper;

// The clip a sub-editor's own player binds, while the clip lives.
class SubEditorClipObject : public PlayerMediaObject {
public:
    explicit SubEditorClipObject(TimelineClipMirror* clip) : clip_(clip) {}
    GraphicItem* c_pointer() const override;

private:
    QPointer<TimelineClipMirror> clip_;
};

// What a sub-editor's own preview reports: the time, state and aspect reports are the editor's to
// answer; the main preview's other reports (file choice, export, long work, histogram, full screen,
// geometry editor, reference lines) mean nothing in a sub-editor and are ignored unless overridden.
class SubEditorPlayerDelegate : public MediaPlayerDelegate {
public:
    void onFileChoosed(MediaPlayerWrapper*, BlockResource*, bool) override {}
    void onExportAvalibleChanged(MediaPlayerWrapper*) override {}
    void onLongRunningMsg(MediaPlayerWrapper*, double, bool) override {}
    void onHistogramPaint(MediaPlayerWrapper*, const QPainterPath&, const QPainterPath&,
                          const QPainterPath&) override {}
    void onFullScreenExited(MediaPlayerWrapper*) override {}
    void showGeomotryEditor() override {}
    void hiddenGeomotryEditor() override {}
    void showRefLines() override {}
};

// A button of a sub-editor: its translated title and object name, and no keyboard focus (the
// preview keeps it, so the arrow keys step frames).
QPushButton* MakeSubEditorButton(const QString& title, QWidget* parent, const char* name,
                                 bool checkable = false);
// Lets a crowded row narrow `button` below the style's least push-button width, down to its title's
// own width and a few points of margin (a row that has the room still gives it its usual width).
void LetButtonNarrowToItsTitle(QPushButton* button);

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
