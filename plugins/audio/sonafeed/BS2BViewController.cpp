/*
 * Builds the crossfeed panel from the shared parameter panel with its own style, and returns its
 * QWidget address as a plain pointer.
 */
#include "BS2BViewController.h"

#include "AEBaseUIViewController.h"

namespace {

class BS2BViewController : public AEBaseUIViewController {
public:
    explicit BS2BViewController(AudioEffect* effect)
        : AEBaseUIViewController(effect, AEPanelStyle{195, 130, 12}) {}
};

}  // namespace

void* makeBS2BViewController(AudioEffect* effect) {
    return static_cast<QWidget*>(new BS2BViewController(effect));
}
