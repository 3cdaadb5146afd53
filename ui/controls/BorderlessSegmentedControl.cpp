#include "controls/BorderlessSegmentedControl.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>

#include <algorithm>

void BorderlessSegmentedCell::setSegmentCount(int count) {
    count = std::max(count, 0);
    labels_.resize(count);
    widths_.resize(count);
    if (selected_ >= count) {
        selected_ = -1;
    }
}

QString BorderlessSegmentedCell::labelForSegment(int segment) const {
    return segment >= 0 && segment < segmentCount() ? labels_[segment] : QString();
}

void BorderlessSegmentedCell::setLabel(const QString& label, int segment) {
    if (segment >= 0 && segment < segmentCount()) {
        labels_[segment] = label;
    }
}

double BorderlessSegmentedCell::widthForSegment(int segment) const {
    return segment >= 0 && segment < segmentCount() ? widths_[segment] : 0.0;
}

void BorderlessSegmentedCell::setWidth(double width, int segment) {
    if (segment >= 0 && segment < segmentCount()) {
        widths_[segment] = width;
    }
}

void BorderlessSegmentedCell::setSelectedSegment(int segment) {
    selected_ = segment >= 0 && segment < segmentCount() ? segment : -1;
}

QFont BorderlessSegmentedCell::labelFont() const {
    return QApplication::font();
}

QRectF BorderlessSegmentedCell::rectForSegment(int segment, QSizeF view) const {
    double w = widthForSegment(segment);
    if (w < 0.001) {
        w = segmentCount() > 0 ? view.width() / segmentCount() : 0;
    }
    return {segment * w, 0, w, view.height()};
}

QVector<double> BorderlessSegmentedCell::separatorXs(QSizeF view) const {
    QVector<double> out;
    double x = 0;
    for (int i = 0; i < segmentCount(); ++i) {
        x += rectForSegment(i, view).width();
        if (i + 1 < segmentCount()) {
            out.push_back(x);
        }
    }
    return out;
}

QColor BorderlessSegmentedCell::labelColorFor(int segment) const {
    return highlighted_ && segment == selected_ ? SelectedLabelColor() : LabelColor();
}

void BorderlessSegmentedCell::drawWithFrame(QPainter& painter, QSizeF view) const {
    for (int i = 0; i < segmentCount(); ++i) {
        drawSegment(painter, i, rectForSegment(i, view));
    }
    const double top = (view.height() - 12) / 2;
    painter.setPen(QPen(SeparatorColor(), 1));
    for (double x : separatorXs(view)) {
        // A 1-pt line centred on x covers the pixel column that starts there.
        painter.drawLine(QPointF(x + 0.5, top), QPointF(x + 0.5, top + 12));
    }
}

void BorderlessSegmentedCell::drawSegment(QPainter& painter, int segment, const QRectF& frame) const {
    const QString label = labelForSegment(segment);
    if (label.isEmpty()) {
        return;
    }
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(label), metrics.height());
    const QRectF text(frame.x() + (frame.width() - size.width()) / 2, frame.y() + (frame.height() - size.height()) / 2,
                      size.width(), size.height());
    painter.setFont(font);
    painter.setPen(labelColorFor(segment));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
}

BorderlessSegmentedControl::BorderlessSegmentedControl(QWidget* parent) : QWidget(parent) {}

void BorderlessSegmentedControl::setSegmentCount(int count) {
    cell_.setSegmentCount(count);
    update();
}

void BorderlessSegmentedControl::setLabel(const QString& label, int segment) {
    cell_.setLabel(label, segment);
    update();
}

void BorderlessSegmentedControl::setWidth(double width, int segment) {
    cell_.setWidth(width, segment);
    update();
}

void BorderlessSegmentedControl::setSelectedSegment(int segment) {
    cell_.setSelectedSegment(segment);
    update();
}

void BorderlessSegmentedControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    cell_.drawWithFrame(painter, size());
}

void BorderlessSegmentedControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF at = event->position();
    for (int i = 0; i < cell_.segmentCount(); ++i) {
        const QRectF r = cell_.rectForSegment(i, size());
        if (at.x() >= r.left() && at.x() < r.right() && at.y() >= r.top() && at.y() < r.bottom()) {
            cell_.setSelectedSegment(i);
            cell_.setHighlighted(true);
            update();
            break;
        }
    }
    if (action_) {
        action_();
    }
}
