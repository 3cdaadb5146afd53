#pragma once
// Counts the paint events of the widgets it watches (a widget and the children it has when watched)
// and gathers the region each of them repainted.

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

#include <map>

namespace fwtest {

class PaintCounter : public QObject {
public:
    void watch(QWidget* widget) {
        widget->installEventFilter(this);
        for (QWidget* child : widget->findChildren<QWidget*>()) {
            child->installEventFilter(this);
        }
    }
    void clear() {
        paints = 0;
        regions.clear();
    }
    // The region a watched widget repainted since the start or the last clear (its own coordinates).
    QRegion region(const QWidget* widget) const {
        const auto found = regions.find(widget);
        return found != regions.end() ? found->second : QRegion();
    }
    long long paints = 0;
    std::map<const QObject*, QRegion> regions;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            regions[watched] += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

}  // namespace fwtest
