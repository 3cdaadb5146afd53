#pragma once
// What the title and subtitle text modules share: the title's wrapper, one undoable change
// (`changeWith`), the redraw of the clip and of the paused preview, coalesced to one per event-loop
// turn while the user types, and the wrapper classes the inspector hands text clips (they also
// answer the panels' document questions: line count, reload, release).

#include <QPointer>

#include <functional>
#include <memory>

#include "bridge/MarkPropertyMgrWrapper.h"
#include "bridge/SubtitleDocPropertyMgrWrapper.h"
#include "inspector/InspectorPanels.h"
#include "inspector/StackDiscloseViewController.h"

class QLabel;

// The title wrapper of the inspector.
class InspectorMarkWrapper : public MarkPropertyMgrWrapper, public InspectorDocumentWrapper {
public:
    InspectorMarkWrapper(std::shared_ptr<MediaPlayerWrapper> player, TimelineClipMirror* clip);
    ~InspectorMarkWrapper() override;
    static std::shared_ptr<InspectorMarkWrapper> make(std::shared_ptr<MediaPlayerWrapper> player,
                                                      TimelineClipMirror* clip);
    void reload() override { MarkPropertyMgrWrapper::reload(); }
    void reset() override { MarkPropertyMgrWrapper::reset(); }
};

// The subtitle document wrapper of the inspector.
class InspectorSubtitleDocWrapper : public SubtitleDocPropertyMgrWrapper, public InspectorDocumentWrapper {
public:
    InspectorSubtitleDocWrapper(std::shared_ptr<MediaPlayerWrapper> player, TimelineClipMirror* clip);
    ~InspectorSubtitleDocWrapper() override;
    static std::shared_ptr<InspectorSubtitleDocWrapper> make(std::shared_ptr<MediaPlayerWrapper> player,
                                                             TimelineClipMirror* clip);
    int nbDialog() const override { return SubtitleDocPropertyMgrWrapper::nbDialog(); }
    void reload() override { SubtitleDocPropertyMgrWrapper::reload(); }
    // Keeps the document as it is: the panel only lets a title handle go.
    void reset() override {}
    using SubtitleDocPropertyMgrWrapper::reset;
};

class TextOptionBase : public StackDiscloseViewController {
    Q_OBJECT
public:
    using StackDiscloseViewController::StackDiscloseViewController;

    // The title's wrapper, or null for another clip.
    MarkPropertyMgrWrapper* textMark() const;
    // One undoable change of the clip around `change` (nothing without a wrapper).
    void changeWith(const std::function<void()>& change);
    // Redraws the clip's text and the paused preview's current frame now.
    void refresh();
    // The same once at the end of this event-loop turn, however often it is asked for.
    void scheduleRefresh();
    // How many redraws ran (the coalescing is visible to tests).
    int refreshCount() const { return refreshCount_; }
    // The preview selects the title's block again (with its frame).
    void showSelectedBorder();

protected:
    // Sizes the name button to its title plus 10 and aligns the captions.
    void sizeHeader(const std::vector<QLabel*>& captions);

private:
    bool refreshQueued_ = false;
    int refreshCount_ = 0;
};

// Registers the text modules (codes 17 to 23) and the text clips' wrapper classes.
void RegisterTextOptions();
