/*
 * Builds library nodes from engine items and carries out favourites, filtering, folder changes,
 * naming and effect panels. MakeLibraryLeaf picks the leaf class, whose constructor reads id,
 * length and use state from the resource, while names and pictures are fetched when first asked
 * for and then cached. A group keeps two lists, the full mediaNodes_ and the shown contents_;
 * adding or removing overwrites the second with the first, so a filter or sort order has to be
 * applied again afterwards. Folder operations collect resources in a set and pass them to
 * GroupItems without touching the node lists.
 */
#include "library/AppNodes.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <utility>

#include "AudioEffect.h"
#include "audioeditor/AudioEffectAttribute.h"
#include "audioeditor/AudioEffectResource.h"
#include "model/GraphicItemStatus.h"
#include "resource/CAudioTrack.h"
#include "resource/CVideoTrack.h"
#include "resource/EffectResource.h"
#include "resource/MediaFileResource.h"
#include "resource/Resource.h"
#include "resource/ResourceList.h"
#include "resource/ResourceLists.h"
#include "resource/SubtitleFileResource.h"
#include "resource/SubtitleResource.h"
#include "util/Localize.h"
#include "util/NotificationCenter.h"
#include "util/DragTypes.h"

// ---- base ----

AppNodeBase::AppNodeBase(GraphicItem* resource) : resource_(resource) { stampCreated(QDateTime::currentDateTime()); }

// The counter is shared by all nodes and goes up before it is stored, so the first number is 1. A
// leaf with a resource is stamped by the base constructor and again by its own, so as the very
// first node it ends with order 2. Numbers may have gaps but still rise.
void AppNodeBase::stampCreated(const QDateTime& date) {
    static std::atomic<uint64_t> made{0};
    createdDate_ = date;
    createdOrder_ = ++made;
}

void AppNodeBase::applyFavorite(bool favorite) {
    // An unchanged value stops here, so marking a favourite twice neither adds the node twice nor
    // posts again.
    if (favorite == favorite_) {
        return;
    }
    favorite_ = favorite;
    // The group is held weakly. When it is gone the flag still changes and the notification goes
    // out with a null sender.
    std::shared_ptr<AppMediaGroup> group = favoriteGroup();
    if (group) {
        LibraryNodeList& list = group->mediasRef();
        std::shared_ptr<ILibraryNode> self = asLibraryNode();
        if (favorite) {
            list.push_back(self);
        } else {
            // The shared pointers compare by address, so the freshly made self matches the entry
            // added earlier.
            list.removeAll(self);
        }
    }
    NotificationCenter::defaultCenter().post(QStringLiteral("AVAddRemove"),
                                             group ? static_cast<QObject*>(group.get()) : nullptr, QVariantMap());
}

// The bridge interface and AppNodeBase are separate bases of a node, so it takes a dynamic_cast to
// cross between them; a null or foreign node gives null.
AppNodeBase* AppNode(const ILibraryNode* node) {
    return dynamic_cast<AppNodeBase*>(const_cast<ILibraryNode*>(node));
}

std::shared_ptr<AppNodeBase> AppNode(const std::shared_ptr<ILibraryNode>& node) {
    return std::dynamic_pointer_cast<AppNodeBase>(node);
}

// The body needs the full AppMediaGroup, which is only forward declared where the header defines
// this template. A group of another type casts to null and leaves the node without a favourite
// group.
template <class Interface>
void AppNodeOf<Interface>::setFavoriteGroup(const std::shared_ptr<ILibraryGroup>& group) {
    storeFavoriteGroup(std::dynamic_pointer_cast<AppMediaGroup>(group));
}

// The header declares these two instantiations extern, so they have to exist here; a further
// interface would need its own line.
template class AppNodeOf<ILibraryNode>;
template class AppNodeOf<ILibraryGroup>;

namespace {

// Sets or clears status bits of a resource (the item fires its status event).
void SetResourceFlag(GraphicItem* item, uint64_t bits, bool on) {
    if (item == nullptr) {
        return;
    }
    if (on) {
        item->SetStatusFlag(bits);
    } else {
        item->ClearStatusFlag(bits);
    }
}

}  // namespace

// ---- groups ----

AppMediaGroup::AppMediaGroup(GraphicItem* list, const QString& name, const LibraryNodeList& contents)
    : AppNodeOf<ILibraryGroup>(list), mediaNodes_(contents), contents_(contents) {
    name_ = name;
}

ResourceListBase* AppMediaGroup::list() const { return dynamic_cast<ResourceListBase*>(resource_); }

