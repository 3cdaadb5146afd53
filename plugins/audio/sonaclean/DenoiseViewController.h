#pragma once
// The noise suppression panel. The factory keeps Qt out of the effect's own unit.

class AudioEffect;

// A new DenoiseViewController (a QWidget*) for `effect`, owned by the caller.
void* makeDenoiseViewController(AudioEffect* effect);
