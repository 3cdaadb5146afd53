// The Sonafeed bundle's effects: one, the headphone crossfeed.
#include "BundleEntryPoints.h"
#include "SonafeedInfo.h"
#include "SonafeedTranslator.h"

FW_SINGLE_EFFECT_BUNDLE(SonafeedInfo, SonafeedTranslator)
