// The LUT of a video clip, its strength, the program's LUT catalogue, and the LUT manager's news
// (import progress, import summary, a LUT that became ready).
//
// The LUT manager keeps its listeners as plain user pointers and calls them on its own threads. So
// the pointer it holds is not the wrapper but a token; the news look the token up and keep the
// wrapper's blocks alive for the call. A released wrapper's token resolves to nothing, and the
// wrapper takes back the registrations that are still its own.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "attr/IVideoAttribute.h"
#include "attr/lut/LutMgr.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "vfilter/CVideoLUT.h"

// One wrapper's blocks; shared with the news in flight.
struct VideoLutNews {
    // Key of this block set in the registry. MakeNews hands out tokens from 1 upwards, so the
    // initial 0 never finds a receiver.
    std::uintptr_t token = 0;
    // Guards the three blocks below, which the wrapper replaces while the manager's threads copy
    // them. The token needs no such guard: it is written once, before the object is handed out.
    mutable std::mutex mutex;
    VideoPropertyMgrWrapper::LutProgressBlock progress;
    VideoPropertyMgrWrapper::LutDoneBlock done;
    VideoPropertyMgrWrapper::LutChangedBlock changed;
};

namespace {

// Maps tokens to live block sets and remembers which wrapper holds the manager's slots. Its mutex
// covers all the fields and is held only for short lookups and updates, never while a block or the
// manager is called.
struct NewsRegistry {
    std::mutex mutex;
    // Weak, so an entry does not prolong the life of the blocks. The wrapper's lutNews_ holds the
    // lasting strong reference, and a running news call holds a temporary one.
    std::map<std::uintptr_t, std::weak_ptr<VideoLutNews>> receivers;
    std::uintptr_t next = 1;
    // The tokens the LUT manager's slots name now (0: none of ours).
    std::uintptr_t loadOwner = 0;
    // Kept apart from loadOwner because the import slots and the change slot can belong to two
    // different wrappers at the same time.
    std::uintptr_t changedOwner = 0;
};

// The one registry, created on first use. Initialisation of a local static is thread-safe, so the
// first callers may come from different threads. It is never destroyed.
NewsRegistry& Registry() {
    static NewsRegistry* registry = new NewsRegistry;  // the manager's threads may report at exit
    return *registry;
}

// Turns a token into the user pointer the manager passes back: token 3 travels as the address 3,
// and Receiver casts it back to 3 for the lookup.
void* TokenPointer(std::uintptr_t token) {
    return reinterpret_cast<void*>(token);  // NOLINT: an opaque key, never dereferenced
}

// Turns a user pointer back into a block set. Lookup and lock() happen under the registry mutex,
// and the strong reference returned keeps the set alive after that mutex is let go. An erased or
// unknown token, or an expired entry, gives null.
std::shared_ptr<VideoLutNews> Receiver(void* user) {
    NewsRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    const auto it = registry.receivers.find(reinterpret_cast<std::uintptr_t>(user));
    return it != registry.receivers.end() ? it->second.lock() : nullptr;
}

QStringList Texts(const std::vector<std::string>& names) {
    QStringList texts;
    for (const std::string& name : names) {
        texts.push_back(QString::fromStdString(name));
    }
    return texts;
}

// Runs on the manager's thread. The block is copied under the lock but called without it, so it
// may itself use the wrapper's block setters; calling it under this non-recursive mutex would
// deadlock. A block replaced just after the copy still gets this one report.
void OnLutProgress(void* user, const std::string& name, bool ok, double fraction) {
    const std::shared_ptr<VideoLutNews> news = Receiver(user);
    if (news == nullptr) {
        return;
    }
    VideoPropertyMgrWrapper::LutProgressBlock block;
    {
        std::lock_guard<std::mutex> guard(news->mutex);
        block = news->progress;
    }
    if (block) {
        block(QString::fromStdString(name), ok, fraction);
    }
}

// Import summary, with the same copy-then-call pattern as OnLutProgress. The name lists are
// converted only when a block is there to take them.
void OnLutDone(void* user, const std::vector<std::string>& imported, const std::vector<std::string>& failed) {
    const std::shared_ptr<VideoLutNews> news = Receiver(user);
    if (news == nullptr) {
        return;
    }
    VideoPropertyMgrWrapper::LutDoneBlock block;
    {
        std::lock_guard<std::mutex> guard(news->mutex);
        block = news->done;
    }
    if (block) {
        block(Texts(imported), Texts(failed));
    }
}

// Reports one LUT name to the change block, copied out under the lock as in OnLutProgress.
void OnLutChanged(void* user, const std::string& name) {
    const std::shared_ptr<VideoLutNews> news = Receiver(user);
    if (news == nullptr) {
        return;
    }
    VideoPropertyMgrWrapper::LutChangedBlock block;
    {
        std::lock_guard<std::mutex> guard(news->mutex);
        block = news->changed;
    }
    if (block) {
        block(QString::fromStdString(name));
    }
}

std::string EngineName(const QString& text) {
    return text.toStdString();
}

}  // namespace

