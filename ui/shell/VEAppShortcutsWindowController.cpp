/*
 * Shows a dialog with a two-column grid of shortcut names and keys above a line that links to a
 * guide. The dialog is the collection view's delegate and answers from shortcutsArray_, so that
 * array has to be in place before the view reloads. Names are stored as given and localized when a
 * cell is made. Tooltips come from an event filter on the view's viewport.
 */
#include "shell/VEAppShortcutsWindowController.h"

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include "controls/ModalRunner.h"
#include "controls/WebLinks.h"
#include "shell/WebService.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"
#include "util/ViewConveniences.h"

namespace {

constexpr double kItemHeight = 30;

// Shows the tooltip of the field under the pointer: the name in the left half of a cell, the keys in
// the right half.
class ShortcutTips : public QObject {
public:
    // The view is the filter's parent and deletes it, so view_ needs no ownership here.
    explicit ShortcutTips(MouseTrackingCollectionView* view) : QObject(view), view_(view) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) {
            return QObject::eventFilter(watched, event);
        }
        auto* help = static_cast<QHelpEvent*>(event);
        // The filter sits on the viewport, so the event's position is already in viewport
        // coordinates.
        const std::optional<CVIndexPath> path = view_->indexPathForItemAt(help->pos());
        auto* item = path ? dynamic_cast<ShortcutCommandItem*>(view_->itemAtIndexPath(*path)) : nullptr;
        if (item == nullptr) {
            QToolTip::hideText();
            // Consumes the event, so no other tooltip appears between the cells or over an item of
            // another type.
            return true;
        }
        const QRect cell = view_->viewportRectForItem(*path);
        const bool name = help->pos().x() < cell.center().x();
        QToolTip::showText(help->globalPos(), name ? item->nameToolTip() : item->commandToolTip(), view_->viewport());
        return true;
    }

private:
    MouseTrackingCollectionView* view_;
};

}  // namespace

std::shared_ptr<VEAppShortcutObject> VEAppShortcutObject::shortcutWithName(const QString& name, const QString& keys) {
    return std::make_shared<VEAppShortcutObject>(name, keys);
}

void ShortcutCommandItem::setEntry(const QString& name, const QString& keys) {
    name_ = name;
    keys_ = keys;
}

void ShortcutCommandItem::paint(QPainter& painter, const QRectF& frame) {
    // Keeps the pen set here from leaking into whatever is drawn next with the same painter.
    painter.save();
    painter.setPen(NSColorFromHex(QStringLiteral("0xc2c2c2")));
    // The name takes 62 percent and the keys 38, with 8 free at the outer edges: in a frame 345
    // wide at x 0 the name runs from 8 to 213.9 and the keys from 213.9 to 337.
    const QRectF left(frame.x() + 8, frame.y(), frame.width() * 0.62 - 8, frame.height());
    const QRectF right(frame.x() + frame.width() * 0.62, frame.y(), frame.width() * 0.38 - 8, frame.height());
    const QFontMetrics metrics(painter.font());
    // Only the name is shortened with an ellipsis; the keys are drawn as they are. The metrics
    // come from the painter's own font, so the measured width matches the drawn one.
    painter.drawText(left, Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(name_, Qt::ElideRight, int(left.width())));
    painter.drawText(right, Qt::AlignVCenter | Qt::AlignRight, keys_);
    painter.restore();
}

VEAppShortcutsWindowController::VEAppShortcutsWindowController(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("VEAppShortcutsWindowController"));
    // Only the close button: no minimise or zoom.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(LocalizedString(QStringLiteral("Shortcuts")));
    CloseOnCloseKey(this);
    resize(760, 560);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, NSColorFromHex(QStringLiteral("0x1e1f24")));
    // Base is the role a scroll area's viewport normally fills with, so the grid matches the
    // window around it.
    palette.setColor(QPalette::Base, NSColorFromHex(QStringLiteral("0x1e1f24")));
    setPalette(palette);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    shortcutCollectionView_ = new MouseTrackingCollectionView(this);
    shortcutCollectionView_->setObjectName(QStringLiteral("shortcutCollectionView"));
    shortcutCollectionView_->setSelectable(false);
    shortcutCollectionView_->setFrameShape(QFrame::NoFrame);
    shortcutCollectionView_->collectionViewLayout()->setMinimumLineSpacing(0);
    shortcutCollectionView_->collectionViewLayout()->setMinimumInteritemSpacing(0);
    shortcutCollectionView_->viewport()->installEventFilter(new ShortcutTips(shortcutCollectionView_));
    column->addWidget(shortcutCollectionView_, 1);
    shortcutGuideView_ = new QLabel(this);
    shortcutGuideView_->setObjectName(QStringLiteral("shortcutGuideView"));
    shortcutGuideView_->setAlignment(Qt::AlignCenter);
    shortcutGuideView_->setTextFormat(Qt::RichText);
    shortcutGuideView_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    QFont font = shortcutGuideView_->font();
    font.setPixelSize(14);
    shortcutGuideView_->setFont(font);
    // The label does not open links by itself, as openExternalLinks is off by default; a click
    // arrives here and goes through the current opener.
    connect(shortcutGuideView_, &QLabel::linkActivated, this,
            [](const QString& link) { CurrentUrlOpener().openUrl(QUrl(link)); });
    column->addWidget(shortcutGuideView_);
    updateGuideLine();
    // Set last, when the layout and the guide line are ready. Until configureShortcuts() runs the
    // delegate reports no items.
    shortcutCollectionView_->setCollectionDelegate(this);
}

