#pragma once
// The tooltips that tell the program's clocks apart where they look alike: the player's, the
// timeline's and the inspector's clocks end in frames ("00:00:03.24" is frame 24 of second 3), the
// audio editor's in hundredths of a second, the sub-editors' in milliseconds.

class QWidget;

enum class ClockLastField { Frames, Hundredths, Milliseconds };

// Gives `clock` the tooltip that names what its last field counts.
void ExplainClock(QWidget* clock, ClockLastField last);
