/*
 * Builds the auto-pan panel from the shared parameter panel in its default style, and returns its
 * QWidget address.
 */
#include "AutoPanViewController.h"

#include "AEBaseUIViewController.h"

namespace {

class AutoPanViewController : public AEBaseUIViewController {
public:
    explicit AutoPanViewController(AudioEffect* effect) : AEBaseUIViewController(effect) {}
};

}  // namespace

void* makeAutoPanViewController(AudioEffect* effect) {
    return static_cast<QWidget*>(new AutoPanViewController(effect));
}
