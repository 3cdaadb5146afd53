#pragma once
// The Sonapan bundle's translator, made on first use and kept for the life of the process.

#include "BundleTranslator.h"

class SonapanTranslator : public BundleTranslator {
public:
    static SonapanTranslator& GetInstance();

private:
    SonapanTranslator() : BundleTranslator("SonapanTranslator") {}
};
