#pragma once
// The translator a plug-in bundle keeps for its whole life. Each bundle names its own subclass after
// itself (SonacleanTranslator, ...) and makes it a process-wide singleton; names are translated
// through the bundle's MacTranslator, whose callback the application may install through the
// bundle's MacSetTranslatorCallbackFunc export.

#include <memory>
#include <string>

class CTranslator;

class BundleTranslator {
public:
    explicit BundleTranslator(std::string className);
    ~BundleTranslator();
    BundleTranslator(const BundleTranslator&) = delete;
    BundleTranslator& operator=(const BundleTranslator&) = delete;

    // The installed callback's text for `key`, or the key.
    std::string translate(const std::string& key);
    // Stores the language (with the class name as context) and picks the panels' strings table.
    void setLanguage(const std::string& language);
    // Marks a literal key for translation tools; returns it unchanged.
    static std::string tr(const std::string& text) { return text; }

    const CTranslator& translator() const { return *translator_; }

private:
    std::string className_;
    std::unique_ptr<CTranslator> translator_;
};
