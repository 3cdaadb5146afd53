/*
 * Computes an alert panel's size and the rectangles of its parts in one pass, without touching a
 * widget. The order matters: the width is settled first, then the text heights that depend on it,
 * then the total height, and from that the button row.
 */
#include "controls/AlertLayout.h"

#include <numeric>

double AlertContentWidth(double contentWidth, const std::optional<QSizeF>& icon) {
    // Texts end 40 before the right edge either way: they start at 20 without an icon and at icon
    // width + 40 with one.
    return contentWidth - 60 - (icon ? icon->width() + 20 : 0);
}

AlertLayoutResult LayoutAlert(const AlertLayoutInput& in) {
    AlertLayoutResult out;
    double cw = in.contentWidth;
    // A long row of buttons widens the panel.
    const double row = std::accumulate(in.buttonWidths.begin(), in.buttonWidths.end(), 0.0) - 27;
    if (!in.buttonWidths.empty() && row > AlertContentWidth(cw, in.icon)) {
        // Three buttons of 150 make a row of 423; against 360 at width 420 the panel grows by 63
        // to 483.
        cw += row - AlertContentWidth(cw, in.icon);
    }
    // So does a wide accessory; the texts follow.
    double textWidth = AlertContentWidth(cw, in.icon);
    if (in.accessory && in.accessory->width() > textWidth) {
        cw += in.accessory->width() - textWidth;
        textWidth = in.accessory->width();
    }
    // Measured after both widenings, since wrapping depends on the final width. A shown text
    // without a measuring function counts as 0 high but keeps its spacing.
    const double messageHeight = in.messageShown && in.messageHeight ? in.messageHeight(textWidth) : 0;
    const double informativeHeight = in.informativeShown && in.informativeHeight ? in.informativeHeight(textWidth) : 0;
    double h = 18;
    if (in.messageShown) {
        h += messageHeight + 10;
    }
    if (in.informativeShown) {
        h += informativeHeight;
    }
    h += 10;
    if (in.accessory) {
        h += in.accessory->height() + 10;
    }
    h += in.buttonHeight + 16;
    out.content = QSizeF(cw, h);
    out.textWidth = textWidth;

    // Buttons: 16 from the bottom, abutting leftwards from 16 before the right edge.
    const double top = h - 16 - in.buttonHeight;
    if (in.buttonWidths.empty()) {
        out.buttons.emplace_back(cw - 16 - in.defaultButtonWidth, top, in.defaultButtonWidth, in.buttonHeight);
    } else {
        double right = cw - 16;
        for (double w : in.buttonWidths) {
            out.buttons.emplace_back(right - w, top, w, in.buttonHeight);
            right -= w;
        }
        if (out.buttons.size() == 3) {
            const double left = 32 + (in.icon ? in.icon->width() + 20 : 0);
            // Moves the third button only if more than 20 stays free beside the second. At width
            // 420 without an icon, three buttons of 80 put the second at 244, and 224 > 112 sends
            // the third to 32.
            if (out.buttons[1].x() - 20 > left + out.buttons[2].width()) {
                out.buttons[2].moveLeft(left);
            }
        }
    }

    // Contents from 18 below the top: icon, message, informative text, accessory.
    double y = 18;
    double x = 20;
    if (in.icon) {
        out.icon = QRectF(QPointF(20, y), *in.icon);
        x = in.icon->width() + 40;
    }
    if (in.messageShown) {
        out.message = QRectF(x, y, textWidth, messageHeight);
        y += messageHeight + 10;
    }
    if (in.informativeShown) {
        out.informative = QRectF(x, y, textWidth, informativeHeight);
        y += informativeHeight + 10;
    }
    if (in.accessory) {
        out.accessory = QRectF(QPointF(x, y), *in.accessory);
    }
    return out;
}
