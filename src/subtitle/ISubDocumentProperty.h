#pragma once
// The ASS document of a subtitle or text-effect clip as the subtitle panels edit it: play size,
// dialogue access and style copying between dialogues. The property objects share the document's
// records (no copy) and the attribute's lock; after the attribute replaced its document an older
// property object edits the old one, so the panels ask for a fresh one on every reload.

#include <cstdint>
#include <string>
#include <utility>

class ISubDialogueProperty;
class ISubStyleProperty;

class ISubDocumentProperty {
public:
    virtual ~ISubDocumentProperty() = default;

    virtual std::pair<std::int32_t, std::int32_t> size() = 0;
    virtual void setSize(std::int32_t width, std::int32_t height) = 0;
    virtual int nbDialog() = 0;
    // Copies the dialogue's look to every other dialogue; without `withTransform` they keep their
    // rotation, scale and position.
    virtual void applyStyle(ISubDialogueProperty* dialogue, bool withTransform) = 0;
    virtual void applyStyleAt(int index, bool withTransform) = 0;
    // The position of the property's dialogue in the document; -1 when it is not in it.
    virtual int indexOfDialog(ISubDialogueProperty* dialogue) = 0;
    // The font of the first style named exactly as the dialogue's style; "" when none is.
    virtual std::string getFontnameOfDialog(ISubDialogueProperty* dialogue) = 0;
    // New objects the caller owns; over an empty handle outside the list.
    virtual ISubDialogueProperty* getDialogProperty(int index) = 0;
    // The document's default style (empty handle when none); for an empty document a new detached
    // style.
    virtual ISubStyleProperty* defaultStyleProperty() = 0;
};
