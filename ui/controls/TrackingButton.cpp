/*
 * Routes a button's pointer and paint events through overridable hooks and draws its bezel, icon
 * and title by hand. event() decides from trackingOptions() whether entering and leaving reach the
 * hooks, whose default versions talk to the shared JTooltipController. Title setup stores colour,
 * indent and alignment, which drawButton reads at the next paint. Press and release are paired
 * through pressing_, so the up hook follows a left press this button has seen.
 */
#include "controls/TrackingButton.h"

#include <algorithm>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTimer>

#include "controls/JTooltipController.h"

TrackingButton::TrackingButton(QWidget* parent) : QAbstractButton(parent) {}

void TrackingButton::setupTitle(const QString& title, const std::optional<QColor>& colour) {
    setupAttributedTitle(title, std::nullopt, colour);
}

// alignment_ is read here and not while painting, so a later setAlignment shows after the next
// title setup.
void TrackingButton::setupAttributedTitle(const QString& title, const std::optional<QFont>& font,
                                          const std::optional<QColor>& colour) {
    if (alignment_ & Qt::AlignLeft) {
        titleIndent_ = 5;  // left titles keep their alignment and get a first-line indent
        titleAlignment_ = Qt::AlignLeft;
    } else {
        titleIndent_ = 0;
        titleAlignment_ = alignment_;
    }
    if (colour) {
        titleColor_ = colour;
    }
    if (font) {
        setFont(*font);
    }
    setText(title);
}

void TrackingButton::handleMouseEnter(QEvent*) {
    JTooltipController::Instance().hiddenTips();
}

void TrackingButton::handleMouseExit(QEvent*) {
    // The controller is the timer's context and the lambda captures nothing, so the button may be
    // destroyed within the 300 ms.
    QTimer::singleShot(300, &JTooltipController::Instance(), [] {
        JTooltipController::Instance().mouseInControlView(false);
        JTooltipController::Instance().hiddenTips();
    });
}

bool TrackingButton::event(QEvent* event) {
    const unsigned options = trackingOptions();
    // Evaluated afresh for each event: with kTrackActiveApp the leave hook is skipped if the
    // application went inactive after the pointer came in.
    const bool tracking =
        options != 0 && (options != kTrackActiveApp || QGuiApplication::applicationState() == Qt::ApplicationActive);
    switch (event->type()) {
        case QEvent::Enter: {
            const bool handled = QAbstractButton::event(event);
            if (tracking) {
                handleMouseEnter(event);
            }
            return handled;
        }
        case QEvent::Leave:
            if (tracking) {
                handleMouseExit(event);
            }
            return QAbstractButton::event(event);
        case QEvent::ToolTip:
            if (HandleAdvancedTooltipEvent(this, event)) {
                return true;
            }
            break;
        default:
            break;
    }
    return QAbstractButton::event(event);
}

void TrackingButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressing_ = true;
        // Runs before the base class handles the press, so isDown() does not yet reflect it inside
        // the hook.
        handleMouseDown();
    }
    QAbstractButton::mousePressEvent(event);
}

void TrackingButton::mouseReleaseEvent(QMouseEvent* event) {
    JTooltipController::Instance().hiddenTips();
    // The base class goes first, so slots connected directly to clicked() have run before
    // handleMouseUp.
    QAbstractButton::mouseReleaseEvent(event);
    if (pressing_ && event->button() == Qt::LeftButton) {
        pressing_ = false;
        handleMouseUp();  // the press ended, wherever it was released
    }
}

void TrackingButton::drawButton(QPainter& p, int titleLeft) {
    if (bordered_) {
        QStyleOptionButton option;
        option.initFrom(this);
        if (isDown()) {
            option.state |= QStyle::State_Sunken;
        }
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &p, this);
    }
    QRect r = rect();
    r.setLeft(std::max(r.left(), titleLeft));
    if (!icon().isNull()) {
        const QIcon::Mode mode = !isEnabled() ? QIcon::Disabled : (isDown() ? QIcon::Active : QIcon::Normal);
        const QPixmap pm = icon().pixmap(iconSize(), mode, isChecked() ? QIcon::On : QIcon::Off);
        // Layout uses device-independent units: a 32 pixel pixmap with a pixel ratio of 2 takes up
        // 16.
        const QSize size = pm.deviceIndependentSize().toSize();
        const QRect target = text().isEmpty() ? QRect(QPoint(0, 0), size).translated(r.center() - QRect(QPoint(0, 0), size).center())
                                              : QRect(QPoint(r.x() + 2, r.center().y() - size.height() / 2), size);
        p.drawPixmap(target, pm);
        if (!text().isEmpty()) {
            // QRect::right() is the last column inside: a 16 wide icon at x = 2 ends at 17, so the
            // text starts at 21, or at 26 with the left indent.
            r.setLeft(target.right() + 4);
        }
    }
    if (!text().isEmpty()) {
        p.setPen(titleColor_.value_or(palette().color(QPalette::ButtonText)));
        p.setFont(font());
        p.drawText(r.adjusted(static_cast<int>(titleIndent_), 0, 0, 0), static_cast<int>(titleAlignment_ | Qt::AlignVCenter),
                   text());
    }
}

void TrackingButton::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // Both hooks and drawButton share this painter, so a pen, font or transform changed in one
    // step carries into the next unless it is restored.
    handleBeforeDrawRect(p, event->rect());
    if (callSupperDrawRect()) {
        drawButton(p);
    }
    handleAfterDrawRect(p, event->rect());
}

bool ButtonFlag(const QAbstractButton* button, const char* name) {
    // An unset property gives an invalid QVariant, whose toBool() is false, so unset and false
    // read the same.
    return button != nullptr && button->property(name).toBool();
}

void SetButtonFlag(QAbstractButton* button, const char* name, bool value) {
    if (button != nullptr) {
        button->setProperty(name, value);
    }
}
