// The colour editor's LUT browser: the four groups of LUTs (three catalogue groups and the user's
// favourites) in one list, choosing the clip's LUT, favourites, removal, the new-marks of imported
// LUTs, the import itself with its sheet, and the histogram under the list.
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "bridge/VideoPropertyMgrWrapper.h"
#include "controls/SegmentControl.h"
#include "subeditors/colour/ColorPanelRules.h"
#include "subeditors/colour/HistogramView.h"
#include "subeditors/colour/VCColorLutLoadController.h"
#include "subeditors/colour/VColorViewController.h"
#include "util/Localize.h"

namespace {

// Thumbnails named by the catalogue are pictures of a few hundred points: larger files or
// pictures are not decoded.
constexpr qint64 kThumbnailMaxBytes = 8 * 1024 * 1024;
// Checked against the size the picture's header reports, so an oversized picture is refused before
// its pixels are decoded.
constexpr int kThumbnailMaxSide = 4096;
// In megabytes, the unit of QImageReader's allocation limit. A picture of the largest allowed side
// at four bytes a pixel, 4096 x 4096 x 4, comes to exactly 64 MB.
constexpr int kThumbnailAllocationMb = 64;
const QSize kThumbnailBox(192, 128);

// One slot for the whole program, shared by every editor. An empty function in it means that the
// program's own open dialog is used. There is no lock around it.
VColorViewController::LutFileChooser& ChooserSlot() {
    static VColorViewController::LutFileChooser chooser;
    return chooser;
}

// Blocks until the dialog closes; a cancelled dialog gives an empty list, which onAddLutAction
// treats as nothing to import.
QStringList OpenDialogChooser(QWidget* parent, const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, caption, QString(), filter);
}

// The picture of the "None" cell: a dark card crossed by a slash.
QPixmap NoneImage() {
    // Built on the first call and kept. A QPixmap needs the running GUI application, so it can't
    // be a namespace constant that is made before main().
    static const QPixmap image = [] {
        QPixmap p(96, 64);
        p.fill(QColor(0x2a, 0x2a, 0x2a));
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 3));
        painter.drawEllipse(QPointF(48, 32), 16, 16);
        // The ends lie 11 points from the centre (48, 32) both ways, about 15.6 along the
        // diagonal, so the slash just reaches the circle of radius 16.
        painter.drawLine(QPointF(37, 43), QPointF(59, 21));
        return p;
    }();
    return image;
}

// The picture of a LUT without a thumbnail of its own.
QPixmap UserLutIcon() {
    static const QPixmap image = [] {
        QPixmap p(96, 64);
        QPainter painter(&p);
        QLinearGradient gradient(0, 0, 96, 64);
        gradient.setColorAt(0, QColor(0x3a, 0x5a, 0x8a));
        gradient.setColorAt(1, QColor(0x8a, 0x4a, 0x3a));
        // Covers the whole pixmap, which starts with undefined contents.
        painter.fillRect(p.rect(), gradient);
        painter.setPen(Qt::white);
        QFont font;
        font.setPixelSize(18);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(p.rect(), Qt::AlignCenter, QStringLiteral("LUT"));
        return p;
    }();
    return image;
}

// The catalogue's category name for a zero-based group: 0 gives "group1", 2 gives "group3". The
// Favorite group has no such name, so callers map it to group 0 before they come here.
QString GroupName(int group) { return QStringLiteral("group%1").arg(group + 1); }

// Compares IDs exactly, letter case included, and answers the first match or -1. The index counts
// the "None" entry at 0, so it can be used directly as an index of the shown list.
int IndexOf(const VColorViewController::LutList& list, const QString& name) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i]->lutID == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

VColorViewController::LutFileChooser VColorViewController::installLutFileChooser(LutFileChooser chooser) {
    // The old chooser is moved out before the new one goes in, so a caller can hand it back later
    // to restore the earlier state.
    LutFileChooser previous = std::move(ChooserSlot());
    ChooserSlot() = std::move(chooser);
    return previous;
}

QString VColorViewController::lutFileFilter() {
    // What the catalogue imports, in any letter case.
    return LocalizedString(QStringLiteral("LUT Files")) + QStringLiteral(" (*.[cC][uU][bB][eE] *.3[dD][lL])");
}

