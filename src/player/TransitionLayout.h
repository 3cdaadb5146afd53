#pragma once
// Lays out the transitions of the main video track for playback: for every transition it cuts the
// outgoing and the incoming clip at the transition, makes the pieces that cover the transition
// time (hold: frozen frames; overlap: footage past the edit points; slow: each side stretched over
// the whole transition), keeps the outgoing pieces in the track, puts the incoming ones into the
// track's sub-track and lends that sub-track to the transition.

class SourceTrack;

void layoutTransitions(SourceTrack* track);
