#pragma once
// The arithmetic and the decisions of the sub-editor window, kept free of widgets: where the window
// goes for each editor type, what its title and minimum size are, and how a close request ends.
//
// Editor types: 1 crop, 2 motion, 3 colour, 4 speed curve, 5 text; any other loads no editor.

#include <QRect>
#include <QSize>
#include <QString>

struct SubWindowPlacement {
    QRect frame;          // the window's frame in screen coordinates (y down)
    QSize minimumSize;    // empty: the editor's own
    bool resizable = false;
};

// The window's frame: the motion and speed editors take 1700 x 1060 on a screen taller than 1060
// (else 1500 x 900), or the main window less 10 on every side when that does not fit the screen;
// the text editor keeps its view's size, cut to the visible area per axis (then placed at its
// edge); every other type keeps its view's size. Whatever is not cut is centred on the main window.
// Then the frame is cut to the visible area and moved inside it, and the minimum size is cut to it:
// on a small screen the window never reaches past the visible area.
SubWindowPlacement PlaceSubWindow(int type, const QRect& screen, const QRect& visible, const QRect& mainWindow,
                                  const QSize& viewSize);

// The untranslated window title of an editor type ("" for the text editor and unknown types).
QString SubWindowTitle(int type);
bool SubWindowLoadsEditor(int type);

// How a close ends. quitType 0 undecided, 1 discard, 2 keep.
class SubWindowClosing {
public:
    enum class Decision { Close, Ask, Ignore };
    enum Answer : int { Save = 1000, Cancel = 1001, DontSave = 1002 };

    int quitType() const { return quitType_; }
    void setQuitType(int type) { quitType_ = type; }
    bool closing() const { return closing_; }

    // A close request: closes when decided or without changes, asks when there are changes; a
    // request while the window is already closing is ignored.
    Decision request(bool haveChanges) const;
    // The answer of the save question; true when the window closes.
    bool answer(int code);
    // The window is closing now; whether the editor keeps its changes.
    bool beginClosing();

private:
    int quitType_ = 0;
    bool closing_ = false;
};