void AppMediaGroup::addContentsObject(const std::shared_ptr<ILibraryNode>& node) {
    if (!node) {
        return;
    }
    mediaNodes_.push_back(node);
    contents_ = mediaNodes_;
}

// Takes out the first node that wraps the item and hands it to the caller, or gives null when none
// does.
std::shared_ptr<ILibraryNode> AppMediaGroup::removeContentCResource(GraphicItem* item) {
    std::shared_ptr<ILibraryNode> removed;
    for (qsizetype i = 0; i < mediaNodes_.size(); ++i) {
        if (mediaNodes_[i]->c_resource() == item) {
            removed = mediaNodes_.takeAt(i);
            break;
        }
    }
    contents_ = mediaNodes_;
    return removed;
}

namespace {

int64_t DurationOf(const std::shared_ptr<ILibraryNode>& node) {
    const AppNodeBase* base = AppNode(node.get());
    return base != nullptr ? base->duration() : 0;
}

// When a node was made: its date, then its place among the nodes made within that millisecond.
std::pair<QDateTime, uint64_t> CreatedOf(const std::shared_ptr<ILibraryNode>& node) {
    const AppNodeBase* base = AppNode(node.get());
    return base != nullptr ? std::make_pair(base->createdDate(), base->createdOrder()) : std::make_pair(QDateTime(), uint64_t{0});
}

}  // namespace

// Starts from the full list, so a second filter does not narrow the result of the first. A
// sortType of 1 orders by length, 2 by creation and any other value by name.
void AppMediaGroup::filter(const QString& keywords, int sortType, bool ascend) {
    LibraryNodeList shown;
    for (const auto& node : mediaNodes_) {
        // A literal, case-insensitive substring of the name.
        if (keywords.isEmpty() || node->name().contains(keywords, Qt::CaseInsensitive)) {
            shown.push_back(node);
        }
    }
    // One key; `less` orders ascending, the direction flips it.
    auto order = [sortType](const std::shared_ptr<ILibraryNode>& a, const std::shared_ptr<ILibraryNode>& b) {
        if (sortType == 2) {
            return CreatedOf(a) < CreatedOf(b) ? -1 : (CreatedOf(b) < CreatedOf(a) ? 1 : 0);
        }
        if (sortType == 1) {
            const int64_t da = DurationOf(a);
            const int64_t db = DurationOf(b);
            return da < db ? -1 : (db < da ? 1 : 0);
        }
        return QString::compare(a->name(), b->name(), Qt::CaseInsensitive);
    };
    // Nodes with equal keys keep their list order in both directions, because the direction swaps
    // the test instead of reversing the result. Lengths 10, 20, 10 of nodes A, B, C give A, C, B
    // ascending and B, A, C descending. Both tests are strict, as the sort requires.
    std::stable_sort(shown.begin(), shown.end(), [&order, ascend](const auto& a, const auto& b) {
        const int c = order(a, b);
        return ascend ? c < 0 : c > 0;
    });
    contents_ = shown;
}

void AppMediaGroup::clearAllContent() {
    mediaNodes_.clear();
    contents_.clear();
}

void AppMediaGroup::groupMediaNodes(const LibraryNodeList& nodes) {
    ResourceListBase* own = list();
    if (own == nullptr) {
        return;
    }
    std::set<GraphicItem*> items;
    for (const auto& node : nodes) {
        if (node && node->c_resource() != nullptr) {
            items.insert(node->c_resource());
        }
    }
    if (!items.empty()) {
        // The null target asks for a new folder; the set has already dropped duplicates.
        own->GroupItems(items, nullptr);
    }
}

// ---- folders ----

std::shared_ptr<AppMediaFolder> AppMediaFolder::make(ResourceList* list, const LibraryNodeList& contents) {
    // The constructor reads the title through this pointer before its body runs, so null has to be
    // stopped here.
    if (list == nullptr) {
        return nullptr;
    }
    return std::make_shared<AppMediaFolder>(list, contents);
}

AppMediaFolder::AppMediaFolder(ResourceList* list, const LibraryNodeList& contents)
    : AppMediaGroup(list, QString::fromStdString(list->GetTitle()), contents) {
    stampCreated(QDateTime::currentDateTime());
}

// One of the two conditions must hold for all children alike. If one child is only unused and
// another only off the timeline, both flags end up false and the folder stays, though each file
// alone could be removed. An empty folder keeps both flags true and can be removed.
bool AppMediaFolder::canRemove() const {
    GraphicItem* folder = resource_;
    if (folder == nullptr) {
        return false;
    }
    bool allUnused = true;
    bool allOffTimeline = true;
    for (int i = 0; i < folder->GetChildCount(); ++i) {
        GraphicItem* child = folder->GetChild(i);
        allUnused = allUnused && child->IsUnused();
        allOffTimeline = allOffTimeline && child->IsOffTimeline();
    }
    return allUnused || allOffTimeline;
}