// ---- the value object ----

VideoLutWrapper VideoLutWrapper::NoneObject() {
    // The entry that stands for "no LUT". Its lutID is noneName(), which setLut translates into an
    // empty engine name, so this entry can be chosen like a real one.
    VideoLutWrapper none;
    none.lutID = noneName();
    none.title = noneName();
    none.favorite = true;
    none.canBeDelete = false;
    return none;
}

// Drops everything up to and including the first dash: "12-Warm" becomes "Warm", "A-B-C" becomes
// "B-C", and "Warm" stays as it is. A name that ends in its only dash yields an empty title.
QString VideoLutWrapper::titleOf(const QString& localizedName) {
    const qsizetype dash = localizedName.indexOf(QLatin1Char('-'));
    return dash < 0 ? localizedName : localizedName.mid(dash + 1);
}

VideoLutWrapper VideoLutWrapper::fromDescriptor(const LutDescriptor& descriptor) {
    VideoLutWrapper lut;
    lut.lutID = QString::fromStdString(descriptor.name);
    lut.title = titleOf(QString::fromStdString(descriptor.localizedName));
    // A missing thumbnail becomes a null string, not merely an empty one, so callers can test it
    // with isNull().
    lut.thumbnail = descriptor.thumbnail.empty() ? QString() : QString::fromStdString(descriptor.thumbnail);
    lut.favorite = descriptor.favorite;
    lut.canBeDelete = descriptor.canBeDelete;
    lut.categories = Texts(descriptor.categories);
    return lut;
}

// ---- the clip's LUT and strength ----

QList<VideoLutWrapper> VideoPropertyMgrWrapper::allLuts() const {
    // Stays empty when there is no video attribute. Descriptors without a name are skipped, since
    // an empty name is what setLut sends to mean "no LUT".
    QList<VideoLutWrapper> luts;
    if (IVideoAttribute* video = c_videoAttribute()) {
        for (const LutDescriptor& descriptor : video->getAllLuts()) {
            if (!descriptor.name.empty()) {
                luts.push_back(VideoLutWrapper::fromDescriptor(descriptor));
            }
        }
    }
    return luts;
}

void VideoPropertyMgrWrapper::setLut(const QString& name) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        // A null string and noneName() both select no LUT and reach the engine as an empty name.
        // getLut does the reverse and reports an empty result as noneName().
        const bool none = name.isNull() || name == VideoLutWrapper::noneName();
        video->setLut(none ? std::string() : EngineName(name), nullptr);
    }
}

QString VideoPropertyMgrWrapper::getLut() const {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        return VideoLutWrapper::noneName();
    }
    // Starts as true, so the result reads as "no LUT" unless the attribute says otherwise. A
    // descriptor with an empty name counts as none as well.
    bool isEmpty = true;
    const LutDescriptor lut = video->getLut(&isEmpty);
    return isEmpty || lut.name.empty() ? VideoLutWrapper::noneName() : QString::fromStdString(lut.name);
}

void VideoPropertyMgrWrapper::resetLut() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->resetLut();
    }
}

bool VideoPropertyMgrWrapper::setStrength(float strength) {
    // The answer when there is no video attribute: nothing was set, and the strength counts as the
    // default.
    bool isDefault = true;
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setLutStrength(&isDefault, strength);
    }
    return isDefault;
}

// Without a video attribute the strength is 1.0 and counts as default, matching setStrength. The
// caller may pass null for isDefault; the branch without an attribute checks for that before
// writing.
float VideoPropertyMgrWrapper::getStrength(bool* isDefault) const {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        if (isDefault != nullptr) {
            *isDefault = true;
        }
        return 1.0f;
    }
    return video->getLutStrength(isDefault);
}

