#pragma once
// The property wrapper of transition and video-effect clips, and the small model objects the effect
// panel's option modules work on:
//  - EPropertyItem: one typed parameter of the clip's effect instance (value in and out as a
//    double, default test, reset);
//  - the scope switches: whether a video effect applies to the whole canvas (VideoEffectCanvasItem)
//    and to which single linked clips (VideoEffectScopeItem), each tickable as one undo step;
//  - the batch application of a transition to many joints of the main video track.
//
// Nothing here keeps a pointer into the model across edits: an undo may replace the clip's effect
// instance, or delete a link, at any time. A parameter item finds its property by index in the
// block's current instance at every access; a scope switch finds its link among the effect block's
// current links by the linked clip, and does nothing when it has gone. GUI thread only.

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "bridge/PropertyMgrBaseWrapper.h"
#include "effectapi/VideoEffectTypes.h"
#include "inspector/InspectorPanels.h"

class BlockBase;
class EffectPropertyWrapper;
class GraphicItem;
class IItemVideoEffect;
class IVEProperty;
class MainTimeline;
class Resource;
class VideoEffectBlock;
class VideoEffectConnectInfo;

class EPropertyItem {
public:
    EPropertyItem(std::weak_ptr<PropertyMgrBaseWrapper> wrapper, int index, IVEProperty* property);

    int index() const { return index_; }
    int propertyType() const { return type_; }
    QString title() const { return title_; }
    QString desc() const { return desc_; }
    double minValue() const { return min_; }
    void setMinValue(double v) { min_ = v; }
    double maxValue() const { return max_; }
    void setMaxValue(double v) { max_ = v; }

    // Re-reads the range (int and double parameters).
    void updateStatusValue();
    // The value: bool as 0/1, int, double, transition type; none for vector, colour and picture
    // parameters and when the parameter is gone.
    std::optional<double> propertyItemValue() const;
    // Writes the value (an int parameter takes the number truncated toward zero; the library
    // clamps doubles and refuses ints outside the range), then redraws the preview, or for a
    // transition type reloads the timeline views. Vector, colour and picture parameters take
    // nothing and only redraw.
    void setPropertyItemValue(double value);
    bool isDefaultValue() const;
    // Restores the default, then reloads the timeline views.
    void reset();

    // The parameter in the clip's current effect instance; null when it is gone or is no longer
    // of this item's type.
    IVEProperty* property() const;

private:
    void updatePlayer(bool full) const;

    std::weak_ptr<PropertyMgrBaseWrapper> wrapper_;
    int index_;
    int type_;
    QString title_;
    QString desc_;
    double min_ = 0.0;
    double max_ = 0.0;
};

// One switch of the scope list.
class EScopeItem {
public:
    virtual ~EScopeItem() = default;
    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }
    virtual bool state() const { return state_; }
    // Stores the state and reloads the timeline views.
    virtual void setState(bool state);
    virtual bool enabled() const { return false; }
    std::weak_ptr<PropertyMgrBaseWrapper> propertyWrapper() const { return wrapper_; }
    void setPropertyWrapper(std::weak_ptr<PropertyMgrBaseWrapper> wrapper) { wrapper_ = std::move(wrapper); }

protected:
    EffectPropertyWrapper* effectWrapper() const;

private:
    QString title_;
    bool state_ = false;
    std::weak_ptr<PropertyMgrBaseWrapper> wrapper_;
};

// A switch that stands for one timeline block; its title and range are taken when it is made.
class EScopeNewItem : public EScopeItem {
public:
    explicit EScopeNewItem(BlockBase* scope);
    // The block as it was when the item was made: compared, never followed, after a change.
    const BlockBase* c_scope() const { return scope_; }
    double scopeStart() const { return start_; }
    double scopeEnd() const { return end_; }

private:
    const BlockBase* scope_;
    double start_ = 0.0;
    double end_ = 0.0;
};

