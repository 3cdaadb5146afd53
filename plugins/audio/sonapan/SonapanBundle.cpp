// The Sonapan bundle's effects: one, the auto-pan.
#include "BundleEntryPoints.h"
#include "SonapanInfo.h"
#include "SonapanTranslator.h"

FW_SINGLE_EFFECT_BUNDLE(SonapanInfo, SonapanTranslator)