void VideoPropertyMgrWrapper::resetStrength() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->resetLutStrength();
    }
}

// ---- the catalogue ----

void VideoPropertyMgrWrapper::setFavorite(const QString& name, bool favorite) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setLutFavorite(EngineName(name), favorite);
    }
}

bool VideoPropertyMgrWrapper::isFavorite(const QString& name) const {
    IVideoAttribute* video = c_videoAttribute();
    return video != nullptr && video->isLutFavorite(EngineName(name));
}

void VideoPropertyMgrWrapper::addLutFiles(const QList<QUrl>& files, const QString& group) {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        return;
    }
    std::vector<std::string> paths;
    for (const QUrl& url : files) {
        // Only files of this machine are imported; other addresses are no paths.
        if (url.isLocalFile()) {
            paths.push_back(url.toLocalFile().toStdString());
        }
    }
    // Called even when no URL was local and the list is empty. The paths keep the order of the
    // given files.
    video->importLutFiles(paths, EngineName(group));
}

QString VideoPropertyMgrWrapper::addLutFile(const QString& path, const QString& group) {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        return QString(QLatin1String(""));
    }
    return QString::fromStdString(video->importLutFile(path.toStdString(), EngineName(group)));
}

void VideoPropertyMgrWrapper::removeLuts(const QStringList& names, const QString& group) {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        return;
    }
    std::vector<std::string> list;
    for (const QString& name : names) {
        list.push_back(EngineName(name));
    }
    video->deleteLuts(list, EngineName(group));
}

void VideoPropertyMgrWrapper::removeLut(const QString& name, const QString& group) {
    // Goes through the list version, so single and multiple removals share one path to the engine.
    removeLuts(QStringList{name}, group);
}

// ---- the manager's news ----

namespace {

// Creates a block set and enters it under a fresh token. Taking the number and storing the entry
// happen under one lock, so two wrappers cannot get the same token. The caller must keep the
// returned pointer; otherwise the weak entry expires at once.
std::shared_ptr<VideoLutNews> MakeNews() {
    auto news = std::make_shared<VideoLutNews>();
    NewsRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    news->token = registry.next++;
    registry.receivers[news->token] = news;
    return news;
}

}  // namespace

// Registers this wrapper for import news when it holds no progress block yet and has a video
// attribute; otherwise the call only swaps the stored blocks. News arriving between registration
// and the final store meets the previous blocks.
void VideoPropertyMgrWrapper::setLutLoadCallback(LutProgressBlock progress, LutDoneBlock done) {
    if (lutNews_ == nullptr) {
        lutNews_ = MakeNews();
    }
    bool hasProgress = false;
    {
        std::lock_guard<std::mutex> guard(lutNews_->mutex);
        hasProgress = static_cast<bool>(lutNews_->progress);
    }
    IVideoAttribute* video = c_videoAttribute();
    if (!hasProgress && video != nullptr) {
        {
            // The owner is noted before the manager learns the token. The lock ends before the
            // manager is called, so a report arriving meanwhile can take the same mutex in
            // Receiver.
            std::lock_guard<std::mutex> guard(Registry().mutex);
            Registry().loadOwner = lutNews_->token;
        }
        video->setLutProgressCallback(TokenPointer(lutNews_->token), &OnLutProgress);
        video->setLutDoneCallback(TokenPointer(lutNews_->token), &OnLutDone);
    }
    std::lock_guard<std::mutex> guard(lutNews_->mutex);
    lutNews_->progress = std::move(progress);
    lutNews_->done = std::move(done);
}

