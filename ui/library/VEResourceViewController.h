#pragma once
// One library grid: the nodes of one resource type in a sectioned collection view, one section per
// group with a collapsible header. The media grid puts an add tile at the head of each section and
// opens folders in place. The grid sorts and filters by keyword, keeps a selection that never spans
// two sections, and reports clicks and deletions to its owner through two callbacks.
//
// Types: 1 media, 2 titles and text effects, 3 transitions, 4 video effects.

#include <QHash>
#include <QStaticText>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "bridge/LibraryNode.h"
#include "controls/MouseTrackingCollectionView.h"

class AppMediaFolder;
class AppMediaGroup;
class VideoEditorAppWrapper;

// A tile of the grid: a node's thumbnail and name, or the add tile of a media section.
class ResourceGridItem : public MouseTrackingCollectionViewItem {
    Q_OBJECT
public:
    // Laid-out names of the grid's nodes by width, kept while the grid shows them (items come and
    // go as the grid scrolls; the names stay laid out).
    using LabelCache = QHash<const ILibraryNode*, std::pair<double, QStaticText>>;

    ResourceGridItem(std::shared_ptr<ILibraryNode> node, QString addTitle, LabelCache* labels = nullptr);
    std::shared_ptr<ILibraryNode> representedNode() const { return node_; }
    bool isAddTile() const { return !node_; }
    QString addTitle() const { return addTitle_; }
    void paint(QPainter& painter, const QRectF& frame) override;
    // Where the thumbnail goes inside a tile.
    static QRectF imageRect(const QRectF& frame);

private:
    std::shared_ptr<ILibraryNode> node_;
    QString addTitle_;
    LabelCache* labels_;
};

class VEResourceViewController : public QWidget, public MouseTrackingCollectionViewDelegate {
    Q_OBJECT
public:
    using SelectBlock = std::function<void(const std::shared_ptr<ILibraryNode>& node, int clickCount)>;
    using DeleteBlock = std::function<void(const LibraryNodeList& nodes)>;
    // Hooks of the grid's commands (delete, media information, import into a group); the grid's
    // owner fills them in. The delete hook gets the nodes after the delete block saw them.
    using NodesCommand = std::function<void(const LibraryNodeList& nodes)>;
    using AddCommand = std::function<void(const std::shared_ptr<ILibraryGroup>& group)>;

    static constexpr double kHeaderHeight = 36;
    static constexpr double kFolderHeaderHeight = 44;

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
    void setDeleteCommand(NodesCommand command) { deleteCommand_ = std::move(command); }
    void setInfoCommand(NodesCommand command) { infoCommand_ = std::move(command); }
    void setAddCommand(AddCommand command) { addCommand_ = std::move(command); }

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
    // The title a section header shows: " <group> (<files>)".
    QString headerTitle(int section) const;

    // Opens a folder of the media grid in place.
    void openFolder(const std::shared_ptr<AppMediaFolder>& folder);
    // The folder header's back button.
    void parentFolderNameBtnAction();
    // A section header's collapse button.
    void headerCollapseExpandAction(int section);
    // An item's button: 1 remove, 2 information, 3 add (the add tile).
    void collectionViewItemClickButton(MouseTrackingCollectionViewItem* item, int tag);
    // The collapse button's rectangle inside a header of `width`.
    static QRectF collapseButtonRect(double width);
    static QRectF backButtonRect();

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

private:
    std::shared_ptr<ILibraryGroup> groupOfSection(int section) const;
    void selectOnly(CVIndexPath path);

    int type_;
    VideoEditorAppWrapper* app_;
    MouseTrackingCollectionView* view_;
    std::optional<CVIndexPath> lastSelected_;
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
    NodesCommand deleteCommand_;
    NodesCommand infoCommand_;
    AddCommand addCommand_;
    std::function<LibraryNodeList()> source_;
    ResourceGridItem::LabelCache labels_;
};

