#pragma once
// The Sonatempo bundle's translator, made on first use and kept for the life of the process.

#include "BundleTranslator.h"

class SonatempoTranslator : public BundleTranslator {
public:
    static SonatempoTranslator& GetInstance();

private:
    SonatempoTranslator() : BundleTranslator("SonatempoTranslator") {}
};
