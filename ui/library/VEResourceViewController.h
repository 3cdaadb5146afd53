#pragma once
// One library grid: the nodes of one resource type in a sectioned collection view, one section per
// group with a collapsible header. The media grid puts an add tile at the head of each section,
// opens folders in place, shows a placeholder while the library is empty, imports files (add
// tiles, the placeholder, the open dialog, dropped files) with a progress sheet and accepts its own
// items dropped on a folder. Every grid sorts and filters by keyword, keeps a selection that never
// spans two sections, offers a context menu of commands, follows the library's change
// notifications, lets its items be dragged out, and reports clicks and deletions to its owner
// through two callbacks.
//
// Types: 1 media, 2 titles and text effects, 3 transitions, 4 video effects.
//
// Drag data: each dragged node is written under its drag type (a MIME format named as the type,
// util/DragTypes.h) as JSON {"token": hex, "items": [[section, item, uuid], ...]};
// the token is this process's drag token. A receiver maps the data back to nodes with
// draggedNodes(), which refuses data without the token and entries whose node changed.

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "bridge/LibraryNode.h"
#include "controls/LFileLoadWindowController.h"
#include "controls/MouseTrackingCollectionView.h"
#include "controls/StateTextField.h"
#include "library/ResourceGridItem.h"

class AppMediaFolder;
class AppMediaGroup;
class LibraryFolderWalker;
class QAction;
class QMenu;
class QMimeData;
class ResourceCollectionViewItem;
class VEResourcePlaceHolderViewController;
class VideoEditorAppWrapper;

