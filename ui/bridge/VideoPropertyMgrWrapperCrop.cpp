// The crop of a video clip: crop mode with its news to the crop editor, the geometry of the static
// node and the key frames, the key frames themselves, motion presets and the key-frame changes of
// an open sub-editor. Times are ms at this side and seconds at the engine's.
#include <array>
#include <utility>

#include "attr/IVideoAttribute.h"
#include "base/CBaseCommand.h"
#include "base/CommandManager.h"
#include "bridge/CropPlayerDelegate.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/SubChangeCommands.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "util/MainThread.h"

namespace {

// Translates crop calls into calls on the clip's video attribute, converting ms to seconds on the
// way in and back on the way out. In crop mode news also flows the other way: startCrop() hands
// the engine callbacks that become news numbers, and deliverCropNews() passes these to the
// player's delegate on the GUI thread. The setters of a node's geometry refresh the preview, while
// key-frame and preset changes leave that to the caller. Sub-editor changes go through one maker
// shared by the whole program, which builds the command to run.
constexpr double kMsPerSecond = 1000.0;

// The sign survives, which the marker times rely on: 2500 ms becomes 2.5 s, and -1000 ms becomes
// -1 s, still negative and so still the current node.
double Seconds(double ms) {
    return ms / kMsPerSecond;
}

double Ms(double seconds) {
    return seconds * kMsPerSecond;
}

// The position in the table is the ratio number, so entries must not be reordered: 7 is "2.35:1".
// The last one is also the fallback of ratioName().
constexpr std::array<const char*, 11> kRatioNames{"Original", "16:9",   "4:3", "1:1",      "3:4",   "9:16",
                                                  "1.85:1",   "2.35:1", "3:5", "5.8 inch", "Custom"};

enum CropNews : int { kGeometryChanged = 0, kOperationStart = 1, kOperationEnd = 2 };

SubChangeCommandMaker& Maker() {
    // A function-local static is built on first use, so a maker can be registered even while other
    // globals are still being initialised. Until one is set, performSubChange() returns false.
    static SubChangeCommandMaker maker;
    return maker;
}

// {minimum, maximum - minimum}.
void StoreRange(TLWRange* range, double minimum, double maximum) {
    // Null means the caller does not want this range. Limits of 100 and 1920 are stored as {100,
    // 1820}.
    if (range != nullptr) {
        *range = TLWMakeRange(minimum, maximum - minimum);
    }
}

}  // namespace

void SetSubChangeCommandMaker(SubChangeCommandMaker maker) {
    Maker() = std::move(maker);
}

const SubChangeCommandMaker& CurrentSubChangeCommandMaker() {
    return Maker();
}

VideoPropertyMgrWrapper::~VideoPropertyMgrWrapper() {
    // The cropper keeps its callbacks until crop mode ends; they hold this wrapper only weakly.
    if (cropMode_) {
        // By now the weak references have expired, so a report that arrives during this call is
        // dropped instead of reaching a half-destroyed object.
        if (IVideoAttribute* video = c_videoAttribute()) {
            video->stopCrop();
        }
        cropMode_ = false;
    }
    releaseLutNews();
}

// ---- crop mode ----

void VideoPropertyMgrWrapper::startCrop(bool dynamic) {
    IVideoAttribute* video = c_videoAttribute();
    if (video == nullptr) {
        return;
    }
    // A report from an engine thread takes a strong reference before it is queued, so the wrapper
    // lives until the GUI thread has delivered it; the last reference then goes on the GUI thread.
    std::weak_ptr<PropertyMgrBaseWrapper> weak = weak_from_this();
    // The cropper keeps its callbacks, and this closure in them, until crop mode ends. A strong
    // reference here would keep the wrapper alive for as long, so releasing it could not trigger
    // the destructor that ends crop mode.
    auto report = [weak](int news) {
        std::shared_ptr<PropertyMgrBaseWrapper> strong = weak.lock();
        if (strong == nullptr) {
            return;  // released meanwhile
        }
        auto deliver = [held = std::move(strong), news] {
            static_cast<VideoPropertyMgrWrapper*>(held.get())->deliverCropNews(news);
        };
        if (IsGuiThread()) {
            deliver();
        } else {
            // Moved, not copied: a copy left in this scope could be the last reference and would
            // then run the destructor on the engine's thread.
            DispatchAsyncToMain(std::move(deliver));
        }
    };
    // The last argument has the opposite sense of `dynamic`: a dynamic crop passes false. The
    // callbacks' own arguments are dropped; only the kind of news goes on.
    video->startCrop(
        this, [report](void*) { report(kGeometryChanged); },
        [report](void*, int) { report(kOperationStart); },
        [report](void*, int, bool) { report(kOperationEnd); }, !dynamic);
    // Set only when there was an attribute to start the crop on; the destructor uses it to decide
    // whether a crop must be ended.
    cropMode_ = true;
}

