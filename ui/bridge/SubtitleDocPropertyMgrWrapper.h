#pragma once
// The property wrapper of a subtitle or text clip (and of an opener title): its ASS document's play
// size, its dialogue lines and copying one line's style to the others. Every getter asks the model
// and every setter changes it at once; undo brackets are the caller's (applyAttributeChanged).
// GUI thread only.
//
// The dialogue wrappers it hands out are tied to its current document interface: `reload`,
// `setC_property` and releasing this wrapper invalidate them (see SubtitleDailogPropertyMgrWrapper).

#include <QSizeF>
#include <QString>

#include <memory>

#include "bridge/MediaPropertyMgrBaseWrapper.h"
#include "bridge/SubtitleDailogPropertyMgrWrapper.h"

class ISubDocumentProperty;

class SubtitleDocPropertyMgrWrapper : public MediaPropertyMgrBaseWrapper {
public:
    // Null when the clip's attribute is not an ASS document.
    static std::shared_ptr<SubtitleDocPropertyMgrWrapper> create(std::shared_ptr<MediaPlayerWrapper> player,
                                                                 TimelineClipMirror* clip);
    ~SubtitleDocPropertyMgrWrapper() override;

    ISubDocumentProperty* c_property() const { return property_.get(); }
    // Replaces (and deletes) the document interface; the dialogue wrappers handed out so far become
    // invalid.
    void setC_property(std::unique_ptr<ISubDocumentProperty> property);
    // Fetches the document interface again for the clip's current attribute, as after the
    // attribute replaced its document (undo, a reload of the file).
    void reload();
    // Puts the dialogue at `index` back into its state in the source file or template. An index
    // outside the document puts the whole document back, and the wrapper then reloads.
    void reset(int index);

    // The document's play size (whole pixels); setSize truncates.
    QSizeF size() const;
    void setSize(QSizeF size);
    int nbDialog() const;
    // The line the editor works on; plain storage, 0 at first.
    int activeDialog() const { return activeDialog_; }
    void setActiveDialog(int index) { activeDialog_ = index; }

    // A new wrapper of line `index`; null outside the document.
    std::shared_ptr<SubtitleDailogPropertyMgrWrapper> getDialogProperty(int index) const;
    // The line's position in this document; -1 for a line of another document, an invalid or a
    // null wrapper.
    int indexOfDialog(const SubtitleDailogPropertyMgrWrapper* dialog) const;
    // The font of the ASS style the line uses; "" when no style has that name.
    QString getFontnameOfDialog(const SubtitleDailogPropertyMgrWrapper* dialog) const;
    // Copies the line's style to every other line: with `all` everything, without it the other
    // lines keep their rotation, scale and position. Nothing for an invalid wrapper.
    void applyStyle(const SubtitleDailogPropertyMgrWrapper* dialog, bool all);

protected:
    using MediaPropertyMgrBaseWrapper::MediaPropertyMgrBaseWrapper;
    friend class PropertyMgrBaseWrapper;
    bool init() override;

private:
    // The interface of a dialogue wrapper that belongs to this wrapper's current document.
    ISubDialogueProperty* ownDialogue(const SubtitleDailogPropertyMgrWrapper* dialog) const;
    void replaceProperty(std::unique_ptr<ISubDocumentProperty> property);

    int activeDialog_ = 0;
    std::unique_ptr<ISubDocumentProperty> property_;
    // Lives as long as `property_` is the current interface; the dialogue wrappers watch it.
    std::shared_ptr<const int> documentToken_;
};
