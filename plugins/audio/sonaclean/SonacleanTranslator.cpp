/*
 * Holds the bundle's one translator in a function-local static that is constructed on the first
 * call.
 */
#include "SonacleanTranslator.h"

SonacleanTranslator& SonacleanTranslator::GetInstance() {
    static SonacleanTranslator instance;
    return instance;
}
