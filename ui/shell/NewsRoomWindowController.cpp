#include "shell/NewsRoomWindowController.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <initializer_list>
#include <QVBoxLayout>

#include "controls/ColorView.h"
#include "controls/LIconButton.h"
#include "controls/LSegmentControl.h"
#include "controls/MenuRunner.h"
#include "controls/MouseOverButton.h"
#include "controls/NewsImages.h"
#include "controls/WebLinks.h"
#include "shell/VEADItemCellView.h"
#include "shell/VEADTableRowView.h"
#include "shell/WebService.h"
#include "util/Localize.h"
#include "util/NSColorFromHex.h"
#include "util/NotificationCenter.h"
#include "util/ViewConveniences.h"

namespace {

constexpr int kRowHeight = VEADTableRowView::kRowHeight;

}  // namespace

NewsRoomWindowController::NewsRoomWindowController(QWidget* parent) : NewsRoomWindowController(Options(), parent) {}

NewsRoomWindowController::NewsRoomWindowController(Options options, QWidget* parent)
    : QWidget(parent, Qt::Window), options_(std::move(options)) {
    setObjectName(QStringLiteral("NewsRoomWindowController"));
    CloseOnCloseKey(this);
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(1000, 660);
    setMinimumSize(760, 480);
}

LADManager& NewsRoomWindowController::store() const {
    return options_.store != nullptr ? *options_.store : LADManager::defaultManager();
}

QString NewsRoomWindowController::CategoryOfSegment(int index) {
    switch (index) {
    case 1:
        return QStringLiteral("ads");
    case 2:
        return QStringLiteral("news");
    case 3:
        return QStringLiteral("tips");
    default:
        return {};
    }
}

QColor NewsRoomWindowController::BubbleColourOfSegment(int index) {
    switch (index) {
    case 2:
        return NSColorFromHex(QStringLiteral("0x259e43"));
    case 3:
        return NSColorFromHex(QStringLiteral("0x00aaff"));
    default:
        return NSColorFromHex(QStringLiteral("0xec2d29"));
    }
}

void NewsRoomWindowController::showWindow() {
    if (!loaded_) {
        windowDidLoad();
    }
    show();
    raise();
    activateWindow();
}

