/*
 * Lays out each toolbar row by walking outwards from an anchor that stays put, on one working copy
 * of the frames that the local helpers read and write. Positions are read back from frames placed
 * a moment earlier, so the order of the statements is part of the method: a neighbour has to be
 * placed before whatever hangs off it.
 */
#include "audioeditor/AudioEditorToolbarLayout.h"

#include <algorithm>
#include <initializer_list>

namespace aetoolbar {

std::map<QString, QRectF> LayoutToolbars(const std::map<QString, QRectF>& frames,
                                         const std::map<QString, double>& fittedWidths) {
    std::map<QString, QRectF> out = frames;
    // A button without a fitted width keeps the width it has in the working copy.
    const auto fitted = [&](const QString& name) {
        const auto it = fittedWidths.find(name);
        return it != fittedWidths.end() ? it->second : out[name].width();
    };
    const auto w44 = [&](const QString& name) { return std::max(44.0, fitted(name)); };
    // Looking up a name that was not supplied adds an empty frame at (0, 0) to the result.
    const auto x = [&](const QString& name) { return out[name].x(); };
    const auto right = [&](const QString& name) { return out[name].x() + out[name].width(); };
    // A frame at x with a width and the height 44, keeping its own y.
    const auto place = [&](const QString& name, double atX, double width) {
        QRectF& r = out[name];
        r = QRectF(atX, r.y(), width, 44.0);
    };
    const auto moveX = [&](const QString& name, double atX) { out[name].moveLeft(atX); };
    const QString undo = QStringLiteral("undoButton");

    // Undo row, rightwards.
    place(undo, x(undo), w44(undo));
    // Starts where undo ends: undo at x 10 with a fitted width of 30 becomes 44 wide, so redo
    // begins at 54.
    place(QStringLiteral("redoButton"), right(undo), w44(QStringLiteral("redoButton")));
    place(QStringLiteral("deleteButton"), right(QStringLiteral("redoButton")), w44(QStringLiteral("deleteButton")));
    moveX(QStringLiteral("opUndoRedoLine"), right(QStringLiteral("deleteButton")) + 8.0);
    place(QStringLiteral("analyzeButton"), x(QStringLiteral("opUndoRedoLine")) + 8.0, w44(QStringLiteral("analyzeButton")));

    // Edit row, leftwards from the middle separator.
    const QString fadeOut = QStringLiteral("audioFadeOut");
    const QString fadeIn = QStringLiteral("audioFadeIn");
    const QString dbDown = QStringLiteral("audioDBDecrease");
    const QString dbUp = QStringLiteral("audioDBIncrease");
    // Leftward rows subtract the button's own width: separator at 300 and width 50 give x 242, so
    // the right edge stops 8 short of the separator.
    place(fadeOut, x(QStringLiteral("opCenterMiddleLine")) - 8.0 - w44(fadeOut), w44(fadeOut));
    place(fadeIn, x(fadeOut) - w44(fadeIn), w44(fadeIn));
    place(dbDown, x(fadeIn) - w44(dbDown), w44(dbDown));
    // Placing keeps a button's own y, so the decrease button takes its top from the increase
    // button to stand level with it.
    out[dbDown].moveTop(out[dbUp].y());
    place(dbUp, x(dbDown) - w44(dbUp), w44(dbUp));
    moveX(QStringLiteral("opCenterLeftLine"), x(dbUp) - 8.0);
    const QString all = QStringLiteral("selectAllButton");
    // Reserves at least 44 points but may draw 40: with a fitted width of 38 the gap to the
    // separator grows from 8 to 12.
    place(all, x(QStringLiteral("opCenterLeftLine")) - 8.0 - w44(all), std::max(40.0, fitted(all)));

    // Processing row, rightwards from the middle separator.
    const QString muteOut = QStringLiteral("muteUnselectionButton");
    const QString muteIn = QStringLiteral("muteSelectionButton");
    place(muteOut, x(QStringLiteral("opCenterMiddleLine")) + 8.0, w44(muteOut));
    place(muteIn, right(muteOut), w44(muteIn));
    moveX(QStringLiteral("opCenterRightLine"), right(muteIn) + 8.0);
    const QString eq = QStringLiteral("equalizerButton");
    place(eq, x(QStringLiteral("opCenterRightLine")) + 8.0, w44(eq));
    place(QStringLiteral("effectButton"), right(eq), w44(QStringLiteral("effectButton")));

    // Zoom row.
    const QString fitTrack = QStringLiteral("fitTrackButton");
    place(fitTrack, x(QStringLiteral("scaleDownButton")) - 5.0 - w44(fitTrack), w44(fitTrack));
    const QString fitSel = QStringLiteral("fitSelectionButton");
    place(fitSel, x(fitSel), w44(fitSel));

    // Marks after the playback separator: only origins move, the fitted sizes stay.
    const auto fitWidth = [&](const QString& name) { out[name].setWidth(fitted(name)); };
    const QString insert = QStringLiteral("insertBeatPointButton");
    // Sized before the remove button is moved, since that one starts at this button's right edge.
    fitWidth(insert);
    fitWidth(QStringLiteral("removeBeatPointButton"));
    moveX(insert, x(QStringLiteral("playbackLine")) + 8.0);
    moveX(QStringLiteral("removeBeatPointButton"), right(insert));

    // Transport, leftwards from the playback separator, 44 points apart at least.
    const QString next = QStringLiteral("nextFrameButton");
    fitWidth(next);
    moveX(next, x(QStringLiteral("playbackLine")) - 8.0 - w44(next));
    QString previous = next;
    // Listed from right to left. A button fitted to 30 keeps that width but starts 44 before its
    // right neighbour, which leaves a gap of 14.
    for (const char* name : {"prevFrameButton", "stopButton", "skipPlaySelectionButton", "playSelectionButton",
                             "playButton"}) {
        const QString n = QString::fromLatin1(name);
        fitWidth(n);
        moveX(n, x(previous) - w44(n));
        previous = n;
    }
    return out;
}

}  // namespace aetoolbar
