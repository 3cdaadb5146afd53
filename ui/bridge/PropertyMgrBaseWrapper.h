#pragma once
// The root of the clip property wrappers: the one object through which an inspector panel or a
// sub-editor reads and changes the properties of the clip selected on the timeline. It chooses the
// wrapper class for a clip, holds the clip and its preview player, turns every UI edit into exactly
// one undoable step (on the timeline's stack, or on a private stack while a sub-editor is open),
// answers the clip's start, end and duration fields and asks the preview and the timeline views to
// refresh.
//
// Wrappers keep no property values: every getter asks the engine, every setter writes through at
// once. GUI thread only. A wrapper released while an edit bracket or a sub-editor transaction is
// open closes it as cancelled first, so the timeline's edit lock is never left held.

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

#include "bridge/TimelineMirror.h"
#include "util/TLWRange.h"

class AttributeCmd;
class BlockResource;
class CommandManager;
class MediaAttBaseViewController;
class MediaPlayerWrapper;
class ObjectAttribute;
class TimelineWrapper;

// What an inspector option module asks testChanges about: whether the clip differs from its
// defaults in what the module shows.
enum PropertyTestKind : unsigned {
    PROPERTY_TEST_DURATION = 0,
    PROPERTY_TEST_TRANSFORM = 1,
    PROPERTY_TEST_REVERSE = 2,
    PROPERTY_TEST_PLAY_SPEED = 3,
    PROPERTY_TEST_AUDIO = 4,
    PROPERTY_TEST_GREEN_SCREEN = 5,
    PROPERTY_TEST_COLORS = 6,
    PROPERTY_TEST_FISH_EYE = 7,
    PROPERTY_TEST_OVERLAY_IN_OUT = 8,
    PROPERTY_TEST_TRANSPARENCY = 9,
    PROPERTY_TEST_COMPOSITING = 10,
    PROPERTY_TEST_VIDEO_EFFECT = 12,
    PROPERTY_TEST_TRANSITION = 14,
    PROPERTY_TEST_DENOISE = 20,
    PROPERTY_TEST_PITCH = 21,
    PROPERTY_TEST_OTHER_OPTIONS = 22,
};

// The clip's time fields.
enum PropertyTimeField : int {
    TIME_FIELD_START = 0,
    TIME_FIELD_END = 1,
    TIME_FIELD_DURATION = 2,
};

// Adopted by a sub-editor (a QObject) that wants to follow the undo state of its transaction:
// it hears each CommandManagerStatus of the transaction's stack.
class PropertySubEditorProtocol {
public:
    virtual ~PropertySubEditorProtocol() = default;
    virtual void propertyUndoStatusChanged(int status) = 0;
};

class PropertyMgrBaseWrapper;
using PropertyWrapperMaker = std::function<std::shared_ptr<PropertyMgrBaseWrapper>(
    std::shared_ptr<MediaPlayerWrapper> player, TimelineClipMirror* clip)>;

// The wrappers that other parts of the interface provide (text, title and effect clips). Without a
// registered maker text clips get the bridge's SubtitleDocPropertyMgrWrapper and titles its
// MarkPropertyMgrWrapper; effect clips get no wrapper.
enum class ExternalPropertyWrapper : int { Mark = 0, SubtitleDoc = 1, Effect = 2 };
void SetExternalPropertyWrapperMaker(ExternalPropertyWrapper which, PropertyWrapperMaker maker);

class PropertyMgrBaseWrapper : public std::enable_shared_from_this<PropertyMgrBaseWrapper> {
public:
    // A new wrapper of the class the clip's exact kind calls for, or null: marker texts and other
    // texts and titles get the registered text wrappers, video, overlay and picture clips a
    // VideoPropertyMgrWrapper, audio clips an AudioPropertyMgrWrapper, transitions and video
    // effects the registered effect wrapper; every other kind (a freeze frame too) and a clip whose
    // wrapper cannot be made (no speed or video attribute) null.
    static std::shared_ptr<PropertyMgrBaseWrapper> propertyMgrWithPlayer(std::shared_ptr<MediaPlayerWrapper> player,
                                                                          TimelineClipMirror* clip);
    virtual ~PropertyMgrBaseWrapper();
    PropertyMgrBaseWrapper(const PropertyMgrBaseWrapper&) = delete;
    PropertyMgrBaseWrapper& operator=(const PropertyMgrBaseWrapper&) = delete;

    const std::shared_ptr<MediaPlayerWrapper>& mediaPlayer() const { return mediaPlayer_; }
    // Null once the clip is gone.
    TimelineClipMirror* clipData() const { return clipData_.data(); }
    QObject* subPropertyEditor() const { return subPropertyEditor_.data(); }
    void setSubPropertyEditor(QObject* editor) { subPropertyEditor_ = editor; }