// ---------------------------------------------------------------------------------------------
// The pane

QWidget* VColorViewController::buildLutPane(QWidget* parent) {
    // Builds the pane from top to bottom: group switch, list, add row, histogram. It fills no
    // lists; InitLut does that and needs the widgets made here.
    auto* pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("lutPane"));
    pane->setMinimumWidth(colorpanel::kFirstPaneMin);
    pane->setMaximumWidth(colorpanel::kFirstPaneMax);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    lutGroupControl_ = new SegmentControl(pane);
    lutGroupControl_->setObjectName(QStringLiteral("lutGroupControl"));
    lutGroupControl_->setTitles({LocalizedString(QStringLiteral("Lifestyle")), LocalizedString(QStringLiteral("Portrait")),
                                 LocalizedString(QStringLiteral("Landscape")), LocalizedString(QStringLiteral("Favorite"))});
    lutGroupControl_->setAlignType(0);
    lutGroupControl_->setAlignSize(-1);
    lutGroupControl_->setHighlightType(3);
    lutGroupControl_->setBkgrdColor(QColor());
    lutGroupControl_->setDrawSelectBackground(true);
    lutGroupControl_->setSelectColor(QColor::fromRgbF(0.27f, 0.27f, 0.27f, 0.2f));
    lutGroupControl_->EnableMouseTracking(true);
    lutGroupControl_->setSelection(0);
    lutGroupControl_->setFixedHeight(26);
    // Set after the initial selection: the action uses the list, the add button and the notice,
    // which are still null at this point.
    lutGroupControl_->setAction([this] { onLutGroupChangeAction(); });
    lutGroupControl_->installEventFilter(this);
    layout->addWidget(lutGroupControl_);

    lutListHolder_ = new QWidget(pane);
    lutListHolder_->setObjectName(QStringLiteral("lutListHolder"));
    auto* holderLayout = new QVBoxLayout(lutListHolder_);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    lutCollectionView_ = new LutCollectionView(lutListHolder_);
    lutCollectionView_->setObjectName(QStringLiteral("lutCollectionView"));
    lutCollectionView_->setStyleSheet(QStringLiteral("QListView { background: #1e1e1e; }"));
    lutCollectionView_->setCollectionDelegate(this);
    // Asked each time rather than set once, so the list follows the flag as it changes. While a
    // chosen LUT is being prepared, the list refuses another choice, and shouldSelectItems refuses
    // it by the same flag.
    lutCollectionView_->setSelectionLocked([this] { return compileLut_->load(); });
    holderLayout->addWidget(lutCollectionView_);
    lutListHolder_->installEventFilter(this);
    layout->addWidget(lutListHolder_, 1);

    // A child of the list's holder but not part of its layout, so it floats over the list.
    // placeNoFavorateView sizes and centres it by hand.
    noFavorateView_ = new QWidget(lutListHolder_);
    noFavorateView_->setObjectName(QStringLiteral("noFavorateView"));
    auto* noticeLayout = new QVBoxLayout(noFavorateView_);
    auto* notice = new QLabel(LocalizedString(QStringLiteral("No favorite LUTs yet")), noFavorateView_);
    notice->setAlignment(Qt::AlignCenter);
    auto* hint = new QLabel(LocalizedString(QStringLiteral("Click the star of a LUT to add it here")), noFavorateView_);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #808080;"));
    noticeLayout->addWidget(notice);
    noticeLayout->addWidget(hint);
    noFavorateView_->hide();

    auto* addRow = new QHBoxLayout();
    addLutButton_ = new QPushButton(QStringLiteral("+"), pane);
    addLutButton_->setObjectName(QStringLiteral("addLutButton"));
    addLutButton_->setFixedSize(24, 24);
    // A click on the button leaves the keyboard focus where it was.
    addLutButton_->setFocusPolicy(Qt::NoFocus);
    addLutMsgLabel_ = new QLabel(LocalizedString(QStringLiteral("Add LUT")), pane);
    addLutMsgLabel_->setObjectName(QStringLiteral("addLutMsgLabel"));
    // The caption is part of the button: a click on it adds LUTs as "+" does.
    addLutMsgLabel_->setCursor(Qt::PointingHandCursor);
    addLutMsgLabel_->installEventFilter(this);
    addRow->addWidget(addLutButton_);
    addRow->addWidget(addLutMsgLabel_);
    addRow->addStretch(1);
    layout->addLayout(addRow);
    connect(addLutButton_, &QPushButton::clicked, this, [this] { onAddLutAction(); });

    histResult_ = new _HistogramView(pane);
    histResult_->setFixedHeight(110);
    layout->addWidget(histResult_);
    return pane;
}

