/*
 * Ties a horizontal layout to the fitting arithmetic: refit() measures the registered widgets,
 * asks ToolbarFit which to keep and sets their visibility, and overflowMenu() reads that
 * visibility back to choose its entries. Widgets go into the layout first, then through addItem(),
 * and finish() creates the button and makes the first fit. Until then refit() does nothing;
 * afterwards resizes, layout requests and late additions call it.
 */
#include "controls/ToolbarOverflowRow.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

#include "controls/MenuRunner.h"
#include "controls/ToolbarFit.h"
#include "util/Localize.h"

namespace {

// The width a row item takes: its size hint within its own limits.
int ItemWidth(const QWidget* widget) {
    return std::clamp(widget->sizeHint().width(), widget->minimumWidth(), widget->maximumWidth());
}

}  // namespace

ToolbarOverflowRow::ToolbarOverflowRow(QWidget* parent) : QWidget(parent) {
    // Ignored lets a parent layout make the row narrower than its size hint, which is what gives
    // refit() something to do.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row_ = new QHBoxLayout(this);
}

void ToolbarOverflowRow::addItem(QWidget* widget, int rank, std::function<void()> trigger) {
    items_.push_back(Item{widget, rank, std::move(trigger)});
    // A button that exists means finish() has run, so it is taken out and appended again to stay
    // behind the new widget.
    if (more_ != nullptr) {
        row_->removeWidget(more_);
        row_->addWidget(more_);
        updateGeometry();
        refit();
    }
}

QSize ToolbarOverflowRow::sizeHint() const {
    std::vector<ToolbarFitItem> fit;
    for (const Item& item : items_) {
        // Hidden items count too, so the hint does not shrink as items are given up. Widths 50,
        // 40, 30 with spacing 10 and side margins of 5 give 150.
        fit.push_back(ToolbarFitItem{item.widget != nullptr ? ItemWidth(item.widget) : 0, item.rank});
    }
    const QMargins margins = row_->contentsMargins();
    const int width = ToolbarFit::Width(fit, std::vector<bool>(fit.size(), true), row_->spacing());
    return QSize(width + margins.left() + margins.right(), QWidget::sizeHint().height());
}

void ToolbarOverflowRow::finish() {
    more_ = new QToolButton(this);
    // Takes the row's object name as it is now, so the name must be set before finish().
    more_->setObjectName(objectName() + QStringLiteral("MoreButton"));
    more_->setAccessibleName(LocalizedString(QStringLiteral("More")));
    more_->setToolTip(LocalizedString(QStringLiteral("More")));
    more_->setText(QStringLiteral("\u00bb"));
    more_->setAutoRaise(true);
    more_->hide();
    row_->addWidget(more_);
    connect(more_, &QToolButton::clicked, this, [this] {
        // Built anew for each click and destroyed when this handler returns.
        std::unique_ptr<QMenu> menu = overflowMenu();
        CurrentMenuRunner().popUp(*menu, more_, QPoint(0, more_->height()));
    });
    refit();
}

std::unique_ptr<QMenu> ToolbarOverflowRow::overflowMenu() const {
    auto menu = std::make_unique<QMenu>();
    for (const Item& item : items_) {
        QWidget* widget = item.widget;
        // isHidden() is true only for a widget hidden itself, whereas isVisible() would also be
        // false when merely a parent is not shown. Items of rank 0 are never given up, so they are
        // never listed.
        if (widget == nullptr || !widget->isHidden() || item.rank == 0) {
            continue;
        }
        auto* button = qobject_cast<QAbstractButton*>(widget);
        QString title;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            title = label->text();
        } else if (button != nullptr) {
            // A button titled with a single glyph is named by its tooltip.
            title = button->text().size() > 1 || button->toolTip().isEmpty() ? button->text() : button->toolTip();
        } else {
            title = widget->toolTip();
        }
        if (title.isEmpty() || (button == nullptr && !item.trigger && qobject_cast<QLabel*>(widget) == nullptr)) {
            continue;  // nothing a menu item could do (a slider: the buttons beside it stay)
        }
        QAction* action = menu->addAction(title);
        action->setObjectName(widget->objectName());
        // A label without a trigger is listed for its text but cannot be picked.
        action->setEnabled(widget->isEnabled() && (button != nullptr || item.trigger));
        if (button != nullptr) {
            action->setIcon(button->icon());
            action->setCheckable(button->isCheckable());
            action->setChecked(button->isChecked());
        }
        // The action holds its own copy of the trigger and a guarded pointer, so it depends
        // neither on items_ staying in place nor on the button still existing. A trigger takes
        // precedence over the click.
        const std::function<void()> trigger = item.trigger;
        const QPointer<QAbstractButton> target(button);
        connect(action, &QAction::triggered, menu.get(), [trigger, target] {
            if (trigger) {
                trigger();
            } else if (target != nullptr) {
                target->click();
            }
        });
    }
    return menu;
}

void ToolbarOverflowRow::refit() {
    // Showing and hiding widgets can lead back here through layout or resize events; the flag
    // turns such nested calls into no-ops.
    if (more_ == nullptr || fitting_) {
        return;
    }
    fitting_ = true;
    std::vector<ToolbarFitItem> fit;
    for (const Item& item : items_) {
        // Measured from size hints, not present geometry, so a hidden item keeps its width in the
        // sum and can return when the row widens. A deleted widget counts as 0 and keeps its
        // place, so the indices of the result still match items_.
        fit.push_back(ToolbarFitItem{item.widget != nullptr ? ItemWidth(item.widget) : 0, item.rank});
    }
    const QMargins margins = row_->contentsMargins();
    const ToolbarFitResult result =
        ToolbarFit::Fit(fit, width() - margins.left() - margins.right(), row_->spacing(), ItemWidth(more_));
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].widget != nullptr) {
            items_[i].widget->setVisible(result.shown[i]);
        }
    }
    more_->setVisible(result.more);
    fitting_ = false;
}

void ToolbarOverflowRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refit();
}

bool ToolbarOverflowRow::event(QEvent* event) {
    // An item's new title changes its width.
    if (event->type() == QEvent::LayoutRequest) {
        refit();
    }
    return QWidget::event(event);
}
