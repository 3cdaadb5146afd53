#pragma once
// A translator of user-visible strings. The engine and every plug-in library translate through one of
// these; `createTranslator` makes the process's standard kind (MacTranslator).

#include <string>

class CTranslator {
public:
    explicit CTranslator(std::string name) : name_(std::move(name)) {}
    virtual ~CTranslator() = default;

    virtual void setEnv(const std::string& language, const std::string& context);
    virtual std::string translate(const std::string& key) = 0;

    const std::string& name() const { return name_; }
    const std::string& language() const { return language_; }
    const std::string& context() const { return context_; }

protected:
    std::string name_;
    std::string language_ = "en";
    std::string context_;
};

// A new translator named `name` (the caller owns it and deletes it through the base class).
CTranslator* createTranslator(const std::string& name);
