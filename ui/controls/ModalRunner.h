#pragma once
// Running windows modally. The program's runner calls QDialog::exec; tests install a runner that
// answers as a person would, so the code around a modal window runs without an event loop waiting
// for input.

class QDialog;

class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    // Runs `dialog` modally and answers its result (QDialog::Accepted, Rejected or a done() code).
    virtual int runModal(QDialog& dialog) = 0;
};

// The runner modal windows go through (the exec runner unless another was installed). Not owned.
ModalRunner& CurrentModalRunner();
// Installs `runner` (null: the exec runner again) and answers the one it replaces (null for the
// exec runner).
ModalRunner* InstallModalRunner(ModalRunner* runner);
