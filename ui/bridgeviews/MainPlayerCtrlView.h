#pragma once
// The strip under the main preview: a click on it closes the geometry editor (asked of its target
// once the click has been handled).

#include "controls/ColorView.h"

class MediaPlayerDelegate;

class MainPlayerCtrlView : public ColorView {
public:
    explicit MainPlayerCtrlView(QWidget* parent = nullptr);

    // Not owned: the editor window, which outlives the strip or clears the target first.
    MediaPlayerDelegate* mTarget() const { return mTarget_; }
    void setMTarget(MediaPlayerDelegate* target) { mTarget_ = target; }

    void _exitGeomotryEditorIfNeed();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    MediaPlayerDelegate* mTarget_ = nullptr;
};
