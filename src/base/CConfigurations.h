/*
 * Defines the interface through which settings are loaded, changed, read and saved, independent of
 * the file format. Setters and Remove report success as a bool, while scalar getters fall back to
 * the caller's default.
 */
#pragma once
// The abstract settings store: typed values addressed by "/"-separated key paths.

#include <string>
#include <vector>

class CConfigurations {
public:
    virtual ~CConfigurations() = default;

    virtual bool Load(const std::string& path) = 0;
    virtual bool Save() = 0;
    virtual bool SetInt(const std::string& key, int value) = 0;
    virtual bool SetString(const std::string& key, const std::string& value) = 0;
    virtual bool SetStringArray(const std::string& key, const std::vector<std::string>& values) = 0;
    virtual bool SetDouble(const std::string& key, double value) = 0;
    virtual int GetInt(const std::string& key, int defaultValue) = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue) = 0;
    virtual bool GetStringArray(const std::string& key, std::vector<std::string>& values) = 0;
    virtual double GetDouble(const std::string& key, double defaultValue) = 0;
    virtual bool Remove(const std::string& key) = 0;

    const std::string& GetPath() const { return path_; }

protected:
    // Filled in by the implementation, as CJsonConfigurations does in Load; empty until then.
    std::string path_;
};
