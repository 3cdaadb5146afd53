// The Sonatempo bundle's effects: one, the tempo change.
#include "BundleEntryPoints.h"
#include "SonatempoInfo.h"
#include "SonatempoTranslator.h"

FW_SINGLE_EFFECT_BUNDLE(SonatempoInfo, SonatempoTranslator)
