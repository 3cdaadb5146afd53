/*
 * Turns step makers into owned commands on the first run, then replays the kept ones for redo and
 * undo.
 */
#include "edit/CommandSequenceCmd.h"

CommandSequenceCmd::~CommandSequenceCmd() {
    // Later steps may refer to what earlier ones made: let them go first.
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
        delete *it;
    }
}

bool CommandSequenceCmd::Execute(bool first) {
    if (first) {
        for (StepMaker& maker : makers_) {
            // An empty std::function would throw when called, so it counts as a step with nothing
            // to do.
            CBaseCommand* step = maker ? maker() : nullptr;
            if (step == nullptr) {
                continue;
            }
            if (step->Execute(true)) {
                steps_.push_back(step);
            } else {
                delete step;
            }
        }
        makers_.clear();
        return !steps_.empty();
    }
    bool applied = false;
    for (CBaseCommand* step : steps_) {
        // The call stands left of ||, otherwise the first success would short-circuit and skip the
        // later steps.
        applied = step->Execute(false) || applied;
    }
    return applied;
}

bool CommandSequenceCmd::Unexecute() {
    bool reverted = false;
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
        reverted = (*it)->Unexecute() || reverted;
    }
    return reverted;
}
