/*
 * Creates the shared parameter panel for an effect and returns its QWidget address as a plain
 * pointer.
 */
#include "SonabasePanel.h"

#include "AEBaseUIViewController.h"

void* makeSonabaseViewController(AudioEffect* effect) {
    return static_cast<QWidget*>(new AEBaseUIViewController(effect));
}
