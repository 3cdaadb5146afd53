#pragma once
// The Sonafeed bundle's translator, made on first use and kept for the life of the process.

#include "BundleTranslator.h"

class SonafeedTranslator : public BundleTranslator {
public:
    static SonafeedTranslator& GetInstance();

private:
    SonafeedTranslator() : BundleTranslator("SonafeedTranslator") {}
};
