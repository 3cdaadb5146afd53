#pragma once
// The media library's nodes: small UI-side objects over the engine's resources and resource
// lists. A node wraps its resource by pointer and never owns it (the audio-effect node's effect
// instance aside). Groups hold the nodes of a catalogue or folder, keep the filtered and sorted
// view the grid shows and carry out the folder operations by asking the engine to move resources;
// the bridge rebuilds the tree afterwards from the engine's change events.
//
// Every node is an ILibraryNode (groups an ILibraryGroup) for the bridge and an AppNodeBase for
// the library's views. Main thread only.

#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

#include "bridge/LibraryNode.h"
#include "util/DragTypes.h"

class AudioEffect;
class GraphicItem;
class MediaFileResource;
class Resource;
class ResourceList;
class ResourceListBase;
class AppMediaGroup;

// The properties every library node has.
class AppNodeBase : public std::enable_shared_from_this<AppNodeBase> {
public:
    static constexpr uint64_t kNewcomeFlag = 0x1000;
    static constexpr uint64_t kVoiceMemoFlag = 0x8000;

    explicit AppNodeBase(GraphicItem* resource);
    virtual ~AppNodeBase() = default;
    AppNodeBase(const AppNodeBase&) = delete;
    AppNodeBase& operator=(const AppNodeBase&) = delete;

    GraphicItem* resource() const { return resource_; }
    virtual QString nodeName() const { return name_; }
    void setNodeName(const QString& name) { name_ = name; }
    int64_t duration() const { return duration_; }
    void setDuration(int64_t seconds) { duration_ = seconds; }
    QDateTime createdDate() const { return createdDate_; }
    void setCreatedDate(const QDateTime& date) { stampCreated(date); }
    // Rises with every node made or dated in this run: of two nodes dated within the same
    // millisecond (a library built at once when a project opens) the later one has the higher.
    uint64_t createdOrder() const { return createdOrder_; }

    // Null in the base.
    virtual QImage thumb() { return {}; }
    virtual bool voiceMemo() const { return false; }
    virtual bool canRemove() const { return false; }
    // The drag type of the node; empty when it cannot be dragged.
    virtual QString dragURI() const { return {}; }
    virtual bool newcome() const { return newcome_; }
    virtual void setNewcome(bool newcome) { newcome_ = newcome; }

    bool favorite() const { return favorite_; }
    // Joins or leaves the favourite group when the value changes and posts "AVAddRemove".
    void applyFavorite(bool favorite);
    bool selected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }
    bool inUse() const { return inUse_; }
    void storeInUse(bool inUse) { inUse_ = inUse; }
    std::shared_ptr<AppMediaGroup> favoriteGroup() const { return favoriteGroup_.lock(); }
    void storeFavoriteGroup(const std::shared_ptr<AppMediaGroup>& group) { favoriteGroup_ = group; }

    // This node as the bridge sees it.
    virtual std::shared_ptr<ILibraryNode> asLibraryNode() = 0;

protected:
    void stampCreated(const QDateTime& date);

    GraphicItem* resource_;
    QString name_;
    int64_t duration_ = 0;
    QDateTime createdDate_;
    uint64_t createdOrder_ = 0;
    bool favorite_ = false;
    bool newcome_ = false;
    bool selected_ = false;
    bool inUse_ = false;
    std::weak_ptr<AppMediaGroup> favoriteGroup_;
};

// The library node of a bridge node, or null.
AppNodeBase* AppNode(const ILibraryNode* node);
std::shared_ptr<AppNodeBase> AppNode(const std::shared_ptr<ILibraryNode>& node);

// The bridge's interface over AppNodeBase.
template <class Interface>
class AppNodeOf : public Interface, public AppNodeBase {
public:
    explicit AppNodeOf(GraphicItem* resource) : AppNodeBase(resource) {}
    GraphicItem* c_resource() const override { return resource_; }
    QString name() const override { return nodeName(); }
    void setInUse(bool inUse) override { storeInUse(inUse); }
    void setFavoriteGroup(const std::shared_ptr<ILibraryGroup>& group) override;
    void setFavorite(bool favorite) override { applyFavorite(favorite); }
    std::shared_ptr<ILibraryNode> asLibraryNode() override {
        return std::shared_ptr<ILibraryNode>(shared_from_this(), static_cast<Interface*>(this));
    }
};

extern template class AppNodeOf<ILibraryNode>;
extern template class AppNodeOf<ILibraryGroup>;

// ---- groups ----