void VideoPropertyMgrWrapper::stopCrop() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->stopCrop();
    }
    cropMode_ = false;
}

void VideoPropertyMgrWrapper::deliverCropNews(int news) {
    const std::shared_ptr<MediaPlayerWrapper>& player = mediaPlayer();
    // Looked up at delivery, so a queued report reaches whichever delegate the player has by then.
    // One that is no CropPlayerDelegate fails the cast, and the news is dropped.
    auto* delegate = player != nullptr ? dynamic_cast<CropPlayerDelegate*>(player->delegate()) : nullptr;
    if (delegate == nullptr) {
        return;
    }
    switch (news) {
        case kGeometryChanged:
            delegate->onCropGeometryChanged(player.get());
            break;
        case kOperationStart:
            delegate->onCropOperationStart(player.get());
            break;
        case kOperationEnd:
            delegate->onCropOperationEnd(player.get());
            break;
        default:
            break;
    }
}

void VideoPropertyMgrWrapper::resetCrop() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->resetStaticCrop();
        updatePlayer(false);
    }
}

void VideoPropertyMgrWrapper::resetCrop(bool dynamic) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        if (dynamic) {
            video->resetDynamicCrop();
        } else {
            video->resetStaticCrop();
        }
    }
}

bool VideoPropertyMgrWrapper::isDynamicCropChanged() const {
    IVideoAttribute* video = c_videoAttribute();
    return video != nullptr && video->isDynamicCropChanged();
}

// ---- geometry of a node ----

int VideoPropertyMgrWrapper::getSelectedCropRatio(double time) const {
    IVideoAttribute* video = c_videoAttribute();
    return video != nullptr ? video->getCropRatio(Seconds(time)) : 10;
}

void VideoPropertyMgrWrapper::setCropRatio(double time, int ratio) {
    if (ratio == -1) {
        return;  // no ratio chosen in the editor
    }
    if (IVideoAttribute* video = c_videoAttribute()) {
        // Argument order differs between the engine's setters: ratio, smoothness and smooth type
        // come before the time, whereas width, height, position, degree and duration come after
        // it. Swapped numbers can still compile through implicit conversion, so check each call.
        video->setCropRatio(ratio, Seconds(time));
        updatePlayer(false);
    }
}

QString VideoPropertyMgrWrapper::ratioName(int ratio) {
    // 3 gives "1:1"; -1 and 42 both end up at index 10.
    const int index = ratio >= 0 && ratio < static_cast<int>(kRatioNames.size()) ? ratio : 10;
    return QString::fromLatin1(kRatioNames[static_cast<size_t>(index)]);
}

QSizeF VideoPropertyMgrWrapper::cropSize(double time, TLWRange* widthRange, TLWRange* heightRange) const {
    double width = 0.0;
    double height = 0.0;
    double widthMin = 0.0;
    double widthMax = 0.0;
    double heightMin = 0.0;
    double heightMax = 0.0;
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->getCropSize(&width, &height, &widthMin, &widthMax, &heightMin, &heightMax, Seconds(time));
    }
    StoreRange(widthRange, widthMin, widthMax);
    StoreRange(heightRange, heightMin, heightMax);
    return {width, height};
}

