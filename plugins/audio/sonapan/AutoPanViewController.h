#pragma once
// The auto-pan panel. The factory keeps Qt out of the effect's own unit.

class AudioEffect;

// A new AutoPanViewController (a QWidget*) for `effect`, owned by the caller.
void* makeAutoPanViewController(AudioEffect* effect);
