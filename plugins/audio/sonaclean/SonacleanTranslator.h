#pragma once
// The Sonaclean bundle's translator, made on first use and kept for the life of the process.

#include "BundleTranslator.h"

class SonacleanTranslator : public BundleTranslator {
public:
    static SonacleanTranslator& GetInstance();

private:
    SonacleanTranslator() : BundleTranslator("SonacleanTranslator") {}
};