// ---------------------------------------------------------------------------------------------
// The lists

void VColorViewController::InitLut() {
    // The favourites are rebuilt below from the catalogue's own flags, so no delayed removal is
    // left to do.
    lutFavChangedFlag_ = false;
    // Pictures are cached for one rebuild only; a file that changed on disk, or could not be read
    // before, gets another chance here.
    thumbnails_.clear();
    // Without a property manager the lists hold nothing but "None", so the browser still works
    // before editing starts.
    const QList<VideoLutWrapper> all = propertyMgr_ != nullptr ? propertyMgr_->allLuts() : QList<VideoLutWrapper>();
    LutList lists[4];
    for (LutList& list : lists) {
        list.reserve(all.size() + 1);
    }
    for (const VideoLutWrapper& lut : all) {
        // One shared entry goes into each list the LUT belongs to. A star or new-mark changed
        // through one group therefore shows in the others without a search. A LUT in group1 and
        // group3 that is also a favourite has one entry in three lists.
        auto entry = std::make_shared<VideoLutWrapper>(lut);
        entry->newitem = isNewLutItem(entry->lutID);
        for (int g = 0; g < 3; ++g) {
            if (entry->categories.contains(GroupName(g))) {
                lists[g].push_back(entry);
            }
        }
        if (entry->favorite) {
            lists[kFavoriteGroup].push_back(entry);
        }
    }
    for (LutList& list : lists) {
        // Plain character order: "W..." < "Z..." < "a...".
        std::stable_sort(list.begin(), list.end(),
                         [](const LutEntry& a, const LutEntry& b) { return a->lutID.compare(b->lutID) < 0; });
        // Inserted after the sort so that "None" stays at index 0 whatever the other names are;
        // didSelectItems relies on that position.
        list.insert(0, std::make_shared<VideoLutWrapper>(VideoLutWrapper::NoneObject()));
    }
    lutGroup1_ = lists[0];
    lutGroup2_ = lists[1];
    lutGroup3_ = lists[2];
    lutFavGroup_ = lists[3];
    onLutGroupChangeAction();
}

// True only during the rebuild that endLutImport starts, as the list of names is set just around
// that call. Other rebuilds give every entry a cleared mark.
bool VColorViewController::isNewLutItem(const QString& name) const {
    return currLutNewItems_.has_value() && currLutNewItems_->contains(name);
}

// An unknown group gives the first list. The reference follows the member, so its contents change
// when InitLut or a favourite change runs; copy the list or the entry to keep it across such a
// call.
const VColorViewController::LutList& VColorViewController::getCurrentDataSourceAt(int group) const {
    switch (group) {
        case 1: return lutGroup2_;
        case 2: return lutGroup3_;
        case kFavoriteGroup: return lutFavGroup_;
        default: return lutGroup1_;
    }
}

const VColorViewController::LutList& VColorViewController::getCurrentDataSource() const {
    return getCurrentDataSourceAt(selectedLutGroup());
}

int VColorViewController::selectedLutGroup() const { return std::clamp(lutGroupControl_->selection(), 0, 3); }

