/*
 * Draws the export bar, the cancel ring and the two-row dot meter from stored values: the progress
 * and level setters store a number and ask for a repaint. The rect helpers derive their geometry
 * from the current widget size, and painting and hit testing share them, so what is drawn and what
 * reacts stay together. The ring moves between percentage and cancel cross through one flag that
 * the pointer handlers keep. The animation groups run their changes at once and leave the
 * completion to a single-shot timer, so the calling thread needs an event loop.
 */
#include "audioeditor/AudioEditorProgressViews.h"

#include <QEnterEvent>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "util/Localize.h"
#include "util/NSColorFromHex.h"

namespace {

const QColor kDarkGray = QColor::fromRgbF(0.333f, 0.333f, 0.333f);
const QColor kLightGray = QColor::fromRgbF(0.667f, 0.667f, 0.667f);

}  // namespace

// ---- export progress ----

AEExportProgressView::AEExportProgressView(QWidget* parent) : QWidget(parent) {
    cancelButton_ = new QPushButton(LocalizedString(QStringLiteral("Cancel")), this);
    cancelButton_->setObjectName(QStringLiteral("exportCancelButton"));
    resize(300, 150);
}

// The button hangs off the bottom right corner, so it is placed again on each size change; at 300
// x 150 it sits at x 210, y 121.
void AEExportProgressView::resizeEvent(QResizeEvent*) {
    // 10 points from the right, 5 from the bottom.
    cancelButton_->setGeometry(width() - 80 - 10, height() - 5 - 24, 80, 24);
}

// Takes a percentage (50 for half), not a fraction, and stores it unclamped.
void AEExportProgressView::setProgress(double percent) {
    progress_ = percent;
    update();
}

QRectF AEExportProgressView::trackRect() const {
    return {0.0, (height() - 10) / 2.0, static_cast<double>(width()), 10.0};
}

// The 1-point inset leaves a dark rim of the track visible. At width 300 and 50 % the bar is 298 *
// 50 / 100 = 149 wide and 8 high inside the 10 high track.
QRectF AEExportProgressView::barRect() const {
    // Not clamped: past 100 % the bar runs past the track.
    return {1.0, (height() - 10) / 2.0 + 1.0, (width() - 2) * progress_ / 100.0, 8.0};
}

QString AEExportProgressView::progressText() const {
    // The translated text is treated as a printf pattern but filled in by hand: 42.5 gives
    // "Exporting 42.5% ...". A translation has to keep the "%.1f" placeholder, or the number does
    // not appear.
    QString format = LocalizedString(QStringLiteral("Exporting %.1f%% ..."));
    const QString number = QString::number(progress_, 'f', 1);
    format.replace(QStringLiteral("%.1f"), number);
    format.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return format;
}

void AEExportProgressView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::black);
    QPainterPath track;
    track.addRoundedRect(trackRect(), 2, 2);
    p.fillPath(track, kDarkGray);
    // At 0 % the bar has no width and is left out.
    if (barRect().width() > 0.0) {
        QPainterPath bar;
        bar.addRoundedRect(barRect(), 2, 2);
        p.fillPath(bar, kLightGray);
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(13);
    p.setFont(font);
    p.setPen(kLightGray);
    const QString text = progressText();
    // The text is centred by its measured width. Its descenders end 10 points above the middle and
    // the track begins 5 above it, which leaves a gap of 5.
    const double textWidth = p.fontMetrics().horizontalAdvance(text);
    // Above the bar.
    p.drawText(QPointF((width() - textWidth) / 2.0, height() / 2.0 - 10.0 - p.fontMetrics().descent()), text);
}

// ---- circle progress ----

AECircleProgressView::AECircleProgressView(QWidget* parent) : QWidget(parent) {
    // Without tracking, move events arrive only while a button is held, and the cross would not
    // follow a hovering pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
}

void AECircleProgressView::setProgress(double percent) {
    progress_ = percent;
    update();
}

