#pragma once
// Small conveniences of the interface: fresh identifiers, the border colours of preset collections,
// the edge-fixing shorthand for a widget's resizing behaviour, labels fitted to their room, and the
// close key of tool windows.

#include <QColor>
#include <QKeySequence>
#include <QList>
#include <QString>

class QFontMetricsF;
class QWidget;

// A new random uuid: 36 characters, upper-case hex in groups 8-4-4-4-12.
QString UUID();

QColor collectionPresetNormalStateBorderColor();     // clear
QColor collectionPresetMouseOverStateBorderColor();  // 0x0196FF at alpha 0.7
QColor collectionPresetSelectedStateBorderColor();   // 0xDFDFDF

// Resizing bits kept on the widget as the property "autoresizingMask" for the layouts that honour it:
// 1 flexible left margin, 2 flexible width, 4 flexible right margin, 8 flexible bottom margin,
// 16 flexible height, 32 flexible top margin.
void setAutoresizingBit(QWidget* view, int bit, bool value);
int autoresizingMask(const QWidget* view);
// Fixing an edge or a size makes it not flexible.
void fixLeftEdge(QWidget* view, bool fixed);
void fixRightEdge(QWidget* view, bool fixed);
void fixTopEdge(QWidget* view, bool fixed);
void fixBottomEdge(QWidget* view, bool fixed);
void fixWidth(QWidget* view, bool fixed);
void fixHeight(QWidget* view, bool fixed);

// A label fitted into `room` points of a font: the whole text when it fits, else as much of its
// beginning as fits followed by "…" (no space or half of a character pair left before it); empty
// when not even "…" fits.
QString ElidedToRoom(const QString& text, const QFontMetricsF& metrics, double room);

// The desktop's close key for a tool window: Ctrl+W (and any `more` keys, such as Escape for a window
// that is no dialog) closes `window` as its title bar's close button does, wherever the focus is
// inside it. The action is the window's child, named "closeAction".
void CloseOnCloseKey(QWidget* window, const QList<QKeySequence>& more = {});