void VColorViewController::onLutGroupChangeAction() {
    // Favourites switched off inside the Favorite group leave it now, before the list reads its
    // counts, so the shown group never holds them.
    handleFavoriteSourceChanged();
    // The reload comes before the selection below, which is checked against the item count of the
    // group now shown.
    lutCollectionView_->reloadWithoutLossSelection();
    const LutList& list = getCurrentDataSource();
    QString current = propertyMgr_ != nullptr ? propertyMgr_->getLut() : VideoLutWrapper::noneName();
    if (current.isEmpty()) {
        current = VideoLutWrapper::noneName();
    }
    const int index = IndexOf(list, current);
    // The second test matters for an empty favourites list: IndexOf finds "None" at 0, but
    // numberOfItemsInSection answers 0 and there is no cell to select.
    if (index >= 0 && index < lutCollectionView_->numberOfItemsInSection(0)) {
        lutCollectionView_->setSelectionIndexPaths({CVIndexPath{0, index}});
    }
    const int group = selectedLutGroup();
    // LUTs are imported into a catalogue group, so the Favorite group offers no way to add one.
    addLutButton_->setHidden(group == kFavoriteGroup);
    addLutMsgLabel_->setHidden(group == kFavoriteGroup);
    placeNoFavorateView(group == kFavoriteGroup && list.size() < 2);
}

void VColorViewController::placeNoFavorateView(bool show) {
    if (!show) {
        noFavorateView_->hide();
        return;
    }
    // Shown first: showing lays the superview out, which may change its size.
    noFavorateView_->show();
    const QSize outer = lutListHolder_->size();
    // As wide as its texts on one line, never wider than the list (the hint wraps then), and as high
    // as that width needs.
    int oneLine = 0;
    for (const QLabel* label : noFavorateView_->findChildren<QLabel*>()) {
        oneLine = std::max(oneLine, label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin());
    }
    const QMargins margins = noFavorateView_->layout()->contentsMargins();
    // Leaves 8 points free on either side of the list, and at least 1 point of width however
    // narrow the list is. With a holder 200 wide and texts that need 260, the notice becomes 184
    // wide and the hint wraps.
    const int width = std::max(1, std::min(oneLine + margins.left() + margins.right() + 2, outer.width() - 16));
    const int height = noFavorateView_->layout()->hasHeightForWidth()
                           ? noFavorateView_->layout()->totalHeightForWidth(width)
                           : noFavorateView_->sizeHint().height();
    noFavorateView_->resize(width, height);
    const QSize inner = noFavorateView_->size();
    noFavorateView_->move(static_cast<int>((outer.width() - inner.width()) / 2.0),
                          static_cast<int>((outer.height() - inner.height()) / 2.0));
    noFavorateView_->raise();
}

// Opens the group that holds the clip's LUT. The groups are searched to the end, so Favorite is
// preferred: a LUT in group 0, group 2 and the favourites opens group 3.
void VColorViewController::findLutTabAndSelect() {
    if (propertyMgr_ == nullptr) {
        return;
    }
    const QString current = propertyMgr_->getLut();
    if (current.isEmpty() || current == VideoLutWrapper::noneName()) {
        return;
    }
    int foundGroup = -1;
    int foundIndex = -1;
    for (int group = 0; group < 4; ++group) {
        const int index = IndexOf(getCurrentDataSourceAt(group), current);
        if (index >= 0) {
            foundGroup = group;  // a later group wins
            foundIndex = index;
        }
    }
    // Covers both a LUT found nowhere (-1) and one found only in the first group; the group
    // control is left as it is.
    if (foundGroup <= 0) {
        return;
    }
    lutGroupControl_->setSelection(foundGroup);
    lutCollectionView_->reloadData();
    lutCollectionView_->setSelectionIndexPaths({CVIndexPath{0, foundIndex}});
}

void VColorViewController::handleFavoriteSourceChanged() {
    if (lutFavChangedFlag_) {
        clearFavoriteDatasource();
        lutFavChangedFlag_ = false;
    }
}

void VColorViewController::clearFavoriteDatasource() {
    // Drops entries by their shared flag, so the flag has to be changed before this is called.
    lutFavGroup_.removeIf([](const LutEntry& e) { return !e->favorite; });
}

