#pragma once
// A title clip's thumbnail, drawn from what the title shows now: its text (each line of it) in its
// font and colour, aligned as the title aligns it, over the background of its package's picture.
// The package's own picture carries the package's sample text, so a clip whose text was changed
// would show stale words; this picture follows the text. GUI thread (it paints into a QImage).

#include <QColor>
#include <QImage>
#include <QString>

struct TitleThumbLook {
    QString text;                 // the lines, split at '\n'
    QString family;               // empty: the application's font
    QColor colour = Qt::white;
    int align = 2;                // as the title engine aligns: 0 left, 1 right, 2 centred, 3 justified
    double heightShare = 0.0;     // the letters' size as a share of the picture's height (0: the largest that fits)
};

// The picture at the package picture's size (160 x 90 without one), filled with that picture's
// corner colour, the text at the size its height share gives (as large in the picture as the
// title's letters are on the canvas) but no larger than fits the middle 84 % of its width and 70 %
// of its height (a line still too wide at the smallest readable size ends with "…").
QImage TitleThumbPicture(const QImage& package, const TitleThumbLook& look);

// The largest pixel size at which `lines` in `family` fit a box of `width` x `height` pixels, and
// never below 7 (the smallest readable).
int TitleThumbFontSize(const QStringList& lines, const QString& family, double width, double height);
