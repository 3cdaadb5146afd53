/*
 * Reaches the audio editor's ruler cell through a ruler view. The band functions share one checked
 * cast, so a null ruler or one with another kind of cell makes them do nothing or return an empty
 * range.
 */
#include "audioeditor/AudioEditorRulerCell.h"

#include "audioeditor/LTimelineAERulerCell.h"
#include "timeline/LTimelineRulerView.h"

// The caller owns the new cell; it is not installed in the ruler here.
std::unique_ptr<LTimelineRulerCell> MakeAudioEditorRulerCell(LTimelineRulerView* ruler) {
    return std::make_unique<LTimelineAERulerCell>(ruler);
}

namespace {
LTimelineAERulerCell* CellOf(const LTimelineRulerView* ruler) {
    return ruler != nullptr ? dynamic_cast<LTimelineAERulerCell*>(ruler->rulerCell()) : nullptr;
}
}  // namespace

void AddRulerSelectionBand(LTimelineRulerView* ruler, TLWRange positions) {
    if (LTimelineAERulerCell* cell = CellOf(ruler)) {
        cell->addSelectedWaveRange(positions);
    }
}

void ClearRulerSelectionBand(LTimelineRulerView* ruler) {
    if (LTimelineAERulerCell* cell = CellOf(ruler)) {
        cell->clearSelectedWaveRange();
    }
}

TLWRange RulerSelectionBand(const LTimelineRulerView* ruler) {
    const LTimelineAERulerCell* cell = CellOf(ruler);
    return cell != nullptr ? cell->selectedRange() : TLWRange{};
}
