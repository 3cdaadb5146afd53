#include "controls/PopupListWidth.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace {

// Wider than any least width a style gives a menu item, so that the delegate's answer less this
// is what it adds beside the text.
constexpr int kPopupListProbeRoom = 1000;

}  // namespace

int PopupListItemNeed(const QComboBox* popup, int index) {
    const QAbstractItemView* list = popup->view();
    const QFontMetrics metrics(list->font());
    const int text = metrics.horizontalAdvance(popup->itemText(index));
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.font = list->font();
    option.rect = QRect(0, 0, text + kPopupListProbeRoom, metrics.height());
    const QModelIndex item = popup->model()->index(index, popup->modelColumn(), popup->rootModelIndex());
    const int hint = list->itemDelegate()->sizeHint(option, item).width();
    // A delegate that sizes from the text itself answers less than the probe room.
    return hint >= option.rect.width() ? hint - kPopupListProbeRoom : std::max(text, hint);
}

void FitPopupListToItems(QComboBox* popup) {
    if (popup == nullptr) {
        return;
    }
    QAbstractItemView* list = popup->view();
    int widest = 0;
    for (int i = 0; i < popup->count(); ++i) {
        widest = std::max(widest, PopupListItemNeed(popup, i));
    }
    int extra = 2 * list->frameWidth();
    if (popup->count() > popup->maxVisibleItems()) {
        extra += list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list->verticalScrollBar());
    }
    int width = widest + extra;
    if (const QScreen* screen = popup->screen()) {
        width = std::min(width, screen->availableGeometry().width());
    }
    list->setMinimumWidth(width);
}