// Scrolls to the LUT and does not choose it: the clip keeps its own LUT. The index is taken from
// the given group but the scroll acts on the shown list, so the two must be the same group.
void VColorViewController::selectNewLutItem(const QString& name, int group) {
    const int index = IndexOf(getCurrentDataSourceAt(group), name);
    if (index >= 0) {
        // The rebuild before this only scheduled the list's layout: lay it out now, so that the
        // scroll range already holds the new cells.
        static_cast<QAbstractItemView*>(lutCollectionView_)->doItemsLayout();
        lutCollectionView_->scrollToItem(CVIndexPath{0, index});
    }
}

VCColorLutItem* VColorViewController::lutItemAt(int index) {
    // Null when the list has no cell for the index, so callers must check the answer.
    return dynamic_cast<VCColorLutItem*>(lutCollectionView_->itemAtIndexPath(CVIndexPath{0, index}));
}

int VColorViewController::selectedLutIndex() const {
    const std::set<CVIndexPath> selected = lutCollectionView_->selectionIndexPaths();
    return selected.empty() ? -1 : selected.begin()->item;
}

QPixmap VColorViewController::thumbnailOf(const VideoLutWrapper& entry) {
    if (const auto it = thumbnails_.find(entry.thumbnail); it != thumbnails_.end()) {
        return it->second;
    }
    QPixmap picture;
    const QFileInfo info(entry.thumbnail);
    // The size on disk is tested first, so a huge file is not even opened as a picture.
    if (info.isFile() && info.size() <= kThumbnailMaxBytes) {
        QImageReader reader(entry.thumbnail);
        // The format is taken from the file's contents, so a picture with the wrong extension
        // still loads.
        reader.setDecideFormatFromContent(true);
        // A static setting of QImageReader: it holds for every reader in the process, not just
        // this one.
        reader.setAllocationLimit(kThumbnailAllocationMb);
        const QSize size = reader.size();
        // The size is invalid when the reader cannot tell it, and such a file is not decoded
        // either.
        if (size.isValid() && size.width() <= kThumbnailMaxSide && size.height() <= kThumbnailMaxSide) {
            // Scaled to fit the box with its proportions kept: 1920 x 1080 becomes 192 x 108. A
            // picture smaller than the box is enlarged to it.
            reader.setScaledSize(size.scaled(kThumbnailBox, Qt::KeepAspectRatio));
            const QImage image = reader.read();
            if (!image.isNull()) {
                picture = QPixmap::fromImage(image);
            }
        }
    }
    // A failure is stored too, as a null pixmap, so a bad file is not tried again each time its
    // cell is made, until InitLut clears the cache.
    thumbnails_[entry.thumbnail] = picture;
    return picture;
}

// ---------------------------------------------------------------------------------------------
// The list's data source and delegate

int VColorViewController::numberOfItemsInSection(MouseTrackingCollectionView*, int) {
    const LutList& list = getCurrentDataSource();
    if (selectedLutGroup() == kFavoriteGroup && list.size() < 2) {
        return 0;  // an empty favourites list does not even show "None"
    }
    return static_cast<int>(list.size());
}

std::unique_ptr<MouseTrackingCollectionViewItem> VColorViewController::itemForIndexPath(MouseTrackingCollectionView*,
                                                                                         CVIndexPath path) {
    const LutList& list = getCurrentDataSource();
    // The list view may ask for an index that the data no longer has after a change of group or a
    // rebuild.
    if (path.item < 0 || path.item >= list.size()) {
        return nullptr;
    }
    const VideoLutWrapper& entry = *list[path.item];
    auto item = std::make_unique<VCColorLutItem>();
    QString text;
    QPixmap image;
    if (entry.lutID == VideoLutWrapper::noneName()) {
        text = LocalizedString(QStringLiteral("None"));
        image = NoneImage();
    } else {
        text = entry.title;
        // The stock icon stands in only when the catalogue names no thumbnail. A named file that
        // cannot be read gives a null picture instead.
        image = entry.thumbnail.isNull() ? UserLutIcon() : thumbnailOf(entry);
    }
    item->setLutID(entry.lutID);
    item->setText(text);
    item->setImage(image);
    item->setFavorite(entry.favorite);
    // The cell's menu is for the three catalogue groups, not for Favorite.
    item->setDisplayMenu(selectedLutGroup() < kFavoriteGroup);
    item->setIsNewAddedItem(entry.newitem);
    return item;
}

