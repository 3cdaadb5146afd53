#pragma once
// The placement rules of the preview containers, without a widget: a picture of a given aspect
// ratio fitted, centred, into a rectangle, and the split layout of two pictures side by side.
// Coordinates are Qt's (top-down); the fit is centred, so the numbers are those of either axis
// direction.

#include <QRectF>

namespace playerfit {

struct Margins {
    double top = 0.0;
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;
};

// The rectangle inside `bounds` less `margins`.
QRectF Inset(const QRectF& bounds, const Margins& margins);
// Whether `aspect` can be fitted (positive and finite).
bool UsableAspect(double aspect);
// The picture of `aspect` (width / height) fitted into `space` and centred, origin floored. A
// picture exactly as tall as the space takes the width branch. `aspect` must be usable.
QRectF Fit(const QRectF& space, double aspect);

struct SplitResult {
    QRectF mainBox;  // the second picture's box mirrored into the left half
    QRectF main;     // the main picture fitted into mainBox
    QRectF second;   // the second picture fitted into the right half
};
// Two halves with an 8-point gap; the second picture is fitted into the right half, the main one
// into the same box moved into the left half. Both aspects must be usable.
SplitResult Split(const QRectF& space, double mainAspect, double secondAspect);

}  // namespace playerfit
