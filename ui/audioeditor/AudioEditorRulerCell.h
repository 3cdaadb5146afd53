#pragma once
// The audio editor's ruler cell as the editor's window and waveform see it. Kept apart from the cell's
// own header: the timeline's ruler cell header and the editor's manager each declare a range type of
// the same name.

#include <memory>

#include "util/TLWRange.h"

class LTimelineRulerCell;
class LTimelineRulerView;

// A new audio editor ruler cell for `ruler`.
std::unique_ptr<LTimelineRulerCell> MakeAudioEditorRulerCell(LTimelineRulerView* ruler);
// The selection band of the ruler's cell (ruler positions); nothing when the ruler has another cell.
void AddRulerSelectionBand(LTimelineRulerView* ruler, TLWRange positions);
void ClearRulerSelectionBand(LTimelineRulerView* ruler);
// The band shown, (0, 0) for none.
TLWRange RulerSelectionBand(const LTimelineRulerView* ruler);