    // ---- simple accessors ----
    // The clip's name and colour change without an undo step; the foreground colour is undoable.
    QString label() const;
    void setLabel(const QString& label);
    QImage thumbnail() const;
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);
    QColor foregroundColor() const;
    void setForegroundColor(const QColor& color);
    // The inspector panel that the clip's attribute names (opaque; not owned); null without one.
    MediaAttBaseViewController* propertyUIIns() const;
    // The transaction's undo stack, null outside a transaction.
    CommandManager* c_subCommandManager() const { return subCommandManager_.get(); }

    // false: the preview redraws its current frame; true: posts "TimelineDataDidChanged" (clip as
    // sender, no user info) so the timeline views reload too.
    void updatePlayer(bool full);
    // Who redraws the preview for updatePlayer(false) instead of an immediate refreshFrame (an
    // editor that paces its redraws); empty: refreshFrame at once.
    void setRedrawHandler(std::function<void()> handler) { redrawHandler_ = std::move(handler); }

    // ---- edit bracket: NO just before a change, YES just after; one undo step ----
    void applyAttributeChanged(bool changed, bool comfirm);
    void applyAttributeChanged(bool changed) { applyAttributeChanged(changed, true); }
    // Runs `change` as one undoable change.
    void changeAttribute(const std::function<void()>& change);

    // ---- sub-editor transaction: each bracketed edit a step of a private stack, the whole
    // transaction one step of the timeline's ----
    // `editor` (may be null) is held weakly; when it adopts PropertySubEditorProtocol it hears 5 and
    // then 1 at once and every later status of the private stack.
    void beginEditPropertyInSubEditor(QObject* editor);
    // With confirm the net change becomes one timeline step, the clip's view is laid out again and
    // "_MediaClipPropertyDidChangedNotification" is posted; without, the clip returns to its state
    // at the beginning. `editor` is not used.
    void endEditPropertyInSubEditor(QObject* editor, bool confirmAllChanges);
    bool transactionOpen() const { return subCommandManager_ != nullptr; }
    bool haveSubChanges() const;
    void subUndo();
    void subRedo();
    // A node command of a sub-editor; false here (the video wrapper records crop nodes).
    virtual bool performSubChange(const QVariantMap& arguments, unsigned event);

    // ---- time fields (ms) ----
    bool enabledForTimeField(int field) const;
    double timeValueForField(int field) const;
    TLWRange timeRangeForField(int field) const;
    // New start and duration as one undoable timeline edit: through the clip's speed when its
    // block can change speed, else by trimming.
    void applyClipTimeChange(double start, double duration);
    // Makes the three values agree after the user changed `field`; changes nothing on the clip.
    void recalculateTimeFieldValue(double* start, double* end, double* duration, int field) const;
    virtual bool canResetTimeField(int field);
    virtual void resetTimeField(int field);

    // Whether the clip differs from its defaults in what the module of `kind` shows.
    virtual bool testChanges(unsigned kind);

protected:
    PropertyMgrBaseWrapper(std::shared_ptr<MediaPlayerWrapper> player, TimelineClipMirror* clip);
    // Whether the clip has what this class needs; a wrapper whose init fails is not handed out.
    virtual bool init() { return true; }
    template <typename T>
    static std::shared_ptr<T> makeWrapper(std::shared_ptr<MediaPlayerWrapper> player, TimelineClipMirror* clip) {
        if (clip == nullptr) {
            return nullptr;
        }
        std::shared_ptr<T> wrapper(new T(std::move(player), clip));
        return wrapper->init() ? wrapper : nullptr;
    }

    // The clip's engine block and its attribute; null when the clip is gone or has none.
    BlockResource* block() const;
    ObjectAttribute* attribute() const;
    // The timeline wrapper of the clip's track; null when there is none.
    TimelineWrapper* timeline() const;

private:
    static void OnSubStatus(void* user, int status);
    void notifySubEditor(int status);
    // Closes what this wrapper left open, as cancelled.
    void closeOpenEdits();

    std::unique_ptr<AttributeCmd> attributeCmd_;
    std::unique_ptr<CommandManager> subCommandManager_;
    std::shared_ptr<MediaPlayerWrapper> mediaPlayer_;
    std::function<void()> redrawHandler_;
    QPointer<TimelineClipMirror> clipData_;
    QPointer<QObject> subPropertyEditor_;
    // Set between a NO and its YES outside a transaction: the timeline holds the pending edit.
    bool timelineEditOpen_ = false;
    int bracketDepth_ = 0;  // open NOs of the edit bracket, nested ones included
    // The timeline whose edit is open (bracket or transaction): closed through it even when the clip
    // has gone meanwhile, so its edit lock is never left held.
    QPointer<TimelineWrapper> editTimeline_;
};
