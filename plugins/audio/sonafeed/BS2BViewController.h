#pragma once
// The crossfeed panel. The factory keeps Qt out of the effect's own unit.

class AudioEffect;

// A new BS2BViewController (a QWidget*) for `effect`, owned by the caller.
void* makeBS2BViewController(AudioEffect* effect);
