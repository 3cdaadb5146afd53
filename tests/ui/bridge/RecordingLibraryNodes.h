/*
 * Supplies in-memory library nodes, and the factory that hands them out, so that a test can see
 * what the bridge asked for. The factory's methods build through one private helper, which gives
 * the new node a weak handle to itself. Setters store their argument for a later getter to read
 * back, and the two with real effects are adding or removing contents and marking a node as
 * favourite, which also appends it to its favourite group. The graphic items are borrowed raw
 * pointers and must outlive the nodes.
 */
#pragma once
// Library nodes and a node factory that keep what they are given, for the bridge's tests.

#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

#include "bridge/LibraryNode.h"
#include "model/GraphicItem.h"

class RecordingNode : public ILibraryGroup {
public:
    RecordingNode(LibraryNodeKind kind, LibraryNodeClass nodeClass, GraphicItem* item, QString name,
                  LibraryNodeList contents)
        : kind_(kind), class_(nodeClass), item_(item), name_(std::move(name)), medias_(std::move(contents)) {}

    LibraryNodeKind kind() const override { return kind_; }
    LibraryNodeClass nodeClass() const override { return class_; }
    GraphicItem* c_resource() const override { return item_; }
    QString name() const override { return name_; }
    QString UUID() const override { return item_ != nullptr ? QString::fromStdString(item_->GetUuid()) : QString(); }
    void setInUse(bool inUse) override { inUse_ = inUse; }
    void setFavoriteGroup(const std::shared_ptr<ILibraryGroup>& group) override { favoriteGroup_ = group; }
    // The early return keeps a repeated call with the same value from adding the node to the group
    // again. Turning the flag off changes the flag alone and leaves the group's list as it is.
    void setFavorite(bool favorite) override {
        if (favorite == favorite_) {
            return;
        }
        favorite_ = favorite;
        // Null when no group was set, when the group is gone, or when it is another ILibraryGroup
        // type; the flag is then still changed.
        auto group = std::dynamic_pointer_cast<RecordingNode>(favoriteGroup_.lock());
        if (group && favorite) {
            // Needs selfHandle to be set, as Make does; with an empty handle this would append a
            // null entry.
            group->medias_.push_back(selfHandle.lock());
        }
    }
    LibraryNodeList medias() const override { return medias_; }
    // Computed from the full list at each call, so clearing the keywords brings everything back.
    // With keywords "cat", a node named "Cat.mp4" is kept, as case is ignored.
    LibraryNodeList contents() const override {
        LibraryNodeList shown;
        for (const auto& node : medias_) {
            if (keywords_.isEmpty() || node->name().contains(keywords_, Qt::CaseInsensitive)) {
                shown.push_back(node);
            }
        }
        return shown;
    }
    void addContentsObject(const std::shared_ptr<ILibraryNode>& node) override {
        if (node) {
            medias_.push_back(node);
        }
    }
    // Takes out the first match only and passes the caller the list's reference to it. Returning
    // at once means the shifted indices after takeAt do not matter.
    std::shared_ptr<ILibraryNode> removeContentCResource(GraphicItem* item) override {
        for (qsizetype i = 0; i < medias_.size(); ++i) {
            if (medias_[i]->c_resource() == item) {
                return medias_.takeAt(i);
            }
        }
        return nullptr;
    }
    // Nothing is sorted here: the sort type is just kept for the test to read, and the keywords
    // take effect in contents().
    void filter(const QString& keywords, int sortType, bool) override {
        keywords_ = keywords;
        lastSort = sortType;
    }
    void setTag(int tag) override { tag_ = tag; }
    int tag() const override { return tag_; }

    bool inUse() const { return inUse_; }
    bool favorite() const { return favorite_; }
    // Weak, so that a node does not keep itself alive.
    std::weak_ptr<ILibraryNode> selfHandle;
    int lastSort = -1;

private:
    LibraryNodeKind kind_;
    LibraryNodeClass class_;
    GraphicItem* item_;
    QString name_;
    LibraryNodeList medias_;
    QString keywords_;
    // Weak because the group's list holds strong pointers to its favourites; a strong one back
    // would form a cycle.
    std::weak_ptr<ILibraryGroup> favoriteGroup_;
    bool favorite_ = false;
    bool inUse_ = false;
    int tag_ = 0;
};

class RecordingNodeFactory : public ILibraryNodeFactory {
public:
    // The item must not be null, since its title is read. Folders and groups are not entered in
    // `made`.
    std::shared_ptr<ILibraryNode> makeNode(LibraryNodeClass nodeClass, GraphicItem* item) override {
        made.push_back(item);
        return Make(LibraryNodeKind::MediaBase, nodeClass, item, QString::fromStdString(item->GetTitle()), {});
    }
    std::shared_ptr<ILibraryGroup> makeFolder(GraphicItem* folder, const LibraryNodeList& contents) override {
        return Make(LibraryNodeKind::Folder, LibraryNodeClass::Media, folder, QString::fromStdString(folder->GetTitle()),
                    contents);
    }
    std::shared_ptr<ILibraryGroup> makeGroup(GraphicItem* item, const QString& name,
                                             const LibraryNodeList& contents) override {
        return Make(LibraryNodeKind::Group, LibraryNodeClass::Media, item, name, contents);
    }
    std::vector<GraphicItem*> made;

private:
    static std::shared_ptr<RecordingNode> Make(LibraryNodeKind kind, LibraryNodeClass nodeClass, GraphicItem* item,
                                               const QString& name, const LibraryNodeList& contents) {
        auto node = std::make_shared<RecordingNode>(kind, nodeClass, item, name, contents);
        // Can only be set once the shared pointer exists, so the constructor cannot do it.
        node->selfHandle = node;
        return node;
    }
};
