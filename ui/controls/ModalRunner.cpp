/*
 * Holds one pointer to an installed runner; while it is null, modal windows go to a shared runner
 * that calls exec. Whoever installs a runner can pass the returned pointer back to restore the
 * former state.
 */
#include "controls/ModalRunner.h"

#include <QDialog>

namespace {

class ExecRunner final : public ModalRunner {
public:
    int runModal(QDialog& dialog) override { return dialog.exec(); }
};

ExecRunner& modalRunnerExecRunner() {
    static ExecRunner runner;
    return runner;
}

ModalRunner* modalRunnerInstalled = nullptr;

}  // namespace

ModalRunner& CurrentModalRunner() { return modalRunnerInstalled != nullptr ? *modalRunnerInstalled : modalRunnerExecRunner(); }

ModalRunner* InstallModalRunner(ModalRunner* runner) {
    ModalRunner* previous = modalRunnerInstalled;
    modalRunnerInstalled = runner;
    return previous;
}