void VideoPropertyMgrWrapper::setCropSize(double time, QSizeF size) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        // Calls the engine directly instead of this class's setCropWidth() and setCropHeight(),
        // which would refresh once each, the first time with only the new width set.
        video->setCropWidth(Seconds(time), size.width());
        video->setCropHeight(Seconds(time), size.height());
        updatePlayer(false);
    }
}

void VideoPropertyMgrWrapper::setCropWidth(double time, int width) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setCropWidth(Seconds(time), width);
        updatePlayer(false);
    }
}

void VideoPropertyMgrWrapper::setCropHeight(double time, int height) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setCropHeight(Seconds(time), height);
        updatePlayer(false);
    }
}

QPointF VideoPropertyMgrWrapper::cropPos(double time, TLWRange* xRange, TLWRange* yRange) const {
    double x = 0.0;
    double y = 0.0;
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->getCropPos(&x, &y, &xMin, &xMax, &yMin, &yMax, Seconds(time));
    }
    StoreRange(xRange, xMin, xMax);
    StoreRange(yRange, yMin, yMax);
    return {x, y};
}

void VideoPropertyMgrWrapper::setCropPos(double time, QPointF point) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setCropPos(Seconds(time), point.x(), point.y());
        updatePlayer(false);
    }
}

void VideoPropertyMgrWrapper::setCrop(double time, int x, int y) {
    // Sets the position only, with the null check and the refresh of setCropPos(); no size is
    // passed.
    setCropPos(time, QPointF(x, y));
}

double VideoPropertyMgrWrapper::cropDegreeOfRotate(double time) const {
    IVideoAttribute* video = c_videoAttribute();
    return video != nullptr ? video->getCropDegree(nullptr, nullptr, Seconds(time)) : 0.0;
}

void VideoPropertyMgrWrapper::cropDegreeRange(double time, double* min, double* max) const {
    double low = 0.0;
    double high = 0.0;
    if (IVideoAttribute* video = c_videoAttribute()) {
        // Filled into locals first, so either output may be null, and a given one is always
        // written, with 0 when there is no attribute.
        video->getCropDegree(&low, &high, Seconds(time));
    }
    if (min != nullptr) {
        *min = low;
    }
    if (max != nullptr) {
        *max = high;
    }
}

void VideoPropertyMgrWrapper::setCropDegreeOfRotate(double time, double degree) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setCropDegree(Seconds(time), degree);
        updatePlayer(false);
    }
}

// ---- key-frame nodes ----

QList<double> VideoPropertyMgrWrapper::cropNodes() const {
    QList<double> times;
    if (IVideoAttribute* video = c_videoAttribute()) {
        for (const CropNode& node : video->getCropNodes()) {
            times.push_back(Ms(node.time));
        }
    }
    return times;
}

bool VideoPropertyMgrWrapper::canAddCropNodeAtTime(double time) const {
    IVideoAttribute* video = c_videoAttribute();
    return video != nullptr && video->canAddCropNodeAt(Seconds(time));
}

double VideoPropertyMgrWrapper::cropAddNodeAt(double time) {
    IVideoAttribute* video = c_videoAttribute();
    // The failure value takes the same path as a real answer: -1 s becomes -1000 ms. Callers must
    // therefore compare with -1000, not with -1.
    return Ms(video != nullptr ? video->addCropNodeAt(Seconds(time)) : -1.0);
}

void VideoPropertyMgrWrapper::cropNodeQueryRange(double time, double& min, double& max) const {
    double low = 0.0;
    double high = 0.0;
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->queryCropNodeRange(low, high, Seconds(time));
    }
    // Both outputs are written in every case; without an attribute they are 0 and 0, an interval
    // that leaves no room to move.
    min = Ms(low);
    max = Ms(high);
}

void VideoPropertyMgrWrapper::cropMoveNode(double from, double to) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->moveCropNode(Seconds(from), Seconds(to));
    }
}

void VideoPropertyMgrWrapper::cropDeleteNode(double time) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->deleteCropNode(Seconds(time));
    }
}

double VideoPropertyMgrWrapper::cropChoosenNode() const {
    IVideoAttribute* video = c_videoAttribute();
    return Ms(video != nullptr ? video->getChosenCropNode() : -1.0);
}