std::optional<QSizeF> VColorViewController::itemSizeForSection(MouseTrackingCollectionView*, int) {
    return QSizeF(VCColorLutItemView::kWidth, VCColorLutItemView::kHeight);
}

std::optional<QMarginsF> VColorViewController::insetForSection(MouseTrackingCollectionView*, int) {
    return QMarginsF(6, 6, 6, 6);
}

std::set<CVIndexPath> VColorViewController::shouldSelectItems(MouseTrackingCollectionView*,
                                                              const std::set<CVIndexPath>& paths) {
    return compileLut_->load() ? std::set<CVIndexPath>() : paths;
}

// Applies the chosen LUT to the clip as one undo step, clears the new-marks, and then brings the
// strength row and a paused frame up to date.
void VColorViewController::didSelectItems(MouseTrackingCollectionView*, const std::set<CVIndexPath>& paths) {
    if (paths.empty() || propertyMgr_ == nullptr) {
        return;
    }
    const LutList list = getCurrentDataSource();  // a copy: the entries stay while this runs
    const int index = paths.begin()->item;
    if (index < 0 || index >= list.size()) {
        return;
    }
    // Index 0 is "None", which doesn't lock the list. For a real LUT the flag must be set before
    // setLut: if the report came inside that call, setting it afterwards would leave the list
    // locked.
    if (index != 0) {
        compileLut_->store(true);  // cleared by the LUT-changed report, maybe inside setLut
    }
    const LutEntry entry = list[index];
    // A guarded pointer: if the cell is destroyed while setLut runs, it turns null and the mark is
    // not touched.
    QPointer<VCColorLutItem> item = lutItemAt(index);
    // Read before setLut, together with the name, so the steps below don't depend on what that
    // call changes.
    const bool wasNew = entry->newitem;
    const QString name = entry->lutID;
    openStep();
    propertyMgr_->setLut(name);
    closeStep();
    if (wasNew) {
        if (item != nullptr) {
            item->setIsNewAddedItem(false);
        }
        entry->newitem = false;
        // Choosing one new LUT counts as having seen them all. The next import then marks only its
        // own LUTs, not those of earlier imports.
        if (allNewItems_) {
            allNewItems_->clear();
        }
        // Clears the other marks in the shown list. A cell that isn't made yet needs no update,
        // because itemForIndexPath reads the entry's flag when it makes one.
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i]->newitem) {
                list[i]->newitem = false;
                if (VCColorLutItem* other = lutItemAt(static_cast<int>(i))) {
                    other->setIsNewAddedItem(false);
                }
            }
        }
    }
    resetStrengthUiWithLut(name);
    refreshIfPause();
}

void VColorViewController::collectionViewMakeFavoriteItem(MouseTrackingCollectionView*, VCColorLutItem* item) {
    if (item == nullptr) {
        return;
    }
    const QString name = item->lutID();
    // The cell already holds the new state of the star; this method carries it to the shared entry
    // and the catalogue.
    const bool favorite = item->isFavorite();
    const int group = selectedLutGroup();
    const int index = IndexOf(getCurrentDataSourceAt(group), name);
    if (index < 0) {
        return;
    }
    // Holds its own reference, so the entry outlives its removal from the favourites below.
    const LutEntry entry = getCurrentDataSourceAt(group)[index];
    entry->setfav(favorite);
    if (propertyMgr_ != nullptr) {
        propertyMgr_->setFavorite(name, favorite);  // the catalogue's, not the clip's: no undo step
    }
    if (group == kFavoriteGroup) {
        // Within Favorite the entry stays visible, so a star switched off by mistake can be
        // switched on again. The next group change or reload removes it if it is still off.
        lutFavChangedFlag_ = true;
    } else if (favorite) {
        if (!lutFavGroup_.contains(entry)) {
            // Added at the end; the next InitLut puts it in its sorted place.
            lutFavGroup_.push_back(entry);
        }
    } else {
        clearFavoriteDatasource();
    }
}

