#pragma once
// What a plug-in bundle finds in its own resources: the bundle is the shared object that holds this
// code (found with dladdr), laid out as <Name>.component/Contents/MacOS/<Name>, and its resources
// are Contents/Resources: state pictures "<base>Nor|On|Checked.<image extension>" and one strings
// table per language, "<language>.lproj/Localizable.strings", with lines of the form
//     "key" = "value";
// Compiled into each bundle, so every bundle answers for itself.

#include <map>
#include <string>

namespace BundleResources {

// Contents/Resources of the bundle holding this code, or "" when it is not in a bundle.
std::string resourcesDir();
// The picture of `state` (0 Nor, 1 On, anything else Checked) for `base`, or "".
std::string findPicture(const std::string& base, int state);
std::string findPictureIn(const std::string& dir, const std::string& base, int state);

// The language whose strings table the bundle's panels use ("en" at first).
void setLanguage(const std::string& language);
std::string language();
// The bundle's text for `key` in the current language; the key itself when there is none.
std::string localizedString(const std::string& key);

// Reads the entries of a strings table; malformed lines are skipped.
std::map<std::string, std::string> parseStringsTable(const std::string& text);

}  // namespace BundleResources
