#pragma once
// Counts the paint events of the widgets it watches (a widget and the children it has when watched).

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace fwtest {

class PaintCounter : public QObject {
public:
    void watch(QWidget* widget) {
        widget->installEventFilter(this);
        for (QWidget* child : widget->findChildren<QWidget*>()) {
            child->installEventFilter(this);
        }
    }
    long long paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

}  // namespace fwtest