void NewsRoomWindowController::windowDidLoad() {
    loaded_ = true;
    setWindowTitle(LocalizedString(QStringLiteral("News Room")));
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::Highlight, QColor(0x39, 0x39, 0x39));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(dark);
    setAutoFillBackground(true);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("newsListColumn"));
    left->setFixedWidth(380);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    newsRoomTitleLabel_ = new QLabel(LocalizedString(QStringLiteral("News Room")), left);
    newsRoomTitleLabel_->setObjectName(QStringLiteral("newsRoomTitleLabel"));
    newsRoomTitleLabel_->setAlignment(Qt::AlignCenter);
    QFont heading = newsRoomTitleLabel_->font();
    heading.setPointSize(15);
    heading.setBold(true);
    newsRoomTitleLabel_->setFont(heading);
    column->addWidget(newsRoomTitleLabel_);
    newsListSeg_ = new VEADSegmentControl(left);
    newsListSeg_->setObjectName(QStringLiteral("newsListSeg"));
    newsListSeg_->setFixedHeight(56);
    column->addWidget(newsListSeg_);
    filterField_ = new QLineEdit(left);
    filterField_->setObjectName(QStringLiteral("filterField"));
    filterField_->setPlaceholderText(LocalizedString(QStringLiteral("Search")));
    filterField_->setClearButtonEnabled(true);
    QPalette white = filterField_->palette();
    white.setColor(QPalette::Text, Qt::white);
    filterField_->setPalette(white);
    column->addWidget(filterField_);
    newsListView_ = new QListWidget(left);
    newsListView_->setObjectName(QStringLiteral("newsListView"));
    newsListView_->setSelectionMode(QAbstractItemView::SingleSelection);
    newsListView_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    newsListView_->setFrameShape(QFrame::NoFrame);
    column->addWidget(newsListView_, 1);
    auto* bottom = new QWidget(left);
    bottom->setFixedHeight(30);
    markAllReadButton_ = new QPushButton(LocalizedString(QStringLiteral("Mark all as read")), bottom);
    markAllReadButton_->setObjectName(QStringLiteral("markAllReadButton"));
    markAllReadButton_->setFlat(true);
    column->addWidget(bottom);
    row->addWidget(left);

    webviewContainerView_ = new QWidget(this);
    webviewContainerView_->setObjectName(QStringLiteral("webviewContainerView"));
    auto* right = new QVBoxLayout(webviewContainerView_);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(8, 4, 8, 4);
    bar->addStretch(1);
    refreshButton_ = new QPushButton(LocalizedString(QStringLiteral("Reload")), webviewContainerView_);
    refreshButton_->setObjectName(QStringLiteral("refreshButton"));
    favoriteButton_ = new MouseOverButton(webviewContainerView_);
    favoriteButton_->setObjectName(QStringLiteral("favoriteButton"));
    favoriteButton_->setCheckable(true);
    favoriteButton_->setFixedSize(24, 24);
    moreButton_ = new QPushButton(QStringLiteral("\u2026"), webviewContainerView_);
    moreButton_->setObjectName(QStringLiteral("moreButton"));
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{refreshButton_, favoriteButton_, moreButton_}) {
        bar->addWidget(button);
    }
    right->addLayout(bar);
    pgColorView_ = new ProgressColorView(webviewContainerView_);
    pgColorView_->setObjectName(QStringLiteral("pgColorView"));
    pgColorView_->setFixedHeight(2);
    pgColorView_->setForegroundColor(NSColorFromHex(QStringLiteral("0x259e43")));
    right->addWidget(pgColorView_);
    webview_ = new NewsPageView(webviewContainerView_, options_.page);
    right->addWidget(webview_, 1);
    row->addWidget(webviewContainerView_, 1);

    connect(markAllReadButton_, &QPushButton::clicked, this, &NewsRoomWindowController::markAllNewsAsRead);
    connect(favoriteButton_, &QPushButton::clicked, this, &NewsRoomWindowController::markCurrentItemAsFavorite);
    connect(refreshButton_, &QPushButton::clicked, this, &NewsRoomWindowController::reloadWebview);
    connect(moreButton_, &QPushButton::clicked, this, &NewsRoomWindowController::moreOptionClicked);
    connect(filterField_, &QLineEdit::textChanged, this, &NewsRoomWindowController::controlTextDidChange);
    connect(newsListView_, &QListWidget::itemSelectionChanged, this,
            &NewsRoomWindowController::tableViewSelectionDidChange);
    connect(webview_, &NewsPageView::progressChanged, this,
            [this](double fraction) { pgColorView_->updateProgress(fraction * 100.0); });
    const QPointer<NewsRoomWindowController> guard(this);
    newsListSeg_->selectBlock = [guard](int index, const QString&) {
        if (guard) {
            guard->updateSegmentControlIndex(index);
        }
    };

    fetchDataSource();
    originURL_ = !options_.homePage.isEmpty() ? options_.homePage : HomePageLink();
    if (originURL_.isEmpty()) {
        originURL_ = QStringLiteral("about:blank");
    }
    QTimer::singleShot(0, this, [this] { updateSegmentBubble(); });
    reloadTable();
    LocalizeButtonsInView(this, true);

    // The mark-all-read button: its title's width in the 11-point face plus 20, 13 high, its right
    // edge 8 inside its bar.
    QFont small = markAllReadButton_->font();
    small.setPointSize(11);
    markAllReadButton_->setFont(small);
    const int width = QFontMetrics(small).horizontalAdvance(markAllReadButton_->text()) + 20;
    markAllReadButton_->setGeometry(380 - 8 - width, 8, width, 13);
    newsListSeg_->setMinimumWidth(static_cast<int>(std::ceil(newsListSeg_->minControlWidth())));
    updateFavoriteButtonImage();

    if (!currentDataSource_.isEmpty()) {
        originURL_ = currentDataSource_.first()->adLink;
        selectRow(0);  // opens the item as any selection does
    } else {
        webview_->loadAddress(originURL_);
    }
}

