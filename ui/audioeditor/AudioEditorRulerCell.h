#pragma once
// The cell of the audio editor's ruler: the program's ruler cell in the ruler's unit (the editor's
// own cell with the selection band comes later). Made in a file of its own: the timeline's ruler
// cell header and the controls' helpers each declare a range type of the same name.

#include <memory>

class LTimelineRulerCell;
class LTimelineRulerView;

std::unique_ptr<LTimelineRulerCell> MakeAudioEditorRulerCell(LTimelineRulerView* ruler);
