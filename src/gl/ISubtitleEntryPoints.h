#pragma once
// The subtitle library's drawing entry points as the renderer and the preview controls reach them.
// Until the subtitle library is connected, the base answers as for an attribute that is no title:
// nothing drawn, not editable, a zero frame.

#include <memory>

class IPainterTextRenderer;
class ObjectAttribute;
class TextSource;

struct SubtitleFrame {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    double angle = 0.0;  // degrees
};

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
    virtual bool isEditable(const TextSource* /*source*/) { return false; }
    virtual SubtitleFrame getFrame(const TextSource* /*source*/, long long /*timeMs*/) { return {}; }
    // The same two questions for a title attribute, as the preview's controls ask them: whether the
    // title can be edited on the preview, and its box ((x, y) the corner with the smaller values,
    // normalised to the view).
    virtual bool isEditableTitle(const ObjectAttribute* /*title*/) { return false; }
    virtual SubtitleFrame getTitleFrame(const ObjectAttribute* /*title*/) { return {}; }
};
