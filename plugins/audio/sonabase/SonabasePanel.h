#pragma once
// The settings panel of the basic effects. The factory keeps Qt out of the effects' own units.

class AudioEffect;

// A new parameter panel (a QWidget*) for `effect`, owned by the caller.
void* makeSonabaseViewController(AudioEffect* effect);
