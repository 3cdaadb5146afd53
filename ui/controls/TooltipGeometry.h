#pragma once
// The advanced tooltip's arithmetic: the text width, the bubble's place beside its anchor within
// the screen, the bubble body inside the window, and the bubble's outline. Window placement is in
// screen coordinates (top-left origin); the body and outline are in the window's own coordinates
// with the origin at the bottom left (y upwards), as the bubble is drawn flipped.

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <optional>

enum class TooltipPointer { Top = 0, Bottom = 1, Left = 2, Right = 3 };

// The larger of the title's and the link's unconstrained widths, at most 500, at least 280.
double TooltipTextWidth(double titleWidth, std::optional<double> linkWidth);

struct TooltipPlacement {
    QRectF frame;  // the window, (best.width + 10) x (best.height + 20)
    TooltipPointer pointer = TooltipPointer::Left;
    double pointerPos = 0;
};
// Above the anchor when there is room and the anchor is more than 10 from both screen edges, else
// below, else beside it (right when the text fits there, else left). Above and below stay on the
// screen horizontally with the pointer's tip where it was.
TooltipPlacement PlaceTooltip(const QRectF& anchor, const QRectF& screen, const QSizeF& best);

// The body inside window bounds (y up): inset 5, and 10 more on the pointer's side.
QRectF TooltipBodyRect(const QRectF& bounds, TooltipPointer pointer);
// The closed outline of the body with rounded corners and the pointer (y up).
QPainterPath TooltipBubblePath(const QRectF& body, TooltipPointer pointer, double pointerPos);