// The mark lives in the resource's status bits, not in the base's newcome_, so a node rebuilt for
// the same resource finds it again.
bool AppMediaFolder::newcome() const { return resource_ != nullptr && resource_->HasStatusFlag(kNewcomeFlag); }

void AppMediaFolder::setNewcome(bool newcome) { SetResourceFlag(resource_, kNewcomeFlag, newcome); }

void AppMediaFolder::addContentsObject(const std::shared_ptr<ILibraryNode>& node) {
    AppMediaGroup::addContentsObject(node);
    // The cover shows the first three media, so a node appended as the fourth or later cannot
    // change it and the cached picture is kept.
    if (mediaNodes_.size() <= 3) {
        coverImage_ = QImage();
    }
}

std::shared_ptr<ILibraryNode> AppMediaFolder::removeContentCResource(GraphicItem* item) {
    std::shared_ptr<ILibraryNode> removed = AppMediaGroup::removeContentCResource(item);
    if (mediaNodes_.size() <= 2) {
        coverImage_ = QImage();
    }
    return removed;
}

void AppMediaFolder::rename(const QString& name) {
    QString cut = name;
    if (cut.size() > kMaxNameLength) {
        // A name of 60 units is cut to 50, or to 49 when the fiftieth unit opens a surrogate pair.
        qsizetype length = kMaxNameLength;
        // Never keep half of a surrogate pair.
        if (cut.at(length - 1).isHighSurrogate()) {
            --length;
        }
        cut.truncate(length);
    }
    name_ = cut;
    if (resource_ != nullptr) {
        resource_->SetTitle(cut.toStdString());
    }
}

// Does nothing unless the folder's parent is a ResourceLists. The children are collected before
// GroupItems moves them, since moving them during the loop would shift the indexes it walks.
void AppMediaFolder::upgroup() {
    GraphicItem* folder = resource_;
    auto* root = folder != nullptr ? dynamic_cast<ResourceLists*>(folder->GetParent()) : nullptr;
    if (root == nullptr) {
        return;
    }
    std::set<GraphicItem*> items;
    for (int i = 0; i < folder->GetChildCount(); ++i) {
        items.insert(folder->GetChild(i));
    }
    if (!items.empty()) {
        root->GroupItems(items, root);
    }
}

// Media nodes contribute their own resource and folder nodes those of their files, so a given
// folder is emptied rather than nested. Nodes of other kinds are skipped.
void AppMediaFolder::joinIn(const LibraryNodeList& nodes) {
    GraphicItem* folder = resource_;
    auto* root = folder != nullptr ? dynamic_cast<ResourceLists*>(folder->GetParent()) : nullptr;
    if (root == nullptr) {
        return;
    }
    std::set<GraphicItem*> items;
    for (const auto& node : nodes) {
        if (!node) {
            continue;
        }
        if (node->kind() == LibraryNodeKind::Folder) {
            if (auto group = std::dynamic_pointer_cast<ILibraryGroup>(node)) {
                // For library groups medias is the full list, so files hidden by a filter come
                // along too.
                for (const auto& child : group->medias()) {
                    if (child->c_resource() != nullptr) {
                        items.insert(child->c_resource());
                    }
                }
            }
        } else if (node->kind() == LibraryNodeKind::MediaBase && node->c_resource() != nullptr) {
            items.insert(node->c_resource());
        }
    }
    // The target must not be among the items moved into it.
    items.erase(folder);
    if (!items.empty()) {
        root->GroupItems(items, folder);
    }
}

// ---- leaves ----

AppMediaBase::AppMediaBase(LibraryNodeClass nodeClass, Resource* resource)
    : AppNodeOf<ILibraryNode>(resource), class_(nodeClass) {
    if (resource == nullptr) {
        return;
    }
    if (!resource->GetUuid().empty()) {
        uuid_ = QString::fromStdString(resource->GetUuid());
    }
    // Whole seconds, with the rest dropped: 12.9 becomes 12.
    duration_ = static_cast<int64_t>(std::trunc(resource->GetDuration()));
    stampCreated(QDateTime::currentDateTime());
    inUse_ = resource->IsInUse();
}

Resource* AppMediaBase::mediaResource() const { return dynamic_cast<Resource*>(resource_); }