// The inset comes from the width on both axes, so the area is square only in a square view: 100 x
// 100 gives 40..60 on both axes.
QRectF AECircleProgressView::cancelRect() const {
    const double inset = 0.4 * width();
    return QRectF(rect()).adjusted(inset, inset, -inset, -inset);
}

// Pulled in by the line width so that the thick arc stays inside the view: at width 100 and line
// width 6 the radius is 45 + 5 - 6 = 44, and the arc's outer edge lies 47 from the centre.
double AECircleProgressView::ringRadius() const {
    return (width() - 10) / 2.0 + 5.0 - progressLineWidth_;
}

QPointF AECircleProgressView::ringCentre() const {
    return QRectF(rect()).adjusted(5, 5, -5, -5).center();
}

QString AECircleProgressView::progressText() const {
    return QString::number(progress_, 'f', 1) + QStringLiteral("%");
}

void AECircleProgressView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath back;
    back.addRoundedRect(QRectF(rect()), 5, 5);
    p.fillPath(back, background_);
    const QPointF c = ringCentre();
    const double r = ringRadius();
    const QRectF circle(c.x() - r, c.y() - r, 2 * r, 2 * r);
    QColor faint = foreground_;
    faint.setAlphaF(0.6f);
    p.setPen(QPen(faint, baseLineWidth_));
    p.drawEllipse(circle);
    // From the top, clockwise.
    p.setPen(QPen(foreground_, progressLineWidth_, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock, hence the
    // start at 90 * 16 and the negative span. 25 % gives 3.6 * 25 * 16 = 1440, a quarter turn.
    p.drawArc(circle, 90 * 16, -static_cast<int>(std::lround(3.6 * progress_ * 16)));
    // The cross takes the place of the percentage, so painting ends here while the pointer is over
    // the middle.
    if (mouseEntered_) {
        const QRectF x = cancelRect();
        p.setPen(QPen(NSColorFromHex(QStringLiteral("0xec3c39")), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(x.bottomLeft(), x.topRight());
        p.drawLine(x.topLeft(), x.bottomRight());
        return;
    }
    QFont font = p.font();
    font.setPointSizeF(40);
    p.setFont(font);
    p.setPen(foreground_);
    const QString text = progressText();
    const QRectF box = p.fontMetrics().boundingRect(text);
    p.drawText(QRectF(c.x() - box.width() / 2.0, c.y() - box.height() / 2.0, box.width(), box.height()),
               Qt::AlignCenter, text);
}

void AECircleProgressView::track(const QPointF& point) {
    mouseEntered_ = cancelRect().contains(point);
    update();
}

void AECircleProgressView::mouseMoveEvent(QMouseEvent* event) {
    track(event->position());
}

// Entering counts as a move, so a pointer that lands straight on the middle gets the cross without
// moving again.
void AECircleProgressView::enterEvent(QEnterEvent* event) {
    track(event->position());
}

void AECircleProgressView::leaveEvent(QEvent*) {
    mouseEntered_ = false;
    update();
}

void AECircleProgressView::mousePressEvent(QMouseEvent* event) {
    if (mouseEntered_ && cancelRect().contains(event->position()) && cancelAction_) {
        // The action may close the window that holds this view.
        const std::function<void()> action = cancelAction_;
        // Reset before the call, because members may be gone once the action returns; the local
        // copy keeps the function alive while it runs.
        mouseEntered_ = false;
        action();
    }
}

// ---- dot level meter ----

LGrandientDotLevelView::LGrandientDotLevelView(QWidget* parent) : GrandientView(parent) {}

// A level is a number of lit dots, 0 to 12. In mono either setter writes both rows; switching mono
// on copies nothing by itself, so the rows agree from the next level on.
void LGrandientDotLevelView::setLeftLevel(int level) {
    leftLevel_ = level;
    if (mono_) {
        rightLevel_ = level;
    }
    update();
}

void LGrandientDotLevelView::setRightLevel(int level) {
    rightLevel_ = level;
    if (mono_) {
        leftLevel_ = level;
    }
    update();
}

// Two rows of 12 cells of 8 points make a 96 x 16 block, centred in the view. In a 116 x 36 view
// cell 0 is at (10, 10) in the right row and (10, 18) in the left.
QRectF LGrandientDotLevelView::dotRect(bool left, int i) const {
    const double x0 = (width() - 96) / 2.0;
    const double y0 = (height() - 16) / 2.0;
    // The left row is the lower one.
    const double y = left ? y0 + 8.0 : y0;
    return {x0 + 8.0 * i, y, 8.0, 8.0};
}

void LGrandientDotLevelView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(event->rect(), QColor::fromRgbF(0.129f, 0.129f, 0.129f));
    QGradientStops stops{{0.0, startColor()}};
    // Without a middle colour the gradient blends straight from start to end.
    if (middleColor().isValid()) {
        stops.append({0.5, middleColor()});
    }
    stops.append({1.0, endColor()});
    QPainterPath lit[2];
    QPainterPath unlit;
    const int levels[2] = {leftLevel_, rightLevel_};
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < kDots; ++i) {
            const QRectF cell = dotRect(row == 0, i);
            // The lit path takes the whole row whatever the level; the dots from the level upwards
            // are then covered by the unlit path. Those are 7 x 7 over 6 x 6, so no gradient shows
            // around them.
            lit[row].addRoundedRect(cell.adjusted(1, 1, -1, -1), 3, 3);
            if (i >= levels[row]) {
                unlit.addRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
            }
        }
    }
    if (levels[0] > 0 && levels[1] > 0 && startColor().isValid() && endColor().isValid()) {
        for (int row = 0; row < 2; ++row) {
            // The gradient spans the full row, so a dot's colour depends on its place and not on
            // the level. The vertical directions run over the 8 points of one row.
            const QRectF band = dotRect(row == 0, 0).united(dotRect(row == 0, kDots - 1));
            QLineF line;
            switch (direction()) {
                case 1:  // 270 degrees: downwards
                    line = QLineF(band.center().x(), band.top(), band.center().x(), band.bottom());
                    break;
                case 3:  // 90 degrees: upwards
                    line = QLineF(band.center().x(), band.bottom(), band.center().x(), band.top());
                    break;
                case 4:  // 180 degrees: right to left
                    line = QLineF(band.right(), band.center().y(), band.left(), band.center().y());
                    break;
                default:  // 0 degrees: left to right
                    line = QLineF(band.left(), band.center().y(), band.right(), band.center().y());
                    break;
            }
            QLinearGradient gradient(line.p1(), line.p2());
            gradient.setStops(stops);
            p.fillPath(lit[row], gradient);
        }
    }
    p.fillPath(unlit, QColor::fromRgbF(0.102f, 0.102f, 0.102f));
    p.restore();
}

// ---- animation groups ----

namespace AnimationGroups {

// The completion is posted, never called from here: 0.25 s becomes a 250 ms timer. No object
// guards it, so whatever it captures must still be alive when it runs.
void groupWithDuration(double seconds, std::function<void()> completion, const std::function<void()>& changes) {
    if (changes) {
        changes();
    }
    if (completion) {
        QTimer::singleShot(static_cast<int>(std::lround(seconds * 1000.0)), std::move(completion));
    }
}

void groupWithDuration(double seconds, QObject* target, std::function<void()> action,
                       const std::function<void()>& changes) {
    if (changes) {
        changes();
    }
    if (target != nullptr && action) {
        // The target is the timer's context object, which makes Qt drop the call once the target
        // is destroyed. A duration of 0.25 s fires after 750 ms.
        QTimer::singleShot(static_cast<int>(std::lround((seconds + 0.5) * 1000.0)), target, std::move(action));
    }
}

}  // namespace AnimationGroups
