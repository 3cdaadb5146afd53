#pragma once
// The arithmetic of the main editor window, kept apart from its widgets: where the window goes on a
// screen, where the title-bar buttons sit, where the centre toolbar of the editor goes, when an
// automatic upgrade window is due and which menu commands may run.

#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

// The window's frame and minimum size on a screen whose visible area is `visible` (empty when there
// is no screen). Wide screens (0.8 of the width reaches 2000) get a centred window of 80 % x 90 %;
// others are filled. The minimum is 1440 x 900, or the visible size where that is smaller.
struct WindowPlacement {
    QRect frame;
    QSize minimum;
};
WindowPlacement PlaceEditorWindow(const QRect& visible);

// The title-bar buttons from the right: each visible button, right to left in the order given,
// gets its x; hidden ones take no room. Answers the x of each button (none for hidden ones) and the
// common y for a bar of `barHeight`.
struct TitleBarButtonSlot {
    int width = 18;
    int height = 18;
    bool hidden = false;
};
struct TitleBarButtonPlace {
    std::optional<int> x;
    int y = 0;
};
std::vector<TitleBarButtonPlace> LayoutTitleBarButtons(int barWidth, int barHeight,
                                                       const std::vector<TitleBarButtonSlot>& slots);
inline constexpr int kTitleBarRightMargin = 15;
inline constexpr int kTitleBarButtonGap = 10;
inline constexpr int kTitleBarButtonSize = 18;

// The horizontal offset of the editor's centre toolbar from the centre, for a view `width` wide.
int CenterToolbarOffset(double width);
// The x of the centre toolbar (`toolbarWidth` wide) in its bar (`barWidth` wide, the width of the
// picture above it): centred, moved by `offset` but at most kCenterToolbarMaxShift either way, and
// never past the bar's ends; a toolbar as wide as the bar or wider starts at its left.
inline constexpr int kCenterToolbarMaxShift = 16;
int CenterToolbarX(int barWidth, int toolbarWidth, int offset);

// The seconds that must pass between two automatic upgrade windows for the configured frequency
// (1 a day, 2 a week, 3 thirty days, anything else 0).
double UpgradeWaitSeconds(int frequency);

// The first day after the installation: no pop-up comes.
inline constexpr double kQuietSeconds = 86400.0;
// Every pop-up comes at the earliest this long after it was queued or last refused.
inline constexpr int kPopupDelayMs = 5000;

// The window commands whose availability depends on the preview's editing layer.
enum class EditorMenuCommand { MoveLeft, MoveRight, AddTimelineMarker, AddClipMarker, Other };
// Whether `command` is available while the preview's editing layer is (not) visible and the
// timeline can (not) add a clip marker.
bool EditorMenuCommandEnabled(EditorMenuCommand command, bool previewEditorVisible, bool canAddClipMarker);

// The window title: the test-mode title when `testMode`, else the project folder's name, "Untitled"
// for a project without a folder, or the application's name without a project.
QString EditorWindowTitle(const QString& appName, bool testMode, bool hasProject, const QString& bundlePath);
// What names the open project in the window's title: its bundle folder when the project file lies in
// one (its folder ends in "." + `bundleExtension`), else the project file itself (a loose project
// file, which may share its folder with others); "" without a file.
QString EditorTitlePath(const QString& projectFile, const QString& bundleExtension);