class AppMediaGroup : public AppNodeOf<ILibraryGroup> {
public:
    AppMediaGroup(GraphicItem* list, const QString& name, const LibraryNodeList& contents);

    LibraryNodeKind kind() const override { return LibraryNodeKind::Group; }
    LibraryNodeClass nodeClass() const override { return LibraryNodeClass::Media; }
    QString UUID() const override { return {}; }

    LibraryNodeList medias() const override { return mediaNodes_; }
    // The live list: callers may change it; `contents` stays as it was.
    LibraryNodeList& mediasRef() { return mediaNodes_; }
    LibraryNodeList contents() const override { return contents_; }
    void addContentsObject(const std::shared_ptr<ILibraryNode>& node) override;
    std::shared_ptr<ILibraryNode> removeContentCResource(GraphicItem* item) override;
    void filter(const QString& keywords, int sortType, bool ascend) override;
    void setTag(int tag) override { tag_ = tag; }
    int tag() const override { return tag_; }
    void clearAllContent();
    // Moves the nodes' resources into a new folder of this catalogue ("New list", "New list 1", ...).
    void groupMediaNodes(const LibraryNodeList& nodes);

    bool collapsed() const { return collapsed_; }
    void setCollapsed(bool collapsed) { collapsed_ = collapsed; }
    ResourceListBase* list() const;

protected:
    LibraryNodeList mediaNodes_;
    LibraryNodeList contents_;
    bool collapsed_ = false;
    int tag_ = 0;
};

class AppMediaFolder : public AppMediaGroup {
public:
    static constexpr int kMaxNameLength = 50;
    static constexpr double kCoverWidth = 100;
    static constexpr double kCoverHeight = 60;

    // Null for a null list.
    static std::shared_ptr<AppMediaFolder> make(ResourceList* list, const LibraryNodeList& contents);
    AppMediaFolder(ResourceList* list, const LibraryNodeList& contents);

    LibraryNodeKind kind() const override { return LibraryNodeKind::Folder; }
    QString dragURI() const override { return QString(kFolderDragType); }
    bool canRemove() const override;
    bool newcome() const override;
    void setNewcome(bool newcome) override;
    void addContentsObject(const std::shared_ptr<ILibraryNode>& node) override;
    std::shared_ptr<ILibraryNode> removeContentCResource(GraphicItem* item) override;

    // Names longer than 50 UTF-16 units are cut, never inside a surrogate pair.
    void rename(const QString& name);
    // Moves every child back into the catalogue's root list.
    void upgroup();
    // Moves the given files, and the files of given folders, into this folder.
    void joinIn(const LibraryNodeList& nodes);

    // The cached cover of up to three of the folder's media.
    QImage thumb() override;
    bool hasCover() const { return !coverImage_.isNull(); }

private:
    QImage coverImage_;
};

// ---- leaves ----

class AppMediaBase : public AppNodeOf<ILibraryNode> {
public:
    AppMediaBase(LibraryNodeClass nodeClass, Resource* resource);

    LibraryNodeKind kind() const override { return LibraryNodeKind::MediaBase; }
    LibraryNodeClass nodeClass() const override { return class_; }
    QString UUID() const override { return uuid_; }
    QString nodeName() const override;
    bool canRemove() const override;
    bool newcome() const override;
    void setNewcome(bool newcome) override;
    // The engine's frame thumbnail with the play length stamped on it.
    QImage thumb() override;
    virtual QString filePath() const { return {}; }
    Resource* mediaResource() const;
    MediaFileResource* mediaFile() const;

protected:
    // Facts of the file's best audio track (0 without one) and its path (empty without a file).
    int audioChannels() const;
    int64_t audioTrackBitrate() const;
    QString mediaFilePath() const;
    // Whether the thumbnail gets the length label.
    virtual bool stampsLength() const { return true; }
    // Loads the picture file at `path` once it is readable.
    QImage pictureFileThumb(const std::string& path);

    LibraryNodeClass class_;
    QString uuid_;
    mutable QString mediaName_;
    QImage mediaThumb_;
};

class AppMediaNode : public AppMediaBase {
public:
    explicit AppMediaNode(Resource* resource, LibraryNodeClass nodeClass = LibraryNodeClass::Media)
        : AppMediaBase(nodeClass, resource) {}
    QString dragURI() const override { return QString(kVideoDragType); }
    QString filePath() const override { return mediaFilePath(); }
    QSizeF resolution() const;
    double framerate() const;
    int channels() const { return audioChannels(); }
    int64_t audioBitrate() const { return audioTrackBitrate(); }
    bool canDrag() const { return false; }
};

