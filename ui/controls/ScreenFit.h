#pragma once
// How a window fits the part of a screen windows may use (QScreen::availableGeometry: the screen
// less its panels and docks). The arithmetic is kept free of widgets; FitWindowToScreen applies it to
// a window about to show. A window's own sizes stay its sizes on a screen large enough: only what the
// area cannot hold is cut.

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

class ScreenFit {
public:
    // The minimum size a window may ask for in `available`: `wanted`, cut per axis to the area (less
    // the window's decoration `frame`, which the area must hold too). An empty `wanted` stays empty.
    static QSize Minimum(const QSize& wanted, const QRect& available, const QMargins& frame = {});
    // `window` (its contents rectangle, decoration `frame` around it) cut per axis to the area and
    // moved the least that puts it, decoration included, inside `available`.
    static QRect Place(const QRect& window, const QRect& available, const QMargins& frame = {});
};

// Fits `window` (a top-level widget) to the available area of the screen it is on (its parent's, or
// the primary screen, before it is shown): its minimum size cut to the area and its rectangle cut and
// moved inside it. Contents that need more room than the area has must scroll or shrink themselves.
void FitWindowToScreen(QWidget* window);
