#pragma once
// What the control groups of the text editor (layout, fill, border, shadow, the style and animation
// pickers) need of the editor that hosts them. The editor implements it; each group is a QWidget
// made with a TextEditHost& and loads itself from the line in hand with reload().
//
// Every change a group makes to the line is enclosed in beginChange()/endChange(), which the editor
// turns into applyAttributeChanged(false/true) on the document wrapper: inside the editor's sub-edit
// each closed bracket is one step of the private undo stack. A group calls refresh() after a change
// (the editor pauses its preview, marks the clip dirty and redraws the frame). A slider opens the
// bracket when pressed and closes it when released, so one drag is one step; every other control
// makes one step per action.
//
// Without a line (document() without dialogues) dialogue() is null and every group does nothing.

class SubtitleDailogPropertyMgrWrapper;
class SubtitleDocPropertyMgrWrapper;

class TextEditHost {
public:
    virtual ~TextEditHost() = default;

    // The clip's document; null before the opener hands one over.
    virtual SubtitleDocPropertyMgrWrapper* document() const = 0;
    // The line in hand; null while the document has none.
    virtual SubtitleDailogPropertyMgrWrapper* dialogue() const = 0;

    // The change bracket: applyAttributeChanged(false) / (true) on the document.
    virtual void beginChange() = 0;
    virtual void endChange() = 0;
    // After a change: the preview pauses (when the editor played it), the clip is marked dirty and
    // the current frame is drawn again.
    virtual void refresh() = 0;

    // Loads every control of the editor from the line (all groups' reload(), the font, the
    // animation timing); the style picker calls it after a preset was applied.
    virtual void setupDialogue() = 0;
    // Loads the animation timing group from the line; the animation picker calls it after a choice.
    virtual void setupAnimate() = 0;
    // Seeks the preview to 0, restores its state and plays it (the editor then counts as playing);
    // the animation picker calls it after a choice so the animation is seen from the start.
    virtual void playFromStart() = 0;

    // One bracketed change: beginChange, `change`, endChange, refresh.
    template <typename Change>
    void applyChange(Change&& change) {
        beginChange();
        change();
        endChange();
        refresh();
    }
};