void VColorViewController::collectionViewDeleteItem(MouseTrackingCollectionView*, VCColorLutItem* item) {
    if (item == nullptr || propertyMgr_ == nullptr) {
        return;
    }
    const int group = selectedLutGroup();
    // The Favorite group is no catalogue category, so a removal from there is sent with "group1".
    const QString groupName = group < kFavoriteGroup ? GroupName(group) : GroupName(0);
    // Copied because InitLut below rebuilds the list, after which the cell can no longer be relied
    // on. The clip's LUT is likewise read before the removal.
    const QString name = item->lutID();
    const QString current = propertyMgr_->getLut();
    propertyMgr_->removeLut(name, groupName);
    if (current == name) {
        // The clip loses its LUT as a step of the sub-edit, so closing without saving brings it back.
        openStep();
        propertyMgr_->setLut(VideoLutWrapper::noneName());
        closeStep();
        resetStrengthUiWithLut(VideoLutWrapper::noneName());
    }
    InitLut();
    refreshIfPause();
}

// ---------------------------------------------------------------------------------------------
// Import

void VColorViewController::onAddLutAction() {
    // Playback stops before the dialog opens, even if the user then cancels.
    onStopAction();
    const LutFileChooser& chooser = ChooserSlot();
    const QString caption = LocalizedString(QStringLiteral("Add LUT"));
    const QStringList files = chooser ? chooser(window(), caption, lutFileFilter())
                                      : OpenDialogChooser(window(), caption, lutFileFilter());
    QList<QUrl> urls;
    for (const QString& file : files) {
        if (!file.isEmpty() && !QFileInfo(file).isDir()) {
            urls.push_back(QUrl::fromLocalFile(file));
        }
    }
    if (urls.isEmpty()) {
        return;
    }
    // The timer is tied to this object, so it does not fire once the editor is destroyed. The flag
    // covers an editor that has ended but still exists.
    QTimer::singleShot(lutLoadDelayMs_, this, [this, urls] {
        if (!ended_) {
            handleLutFileLoad(urls);
        }
    });
}

void VColorViewController::handleLutFileLoad(const QList<QUrl>& urls) {
    if (propertyMgr_ == nullptr) {
        return;
    }
    delete lutLoadProgressWnd_.data();  // the window of the previous import
    auto* sheet = new VCColorLutLoadController(this);
    const std::shared_ptr<VCColorLutLoadController::Reporter> reporter = sheet->reporter();
    // The callbacks hold the shared reporter and not the sheet, so a late report never goes
    // through a pointer to a deleted window. They are installed before addLutFiles so that the
    // first report is not missed.
    propertyMgr_->setLutLoadCallback(
        [reporter](const QString& name, bool success, double progress) { reporter->loading(progress, name, success); },
        [reporter](const QStringList& imported, const QStringList& failed) { reporter->loadDone(imported, failed); });
    const int group = selectedLutGroup() < kFavoriteGroup ? selectedLutGroup() : 0;
    propertyMgr_->addLutFiles(urls, GroupName(group));
    lutLoadProgressWnd_ = sheet;
    // The group is captured now, so the result is shown for the group the import went to.
    connect(sheet, &QDialog::finished, this, [this, sheet, group] { endLutImport(sheet, group); });
    sheet->open();
}

void VColorViewController::endLutImport(VCColorLutLoadController* sheet, int group) {
    if (propertyMgr_ != nullptr) {
        // The import is over, so the manager lets go of the callbacks and of the reporter they
        // hold.
        propertyMgr_->setLutLoadCallback(nullptr, nullptr);
    }
    if (!allNewItems_) {
        allNewItems_ = QStringList();
        allNewItems_->reserve(1024);
    }
    const QStringList imported = sheet->getNewLuts();
    // Names add up over several imports until a marked LUT is chosen. After importing A and then B
    // without choosing either, both carry the mark.
    allNewItems_->append(imported);
    // Set for the one InitLut call and cleared right after it, so a later rebuild, such as the one
    // after a removal, does not mark these LUTs again.
    currLutNewItems_ = *allNewItems_;
    InitLut();
    currLutNewItems_.reset();
    if (!imported.isEmpty()) {
        // Shows the last LUT of the import, after InitLut has put it in the lists.
        selectNewLutItem(imported.back(), group);
    }
}