void NewsRoomWindowController::fetchDataSource() {
    if (listIndex_ >= 4) {
        currentDataSource_ = store().allFavoriteAdvertisments();
    } else {
        currentDataSource_ = store().advertismentsOfCategory(CategoryOfSegment(static_cast<int>(listIndex_)), filterKeyword_);
    }
}

int NewsRoomWindowController::unreadItemInArray(const NewsList& items) {
    int count = 0;
    for (const LAdvertismentPtr& item : items) {
        count += item->isUnread ? 1 : 0;
    }
    return count;
}

void NewsRoomWindowController::updateSegmentBubble() {
    if (newsListSeg_ == nullptr) {
        return;
    }
    for (int index = 0; index <= 4; ++index) {
        const NewsList items = index == 4 ? store().allFavoriteAdvertisments()
                                          : store().advertismentsOfCategory(CategoryOfSegment(index), QString());
        newsListSeg_->setBubble(unreadItemInArray(items), BubbleColourOfSegment(index), index);
    }
}

void NewsRoomWindowController::updateFavoriteButtonImage() {
    if (favoriteButton_ == nullptr) {
        return;
    }
    const bool on = favoriteButton_->isChecked();
    const QString name = on ? QStringLiteral("VEADUnfavorite") : QStringLiteral("VEADFavorite");
    favoriteButton_->setImage(NewsImage(name + QStringLiteral("Nor")));
    favoriteButton_->setMouseoverImage(NewsImage(name + QStringLiteral("On")));
    favoriteButton_->setAlternateImage(NewsImage(name + QStringLiteral("Down")));
    favoriteButton_->setProperty("imageName", name);
}

void NewsRoomWindowController::makeRow(const LAdvertismentPtr& item, QListWidgetItem* entry) {
    auto* row = new VEADTableRowView(&store());
    row->cellView()->setupCellViewWithItem(item);
    // The window hears of a row's favourite press (weakly held).
    const QPointer<NewsRoomWindowController> guard(this);
    row->cellView()->setFavoriteChangeBlock([guard](const LAdvertismentPtr& changed) {
        if (guard) {
            guard->favoriteChanged(changed);
        }
    });
    row->placeInList(newsListView_, entry);
    entry->setSizeHint(QSize(entry->sizeHint().width(), kRowHeight));
}

void NewsRoomWindowController::reloadTable() {
    reloading_ = true;
    // The rows go before their list items: a row follows its item's selection until it is deleted,
    // and the list would only delete it later.
    for (int row = newsListView_->count() - 1; row >= 0; --row) {
        QListWidgetItem* entry = newsListView_->item(row);
        QWidget* widget = newsListView_->itemWidget(entry);
        newsListView_->removeItemWidget(entry);
        delete widget;
    }
    newsListView_->clear();
    for (const LAdvertismentPtr& item : currentDataSource_) {
        makeRow(item, new QListWidgetItem(newsListView_));
    }
    reloading_ = false;
}

void NewsRoomWindowController::reloadRow(int row) {
    if (auto* widget = qobject_cast<VEADTableRowView*>(rowWidget(row)); widget != nullptr && row < currentDataSource_.size()) {
        widget->cellView()->setupCellViewWithItem(currentDataSource_[row]);
    }
}

QWidget* NewsRoomWindowController::rowWidget(int row) const {
    if (newsListView_ == nullptr || row < 0 || row >= newsListView_->count()) {
        return nullptr;
    }
    return newsListView_->itemWidget(newsListView_->item(row));
}

