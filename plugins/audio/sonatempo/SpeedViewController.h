#pragma once
// The tempo panel. The factory keeps Qt out of the effect's own unit.

class AudioEffect;

// A new SpeedViewController (a QWidget*) for `effect`, owned by the caller.
void* makeSpeedViewController(AudioEffect* effect);
