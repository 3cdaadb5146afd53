#pragma once
// Settings kept as one JSON object in a file ("config.json").
//
// The path a/b/c names member c of object b inside object a at the root. Setters never overwrite an
// object nor change a value's kind (a number stays a number); Load reads the file, Save replaces it
// atomically. A file that cannot be parsed is moved aside to "<file>.broken" and the store starts
// empty. Not thread-safe: callers serialise writes.

#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

#include "base/CConfigurations.h"

class CJsonConfigurations : public CConfigurations {
public:
    CJsonConfigurations() = default;
    ~CJsonConfigurations() override = default;

    bool Load(const std::string& path) override;
    bool Save() override;
    bool SetInt(const std::string& key, int value) override;
    bool SetString(const std::string& key, const std::string& value) override;
    bool SetStringArray(const std::string& key, const std::vector<std::string>& values) override;
    bool SetDouble(const std::string& key, double value) override;
    int GetInt(const std::string& key, int defaultValue) override;
    std::string GetString(const std::string& key, const std::string& defaultValue) override;
    bool GetStringArray(const std::string& key, std::vector<std::string>& values) override;
    double GetDouble(const std::string& key, double defaultValue) override;
    bool Remove(const std::string& key) override;

private:
    const rapidjson::Value* Find(const std::string& key) const;
    bool SetValue(const std::string& key, rapidjson::Value& value);

    std::unique_ptr<rapidjson::Document> document_;
};

// A new store without a document; the caller owns it.
CConfigurations* createConfigurations();