void NewsRoomWindowController::pressRowFavorite(int row) {
    if (auto* widget = qobject_cast<VEADTableRowView*>(rowWidget(row))) {
        widget->cellView()->favButton()->click();
    }
}

int NewsRoomWindowController::selectedRow() const {
    if (newsListView_ == nullptr) {
        return -1;
    }
    const QList<QListWidgetItem*> selected = newsListView_->selectedItems();
    return selected.isEmpty() ? -1 : newsListView_->row(selected.first());
}

void NewsRoomWindowController::selectRow(int row) {
    if (newsListView_ != nullptr && row >= 0 && row < newsListView_->count()) {
        newsListView_->setCurrentRow(row);
    }
}

void NewsRoomWindowController::tableViewSelectionDidChange() {
    if (reloading_) {
        return;
    }
    const int row = selectedRow();
    if (row < 0 || row >= currentDataSource_.size()) {
        return;
    }
    const LAdvertismentPtr item = currentDataSource_[row];
    store().markItemAsRead(*item);
    originURL_ = item->adLink;
    webview_->loadAddress(originURL_);
    updateSegmentBubble();
    reloadRow(row);
    favoriteButton_->setChecked(item->isFavorite);
    updateFavoriteButtonImage();
}

void NewsRoomWindowController::favoriteChanged(const LAdvertismentPtr& item) {
    const int row = selectedRow();
    if (row >= 0 && row < currentDataSource_.size() && currentDataSource_[row].get() == item.get()) {
        favoriteButton_->setChecked(item->isFavorite);
        updateFavoriteButtonImage();
    }
}

void NewsRoomWindowController::markAllNewsAsRead() {
    for (const LAdvertismentPtr& item : currentDataSource_) {
        store().markItemAsRead(*item);
    }
    updateSegmentBubble();
    fetchDataSource();
    reloadTable();
}

void NewsRoomWindowController::markCurrentItemAsFavorite() {
    const int row = selectedRow();
    if (row >= 0 && row < currentDataSource_.size()) {
        const LAdvertismentPtr item = currentDataSource_[row];
        store().markItemAsFavorite(*item);
        reloadRow(row);
        favoriteButton_->setChecked(item->isFavorite);
    }
    updateFavoriteButtonImage();
}

void NewsRoomWindowController::moreOptionClicked() {
    QMenu menu(this);
    QAction* open = menu.addAction(LocalizedString(QStringLiteral("Open in browser")));
    connect(open, &QAction::triggered, this, &NewsRoomWindowController::openInDefaultBrowserAction);
    const QPoint at = moreButton_->mapFromGlobal(QCursor::pos());
    CurrentMenuRunner().popUp(menu, moreButton_, at);
}

void NewsRoomWindowController::openInDefaultBrowserAction() {
    OpenLinkClick(originURL_, QStringLiteral("adui"));
}

void NewsRoomWindowController::reloadWebview() {
    webview_->reloadPage();
}

void NewsRoomWindowController::cancel() {
    close();
}

void NewsRoomWindowController::controlTextDidChange(const QString& text) {
    filterKeyword_ = text;
    fetchDataSource();
    reloadTable();
}

void NewsRoomWindowController::updateSegmentControlIndex(int index) {
    if (index == listIndex_) {
        return;
    }
    listIndex_ = index;
    fetchDataSource();
    reloadTable();
}

void NewsRoomWindowController::closeEvent(QCloseEvent* event) {
    closeScreenshot_ = grab().toImage();
    const QImage snapshot = closeScreenshot_;
    const QRect frame = frameGeometry();
    QWidget::closeEvent(event);
    QTimer::singleShot(0, qApp, [snapshot, frame] {
        NotificationCenter::defaultCenter().post(QStringLiteral("NewsWindowWillClose"), nullptr,
                                                 {{QStringLiteral("snapshot"), snapshot}, {QStringLiteral("frame"), frame}});
    });
}
