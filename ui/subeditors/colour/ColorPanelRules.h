#pragma once
// The colour editor's arithmetic, kept free of widgets: reading a typed value of a row, the text a
// row's field shows, the layout of the slider rows after their labels are fitted, the limits of the
// split view's dividers, the loop decision at the end of the stream and the track image of the HSL
// saturation slider.

#include <QString>

#include <optional>
#include <vector>

namespace colorpanel {

// The text of a row's value field: whole numbers with no decimals, others with two.
QString FormatValue(double value, bool isInt);

// A typed number (surrounding blanks allowed); nothing for text that is no number.
std::optional<double> ParseTyped(const QString& text);

// A typed whole value of a row whose slider runs from `min` to `max` (inclusive) and stands at
// `current`: the typed value when it is a number within the range (a fraction is cut to its whole
// part), else `current` (refused: the field shows the stored value again).
int AcceptTypedInt(const QString& text, int min, int max, int current);

// A typed LUT strength: the number as typed (the filter clamps it to 0..1); nothing for text that is
// no number.
std::optional<double> AcceptTypedStrength(const QString& text);

// One slider row of a group: its label's x and fitted width and the x of its value field's box.
struct SliderRowIn {
    int labelX = 0;
    int labelWidth = 0;  // fitted to its text
    int fieldBoxX = 0;
};
struct SliderRowOut {
    int labelWidth = 0;
    int sliderX = 0;
    int sliderWidth = 0;
};
// The layout pass of one group: in a group of more than one row every label takes the widest
// fitted width; each slider starts 11 points right of its label and ends 2 points before the box of
// its value field.
std::vector<SliderRowOut> LayOutSliderGroup(const std::vector<SliderRowIn>& rows);

// The split view: the first pane stays within 381..550 points, the last is 368 points wide.
constexpr int kFirstPaneMin = 381;
constexpr int kFirstPaneMax = 550;
constexpr int kLastPaneWidth = 368;
int ClampFirstDivider(int position);
// The second divider's position in a split view `width` wide.
int SecondDivider(int width);

// The end of the stream with the seek slider at `sliderValue` (0..100): restart when the loop switch
// is on and the position was not the very start.
bool ShouldRestartLoop(bool loopOn, double sliderValue);

// The named track image of the saturation slider for an HSL range 0..6 ("" outside).
QString SaturationTrackName(int range);

}  // namespace colorpanel