class VEResourceViewController : public QWidget,
                                 public MouseTrackingCollectionViewDelegate,
                                 public ResourceGridItemDelegate {
    Q_OBJECT
public:
    using SelectBlock = std::function<void(const std::shared_ptr<ILibraryNode>& node, int clickCount)>;
    using DeleteBlock = std::function<void(const LibraryNodeList& nodes)>;

    static constexpr double kHeaderHeight = 36;
    static constexpr double kFolderHeaderHeight = 44;
    // The folder walk stops after this many files.
    static constexpr int kMaxFolderFiles = 10000;
    static constexpr int kMaxFolderEntries = 200000;
    // The user-info key of "AddMediaResourceDidFinish" that holds the imported nodes.
    static constexpr const char* kAddedMediasKey = "AddedMedias";
    // The key that lists the files the import left out (LeftOutFilesOf), when it left any.
    static constexpr const char* kLeftOutFilesKey = "LeftOutFiles";
    // The key that lists the files the import took with a note of how it read them (ImportNotesOf).
    static constexpr const char* kImportNotesKey = "ImportNotes";

    VEResourceViewController(int type, VideoEditorAppWrapper* app, QWidget* parent = nullptr);
    ~VEResourceViewController() override;

    // The class-wide default item size (156 x 112 until set).
    static void setDefaultIconSize(QSizeF size);
    static QSizeF defaultIconSize();

    int type() const { return type_; }
    VideoEditorAppWrapper* app() const { return app_; }
    MouseTrackingCollectionView* collectionView() const { return view_; }

    // Stores the settings and shows the source filtered and sorted by them.
    void updateSortType(int sortType, const QString& keywords, bool ascend, bool lossSelection);
    QString keywords() const { return keywords_; }
    void setKeywords(const QString& keywords) { keywords_ = keywords; }
    int sortType() const { return sortType_; }
    void setSortType(int sortType) { sortType_ = sortType; }
    bool ascend() const { return ascend_; }
    void setAscend(bool ascend) { ascend_ = ascend; }
    // 0 to 4; changes every item's size at once.
    void setIconSizeValue(double value);
    double iconSizeValue() const { return iconSizeValue_; }
    QSizeF resourceItemSize() const;

    void resetDisplayFolder();
    void resetData();
    void setSelectBlock(SelectBlock block) { selectBlock_ = std::move(block); }
    void setDeleteBlock(DeleteBlock block) { deleteBlock_ = std::move(block); }

    // Index paths and nodes; the add tile maps to null.
    std::shared_ptr<ILibraryNode> baseNodeAtIndexPath(CVIndexPath path) const;
    std::shared_ptr<ILibraryNode> baseMediaAtIndexPath(CVIndexPath path) const { return baseNodeAtIndexPath(path); }
    std::optional<CVIndexPath> indexPathOfBaseNode(const std::shared_ptr<ILibraryNode>& node) const;
    LibraryNodeList selectedMedias() const;
    // The groups of the grid's type: the bridge's catalogue, unless the owner gave its own source.
    LibraryNodeList appMediaSource() const;
    void setMediaSource(std::function<LibraryNodeList()> source) { source_ = std::move(source); }
    // The groups shown (top level), or empty while a folder is open.
    QList<std::shared_ptr<ILibraryGroup>> displayGroups() const { return displayGroups_; }
    std::shared_ptr<AppMediaFolder> displayFolder() const { return displayFolder_; }
    std::optional<CVIndexPath> lastSelectedIndexPath() const { return lastSelected_; }
    static QString addTitleOfGroup(const std::shared_ptr<ILibraryGroup>& group);
    // The title a section header shows: " <group> (<files shown>)".
    QString headerTitle(int section) const;

    // Opens a folder of the media grid in place.
    void openFolder(const std::shared_ptr<AppMediaFolder>& folder);
    // The folder header's back button.
    void parentFolderNameBtnAction();
    // A section header's collapse button.
    void headerCollapseExpandAction(int section);
    // An item's button: 1 remove, 2 information, 3 add (the add tile).
    void collectionViewItemClickButton(MouseTrackingCollectionViewItem* item, int tag) override;
    // The collapse image's rectangle inside a header of `width`, and the folder header's back button.
    static QRectF collapseButtonRect(double width);
    static QRectF backButtonRect();

    // ---- refresh: library changes, in-use changes, the placeholder, new media ----
    // "AVAddRemove": reason 1 adds the node to the import's new media and clears the keyword; a
    // folder parent becomes the open folder while one is open; then the grid re-filters. Always
    // handled on the GUI thread.
    void onAddOrRemoveVideoNotification(QObject* sender, const QVariantMap& userInfo);
    void onItemUsedStatusChangedNotification(QObject* sender);
    void collectionViewBoundsChanged();
    void showOrHidePlaceholderView();
    void displayResourcePlaceHolderView();
    void removePlaceHolderView();
    VEResourcePlaceHolderViewController* placeHolderVC() const { return placeHolderVC_; }
    bool isPlaceholderShown() const;
    // Clears the keyword, re-filters, expands the groups holding the import's new media and
    // scrolls them to the vertical centre.
    void scrollToNewMedia();
    const LibraryNodeList& latestAddMedias() const { return latestAddMedias_; }

    // ---- commands (on the current selection) ----
    // The context menu for a node; each action's data is its command ("openGroup:", "delete:", ...).
    std::unique_ptr<QMenu> properMenuForSpecificItem(const std::shared_ptr<ILibraryNode>& node);
    bool validateMenuItem(const QAction* item) const;
    // Runs a command by its name; unknown names do nothing.
    void performCommand(const QString& command);
    void openGroup();
    void ungroup();
    void groupFromItemSelection();
    void renameGroup();
    // "Delete": refused as a whole, with an alert, when anything selected is in use.
    void deleteSelection();
    void play();
    void mediaInfo();
    void showInFinder();
    void addToFavorite();
    // The field editing an item's name, while one is open.
    StateTextField* nameEditor() const { return editor_; }

    // ---- import ----
    void addNewMedias();
    // The open dialog: files (several) or one folder, whose files are all imported.
    void addNewMedias(bool onlyFolder);
    void loadMediaFromPathOrURL(const QStringList& paths, bool recAudio = false);
    // The lower-case extensions the library imports.
    static QStringList supportedFormats();
    // The open dialog's filters: "Media files (*.asf *.avc ...)", then "All files (*)".
    static QStringList mediaNameFilters();
    // Where the open panel of an import starts: the folder of the last import made through it, else
    // the user's videos folder, else the home folder (the first of them that exists).
    static QString importStartFolder();
    // The user-defaults key under which the folder of the last import is kept.
    static constexpr const char* kLastImportFolderKey = "LibraryLastImportFolder";
    // The paths whose extension the library imports, in their order.
    static QStringList supportedPaths(const QStringList& paths);
    void displayFileLoadWindow();
    // "progress" (0 to 1) and "message".
    void updateFileLoadProgress(const QVariantMap& progress);
    void hideFileLoadWindow();
    LFileLoadWindowController* fileLoadWindowController() const { return fileLoadWindowController_; }
    // The imported nodes of an "AddMediaResourceDidFinish" notification.
    static LibraryNodeList AddedMediasOf(const QVariantMap& userInfo);
    // The files its import left out, one line each: the file's name and why ("clip.mp4: ...").
    static QStringList LeftOutFilesOf(const QVariantMap& userInfo);
    static QStringList ImportNotesOf(const QVariantMap& userInfo);

    // ---- drag and drop ----
    static const QStringList& acceptedDragTypes();
    bool canDragItemsAtIndexPaths(const std::vector<CVIndexPath>& paths) const;
    // The drag data of the items, by drag type; null when none has a drag type.
    std::unique_ptr<QMimeData> writeItemsAtIndexPaths(const std::vector<CVIndexPath>& paths) const;
    // The dimmed picture that follows the pointer; null when no item has a node.
    QImage draggingImageForItemsAtIndexPaths(const std::vector<CVIndexPath>& paths) const;
    // Keeps the folder-add icon on the folder under an internal drag (viewport point).
    void updateDraggingItemsForDrag(QPoint viewportPoint, const QMimeData* data, bool fromSelf);
    std::optional<CVIndexPath> lastDragEnteredIndexPath() const { return lastDragEntered_; }
    Qt::DropAction validateDrop(const QMimeData* data, Qt::DropActions sourceActions) const;
    bool acceptDrop(const QMimeData* data, QPoint viewportPoint, bool fromSelf);
    // Every file below a folder (hidden files too), without following links to directories;
    // stops at kMaxFolderFiles files or after kMaxFolderEntries entries of any kind, or once `stop`
    // is set.
    static QStringList traverseFolder(const QString& path, int level, const std::atomic<bool>* stop = nullptr);
    // Walks the folders of dropped or chosen paths off the GUI thread; the import follows on it.
    const LibraryFolderWalker& folderWalker() const { return *folderWalker_; }
    // The nodes a library drag carries under `type` (every type when empty), as the source grid
    // shows them now; entries whose node changed are skipped. Empty for data of another program.
    static LibraryNodeList draggedNodes(const QMimeData* data, const QString& type = {});
    // Whether the data comes from this grid (carries this process's token and names this grid).
    bool isOwnDragData(const QMimeData* data) const;

    // ---- the collection view's data source and delegate ----
    int numberOfSections(MouseTrackingCollectionView* view) override;
    int numberOfItemsInSection(MouseTrackingCollectionView* view, int section) override;
    std::unique_ptr<MouseTrackingCollectionViewItem> itemForIndexPath(MouseTrackingCollectionView* view,
                                                                      CVIndexPath path) override;
    std::optional<QMarginsF> insetForSection(MouseTrackingCollectionView* view, int section) override;
    std::optional<QSizeF> itemSizeForSection(MouseTrackingCollectionView* view, int section) override;
    double headerHeight(MouseTrackingCollectionView* view, int section) override;
    double footerHeight(MouseTrackingCollectionView* view, int section) override;
    void paintSupplementary(MouseTrackingCollectionView* view, QPainter& painter, CVElementKind kind, int section,
                            const QRectF& frame) override;
    void supplementaryClicked(MouseTrackingCollectionView* view, CVElementKind kind, int section,
                              QPointF point) override;
    std::optional<bool> shouldResponseSelectAll(MouseTrackingCollectionView* view) override;
    std::set<CVIndexPath> shouldSelectItems(MouseTrackingCollectionView* view,
                                            const std::set<CVIndexPath>& paths) override;
    void didSelectItems(MouseTrackingCollectionView* view, const std::set<CVIndexPath>& paths) override;
    void didDeselectItems(MouseTrackingCollectionView* view, const std::set<CVIndexPath>& paths) override;
    void itemPressed(MouseTrackingCollectionView* view, MouseTrackingCollectionViewItem* item, int clickCount,
                     Qt::MouseButton button) override;

Q_SIGNALS:
    // After every re-filter (on the GUI thread).
    void refiltered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<ILibraryGroup> groupOfSection(int section) const;
    void selectOnly(CVIndexPath path);
    void rightMouseDownItem(ResourceGridItem* item);
    std::vector<CVIndexPath> orderedSelection() const;
    ResourceCollectionViewItem* nodeItemAt(CVIndexPath path);
    void endNameEditing(CVIndexPath path);
    std::shared_ptr<ILibraryNode> findShownNode(const QObject* object) const;
    bool pressItemButton(QPoint viewportPoint);
    void startDrag();
    // Hides the folder-add icon of the item under the last drag position.
    void clearDragHighlight();
    bool handleDragEvent(QEvent* event);
    // Imports the files of `paths`, the folders among them walked on a worker first; the list is
    // filtered by the supported formats always or, with `filterAlways` off, when it holds two or more.
    void importWalking(const QStringList& paths, bool filterAlways);

    int type_;
    VideoEditorAppWrapper* app_;
    MouseTrackingCollectionView* view_;
    std::optional<CVIndexPath> lastSelected_;
    std::optional<CVIndexPath> lastDragEntered_;
    LibraryNodeList mediaResource_;
    std::shared_ptr<AppMediaFolder> displayFolder_;
    QList<std::shared_ptr<ILibraryGroup>> displayGroups_;
    LibraryNodeList displayNodes_;  // the open folder's shown nodes
    bool ascend_ = false;
    int sortType_ = 0;
    double iconSizeValue_ = 1.0;
    QString keywords_;
    SelectBlock selectBlock_;
    DeleteBlock deleteBlock_;
    std::function<LibraryNodeList()> source_;
    ResourceGridItem::LabelCache labels_;
    VEResourcePlaceHolderViewController* placeHolderVC_ = nullptr;  // owned by the collection view
    QPointer<LFileLoadWindowController> fileLoadWindowController_;  // owned by its window
    LibraryNodeList latestAddMedias_;
    QPointer<StateTextField> editor_;  // owned by the viewport while editing
    std::optional<QPoint> dragPress_;
    std::unique_ptr<LibraryFolderWalker> folderWalker_;  // stopped and joined first on destruction
};
