/*
 * Keeps a see-through view aligned with a strip and draws it from a ruler's state. bindTo wires
 * both sources: the ruler's signal feeds setPointerLocation, and an event filter on the strip
 * feeds setGeometry. A new location or ruler only schedules a repaint; paintEvent then asks
 * flagLines for the flags as they are at that moment, so no flag positions are stored here.
 */
#include "timeline/MotionPointerView.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include "timeline/LTimelineRulerCell.h"
#include "timeline/LTimelineRulerTag.h"
#include "timeline/LTimelineRulerView.h"

MotionPointerView::MotionPointerView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void MotionPointerView::setPointerLocation(double location) {
    pointerLocation_ = location;
    update();
}

void MotionPointerView::setRulerView(LTimelineRulerView* ruler) {
    ruler_ = ruler;
    update();
}

void MotionPointerView::bindTo(LTimelineRulerView* ruler, QWidget* strip) {
    // The old ruler and strip are let go first, so binding again, even to the same pair, leaves
    // one connection, and a former ruler can no longer move the line.
    if (ruler_ != nullptr) {
        disconnect(ruler_, nullptr, this, nullptr);
    }
    if (strip_ != nullptr) {
        strip_->removeEventFilter(this);
    }
    setRulerView(ruler);
    strip_ = strip;
    if (ruler != nullptr) {
        connect(ruler, &LTimelineRulerView::markerLocationChanged, this, &MotionPointerView::setPointerLocation);
        // The signal reports only later changes, so the present marker is read once here.
        setPointerLocation(ruler->markerLocation());
    }
    if (strip != nullptr) {
        strip->installEventFilter(this);
        setGeometry(strip->geometry());
        raise();
    }
}

bool MotionPointerView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == strip_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        setGeometry(strip_->geometry());
    }
    return QWidget::eventFilter(watched, event);
}

std::vector<mediaclip::PointerFlag> MotionPointerView::flagLines() const {
    std::vector<mediaclip::PointerFlag> flags;
    if (ruler_ == nullptr || ruler_->rulerCell() == nullptr) {
        return flags;
    }
    for (const auto& tag : ruler_->rulerCell()->flagMarkers()) {
        if (tag != nullptr) {
            flags.push_back({ruler_->posFromMsec(tag->time()), tag->selected()});
        }
    }
    return flags;
}

void MotionPointerView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    mediaclip::PaintMotionPointer(painter, QRectF(event->rect()), pointerLocation_, flagLines());
}
