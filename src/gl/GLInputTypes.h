#pragma once
// Values that the GL device's input callbacks carry; shared with the preview controls.

#include <cstdint>

// A point in normalised view coordinates: 0..1 across the view, origin bottom-left, y up.
struct PairF {
    double x = 0.0;
    double y = 0.0;
};

enum MouseButton : int32_t {
    NoButton = 0,
    LeftButton = 1,
    RightButton = 2,
};

// Modifier bits; the command key is not reported.
enum ModifierBits : int32_t {
    ModControl = 1,
    ModOption = 2,
    ModShift = 4,
};

enum KeyValue : int32_t {
    ArrowUp = 0,
    ArrowDown = 1,
    ArrowLeft = 2,
    ArrowRight = 3,
    DeleteForward = 4,
    DeleteBackward = 5,
    Escape = 8,
    LineStart = 9,  // Home: the caret to the start of its line (where its direction starts it)
    LineEnd = 10,   // End: the caret to the line's other end
};

// Passed when a reference-line drag enters the view.
struct DragEnterFlags {
    int32_t lineType = 0;    // 0, 1 or 2: the kind of line the drag creates
    uint32_t lineColor = 0;  // colour of the guide lines
};
