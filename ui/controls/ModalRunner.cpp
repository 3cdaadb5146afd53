#include "controls/ModalRunner.h"

#include <QDialog>

namespace {

class ExecRunner final : public ModalRunner {
public:
    int runModal(QDialog& dialog) override { return dialog.exec(); }
};

ExecRunner& execRunner() {
    static ExecRunner runner;
    return runner;
}

ModalRunner* installed = nullptr;

}  // namespace

ModalRunner& CurrentModalRunner() { return installed != nullptr ? *installed : execRunner(); }

ModalRunner* InstallModalRunner(ModalRunner* runner) {
    ModalRunner* previous = installed;
    installed = runner;
    return previous;
}
