// The ASS document of a subtitle clip, forwarded to the model's document interface.
#include "bridge/SubtitleDocPropertyMgrWrapper.h"

#include "attr/ObjectAttribute.h"
#include "base/CLog.h"
#include "bridge/StringBridge.h"
#include "subtitle/ISubDialogueProperty.h"
#include "subtitle/ISubDocumentProperty.h"
#include "subtitle/subtitle_effect.h"

// Holds the document interface of one clip and answers size, line and style requests through it.
// `init` fetches the interface from the clip's attribute, and every later change of it goes
// through `replaceProperty`. That step also renews a token which the dialogue wrappers watch
// weakly, so the ones handed out earlier turn invalid. Without an interface the getters return
// empty values and the setters do nothing.
std::shared_ptr<SubtitleDocPropertyMgrWrapper> SubtitleDocPropertyMgrWrapper::create(
    std::shared_ptr<MediaPlayerWrapper> player, TimelineClipMirror* clip) {
    return makeWrapper<SubtitleDocPropertyMgrWrapper>(std::move(player), clip);
}

bool SubtitleDocPropertyMgrWrapper::init() {
    ObjectAttribute* subtitle = attribute();
    // The type is checked before the document is asked for. Any type other than 1 ends here and
    // leaves `property_` null.
    if (subtitle == nullptr || SubtitleGetPropertyType(subtitle) != 1) {
        return false;
    }
    // The unique_ptr takes ownership of the returned pointer. A null result is stored too and
    // makes `init` fail on the next line.
    replaceProperty(std::unique_ptr<ISubDocumentProperty>(SubtitleGetDocumentProperty(subtitle)));
    return property_ != nullptr;
}

SubtitleDocPropertyMgrWrapper::~SubtitleDocPropertyMgrWrapper() {
    replaceProperty(nullptr);
}

void SubtitleDocPropertyMgrWrapper::replaceProperty(std::unique_ptr<ISubDocumentProperty> property) {
    // This must come before the interface is swapped: once the strong reference is gone, the weak
    // ones have expired before the next line deletes the interface their dialogues came from.
    documentToken_ = std::make_shared<const int>(0);  // the old token goes: its dialogues are invalid
    property_ = std::move(property);
}

void SubtitleDocPropertyMgrWrapper::setC_property(std::unique_ptr<ISubDocumentProperty> property) {
    replaceProperty(std::move(property));
}

void SubtitleDocPropertyMgrWrapper::reload() {
    ObjectAttribute* subtitle = attribute();
    std::unique_ptr<ISubDocumentProperty> fresh(subtitle != nullptr ? SubtitleGetDocumentProperty(subtitle)
                                                                    : nullptr);
    if (fresh == nullptr) {
        FW_LOG(LOG_WARN, "subtitle wrapper: the clip has no document any more");
    }
    // Null is passed on as well, so the wrapper does not keep the interface of a document the clip
    // no longer has; `nbDialog` is then 0.
    replaceProperty(std::move(fresh));
}

void SubtitleDocPropertyMgrWrapper::reset(int index) {
    ObjectAttribute* subtitle = attribute();
    if (subtitle == nullptr) {
        return;
    }
    // Decided before the reset, because resetting the whole document replaces it. With 5 lines,
    // index -1 or 5 means the whole document and index 4 the last line alone.
    const bool whole = index < 0 || index >= nbDialog();
    SubtitleResetDialogue(subtitle, index);
    if (whole) {
        reload();  // the attribute made a new document
    }
}

QSizeF SubtitleDocPropertyMgrWrapper::size() const {
    if (property_ == nullptr) {
        return {};
    }
    const auto [width, height] = property_->size();
    return QSizeF(width, height);
}

void SubtitleDocPropertyMgrWrapper::setSize(QSizeF size) {
    if (property_ != nullptr) {
        // The casts cut towards zero: 640.9 by 360.2 is passed on as 640 by 360.
        property_->setSize(static_cast<std::int32_t>(size.width()), static_cast<std::int32_t>(size.height()));
    }
}

int SubtitleDocPropertyMgrWrapper::nbDialog() const {
    return property_ != nullptr ? property_->nbDialog() : 0;
}

std::shared_ptr<SubtitleDailogPropertyMgrWrapper> SubtitleDocPropertyMgrWrapper::getDialogProperty(
    int index) const {
    if (property_ == nullptr || index < 0 || index >= property_->nbDialog()) {
        return nullptr;
    }
    ISubDialogueProperty* dialogue = property_->getDialogProperty(index);
    if (dialogue == nullptr) {
        return nullptr;
    }
    // The weak token lets the new wrapper notice a replaced document without keeping anything
    // alive. Two calls with the same index give two separate wrappers.
    return std::make_shared<SubtitleDailogPropertyMgrWrapper>(dialogue,
                                                              std::weak_ptr<const void>(documentToken_));
}

ISubDialogueProperty* SubtitleDocPropertyMgrWrapper::ownDialogue(
    const SubtitleDailogPropertyMgrWrapper* dialog) const {
    return property_ != nullptr && dialog != nullptr && dialog->isValid() ? dialog->c_property() : nullptr;
}

int SubtitleDocPropertyMgrWrapper::indexOfDialog(const SubtitleDailogPropertyMgrWrapper* dialog) const {
    ISubDialogueProperty* dialogue = ownDialogue(dialog);
    return dialogue != nullptr ? property_->indexOfDialog(dialogue) : -1;
}

QString SubtitleDocPropertyMgrWrapper::getFontnameOfDialog(
    const SubtitleDailogPropertyMgrWrapper* dialog) const {
    ISubDialogueProperty* dialogue = ownDialogue(dialog);
    return dialogue != nullptr ? StringToNSString(property_->getFontnameOfDialog(dialogue))
                               : QStringLiteral("");
}

void SubtitleDocPropertyMgrWrapper::applyStyle(const SubtitleDailogPropertyMgrWrapper* dialog, bool all) {
    if (ISubDialogueProperty* dialogue = ownDialogue(dialog)) {
        property_->applyStyle(dialogue, all);
    }
}
