// The Sonaclean bundle's effects: one, the noise suppression.
#include "BundleEntryPoints.h"
#include "DenoiseSpeexInfo.h"
#include "SonacleanTranslator.h"

FW_SINGLE_EFFECT_BUNDLE(DenoiseSpeexInfo, SonacleanTranslator)
