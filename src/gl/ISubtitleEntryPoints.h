#pragma once
// The subtitle library's drawing and title-editing entry points as the renderer and the preview
// controls reach them, without linking the library: it installs an implementation over its own entry
// points when it starts. The base answers as for an attribute that is no title: nothing drawn, not
// editable, a zero frame, a zoom limit of (1, 1); the editing calls do nothing. The title's box is
// the library's own frame record (geometry/SubtitleFrame.h).

#include <memory>
#include <string>
#include <utility>

#include "geometry/SubtitleFrame.h"

class IPainterTextRenderer;
class ObjectAttribute;
class TextSource;

class ISubtitleEntryPoints {
public:
    virtual ~ISubtitleEntryPoints() = default;
    // Draws the source's text at `timeMs` into the bound framebuffer; 1 when the controls that show
    // the attribute must be refreshed.
    virtual int rendering(std::unique_ptr<IPainterTextRenderer>& /*assSlot*/,
                          std::unique_ptr<IPainterTextRenderer>& /*titleSlot*/, const TextSource* /*source*/,
                          int /*flags*/, long long /*timeMs*/, int /*width*/, int /*height*/, int /*canvasWidth*/,
                          int /*canvasHeight*/) {
        return 0;
    }
    // A key of what `rendering` would draw with the same arguments: the same non-empty key, the same
    // picture. Empty when that cannot be vouched for (every frame is then to be drawn). Needs no context.
    virtual std::string pictureKey(const TextSource* /*source*/, long long /*timeMs*/, int /*width*/,
                                   int /*height*/, int /*canvasWidth*/, int /*canvasHeight*/) {
        return {};
    }
    virtual bool isEditable(const TextSource* /*source*/) { return false; }
    virtual SubtitleFrame getFrame(const TextSource* /*source*/, long long /*timeMs*/) { return {}; }
    // The same two questions for a title attribute, as the preview's controls ask them: whether the
    // title can be edited on the preview, and its box ((x, y) the corner with the smaller values,
    // normalised to the view).
    virtual bool isEditableTitle(const ObjectAttribute* /*title*/) { return false; }
    virtual SubtitleFrame getTitleFrame(const ObjectAttribute* /*title*/) { return {}; }

    // Editing a title on the preview. Text editing mode (the pointer places the text cursor, keys
    // edit the text):
    virtual void beginEditing(ObjectAttribute* /*title*/) {}
    virtual void endEditing(ObjectAttribute* /*title*/) {}
    // Typed text replaces the selection at the text cursor (Return arrives as "\n").
    virtual void insertText(ObjectAttribute* /*title*/, const std::u16string& /*text*/) {}
    // backspace 0 deletes forward, 1 backward.
    virtual void deleteText(ObjectAttribute* /*title*/, int /*backspace*/) {}
    // direction 0 left, 1 right, 2 up, 3 down, 4 the line's start, 5 its end.
    virtual void moveCursor(ObjectAttribute* /*title*/, int /*direction*/) {}
    // A pointer event: phase 0 press, 1 drag, 2 release, at (x, y) normalised to the view. With
    // textFlag 1 it places the text cursor or extends the selection (flag 1); with textFlag 0 it opens
    // (phase 0) or closes (phase 2) an edit of the box, flag then telling whether the box changed.
    virtual void mouseEvent(ObjectAttribute* /*title*/, int /*phase*/, float /*x*/, float /*y*/, int /*textFlag*/,
                            int /*flag*/) {}
    // Moves, resizes or rotates the box.
    virtual void setFrame(ObjectAttribute* /*title*/, const SubtitleFrame& /*frame*/) {}
    // Zooms the text by a corner handle: phase 0 begins (the answer is the smallest size the box may
    // take), 1 zooms to the frame, 2 ends.
    virtual std::pair<float, float> setZoomFrame(ObjectAttribute* /*title*/, const SubtitleFrame& /*frame*/,
                                                 int /*phase*/) {
        return {1.0f, 1.0f};
    }

    // The entry points that frame renderers start with: the subtitle library installs its own when
    // it starts; the base until then. Never null.
    static void install(std::shared_ptr<ISubtitleEntryPoints> entryPoints);
    static std::shared_ptr<ISubtitleEntryPoints> installed();
};
