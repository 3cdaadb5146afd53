#pragma once
// The colour swatches of the text editor, drawn over a checkerboard of 4-pt white and light grey
// squares that shows through translucent colours: a plain swatch, and a two-colour linear gradient
// in one of four directions (0 left to right, 90 bottom to top, 180 right to left, 270 top to
// bottom; any other angle as 0), optionally inset 4 pt inside a light grey frame. Sizes are in points;
// an image is made at the screen's device pixel ratio `dpr` (its pixel size is the size times dpr).

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>

class QPainter;

class TextSwatchPainter {
public:
    TextSwatchPainter() = delete;

    // The two colours of the checkerboard.
    static QColor checkerLight();  // white
    static QColor checkerDark();   // light grey

    // Fills `rect` with the checkerboard: rows of 4 pt from the rectangle's bottom, in each row
    // pairs of 4 x 4 squares every 8 pt, the first of a pair white in even rows and grey in odd ones.
    static void drawCheckerboard(QPainter& painter, const QRectF& rect);
    // An image of `size`: the checkerboard, then the colour over all of it.
    static QImage createColorImage(QSize size, const QColor& colour, qreal dpr = 1.0);
    // With `border`: an image of `size` whose inner rectangle (4 pt in) holds the checkerboard and
    // the gradient, framed by a 1-pt light grey line 1.5 pt in. Without: an image `reduce` points
    // smaller each way, checkerboard and gradient over all of it.
    static QImage createGradientImage(QSize size, const QColor& c1, const QColor& c2, qint64 angle,
                                      bool border, int reduce, qreal dpr = 1.0);
    // The colour of the frame of a bordered gradient swatch.
    static QColor frameColor();
};
