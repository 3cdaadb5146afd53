/*
 * Passes a language change to both the translator used for names and the strings table used by the
 * panels, so the two switch together.
 */
#include "BundleTranslator.h"

#include "BundleResources.h"
#include "base/CTranslator.h"

BundleTranslator::BundleTranslator(std::string className)
    : className_(std::move(className)), translator_(createTranslator(":/translation")) {}

BundleTranslator::~BundleTranslator() = default;

std::string BundleTranslator::translate(const std::string& key) {
    return translator_->translate(key);
}

void BundleTranslator::setLanguage(const std::string& language) {
    translator_->setEnv(language, className_);
    BundleResources::setLanguage(language);
}
