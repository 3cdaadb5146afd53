/*
 * Runs the category list and the pane area as one modal dialog around selectedRow_. A selection
 * change writes selectedRow_, after which reloadData reconfigures the cells and
 * displayProperSettingView swaps the pane. showWindow blocks in the modal runner, and closing
 * passes through done, where windowWillClose lets the panes store their settings. The stored_
 * flag, cleared by showWindow, keeps that to one round per showing.
 */
#include "shell/PWKPreferenceWindowController.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <utility>

#include "controls/ModalRunner.h"
#include "controls/ScreenFit.h"
#include "controls/UiHelpers.h"
#include "shell/PWKPreferenceTitleView.h"
#include "util/Localize.h"
#include "util/ViewConveniences.h"

namespace {

// The cells draw the selection themselves: the list paints no item background or highlight.
class NoHighlightDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}
};

QColor WindowColor() { return QColor(0x2D, 0x2D, 0x2D); }

// Sets both roles because a plain widget fills itself with Window while an item view's viewport
// uses Base.
void FillWith(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace

PWKPreferenceWindowController::PWKPreferenceWindowController(std::vector<PWKPreferenceObject> preferences,
                                                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint),
      preferences_(std::move(preferences)),
      titleLabel_(new QLabel(this)),
      preferenceList_(new QListWidget(this)),
      prefereceDetailContainerView_(new QWidget(this)) {
    setObjectName(QStringLiteral("PWKPreferenceWindowController"));
    setModal(true);
    CloseOnCloseKey(this);
    FillWith(this, WindowColor());

    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setText(QStringLiteral("Preferences"));
    titleLabel_->setTextFormat(Qt::PlainText);
    QFont headingFont = titleLabel_->font();
    headingFont.setPixelSize(18);
    titleLabel_->setFont(headingFont);
    QPalette headingPalette = titleLabel_->palette();
    headingPalette.setColor(QPalette::WindowText, QColor(0xE6, 0xE6, 0xE6));
    titleLabel_->setPalette(headingPalette);

    preferenceList_->setObjectName(QStringLiteral("preferenceList"));
    preferenceList_->setFixedWidth(kListWidth);
    preferenceList_->setFrameShape(QFrame::NoFrame);
    preferenceList_->setSelectionMode(QAbstractItemView::SingleSelection);
    preferenceList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list does not take ownership of a delegate, so the delegate is made a child of the list
    // to be deleted with it.
    preferenceList_->setItemDelegate(new NoHighlightDelegate(preferenceList_));
    preferenceList_->setFocusPolicy(Qt::NoFocus);
    FillWith(preferenceList_, WindowColor());
    FillWith(preferenceList_->viewport(), WindowColor());

    prefereceDetailContainerView_->setObjectName(QStringLiteral("prefereceDetailContainerView"));
    FillWith(prefereceDetailContainerView_, PWKPreferenceTitleView::tabColor());
    // The panes belong to the window from now on; the unseen ones wait hidden in the pane area.
    for (const PWKPreferenceObject& preference : preferences_) {
        // A descriptor may hold no pane, or one already deleted. Its row still appears in the
        // list, but it has nothing to show or store.
        if (PreferenceBaseViewController* pane = preference.preferenceViewController()) {
            pane->setParent(prefereceDetailContainerView_);
            pane->hide();
        }
    }

    auto* list = new QVBoxLayout();
    list->setContentsMargins(0, 16, 0, 0);
    list->setSpacing(12);
    auto* heading = new QHBoxLayout();
    heading->setContentsMargins(18, 0, 0, 0);
    heading->addWidget(titleLabel_);
    list->addLayout(heading);
    list->addWidget(preferenceList_, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(list);
    layout->addWidget(prefereceDetailContainerView_, 1);
    // 200 for the list plus 620 for the pane area makes the window 820 wide and 560 high.
    resize(kListWidth + kPaneAreaWidth, kPaneAreaHeight);

    connect(preferenceList_, &QListWidget::itemSelectionChanged, this,
            &PWKPreferenceWindowController::tableViewSelectionDidChange);
    windowDidLoad();
}

PWKPreferenceWindowController::~PWKPreferenceWindowController() = default;

// Creates one cell per descriptor, in the same order, so that a list row is also an index into
// preferences_. The first pane is shown by a direct call, because selectListRow blocks the signal
// that would otherwise bring it up.
void PWKPreferenceWindowController::windowDidLoad() {
    setWindowTitle(LocalizedString(QStringLiteral("Preferences")));
    for (int row = 0; row < static_cast<int>(preferences_.size()); ++row) {
        auto* item = new QListWidgetItem(preferenceList_);
        item->setSizeHint(QSize(kListWidth, kRowHeight));
        // The cell is created without a parent because setItemWidget hands it to the list.
        preferenceList_->setItemWidget(item, new PWKPreferenceTitleView());
    }
    reloadData();
    displayProperSettingView();
    selectListRow(0);
    LocalizeTextField(titleLabel_);
}

// Rewrites the flag, icon and title of the row's existing cell on every call, so it is more than a
// lookup. item() answers null for a negative row or one past the end, which means the cast to
// size_t below is reached only with a valid index.
PWKPreferenceTitleView* PWKPreferenceWindowController::viewForRow(int row) {
    QListWidgetItem* item = preferenceList_->item(row);
    if (item == nullptr || row >= static_cast<int>(preferences_.size())) {
        return nullptr;
    }
    auto* cell = qobject_cast<PWKPreferenceTitleView*>(preferenceList_->itemWidget(item));
    if (cell == nullptr) {
        return nullptr;
    }
    const PWKPreferenceObject& preference = preferences_[static_cast<std::size_t>(row)];
    const bool selected = row == selectedRow_;
    cell->setSelected(selected);
    cell->iconView()->setPixmap(selected ? preference.preferenceHighlightedIcon() : preference.preferenceIcon());
    const std::optional<QString>& title = preference.preferenceTitle();
    cell->titleLabel()->setText(StringOrEmpty(title ? &*title : nullptr));
    return cell;
}

// update() is requested for each cell because setSelected changes the flag without repainting. The
// cell that lost the selection needs this as much as the one that gained it.
void PWKPreferenceWindowController::reloadData() {
    for (int row = 0; row < preferenceList_->count(); ++row) {
        if (PWKPreferenceTitleView* cell = viewForRow(row)) {
            cell->update();
        }
    }
}

// Selects a row without announcing it. With the signal unblocked, restoring a lost selection would
// enter tableViewSelectionDidChange again and reload the list and pane a second time.
void PWKPreferenceWindowController::selectListRow(int row) {
    QListWidgetItem* item = preferenceList_->item(row);
    if (item == nullptr) {
        return;
    }
    const QSignalBlocker quiet(preferenceList_);
    preferenceList_->setCurrentItem(item);
    item->setSelected(true);
    preferenceList_->viewport()->update();
}

void PWKPreferenceWindowController::tableViewSelectionDidChange() {
    const QList<QListWidgetItem*> chosen = preferenceList_->selectedItems();
    if (chosen.isEmpty()) {
        // A click that left the list without a selection: the shown pane stays, and so does its row.
        selectListRow(selectedRow_);
        return;
    }
    // Single selection leaves at most one item, so the first is the whole choice. selectedRow_
    // must be written before the reload, since viewForRow and displayProperSettingView both read
    // it.
    selectedRow_ = preferenceList_->row(chosen.first());
    managedTableViewSelection();
}

void PWKPreferenceWindowController::managedTableViewSelection() {
    reloadData();
    displayProperSettingView();
}

// Hides the other panes before showing the chosen one. Hidden panes stay children of the pane area
// and keep what the user entered until they are asked to store it. With no descriptors, row 0
// fails the range check and nothing happens; a row without a live pane leaves the area empty.
void PWKPreferenceWindowController::displayProperSettingView() {
    if (selectedRow_ < 0 || selectedRow_ >= static_cast<int>(preferences_.size())) {
        return;
    }
    PreferenceBaseViewController* shown = preferences_[static_cast<std::size_t>(selectedRow_)].preferenceViewController();
    for (const PWKPreferenceObject& preference : preferences_) {
        PreferenceBaseViewController* pane = preference.preferenceViewController();
        if (pane != nullptr && pane != shown) {
            pane->hide();
        }
    }
    if (shown == nullptr) {
        return;
    }
    // setParent hides a widget, so it has to come before show().
    if (shown->parentWidget() != prefereceDetailContainerView_) {
        shown->setParent(prefereceDetailContainerView_);
    }
    // Its top edge meets the top of the pane area; x and size stay.
    shown->move(shown->x(), 0);
    shown->show();
}

// For a parent at (100, 50) of 1280 by 800 and a window of 820 by 560, the origin is (100 + 230,
// 50 + 120) = (330, 170). A window larger than the parent gets a negative offset and overhangs it
// on both sides.
QPoint PWKPreferenceWindowController::CenteredOrigin(const QRect& parent, const QSize& window) {
    return QPoint(parent.x() + (parent.width() - window.width()) / 2,
                  parent.y() + (parent.height() - window.height()) / 2);
}

void PWKPreferenceWindowController::showWindow(QWidget* sender) {
    if (sender != nullptr) {
        move(CenteredOrigin(sender->window()->geometry(), size()));
    }
    FitWindowToScreen(this);
    // Cleared before each run; otherwise a second showing would close without storing anything.
    stored_ = false;
    // The window may be deleted while the modal loop runs, so the guard is tested before any
    // member is read afterwards.
    const QPointer<PWKPreferenceWindowController> guard(this);
    CurrentModalRunner().runModal(*this);
    if (guard && !stored_) {
        // A runner that answered without closing the window: the window is over all the same.
        windowWillClose();
    }
}

void PWKPreferenceWindowController::cancel() { close(); }

// Goes by the action's object name, with or without the trailing colon, so the visible menu text
// plays no part. A null item counts as allowed.
bool PWKPreferenceWindowController::validateMenuItem(const QAction* item) const {
    if (item == nullptr) {
        return true;
    }
    const QString name = item->objectName();
    return name != QStringLiteral("MyTerminate") && name != QStringLiteral("MyTerminate:");
}

void PWKPreferenceWindowController::windowWillClose() {
    if (stored_) {
        return;
    }
    // Set before the loop, so a pane that causes another close while storing cannot start a second
    // round.
    stored_ = true;
    for (const PWKPreferenceObject& preference : preferences_) {
        if (PreferenceBaseViewController* pane = preference.preferenceViewController()) {
            pane->storeSetting();
        }
    }
}

// Closing the visible dialog, accepting it and rejecting it all arrive here. The panes store
// before QDialog::done hides the window and ends the modal loop, so their settings are written by
// the time showWindow returns.
void PWKPreferenceWindowController::done(int result) {
    windowWillClose();
    QDialog::done(result);
}
