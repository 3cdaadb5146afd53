#pragma once
// Where the editor view's dividers go and how far they move. The main split stacks the upper area
// over the timeline; the upper split puts the library, the preview and the property pane side by
// side. The first positions come from a window-size preset ("screen_preset.json": for a key
// "<width>x<height>" of the window in device-independent pixels, the fractions r1 and r2 of the
// upper dividers along the editor's width and r3 of the main divider along its height) or, without
// one, from the editor's size. Plain arithmetic: no widgets.

#include <QSize>
#include <QString>

#include <optional>
#include <string>
#include <utility>

struct ScreenPreset {
    double r1 = 0.0;
    double r2 = 0.0;
    double r3 = 0.0;
};

// Divider positions from the leading (top or left) edge of their split.
struct PanePositions {
    double mainDivider = 0.0;
    double topDivider0 = 0.0;
    double topDivider1 = 0.0;
    // The library grid's default icon size, when the layout chose one.
    std::optional<QSize> iconSize;
};

class EditorPaneLayout {
public:
    static constexpr double kLibraryMin = 180.0;
    static constexpr double kLibraryMax = 1000.0;
    static constexpr double kPreviewMin = 400.0;
    static constexpr double kPropertyMin = 480.0;
    static constexpr double kPropertyMax = 750.0;
    static constexpr double kTimelineMinFraction = 0.25;
    static constexpr double kTimelineMaxFraction = 0.75;
    // The width of the strip beside a collapsed side pane.
    static constexpr double kFoldStripWidth = 24.0;
    // What the track area loses to the timeline toolbar and the ruler.
    static constexpr double kTimelineAreaReserve = 100.0;

    // "%.fx%.f" of the window's width and height.
    static QString PresetKey(double windowWidth, double windowHeight);
    // The entry for `key` in the preset file at `path`. A missing, unreadable or damaged file, a
    // key without entry, and an entry whose r1, r2, r3 are not numbers in (0, 1) with r1 < r2 all
    // give none.
    static std::optional<ScreenPreset> ReadPreset(const std::string& path, const QString& key);
    // The file shipped with the program (share/framewick/screen_preset.json).
    static std::string DefaultPresetPath();

    static PanePositions FromPreset(const ScreenPreset& preset, double width, double height);
    // The layout computed from the editor's width and height.
    static PanePositions Computed(double width, double height);

    // The drag limits of a divider of the upper split: (minimum, maximum). `editorWidth` the
    // editor view's, `splitWidth` the split's own, `firstPaneRight` the right edge of the library
    // pane, `lastPaneX` the x of the property pane.
    static std::pair<double, double> TopDividerLimits(int divider, double editorWidth, double splitWidth,
                                                      double firstPaneRight, double lastPaneX);
    static std::pair<double, double> MainDividerLimits(double splitHeight);
    // Only the side panes of the upper split collapse; nothing of the main split.
    static bool CanCollapse(bool upperSplit, int pane, int paneCount);
    // What the track area offers below the timeline pane's toolbar and ruler.
    static double TimelineAreaHeight(double timelinePaneHeight) { return timelinePaneHeight - kTimelineAreaReserve; }
};