// The view is a child and is destroyed only in the base destructor, after shortcutsArray_ is gone.
// Clearing the delegate first keeps it from calling into a half-destroyed dialog.
VEAppShortcutsWindowController::~VEAppShortcutsWindowController() { shortcutCollectionView_->setCollectionDelegate(nullptr); }

void VEAppShortcutsWindowController::updateGuideLine() {
    const QString sentence =
        LocalizedString(QStringLiteral("To know how to use the shortcuts in detail, visit this guide >"));
    const QString phrase = LocalizedString(QStringLiteral("visit this guide >"));
    // indexOf() finds an empty phrase at 0, which would make a link without text, hence the -1.
    // With the English texts the phrase starts at 44.
    const int at = phrase.isEmpty() ? -1 : static_cast<int>(sentence.indexOf(phrase));
    const QString grey = QStringLiteral("<span style=\"color:#808080\">%1</span>");
    const QString guide = ShortcutsGuideLink();
    // Without a guide to visit the line, which promises one, is not shown.
    shortcutGuideView_->setVisible(!guide.isEmpty());
    // A translation whose sentence does not contain the phrase still shows its line, just without
    // a link.
    if (at < 0 || guide.isEmpty()) {
        guideLink_.clear();
        shortcutGuideView_->setText(grey.arg(sentence.toHtmlEscaped()));
        return;
    }
    guideLink_ = AppendTraceSuffix(guide, QStringLiteral("shortcuts"));
    // The pieces are escaped after the cut, because escaping first would shift the position found
    // above. Both values go into one arg() call: with two chained calls a "%2" inside the address,
    // as in "%2F", would be taken for the second placeholder.
    const QString html = sentence.left(at).toHtmlEscaped() + QStringLiteral("<a href=\"%1\" style=\"color:#808080\">%2</a>")
                                                                 .arg(guideLink_.toHtmlEscaped(), phrase.toHtmlEscaped()) +
                         sentence.mid(at + phrase.size()).toHtmlEscaped();
    shortcutGuideView_->setText(grey.arg(html));
}

void VEAppShortcutsWindowController::configureShortcuts(const QList<QVariantMap>& shortcuts) {
    std::vector<std::shared_ptr<VEAppShortcutObject>> entries;
    for (const QVariantMap& row : shortcuts) {
        // A missing key gives an empty string, so an incomplete row still takes up a cell.
        entries.push_back(VEAppShortcutObject::shortcutWithName(row.value(QStringLiteral("name")).toString(),
                                                                row.value(QStringLiteral("shortcut")).toString()));
    }
    // The new list must be in place before reloadData(), since the delegate methods read it.
    shortcutsArray_ = std::move(entries);
    shortcutCollectionView_->reloadData();
}

void VEAppShortcutsWindowController::showWindow(QWidget* over) {
    if (over != nullptr) {
        const QRect frame = over->frameGeometry();
        // Centres the dialog on the other window's frame: around (800, 500) a dialog of 760 by 560
        // goes to (420, 220). Without a window the position is left alone.
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    shortcutCollectionView_->reloadData();
    // Has to precede showing: a change of modality has no effect on a window already visible.
    setWindowModality(Qt::ApplicationModal);
    CurrentModalRunner().runModal(*this);
}

int VEAppShortcutsWindowController::numberOfItemsInSection(MouseTrackingCollectionView*, int) {
    return static_cast<int>(shortcutsArray_.size());
}

std::unique_ptr<MouseTrackingCollectionViewItem> VEAppShortcutsWindowController::itemForIndexPath(
    MouseTrackingCollectionView*, CVIndexPath path) {
    auto item = std::make_unique<ShortcutCommandItem>();
    // An index outside the list yields a blank item, not null. The sign is tested before the cast,
    // which would turn -1 into a huge number.
    if (path.item >= 0 && static_cast<size_t>(path.item) < shortcutsArray_.size()) {
        const VEAppShortcutObject& entry = *shortcutsArray_[static_cast<size_t>(path.item)];
        item->setEntry(LocalizedString(entry.scName()), entry.scKeyString());
    }
    return item;
}

std::optional<QSizeF> VEAppShortcutsWindowController::itemSizeForSection(MouseTrackingCollectionView* view, int) {
    // Makes two columns: a view 720 wide, as in the dialog's initial size, gives 345 each and
    // leaves 30 of the row free.
    return QSizeF(view->width() / 2.0 - 15, kItemHeight);
}

std::optional<QMarginsF> VEAppShortcutsWindowController::insetForSection(MouseTrackingCollectionView*, int) {
    return QMarginsF(0, 0, 0, 0);
}