// Applying the effect to the whole canvas: the effect block's ticked flag.
class VideoEffectCanvasItem : public EScopeNewItem {
public:
    explicit VideoEffectCanvasItem(VideoEffectBlock* effectBlock);
    bool state() const override;
    bool enabled() const override { return true; }
    // Ticks the effect block (one undo step) on the clip's current block.
    void setState(bool state) override;
    // The wrapper's current effect block; null when the clip is gone.
    VideoEffectBlock* effectBlock() const;
};

// Applying the effect to one linked clip: the link's check flag, locked while the link is disabled.
class VideoEffectScopeItem : public EScopeNewItem {
public:
    // Null when the link does not relate a video-effect block and a clip block.
    static std::shared_ptr<VideoEffectScopeItem> make(VideoEffectConnectInfo* link, BlockBase* clip);
    bool state() const override;
    bool enabled() const override;
    // Checks or unchecks the link (one undo step); nothing when the link has gone.
    void setState(bool state) override;
    // The link between the wrapper's current effect block and this item's clip; null when gone.
    VideoEffectConnectInfo* videoEffectConnectInfo() const;

    explicit VideoEffectScopeItem(BlockBase* clip) : EScopeNewItem(clip) {}
};

// One entry of the scope list: a track's linked clips (latest start first) or the canvas.
struct EffectScopeEntry {
    QString key;
    bool canvas = false;
    std::vector<std::shared_ptr<EScopeNewItem>> items;
};

// The transitions a random batch draws from.
class VideoEditorAppWrapper;

struct BatchTransitionCandidates {
    std::vector<Resource*> pool;
    std::vector<Resource*> favourites;
};

class EffectPropertyWrapper : public PropertyMgrBaseWrapper, public InspectorEffectWrapper {
public:
    static constexpr const char* kApplyToCanvas = "Apply to Canvas";

    static std::shared_ptr<EffectPropertyWrapper> create(std::shared_ptr<MediaPlayerWrapper> player,
                                                         TimelineClipMirror* clip);
    // Makes the clip wrapper factory hand this class out for transitions and video effects.
    static void registerWithFactory();

    // One item per parameter of the effect instance, in its order; empty without parameters.
    const std::vector<std::shared_ptr<EPropertyItem>>& propertyItems() const { return items_; }
    // Track entries from the last track to the first, then the canvas entry; empty when the
    // effect has no links.
    std::vector<EffectScopeEntry> scopeTracks();
    // The height the scope option needs for the list.
    double propertyWrapperItemHeight();
    // Puts transitions at the joints of `mode` (1 all, 2 before, 3 after) in one undo step; with
    // `random` from the library's favourites first, then the whole library.
    void batchChangeTransition(int mode, bool random);
    // The same with the candidates given.
    void batchChangeTransition(int mode, const BatchTransitionCandidates& candidates);
    // The batch window's settings over the whole main video track in one undo step: pictures
    // `pictureMs` long (0 leaves them), then transitions of the candidates asking for
    // `transitionMs` at every place but the clip's own, or no transitions at all with `remove`.
    bool applyBatchTransitionSettings(const BatchTransitionCandidates& candidates, double transitionMs,
                                      double pictureMs, bool remove);
    // The library's transitions (pool) and its favourite-transitions group.
    BatchTransitionCandidates transitionCandidates() const;
    // The application of the clip's timeline (its library groups), or null.
    VideoEditorAppWrapper* appWrapper() const;

    // The clip's current effect instance and block.
    IItemVideoEffect* effectInstance() const;
    BlockResource* effectBlock() const { return block(); }
    MainTimeline* modelTimeline() const;

    bool hasPropertyItems() const override { return !items_.empty(); }
    bool hasScopeTracks() const override;
    bool testChanges(unsigned kind) override;

protected:
    using PropertyMgrBaseWrapper::PropertyMgrBaseWrapper;
    bool init() override;
    friend class PropertyMgrBaseWrapper;

private:
    std::vector<std::shared_ptr<EPropertyItem>> items_;
};

// The height of a scope list with entries of these item counts (the canvas counts one item).
double ScopeListHeight(const std::vector<int>& itemCounts);
