/*
 * Turns the editor's size into divider positions, either by scaling the three fractions of a
 * stored preset or by fitting the panes to width and height, and bounds later drags. PresetKey
 * gives the text ReadPreset looks up, and its result feeds FromPreset; Computed needs neither. No
 * state is kept between calls. The upper dividers both count from the left edge, so the second is
 * library plus preview width and the property pane gets what remains.
 */
#include "shell/EditorPaneLayout.h"

#include <algorithm>
#include <cmath>

#include "base/JsonMember.h"
#include "base/JsonReader.h"
#include "platform/AppFolders.h"

namespace {

// The preview's bars above and below the picture.
constexpr double kPreviewBars = 30.0 + 67.0;
// Used twice in Computed: as the least height below the main divider, and as the preview height
// above which the width decides the layout.
constexpr double kTimelineAreaMin = 400.0;

std::optional<double> Fraction(const rapidjson::Value& entry, const char* key) {
    const rapidjson::Value* value = FindJsonMember(entry, key);
    if (value == nullptr || !value->IsNumber()) {
        return std::nullopt;
    }
    const double number = value->GetDouble();
    // NaN passes both range comparisons, so the finite check has to stay. The bounds are exclusive
    // because 0 or 1 would leave a pane without any room.
    if (!std::isfinite(number) || number <= 0.0 || number >= 1.0) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

QString EditorPaneLayout::PresetKey(double windowWidth, double windowHeight) {
    return QString::asprintf("%.fx%.f", windowWidth, windowHeight);
}

std::string EditorPaneLayout::DefaultPresetPath() {
    return ResourceFolder(InstallPrefix()) + "/screen_preset.json";
}

std::optional<ScreenPreset> EditorPaneLayout::ReadPreset(const std::string& path, const QString& key) {
    rapidjson::Document doc;
    if (!ReadJsonFile(path, doc).ok || !doc.IsObject()) {
        return std::nullopt;
    }
    const QByteArray name = key.toUtf8();
    const rapidjson::Value* entry = FindJsonMember(doc, name.constData());
    if (entry == nullptr || !entry->IsObject()) {
        return std::nullopt;
    }
    const std::optional<double> r1 = Fraction(*entry, "r1");
    const std::optional<double> r2 = Fraction(*entry, "r2");
    const std::optional<double> r3 = Fraction(*entry, "r3");
    // r3 is not compared with the others, as it runs along the height.
    if (!r1 || !r2 || !r3 || *r1 >= *r2) {
        return std::nullopt;
    }
    return ScreenPreset{*r1, *r2, *r3};
}

PanePositions EditorPaneLayout::FromPreset(const ScreenPreset& preset, double width, double height) {
    // iconSize stays empty here. Fractions 0.2, 0.7 and 0.6 on 1500 x 900 give dividers at 300,
    // 1050 and 540.
    PanePositions positions;
    positions.mainDivider = preset.r3 * height;
    positions.topDivider0 = preset.r1 * width;
    positions.topDivider1 = preset.r2 * width;
    return positions;
}

PanePositions EditorPaneLayout::Computed(double width, double height) {
    PanePositions positions;
    // The timeline area keeps at least 400 points.
    const double half = std::max(kTimelineAreaMin, height / 2.0);
    // A height of 1000 gives 500; a height of 700 gives 300, which leaves 400 below.
    const double mainDivider = height - half < kTimelineAreaMin ? height - kTimelineAreaMin : half;
    positions.mainDivider = mainDivider;

    double right = std::clamp(0.3 * width, kPropertyMin, kPropertyMax);
    const double wide = 0.4 * width;
    const double previewHeight = wide * 9.0 / 16.0 + kPreviewBars;
    double middle = 0.0;
    // Above a width of about 1347 the preview at 40% is taller than 400, and the main divider goes
    // right below it: 1600 wide gives 640 x 360 plus 97 for the bars, so 457.
    if (previewHeight > kTimelineAreaMin) {
        positions.mainDivider = previewHeight;
        middle = wide;
    } else {
        // Otherwise the height decides: the picture fills the space above the divider at 16:9, so
        // a divider at 400 leaves 303 for it and makes it about 539 wide.
        middle = (mainDivider - kPreviewBars) * 16.0 / 9.0;
    }
    double library = width - right - middle;
    double left = 0.0;
    if (library > kLibraryMin && library < 320.0 && width - library - right > kPreviewMin) {
        left = 320.0;
        middle = width - library - right;
        right = kPropertyMin;
    } else {
        if (library < kLibraryMin) {
            library = width - middle - kPropertyMin;
            right = kPropertyMin;
            if (library < kLibraryMin) {
                library = width - kPreviewMin - kPropertyMin;
            }
        }
        if (library > kLibraryMax) {
            // The preview takes what the library may not: at a width of 3600 the panes become
            // 1000, 1850 and 750.
            left = kLibraryMax;
            middle = width - kLibraryMax - right;
        } else {
            left = library;
        }
    }
    if (left > 0.0 && middle > 0.0 && right > 0.0) {
        positions.topDivider0 = left;
        positions.topDivider1 = left + middle;
        positions.iconSize = left < 400.0 ? QSize(95, 80) : QSize(120, 90);
    } else {
        // The space was too small for the rules above. An 800 x 450 editor leaves 50 above the
        // main divider, less than the bars, so the preview width comes out negative and the
        // dividers go to 240 and 560.
        positions.topDivider0 = 0.3 * width;
        positions.topDivider1 = 0.7 * width;
    }
    return positions;
}

std::pair<double, double> EditorPaneLayout::TopDividerLimits(int divider, double editorWidth, double splitWidth,
                                                             double firstPaneRight, double lastPaneX) {
    if (divider == 0) {
        return {kLibraryMin, std::min(kLibraryMax, lastPaneX - kPreviewMin)};
    }
    if (divider == 1) {
        // With both widths 1600 and the library ending at 480, the range is 880 to 1120: the
        // preview's minimum outweighs the property pane's maximum, which alone would allow 850.
        return {std::max(editorWidth - kPropertyMax, firstPaneRight + kPreviewMin), splitWidth - kPropertyMin};
    }
    return {0.0, 0.0};
}

std::pair<double, double> EditorPaneLayout::MainDividerLimits(double splitHeight) {
    return {kTimelineMinFraction * splitHeight, kTimelineMaxFraction * splitHeight};
}

bool EditorPaneLayout::CanCollapse(bool upperSplit, int pane, int paneCount) {
    return upperSplit && (pane == 0 || pane == paneCount - 1);
}
