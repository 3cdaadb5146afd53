#pragma once
// The Sonabase bundle's translator, made on first use and kept for the life of the process.

#include "BundleTranslator.h"

class SonabaseTranslator : public BundleTranslator {
public:
    static SonabaseTranslator& GetInstance();

private:
    SonabaseTranslator() : BundleTranslator("SonabaseTranslator") {}
};
