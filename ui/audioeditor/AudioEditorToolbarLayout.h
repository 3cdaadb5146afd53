#pragma once
// The audio editor's toolbar rows laid out for the buttons' (localised) titles. Every button takes
// its fitted width, at least 44 points (the select-all button at least 40), and the height 44; the
// rows hang off the window's separators with 8-point gaps: the undo row runs rightwards from the
// undo button, the edit row leftwards from the middle separator, the processing row rightwards from
// it, the mark buttons rightwards from the playback separator and the transport buttons leftwards
// from it, 44 points apart at least. Plain arithmetic over named frames (Qt coordinates, y down).

#include <QRectF>
#include <QString>

#include <map>

namespace aetoolbar {

// The frames the window starts from (buttons and separators, by object name) and each button's
// fitted width; the result holds every frame, those the rules place moved and sized.
std::map<QString, QRectF> LayoutToolbars(const std::map<QString, QRectF>& frames,
                                         const std::map<QString, double>& fittedWidths);

}  // namespace aetoolbar