// A non-empty block takes the change slot, an empty one gives it back if it is still ours. Say
// wrapper 1 registers and then wrapper 2: changedOwner is 2, so an empty block from wrapper 1
// leaves the slot with wrapper 2.
void VideoPropertyMgrWrapper::setLutChangeCallback(LutChangedBlock changed) {
    if (lutNews_ == nullptr) {
        lutNews_ = MakeNews();
    }
    if (IVideoAttribute* video = c_videoAttribute()) {
        bool clear = false;
        {
            std::lock_guard<std::mutex> guard(Registry().mutex);
            if (changed) {
                Registry().changedOwner = lutNews_->token;
            } else if (Registry().changedOwner == lutNews_->token) {
                // Only this wrapper's own registration ends; another wrapper's stays.
                Registry().changedOwner = 0;
                // Carries the decision out of the lock, since the manager is called only after the
                // registry mutex is released.
                clear = true;
            }
        }
        if (changed) {
            video->setLutChangedCallback(TokenPointer(lutNews_->token), &OnLutChanged);
        } else if (clear) {
            video->setLutChangedCallback(nullptr, nullptr);
        }
    }
    // The block is stored even without a video attribute, but in that case this call registers
    // nothing with the manager.
    std::lock_guard<std::mutex> guard(lutNews_->mutex);
    lutNews_->changed = std::move(changed);
}

// Returns a copy taken under the lock, or an empty block if no news object exists yet. The caller
// can run it without holding any mutex.
VideoPropertyMgrWrapper::LutProgressBlock VideoPropertyMgrWrapper::lutProgressBlock() const {
    if (lutNews_ == nullptr) {
        return {};
    }
    std::lock_guard<std::mutex> guard(lutNews_->mutex);
    return lutNews_->progress;
}

VideoPropertyMgrWrapper::LutDoneBlock VideoPropertyMgrWrapper::lutDoneBlock() const {
    if (lutNews_ == nullptr) {
        return {};
    }
    std::lock_guard<std::mutex> guard(lutNews_->mutex);
    return lutNews_->done;
}

VideoPropertyMgrWrapper::LutChangedBlock VideoPropertyMgrWrapper::lutChangedBlock() const {
    if (lutNews_ == nullptr) {
        return {};
    }
    std::lock_guard<std::mutex> guard(lutNews_->mutex);
    return lutNews_->changed;
}

// Only stores the block; the manager is not touched. Registration for progress and summary is done
// in setLutLoadCallback.
void VideoPropertyMgrWrapper::setLutProgressBlock(LutProgressBlock block) {
    if (lutNews_ == nullptr) {
        lutNews_ = MakeNews();
    }
    std::lock_guard<std::mutex> guard(lutNews_->mutex);
    lutNews_->progress = std::move(block);
}

void VideoPropertyMgrWrapper::setLutDoneBlock(LutDoneBlock block) {
    if (lutNews_ == nullptr) {
        lutNews_ = MakeNews();
    }
    std::lock_guard<std::mutex> guard(lutNews_->mutex);
    lutNews_->done = std::move(block);
}

// Stores the change block without registering; setLutChangeCallback is the call that takes or
// gives back the manager's slot.
void VideoPropertyMgrWrapper::setLutChangedBlock(LutChangedBlock block) {
    if (lutNews_ == nullptr) {
        lutNews_ = MakeNews();
    }
    std::lock_guard<std::mutex> guard(lutNews_->mutex);
    lutNews_->changed = std::move(block);
}

// Ends this wrapper's part in the news. The token goes first, so later reports resolve to nothing,
// then the slots it still owns are cleared, and last the blocks are let go. A second call returns
// at once, and a later setter starts over with a new token.
void VideoPropertyMgrWrapper::releaseLutNews() {
    if (lutNews_ == nullptr) {
        return;
    }
    bool ownsLoad = false;
    bool ownsChanged = false;
    {
        NewsRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.mutex);
        // A report that resolved the token before this point holds its own strong reference and
        // can still finish its call after the release.
        registry.receivers.erase(lutNews_->token);
        ownsLoad = registry.loadOwner == lutNews_->token;
        ownsChanged = registry.changedOwner == lutNews_->token;
        if (ownsLoad) {
            registry.loadOwner = 0;
        }
        if (ownsChanged) {
            registry.changedOwner = 0;
        }
    }
    // The manager is the program's one; the clip (and its attribute) may be gone already.
    if (ownsLoad) {
        // loadOwner stands for the progress and the summary slot together, so both are cleared. If
        // another wrapper has registered since, ownsLoad is false and its slots stay.
        LutMgr::instance().setLutProgressCallback(nullptr, nullptr);
        LutMgr::instance().setLutDoneCallback(nullptr, nullptr);
    }
    if (ownsChanged) {
        LutMgr::instance().setLutChangedCallback(nullptr, nullptr);
    }
    lutNews_.reset();
}
