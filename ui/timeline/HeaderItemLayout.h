#pragma once
// A track header's look without widgets: where its controls sit for a track type and size, and
// which are shown and in what colours for its highlight and drag state. Coordinates grow downwards;
// the drag handle's frame is in the background view's coordinates, every other frame in the
// header's.

#include <QColor>
#include <QRectF>

#include <cstdint>

struct HeaderItemLayout {
    QRectF iconBG;
    QRectF icon;
    QRectF background;
    QRectF title;
    QRectF lock;
    QRectF muteOrLink;
    QRectF visible;
    QRectF deleteButton;
    QRectF insert;
    QRectF dragHandle;  // in the background view
    QRectF percentage;
    QRectF stepper;

    static HeaderItemLayout For(int32_t type, double width, double height);
};

struct HeaderItemLook {
    QColor iconBGColor;
    QColor backgroundColor;
    QColor titleColor;
    bool dragHandleShown = false;
    bool insertShown = false;
    bool deleteShown = false;
    bool percentageShown = false;
    bool muteOrLinkShown = false;

    // `deleteOffered`: the header's track may be deleted (the last track of a kind may not); its
    // delete button shows only then.
    static HeaderItemLook For(int32_t type, bool highlighted, bool dragEnabled, bool deleteOffered = true);
};

// The icons and the drag handle image of a type ("" when the type has no icon).
const char* HeaderTypeIconName(int32_t type);
const char* HeaderDragImageName(int32_t type);
