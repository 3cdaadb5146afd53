#include "controls/HADTableView.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>

HADTableView::HADTableView(QWidget* parent) : QTableWidget(parent), gridColor_(0x3A, 0x3A, 0x3A) {
    // No grid lines, whatever a caller later asks of the grid.
    setShowGrid(false);
    setGridStyle(Qt::NoPen);
    setFrameShape(QFrame::NoFrame);
    // Room for the outline around the cells.
    setViewportMargins(2, 2, 2, 2);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void HADTableView::setGridColor(const QColor& colour) {
    gridColor_ = colour;
    update();
}

void HADTableView::setColumnIdentifiers(const QStringList& identifiers) {
    identifiers_ = identifiers;
    setColumnCount(static_cast<int>(identifiers.size()));
}

int HADTableView::columnOfIdentifier(const QString& identifier) const {
    return static_cast<int>(identifiers_.indexOf(identifier));
}

QString HADTableView::identifierOfColumn(int column) const {
    return column >= 0 && column < identifiers_.size() ? identifiers_.at(column) : QString();
}

void HADTableView::updateGeometries() {
    QTableWidget::updateGeometries();
    // The table's headers are hidden: the margins only leave room for the outline.
    setViewportMargins(2, 2, 2, 2);
}

bool HADTableView::event(QEvent* event) {
    const bool handled = QTableWidget::event(event);
    if (event->type() == QEvent::Paint) {
        // The frame around the viewport; the table draws no grid lines of its own.
        QPainter painter(this);
        painter.setPen(QPen(gridColor_, 1));
        painter.drawRect(OutlineRect(QSizeF(size())).adjusted(0, 0, -1, -1));
    }
    return handled;
}

HADBusySpinner::HADBusySpinner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("spinner"));
    resize(kSize, kSize);
}

void HADBusySpinner::startAnimation() {
    if (timer_ == 0) {
        timer_ = startTimer(80);
    }
}

void HADBusySpinner::stopAnimation() {
    if (timer_ != 0) {
        killTimer(timer_);
        timer_ = 0;
    }
}

void HADBusySpinner::timerEvent(QTimerEvent*) {
    step_ = (step_ + 1) % 12;
    update();
}

void HADBusySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    for (int spoke = 0; spoke < 12; ++spoke) {
        QColor colour = spokeColor();
        // The spoke at the step is the brightest; the others fade behind it.
        colour.setAlphaF(1.0 - 0.07 * ((spoke - step_ + 12) % 12));
        painter.setPen(QPen(colour, std::max(1.5, side / 9), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.45));
        painter.rotate(30);
    }
}
