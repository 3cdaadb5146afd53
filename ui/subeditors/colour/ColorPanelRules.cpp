/*
 * Pure functions for the colour editor's rows, dividers, loop and track image; they hold no state,
 * so results depend on the arguments alone.
 */
#include "subeditors/colour/ColorPanelRules.h"

#include <algorithm>
#include <cmath>

namespace colorpanel {

QString FormatValue(double value, bool isInt) {
    return QString::asprintf(isInt ? "%.0f" : "%.2f", value);
}

std::optional<double> ParseTyped(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

int AcceptTypedInt(const QString& text, int min, int max, int current) {
    const std::optional<double> typed = ParseTyped(text);
    if (!typed) {
        return current;
    }
    // Cut before the range test: with a range of 0 to 100, "100.9" becomes 100 and is accepted,
    // while "101" returns `current`. The test runs on the double, so a huge number never reaches
    // the cast to int.
    const double whole = std::trunc(*typed);
    if (whole < min || whole > max) {
        return current;
    }
    return static_cast<int>(whole);
}

std::optional<double> AcceptTypedStrength(const QString& text) { return ParseTyped(text); }

std::vector<SliderRowOut> LayOutSliderGroup(const std::vector<SliderRowIn>& rows) {
    int widest = 0;
    for (const SliderRowIn& row : rows) {
        widest = std::max(widest, row.labelWidth);
    }
    std::vector<SliderRowOut> out;
    out.reserve(rows.size());
    for (const SliderRowIn& row : rows) {
        SliderRowOut o;
        o.labelWidth = rows.size() > 1 ? widest : row.labelWidth;
        // With a label at 10, a width of 60 and the box at 300, the label ends at 70; the slider
        // starts at 81, is 217 wide and ends at 298.
        const int labelEnd = row.labelX + o.labelWidth;
        o.sliderX = labelEnd + 11;
        o.sliderWidth = row.fieldBoxX - labelEnd - 13;
        out.push_back(o);
    }
    return out;
}

int ClampFirstDivider(int position) { return std::clamp(position, kFirstPaneMin, kFirstPaneMax); }

int SecondDivider(int width) { return width - kLastPaneWidth; }

bool ShouldRestartLoop(bool loopOn, double sliderValue) { return loopOn && sliderValue >= 0.99; }

QString SaturationTrackName(int range) {
    static const char* const kNames[7] = {"VEColorRedGradient",  "VEColorYellowGradient", "VEColorYellowGradient",
                                          "VEColorGreenGradient", "VEColorAquaGradient",  "VEColorBlueGradient",
                                          "VEColorPurpleGradient"};
    return range >= 0 && range < 7 ? QString::fromLatin1(kNames[range]) : QString();
}

}  // namespace colorpanel
