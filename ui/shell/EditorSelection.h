#pragma once
// The editor view's one selected object, a timeline clip or a library item, and what follows from
// it: the property panel in the right-hand pane (one shared panel per clip kind, swapped or only
// reloaded), the preview's transform frame, and clicks in the preview picture (selecting the clip
// hit, the layer-order menu of an overlay clip). Owned by the editor view; GUI thread only.

#include <QObject>
#include <QVariantMap>

#include <functional>

class BlockResource;
class EditorPropertyPane;
class TimelineClipData;
class VE2ViewController;

class EditorSelection {
public:
    explicit EditorSelection(VE2ViewController& view);
    EditorSelection(const EditorSelection&) = delete;
    EditorSelection& operator=(const EditorSelection&) = delete;

    // A clip, a marker, or anything else (null included) was chosen on the timeline or in the
    // preview.
    void onUserClickObject(QObject* object);
    // A library item was clicked: it becomes the selection, the property pane stays as it is.
    void onUserClickResourceObject(QObject* item);
    // A double click on a library item or a timeline clip: select it and play it alone.
    void onUserDoubleClickObject(QObject* object);
    // The selection notification of a clip: a selected clip becomes the selection; with
    // `forceReload` its panel is rebuilt even when it was already shown.
    void mediaClipSelectStateDidChanged(QObject* clip, bool forceReload);
    // A click in the preview picture on `block` (null: nothing hit); `menu` asks for the
    // layer-order menu.
    void onFileChoosed(BlockResource* block, bool menu);
    void showGeomotryEditor();
    void hiddenGeomotryEditor();
    // The toolbar's frame button: toggles the transform frame over the selected clip.
    void showFrameEditor();

    // The clip data of a block of the main timeline, or null.
    TimelineClipData* clipForBlock(const BlockResource* block) const;
    // Makes the clip the table's only selected clip (the track table sets it; null: nothing).
    std::function<void(TimelineClipData* clip)> selectClipAlone;

private:
    void removeCurrentPanel();
    void showPanel(EditorPropertyPane* panel);

    VE2ViewController& view_;
};
