/*
 * Makes the tempo panel, which adds only its own style to the common effect panel.
 */
#include "SpeedViewController.h"

#include "AEBaseUIViewController.h"

namespace {

class SpeedViewController : public AEBaseUIViewController {
public:
    explicit SpeedViewController(AudioEffect* effect)
        : AEBaseUIViewController(effect, AEPanelStyle{120, 80, 12}) {}
};

}  // namespace

void* makeSpeedViewController(AudioEffect* effect) {
    // Converted to QWidget* before void*, so that casting back to QWidget* gives the right
    // address.
    return static_cast<QWidget*>(new SpeedViewController(effect));
}
