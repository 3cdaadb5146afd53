/*
 * Draws the export windows' controls and blocks the mouse over a box. ExportBox shows a hidden
 * child above its contents, so it has to keep that child at full size and on top. ExpCheckButton
 * works out its palette again when its checked state, enabled state or a colour text changes.
 * ExpProgressBar marks the strip from BarStripFor and paints later from the stored value, so both
 * have to round the edge alike.
 */
#include "library/ExportControls.h"

#include <QChildEvent>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>

#include <cmath>

#include "library/ExportArithmetic.h"
#include "util/NSColorFromHex.h"

namespace {

// Takes every mouse event over the box while shown.
class MouseCover : public QWidget {
public:
    explicit MouseCover(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        // With tracking on, moves without a pressed button reach the cover as well.
        setMouseTracking(true);
        hide();
    }

protected:
    bool event(QEvent* e) override {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
                // Accepting the event and returning true ends its delivery; an ignored mouse event
                // would travel on to the parent box.
                e->accept();
                return true;
            default:
                return QWidget::event(e);
        }
    }
};

}  // namespace

// ---- ExportBox ----

ExportBox::ExportBox(QWidget* parent) : QFrame(parent) {
    // Constructing the cover sends this box a ChildAdded event while cover_ is still null, which
    // is why childEvent tests the pointer.
    cover_ = new MouseCover(this);
}

void ExportBox::setIgnoreEvent(bool ignore) {
    ignoreEvent_ = ignore;
    cover_->setGeometry(rect());
    cover_->setVisible(ignore);
    if (ignore) {
        // The cover is created before the box's other controls, so it starts below them and needs
        // raising.
        cover_->raise();
    }
}

void ExportBox::setFillColor(const QColor& color) {
    fill_ = color;
    update();
}

void ExportBox::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    cover_->setGeometry(rect());
}

void ExportBox::paintEvent(QPaintEvent* event) {
    if (fill_.isValid()) {
        QPainter painter(this);
        painter.fillRect(rect(), fill_);
    }
    QFrame::paintEvent(event);
}

void ExportBox::childEvent(QChildEvent* event) {
    QFrame::childEvent(event);
    // A control added later stays below the cover.
    if (event->added() && cover_ != nullptr && ignoreEvent_) {
        cover_->raise();
    }
}

// ---- ExpCheckButton ----

ExpCheckButton::ExpCheckButton(const QString& title, QWidget* parent) : QCheckBox(title, parent) {
    connect(this, &QCheckBox::toggled, this, [this] { applyTitleColor(); });
    applyTitleColor();
}

void ExpCheckButton::setOnColorStr(const QString& text) {
    onColorStr_ = text.isEmpty() ? QStringLiteral("0xFFFFFF") : text;
    applyTitleColor();
}

void ExpCheckButton::setOffColorStr(const QString& text) {
    offColorStr_ = text.isEmpty() ? QStringLiteral("0xDDDDDD") : text;
    applyTitleColor();
}

QColor ExpCheckButton::titleColor() const {
    if (!isEnabled()) {
        return QColor(Qt::darkGray);
    }
    return NSColorFromHex(isChecked() ? onColorStr_ : offColorStr_);
}

void ExpCheckButton::applyTitleColor() {
    QPalette p = palette();
    const QColor color = titleColor();
    // The colour already reflects the disabled state, so all three groups get the same one. The
    // palette change that setPalette reports does not lead back here, because changeEvent reacts
    // to EnabledChange alone.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::WindowText, color);
        p.setColor(group, QPalette::ButtonText, color);
        p.setColor(group, QPalette::Text, color);
    }
    setPalette(p);
    update();
}

void ExpCheckButton::changeEvent(QEvent* event) {
    QCheckBox::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        applyTitleColor();
    }
}

// ---- ExpProgressBar ----

ExpProgressBar::ExpProgressBar(QWidget* parent) : QWidget(parent) {
    // Qt then skips clearing the background, so paintEvent has to fill the whole dirty rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int ExpProgressBar::filledWidth() const {
    return static_cast<int>(std::lround(BarFraction(curr_, min_, max_) * width()));
}

void ExpProgressBar::setCurrentValue(double value) {
    const BarStrip strip = BarStripFor(curr_, value, min_, max_, width());
    if (!strip.redraw) {
        return;
    }
    const QRect dirty(strip.x, 0, strip.width, height());
    strips_.push_back(dirty);
    // This only queues the repaint, so paintEvent runs after curr_ has taken the new value.
    update(dirty);
    curr_ = strip.value;
}

std::vector<QRect> ExpProgressBar::takeInvalidatedStrips() {
    std::vector<QRect> taken;
    taken.swap(strips_);
    return taken;
}

void ExpProgressBar::paintEvent(QPaintEvent* event) {
    if (!background_.isValid()) {
        background_ = NSColorFromHex(QStringLiteral("0x1F1F1F"));
    }
    if (!color_.isValid()) {
        color_ = NSColorFromHex(QStringLiteral("0x1668E5"));
    }
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.fillRect(dirty, background_);
    const QRect bar(0, 0, filledWidth(), height());
    // After a move from 25 to 50 on a bar 200 wide, the dirty part covers points 49 to 100 and the
    // bar 0 to 99, so point 100 keeps the background.
    const QRect filled = bar.intersected(dirty);
    if (!filled.isEmpty()) {
        painter.fillRect(filled, color_);
    }
}
