#pragma once
// Lays out the transitions of the main video track for playback: for every transition it cuts the
// outgoing and the incoming clip at the transition, makes the pieces that cover the transition
// time (hold: frozen frames; overlap: footage past the edit points; slow: each side stretched over
// the whole transition), keeps the outgoing pieces in the track, puts the incoming ones into the
// track's sub-track and lends that sub-track to the transition.
//
// In two steps: preparing reads from the model what the layout needs (which transitions are laid
// out, and of which kind), on the thread that edits the timeline; the layout itself reads only the
// sources, so the thread that plays them may run it.

#include <cstddef>

class SourceTrack;

// Prepares the track's transitions; returns the end the track will have once laid out (seconds;
// the latest end of its sources, and of the pieces its transitions will add).
double prepareTransitions(SourceTrack* track);
// Lays out the prepared transitions (preparing first those that are not); any thread.
void layoutTransitions(SourceTrack* track);
// Layouts the calling thread ran (for tests and diagnostics).
size_t transitionLayoutsOnThisThread();
