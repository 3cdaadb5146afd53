#pragma once
// The node objects the media library and the effect browsers show over the engine's resources.
// The library's views implement them (ui/library) and register a factory here, so this bridge
// does not link them. Nodes are shared: a node can sit in its group and in a favourites group.

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class GraphicItem;
class ILibraryGroup;

// Which node class the factory makes for an engine item.
enum class LibraryNodeClass {
    Media,            // video files
    Image,
    Audio,            // voice memos carry status bit 0x8000
    Subtitle,
    TextEffect,
    VideoEffect,
    VideoTransition,
    AudioEffect,
};

// The kind query: what a node is.
enum class LibraryNodeKind {
    MediaBase,  // a file node (any of the four media classes) or an effect node
    Folder,     // an engine folder
    Group,      // a group of the library or of a catalogue
};

class ILibraryNode : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ILibraryNode() override = default;

    virtual LibraryNodeKind kind() const = 0;
    virtual LibraryNodeClass nodeClass() const = 0;
    // The engine item the node shows; null for a favourites group.
    virtual GraphicItem* c_resource() const = 0;
    virtual QString name() const = 0;
    // The resource's uuid; empty for groups.
    virtual QString UUID() const = 0;
    virtual void setInUse(bool inUse) = 0;
    virtual void setFavoriteGroup(const std::shared_ptr<ILibraryGroup>& group) = 0;
    // Joins or leaves the favourites group when the value changes.
    virtual void setFavorite(bool favorite) = 0;
};

using LibraryNodeList = QList<std::shared_ptr<ILibraryNode>>;

class ILibraryGroup : public ILibraryNode {
    Q_OBJECT
public:
    using ILibraryNode::ILibraryNode;

    // All nodes, and the nodes shown after filtering and sorting.
    virtual LibraryNodeList medias() const = 0;
    virtual LibraryNodeList contents() const = 0;
    // Appends; a null node is ignored.
    virtual void addContentsObject(const std::shared_ptr<ILibraryNode>& node) = 0;
    // Removes and returns the node over `item`; null when none.
    virtual std::shared_ptr<ILibraryNode> removeContentCResource(GraphicItem* item) = 0;
    // Keywords match names case-insensitively; sort 0 name, 1 duration, 2 creation date.
    virtual void filter(const QString& keywords, int sortType, bool ascend) = 0;
    virtual void setTag(int tag) = 0;
    virtual int tag() const = 0;
};

class ILibraryNodeFactory {
public:
    virtual ~ILibraryNodeFactory() = default;
    virtual std::shared_ptr<ILibraryNode> makeNode(LibraryNodeClass nodeClass, GraphicItem* item) = 0;
    virtual std::shared_ptr<ILibraryGroup> makeFolder(GraphicItem* folder, const LibraryNodeList& contents) = 0;
    // `item` may be null (a favourites group).
    virtual std::shared_ptr<ILibraryGroup> makeGroup(GraphicItem* item, const QString& name,
                                                     const LibraryNodeList& contents) = 0;
};

// The process's node factory (not owned; null until the library registers one).
void SetLibraryNodeFactory(ILibraryNodeFactory* factory);
ILibraryNodeFactory* LibraryNodeFactory();