bool VideoPropertyMgrWrapper::cropChooseNode(double time) {
    IVideoAttribute* video = c_videoAttribute();
    return video != nullptr && video->chooseCropNode(Seconds(time));
}

void VideoPropertyMgrWrapper::cancelChoosen() {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->cancelChosenCropNode();
    }
}

double VideoPropertyMgrWrapper::cropGetDuration(double time, double& maxDuration) const {
    double longest = 0.0;
    double duration = 0.0;
    if (IVideoAttribute* video = c_videoAttribute()) {
        duration = video->getCropNodeDuration(&longest, Seconds(time));
    }
    maxDuration = Ms(longest);
    return Ms(duration);
}

void VideoPropertyMgrWrapper::cropSetDuration(double time, double duration) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        // Position and length are both converted: 1500 ms for the node at 4000 ms arrives as 4.0
        // and 1.5.
        video->setCropNodeDuration(Seconds(time), Seconds(duration));
    }
}

bool VideoPropertyMgrWrapper::cropIsSmooth(double time) const {
    IVideoAttribute* video = c_videoAttribute();
    return video != nullptr && video->isCropNodeSmooth(Seconds(time));
}

void VideoPropertyMgrWrapper::cropSetSmooth(double time, bool smooth) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setCropNodeSmooth(smooth, Seconds(time));
    }
}

int VideoPropertyMgrWrapper::cropSmoothType(double time) const {
    IVideoAttribute* video = c_videoAttribute();
    return video != nullptr ? video->getCropSmoothType(Seconds(time)) : 0;
}

void VideoPropertyMgrWrapper::setCropSmoothType(double time, int type) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->setCropSmoothType(type, Seconds(time));
    }
}

// ---- motion presets ----

const QList<MotionPreset>& VideoPropertyMgrWrapper::motionPreset() {
    // The result is a reference, so the empty answer needs an object that outlives the call.
    static const QList<MotionPreset> kNone;
    // The optional tells "not read yet" from "read and empty", so an empty list is not read again.
    // A call without an attribute stores nothing, and a later one tries again.
    if (!motionPreset_) {
        IVideoAttribute* video = c_videoAttribute();
        if (video == nullptr) {
            return kNone;
        }
        QList<MotionPreset> presets;
        for (const MotionPresetInfo& info : video->getMotionPresets()) {
            presets.push_back(MotionPreset(&info));
        }
        motionPreset_ = std::move(presets);
    }
    return *motionPreset_;
}

QList<double> VideoPropertyMgrWrapper::previewMotion(const MotionPreset& preset, TLWRange range,
                                                     double clipOffset) const {
    QList<double> times;
    if (IVideoAttribute* video = c_videoAttribute()) {
        for (const double t :
             video->previewMotion(*preset.c_preset(), Seconds(range.location), Seconds(range.length))) {
            // The offset is in ms and so comes off after the conversion: a node at 12.5 s with an
            // offset of 10000 gives 2500.
            times.push_back(Ms(t) - clipOffset);
        }
    }
    return times;
}

void VideoPropertyMgrWrapper::addMotion(const MotionPreset& preset, TLWRange range) {
    if (IVideoAttribute* video = c_videoAttribute()) {
        video->addMotion(*preset.c_preset(), Seconds(range.location), Seconds(range.length));
    }
}

// ---- sub-editor node commands ----

bool VideoPropertyMgrWrapper::performSubChange(const QVariantMap& arguments, unsigned event) {
    CommandManager* manager = c_subCommandManager();
    IVideoAttribute* video = c_videoAttribute();
    const SubChangeCommandMaker& maker = Maker();
    // Checked before the maker runs, so no command is built that could not be handed to a manager.
    if (manager == nullptr || video == nullptr || !maker) {
        return false;
    }
    std::unique_ptr<CBaseCommand> command = maker(arguments, video, event);
    if (command == nullptr) {
        return false;
    }
    // release() ends the ownership here: the command has to outlive this function as a step of the
    // undo stack, and the unique_ptr would destroy it on return.
    return manager->Call(command.release());
}
