/*
 * Builds the noise suppression panel from the shared parameter panel, giving it a style of its
 * own.
 */
#include "DenoiseViewController.h"

#include "AEBaseUIViewController.h"

namespace {

class DenoiseViewController : public AEBaseUIViewController {
public:
    explicit DenoiseViewController(AudioEffect* effect)
        : AEBaseUIViewController(effect, AEPanelStyle{240, 120, 12}) {}
};

}  // namespace

void* makeDenoiseViewController(AudioEffect* effect) {
    // A void pointer carries no type, so the conversion to QWidget comes first and callers must
    // cast back to exactly that.
    return static_cast<QWidget*>(new DenoiseViewController(effect));
}
