#include "bridgeviews/MainPlayerCtrlView.h"

#include <QMouseEvent>

#include "bridge/MediaPlayerWrapper.h"

MainPlayerCtrlView::MainPlayerCtrlView(QWidget* parent) : ColorView(parent) {}

void MainPlayerCtrlView::_exitGeomotryEditorIfNeed() {
    if (mTarget_ != nullptr) {
        mTarget_->hiddenGeomotryEditor();
    }
}

void MainPlayerCtrlView::mousePressEvent(QMouseEvent* event) {
    ColorView::mousePressEvent(event);
    // After the click has been handled, on the GUI thread's queue.
    QMetaObject::invokeMethod(this, [this] { _exitGeomotryEditorIfNeed(); }, Qt::QueuedConnection);
}