// Null for a resource that is no media file, which the methods here take as the sign to give an
// empty answer.
MediaFileResource* AppMediaBase::mediaFile() const { return dynamic_cast<MediaFileResource*>(resource_); }

// Keeps only the last part of the title, so "clips/a.mov" gives "a.mov". The result is cached, and
// a later change of the resource's title does not show in it.
QString AppMediaBase::nodeName() const {
    if (!mediaName_.isEmpty()) {
        return mediaName_;
    }
    if (mediaFile() == nullptr) {
        return {};
    }
    mediaName_ = QFileInfo(QString::fromStdString(resource_->GetTitle())).fileName();
    return mediaName_;
}

bool AppMediaBase::canRemove() const {
    if (mediaFile() == nullptr) {
        return false;
    }
    return resource_->IsUnused() || resource_->IsOffTimeline();
}

bool AppMediaBase::newcome() const { return resource_ != nullptr && resource_->HasStatusFlag(kNewcomeFlag); }

void AppMediaBase::setNewcome(bool newcome) { SetResourceFlag(resource_, kNewcomeFlag, newcome); }

// A picture file that cannot be read gives a null QImage, which leaves the cache empty, so the
// next call tries again.
QImage AppMediaBase::pictureFileThumb(const std::string& path) {
    if (!mediaThumb_.isNull()) {
        return mediaThumb_;
    }
    if (!path.empty()) {
        mediaThumb_ = QImage(QString::fromStdString(path));
    }
    return mediaThumb_;
}

QSizeF AppMediaNode::resolution() const {
    MediaFileResource* file = mediaFile();
    CVideoTrack* track = file != nullptr ? file->GetBastVideoTrack() : nullptr;
    return track != nullptr ? QSizeF(track->GetWidth(), track->GetHeight()) : QSizeF(0, 0);
}

double AppMediaNode::framerate() const {
    MediaFileResource* file = mediaFile();
    CVideoTrack* track = file != nullptr ? file->GetBastVideoTrack() : nullptr;
    if (track == nullptr || track->GetAvgFrameRate().den == 0) {
        return 0.0;
    }
    // The cast comes first because integer division would lose the fraction: 30000 over 1001 gives
    // about 29.97, not 29.
    return static_cast<double>(track->GetAvgFrameRate().num) / track->GetAvgFrameRate().den;
}

namespace {

CAudioTrack* BestAudio(MediaFileResource* file) { return file != nullptr ? file->GetBastAudioTrack() : nullptr; }

}  // namespace

int AppMediaBase::audioChannels() const {
    CAudioTrack* track = BestAudio(mediaFile());
    return track != nullptr ? static_cast<int>(track->Channels().size()) : 0;
}

int64_t AppMediaBase::audioTrackBitrate() const {
    CAudioTrack* track = BestAudio(mediaFile());
    return track != nullptr ? track->GetBitrate() : 0;
}

QString AppMediaBase::mediaFilePath() const {
    MediaFileResource* file = mediaFile();
    return file != nullptr ? QString::fromUtf8(file->GetPath()) : QString();
}

bool AppAudioNode::voiceMemo() const { return resource_ != nullptr && resource_->HasStatusFlag(kVoiceMemoFlag); }

QString AppSubtitleNode::filePath() const {
    auto* subtitle = dynamic_cast<SubtitleFileResource*>(resource_);
    return subtitle != nullptr ? QString::fromStdString(subtitle->GetPath()) : QString();
}

// Unlike the base method this asks for no media file, so other resources get a name as well.
QString AppSubtitleNode::nodeName() const {
    if (mediaName_.isEmpty() && resource_ != nullptr) {
        mediaName_ = QFileInfo(QString::fromStdString(resource_->GetTitle())).fileName();
    }
    return mediaName_;
}

bool AppSubtitleNode::canRemove() const {
    return resource_ != nullptr && (resource_->IsUnused() || resource_->IsOffTimeline());
}

QImage AppSubtitleNode::thumb() {
    auto* effect = dynamic_cast<EffectResource*>(resource_);
    return pictureFileThumb(effect != nullptr ? effect->GetImage() : std::string());
}

// An effect's title is no path and stays whole, where the base method would shorten "A/B" to "B".
QString AppEffectNode::nodeName() const {
    if (mediaName_.isEmpty() && resource_ != nullptr) {
        mediaName_ = QString::fromStdString(resource_->GetTitle());
    }
    return mediaName_;
}

