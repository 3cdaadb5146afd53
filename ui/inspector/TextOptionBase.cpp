/*
 * Carries an edit from a text module to its clip and on to the preview. A module hands its write
 * to changeWith, which brackets it on the wrapper, and then asks for refresh at once or for
 * scheduleRefresh at the end of the event-loop turn. Both changeWith and refresh fetch the wrapper
 * afresh and do nothing when it is null, so a module without a clip may call them.
 */
#include "inspector/TextOptionBase.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "bridge/MediaPlayerWrapper.h"
#include "bridge/TimelineMirror.h"
#include "inspector/OptionRows.h"
#include "model/BlockResource.h"
#include "subtitle/IMarkProperty.h"
#include "subtitle/ISubDocumentProperty.h"
#include "timeline/TimelineClipKinds.h"

InspectorMarkWrapper::InspectorMarkWrapper(std::shared_ptr<MediaPlayerWrapper> player, TimelineClipMirror* clip)
    : MarkPropertyMgrWrapper(std::move(player), clip) {}

InspectorMarkWrapper::~InspectorMarkWrapper() = default;

InspectorSubtitleDocWrapper::InspectorSubtitleDocWrapper(std::shared_ptr<MediaPlayerWrapper> player,
                                                         TimelineClipMirror* clip)
    : SubtitleDocPropertyMgrWrapper(std::move(player), clip) {}

InspectorSubtitleDocWrapper::~InspectorSubtitleDocWrapper() = default;

std::shared_ptr<InspectorMarkWrapper> InspectorMarkWrapper::make(std::shared_ptr<MediaPlayerWrapper> player,
                                                                 TimelineClipMirror* clip) {
    return makeWrapper<InspectorMarkWrapper>(std::move(player), clip);
}

std::shared_ptr<InspectorSubtitleDocWrapper> InspectorSubtitleDocWrapper::make(
    std::shared_ptr<MediaPlayerWrapper> player, TimelineClipMirror* clip) {
    return makeWrapper<InspectorSubtitleDocWrapper>(std::move(player), clip);
}

MarkPropertyMgrWrapper* TextOptionBase::textMark() const {
    return dynamic_cast<MarkPropertyMgrWrapper*>(propertyWrapper().get());
}

// The local shared pointer keeps the wrapper that got the opening call alive for the closing one,
// even if the change makes the controller swap its wrapper. The change runs before this returns,
// so callers may capture locals by reference.
void TextOptionBase::changeWith(const std::function<void()>& change) {
    const std::shared_ptr<PropertyMgrBaseWrapper> wrapper = propertyWrapper();
    if (wrapper == nullptr) {
        return;
    }
    wrapper->applyAttributeChanged(false);
    change();
    wrapper->applyAttributeChanged(true);
}

void TextOptionBase::refresh() {
    const std::shared_ptr<PropertyMgrBaseWrapper> wrapper = propertyWrapper();
    if (wrapper == nullptr) {
        return;
    }
    ++refreshCount_;
    if (auto* text = dynamic_cast<SubtitlePropertyProtocol*>(wrapper->clipData())) {
        text->markContentsDirty();
    }
    // Without a player the clip's text is still marked dirty; only the redraw of the frame is
    // skipped.
    if (const std::shared_ptr<MediaPlayerWrapper>& player = wrapper->mediaPlayer()) {
        player->pause();
        player->refreshFrame();
    }
}

void TextOptionBase::scheduleRefresh() {
    if (refreshQueued_) {
        return;
    }
    refreshQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the redraw, so a request made while it runs queues another turn instead
        // of being lost.
        refreshQueued_ = false;
        refresh();
    });
}

void TextOptionBase::showSelectedBorder() {
    const std::shared_ptr<PropertyMgrBaseWrapper> wrapper = propertyWrapper();
    if (wrapper == nullptr || wrapper->clipData() == nullptr || wrapper->mediaPlayer() == nullptr) {
        return;
    }
    wrapper->mediaPlayer()->setChosenItem(dynamic_cast<BlockResource*>(wrapper->clipData()->c_pointer()));
}

void TextOptionBase::sizeHeader(const std::vector<QLabel*>& captions) {
    QPushButton* name = disclosureNameButton();
    if (name != nullptr) {
        QFont font = name->font();
        // The width is measured on a copy of the font at 13 points; the button's own font is left
        // as it is.
        font.setPointSize(13);
        const int width = QFontMetrics(font).boundingRect(name->text()).width() + 10;
        name->setFixedWidth(width);
    }
    AlignCaptions(captions);
}