class AppImageNode : public AppMediaNode {
public:
    explicit AppImageNode(Resource* resource) : AppMediaNode(resource, LibraryNodeClass::Image) {}
    QString dragURI() const override { return QString(kImageDragType); }

protected:
    bool stampsLength() const override { return false; }
};

class AppAudioNode : public AppMediaBase {
public:
    explicit AppAudioNode(Resource* resource) : AppMediaBase(LibraryNodeClass::Audio, resource) {}
    QString dragURI() const override { return QString(kAudioDragType); }
    QString filePath() const override { return mediaFilePath(); }
    bool voiceMemo() const override;
    int channels() const { return audioChannels(); }
    int64_t audioBitrate() const { return audioTrackBitrate(); }
};

class AppSubtitleNode : public AppMediaBase {
public:
    explicit AppSubtitleNode(Resource* resource) : AppMediaBase(LibraryNodeClass::Subtitle, resource) {}
    QString dragURI() const override { return QString(kTextTitleDragType); }
    QString filePath() const override;
    QString nodeName() const override;
    bool canRemove() const override;
    QImage thumb() override;
};

class AppEffectNode : public AppMediaBase {
public:
    AppEffectNode(LibraryNodeClass nodeClass, Resource* resource) : AppMediaBase(nodeClass, resource) {}
    QString nodeName() const override;
    bool canRemove() const override { return false; }
    QImage thumb() override;
};

class AppTextEffectNode : public AppEffectNode {
public:
    explicit AppTextEffectNode(Resource* resource) : AppEffectNode(LibraryNodeClass::TextEffect, resource) {}
    QString nodeName() const override;
    QString dragURI() const override;
    QImage thumb() override;
};

class AppVideoEffectNode : public AppEffectNode {
public:
    explicit AppVideoEffectNode(Resource* resource) : AppEffectNode(LibraryNodeClass::VideoEffect, resource) {}
    QString dragURI() const override { return QString(kVideoEffectDragType); }
};

class AppVideoTransNode : public AppEffectNode {
public:
    explicit AppVideoTransNode(Resource* resource) : AppEffectNode(LibraryNodeClass::VideoTransition, resource) {}
    QString dragURI() const override { return QString(kTransitionDragType); }
};

class AppAudioEffectNode : public AppEffectNode {
public:
    explicit AppAudioEffectNode(Resource* resource) : AppEffectNode(LibraryNodeClass::AudioEffect, resource) {}
    ~AppAudioEffectNode() override;
    // "Noise" is answered as "NoiseA", the key of the noise effect's display name.
    QString nodeName() const override;
    // The plug-in's picture for state 0, 1 or 2; empty for any other state.
    QString iconOfState(int state) const;
    // A fresh effect instance and its settings panel (kept as effectVC; the previous panel goes).
    QWidget* audioConfViewController();
    // The effect of the last panel. Shared: a preview or command may keep it after it is replaced.
    std::shared_ptr<AudioEffect> c_effect() const { return effect_; }
    QWidget* effectVC() const { return effectVC_.get(); }

private:
    std::shared_ptr<AudioEffect> effect_;
    std::unique_ptr<QWidget> effectVC_;
};

// Makes a leaf node of `nodeClass`; null when the resource is hidden or of the wrong kind.
std::shared_ptr<AppMediaBase> MakeLibraryLeaf(LibraryNodeClass nodeClass, GraphicItem* item);
// The play length label of a thumbnail: "m:ss" below an hour, else "h:mm:ss".
QString ThumbnailLengthText(double seconds);
// The tiles of a folder cover of `count` media (at most 3), first to last, in cover coordinates
// with the origin at the lower left: portrait (orientation 3) 35 x 50, otherwise 78 x 40.
std::vector<QRectF> FolderCoverTiles(int orientation, int count);
// A frame thumbnail the engine decoded (packed RGBA rows, straight alpha) as an image: as it is
// when opaque, else over a checkerboard of 8-pixel squares of greys 0x9c and 0x6c (the top left
// one light); null without a usable picture.
QImage EngineThumbnailImage(const uint8_t* rgba, int width, int height, int bytesPerRow);
// The frame thumbnail the engine decoded as EngineThumbnailImage shows it, with the length label
// unless `stampLength` is false; transparent when there is no picture data.
QImage MakeMediaThumbnail(const uint8_t* rgba, int width, int height, int bytesPerRow, double seconds,
                          bool stampLength);
