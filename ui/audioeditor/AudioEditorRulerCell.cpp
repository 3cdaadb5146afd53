#include "audioeditor/AudioEditorRulerCell.h"

#include "timeline/LTimelineMainRulerCell.h"

std::unique_ptr<LTimelineRulerCell> MakeAudioEditorRulerCell(LTimelineRulerView* ruler) {
    return std::make_unique<LTimelineMainRulerCell>(ruler);
}
