/*
 * Computes each answer from the arguments alone and keeps no state, so the functions can be called
 * in any order. Two of them feed others: CenterToolbarOffset gives the offset CenterToolbarX
 * limits, and EditorTitlePath gives a path EditorWindowTitle can shorten to a name.
 */
#include "shell/EditorWindowRules.h"

#include <QFileInfo>

#include <algorithm>

#include "util/Localize.h"

WindowPlacement PlaceEditorWindow(const QRect& visible) {
    WindowPlacement placement;
    const int w = visible.width();
    const int h = visible.height();
    // Both sides must reach the limit, otherwise the whole visible size is taken: 1600 x 800 gives
    // a minimum of 1600 x 800, not 1440 x 800.
    placement.minimum = (w >= 1440 && h >= 900) ? QSize(1440, 900) : QSize(w, h);
    if (0.8 * w < 2000.0) {
        placement.frame = visible;
    } else {
        // Adding the screen's own origin keeps the window on that screen. For 2560 x 1440 at 0,0
        // the frame is 2048 x 1296 at 256,72.
        placement.frame = QRectF(visible.x() + 0.1 * w, visible.y() + 0.05 * h, 0.8 * w, 0.9 * h).toRect();
    }
    return placement;
}

std::vector<TitleBarButtonPlace> LayoutTitleBarButtons(int barWidth, int barHeight,
                                                       const std::vector<TitleBarButtonSlot>& slots) {
    // One place per slot in the same order, hidden ones included, so callers can match them by
    // index. In a bar 800 wide, two visible buttons of width 18 get x 767 and 739.
    std::vector<TitleBarButtonPlace> places;
    int x = barWidth - kTitleBarRightMargin;
    for (const TitleBarButtonSlot& slot : slots) {
        TitleBarButtonPlace place;
        place.y = static_cast<int>((barHeight - slot.height) * 0.5 - 1);
        if (!slot.hidden) {
            place.x = x - slot.width;
            x -= slot.width + kTitleBarButtonGap;
        }
        places.push_back(place);
    }
    return places;
}

int CenterToolbarOffset(double width) {
    if (width < 1601) {
        return -105;
    }
    return width < 1701 ? -20 : 15;
}

int CenterToolbarX(int barWidth, int toolbarWidth, int offset) {
    const int centred = (barWidth - toolbarWidth) / 2;
    // Leaving here also keeps the last clamp valid, as its upper bound would be negative for a
    // toolbar wider than the bar.
    if (centred <= 0) {
        return 0;
    }
    // The bar is as wide as the picture above it: the offset moves the toolbar at most a little off
    // the picture's middle, and never past the bar's ends.
    const int shift = std::clamp(offset, -kCenterToolbarMaxShift, kCenterToolbarMaxShift);
    // For a bar of 1000, a toolbar of 980 and offset -105: centred is 10, shift is -16, and -6 is
    // raised to 0.
    return std::clamp(centred + shift, 0, barWidth - toolbarWidth);
}

double UpgradeWaitSeconds(int frequency) {
    switch (frequency) {
    case 1:
        return 86400.0;
    case 2:
        return 604800.0;
    case 3:
        return 2592000.0;
    default:
        return 0.0;
    }
}

bool EditorMenuCommandEnabled(EditorMenuCommand command, bool previewEditorVisible, bool canAddClipMarker) {
    switch (command) {
    case EditorMenuCommand::MoveLeft:
    case EditorMenuCommand::MoveRight:
    case EditorMenuCommand::AddTimelineMarker:
        return !previewEditorVisible;
    case EditorMenuCommand::AddClipMarker:
        return !previewEditorVisible && canAddClipMarker;
    case EditorMenuCommand::Other:
        break;
    }
    return true;
}

QString EditorWindowTitle(const QString& appName, bool testMode, bool hasProject, const QString& bundlePath) {
    if (testMode) {
        return appName + QStringLiteral(" 测试中...");
    }
    if (!hasProject) {
        return appName;
    }
    if (bundlePath.isEmpty()) {
        return LocalizedString(QStringLiteral("Untitled"));
    }
    QString path = bundlePath;
    // QFileInfo gives an empty file name for a path ending in a slash, so "/Movies/Trip/" is cut
    // to give "Trip"; a lone "/" stays.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return QFileInfo(path).fileName();
}

QString EditorTitlePath(const QString& projectFile, const QString& bundleExtension) {
    if (projectFile.isEmpty()) {
        return {};
    }
    const QFileInfo file(projectFile);
    const QString folder = file.path();
    // Without the empty check, a folder with no dot in its name would match an empty extension.
    // The comparison is case-sensitive and expects the extension without its dot.
    if (!bundleExtension.isEmpty() && QFileInfo(folder).suffix() == bundleExtension) {
        return folder;
    }
    return file.filePath();
}
