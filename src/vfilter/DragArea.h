#pragma once
// A draggable area of a normalised rectangle. For now only the cursor shapes that the GL device's
// input callbacks return.

class DragArea {
public:
    // The cursor a view shows after an input event; Arrow is the default.
    enum MouseShape : int {
        ResizeVertical = 0,
        ResizeHorizontal = 1,
        ResizeDiagonalDown = 2,
        ResizeDiagonalUp = 3,
        OpenHand = 4,
        ClosedHand = 5,
        Move = 6,
        Arrow = 7,
        LineMoveHorizontal = 8,
        LineMoveVertical = 9,
        TextCursor = 10,
        Crosshair = 11,
    };
};