QImage AppEffectNode::thumb() {
    auto* effect = dynamic_cast<EffectResource*>(resource_);
    if (effect == nullptr) {
        return {};
    }
    return pictureFileThumb(effect->GetImage());
}

namespace {

const TextEffectConfig* ConfigOf(GraphicItem* item) {
    auto* subtitle = dynamic_cast<SubtitleResource*>(item);
    return subtitle != nullptr ? subtitle->GetConfig() : nullptr;
}

}  // namespace

// The translated title is cached. Without a config the name stays empty and the next call looks
// again.
QString AppTextEffectNode::nodeName() const {
    if (mediaName_.isEmpty()) {
        if (const TextEffectConfig* config = ConfigOf(resource_)) {
            mediaName_ = LocalizedString(QString::fromStdString(config->title));
        }
    }
    return mediaName_;
}

// The tests run in this order and the first match decides the type, should a config answer yes to
// more than one.
QString AppTextEffectNode::dragURI() const {
    const TextEffectConfig* config = ConfigOf(resource_);
    if (config == nullptr) {
        return {};
    }
    if (config->IsOpener()) {
        return QString(kTextOpenerDragType);
    }
    if (config->IsText()) {
        return QString(kTextTitleDragType);
    }
    if (config->IsEditor()) {
        return QString(kTextRemarkDragType);
    }
    return {};
}

QImage AppTextEffectNode::thumb() {
    const TextEffectConfig* config = ConfigOf(resource_);
    return pictureFileThumb(config != nullptr ? config->thumb : std::string());
}

AppAudioEffectNode::~AppAudioEffectNode() = default;

QString AppAudioEffectNode::nodeName() const {
    const QString title = AppEffectNode::nodeName();
    return title == QLatin1String("Noise") ? QStringLiteral("NoiseA") : title;
}

QString AppAudioEffectNode::iconOfState(int state) const {
    auto* effect = dynamic_cast<AudioEffectResource*>(resource_);
    if (effect == nullptr || state < 0 || state > 2) {
        return {};
    }
    return QString::fromStdString(effect->getEffectPicture(state));
}

QWidget* AppAudioEffectNode::audioConfViewController() {
    // The node lets go of its instance; whoever still holds it keeps it alive.
    effect_.reset();
    auto* resource = dynamic_cast<AudioEffectResource*>(resource_);
    // The attribute is owned here and deleted on every way out; audio below is only a typed view
    // of it.
    std::unique_ptr<ObjectAttribute> attribute(resource != nullptr ? resource->GetAttribute() : nullptr);
    auto* audio = dynamic_cast<AudioEffectAttribute*>(attribute.get());
    if (audio == nullptr || audio->effect == nullptr) {
        effectVC_.reset();
        return nullptr;
    }
    // The effect passes to the shared pointer. Clearing the attribute's field leaves a single
    // owner when the attribute is deleted at the end of this method.
    effect_ = std::shared_ptr<AudioEffect>(audio->effect);
    audio->effect = nullptr;
    // Installs the new panel and deletes the previous one. The node keeps ownership, so callers
    // must not delete the returned widget, and the next call ends its life.
    effectVC_.reset(static_cast<QWidget*>(effect_->creatUI()));
    return effectVC_.get();
}

std::shared_ptr<AppMediaBase> MakeLibraryLeaf(LibraryNodeClass nodeClass, GraphicItem* item) {
    auto* resource = dynamic_cast<Resource*>(item);
    // Hidden resources get no node.
    if (resource == nullptr || resource->HasStatusFlag(GIS_HIDDEN)) {
        return nullptr;
    }
    // The caller's nodeClass alone picks the type. The node's methods cast the resource again when
    // used, so a media node over a resource that is no media file has an empty name and a null
    // thumbnail.
    switch (nodeClass) {
    case LibraryNodeClass::Media:
        return std::make_shared<AppMediaNode>(resource);
    case LibraryNodeClass::Image:
        return std::make_shared<AppImageNode>(resource);
    case LibraryNodeClass::Audio:
        return std::make_shared<AppAudioNode>(resource);
    case LibraryNodeClass::Subtitle:
        return std::make_shared<AppSubtitleNode>(resource);
    case LibraryNodeClass::TextEffect:
        return std::make_shared<AppTextEffectNode>(resource);
    case LibraryNodeClass::VideoEffect:
        return std::make_shared<AppVideoEffectNode>(resource);
    case LibraryNodeClass::VideoTransition:
        return std::make_shared<AppVideoTransNode>(resource);
    case LibraryNodeClass::AudioEffect:
        return std::make_shared<AppAudioEffectNode>(resource);
    }
    return nullptr;
}
