#pragma once
// Reads and writes the LUT catalogue file "lut.json": one line of compact JSON and a line feed,
// {"colorspace":[{entry}, ...]}. The user's file lives in the application-support folder; the default
// catalogue that ships in the OpenColor folder is read when the user has none, and never written.
//
// The file may be hostile: a member of the wrong type is skipped (an entry without a string "name"
// is dropped), and nothing read from it can crash the reader.

#include <string>

#include <rapidjson/document.h>

#include "attr/lut/LutInfo.h"

class LutJsonLoader {
public:
    // The user's catalogue, else the default one; only entries whose LUT file exists, the first of
    // two with one name. Empty when neither file opens (logged) or the text is not a catalogue.
    LutCatalogue load() const;
    // Writes the valid entries of `catalogue` to the user's "lut.json" (atomically; two saves never
    // interleave). False when the file could not be written.
    bool save(LutCatalogue catalogue) const;

    // The parts of load and save, on a given document or path.
    static LutCatalogue parse(const std::string& text);
    static LutInfo readEntry(const rapidjson::Value& object);
    static std::string serialize(const LutCatalogue& catalogue);
};
