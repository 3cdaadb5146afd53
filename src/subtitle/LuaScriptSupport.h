#pragma once
// The host of text-effect scripts (Lua 5.3). A run: CreateScriptSupport loads the script, runs its
// chunk, opens the libraries and calls its `init`; `execute(n)` calls its `execute`; the release
// calls its `destroy` and closes the state. Each run has a fresh state.
//
// Scripts come from packages and the user's plug-in folder, so they run in a sandbox: text chunks
// only; the base library without dofile, loadfile, require and binary load; string, table, math,
// utf8 and coroutine; no io, os, package or debug. Every call runs under an instruction budget and
// a wall-clock limit, and the state's memory is capped; a limit ends the call as a script error.
//
// Lua is built as C and reports errors by longjmp: the library functions keep no C++ object with a
// destructor alive across a Lua call that may raise (see LuaBindings.cpp).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "subtitle/AssDocument.h"

struct lua_State;

namespace morvanta::ass {

struct ScriptLimits {
    std::uint64_t instructions = 200'000'000;      // per call
    std::chrono::milliseconds wallClock{10'000};   // per call
    std::size_t memoryBytes = 256u * 1024 * 1024;  // for the whole state
};

class LuaScriptSupport {
public:
    virtual ~LuaScriptSupport();
    LuaScriptSupport(const LuaScriptSupport&) = delete;
    LuaScriptSupport& operator=(const LuaScriptSupport&) = delete;

    bool start(const std::string& script);
    // Calls the script's `execute` with n; false when it fails or answers nil/false (both reported
    // on standard error with "lua_err").
    bool execute(std::int64_t n);
    void stop();
    bool started() const { return state_ != nullptr; }
    void setLimits(const ScriptLimits& limits) { limits_ = limits; }

    // The run's state behind the hook and the allocator.
    struct Guard {
        std::size_t used = 0;
        std::size_t limit = 0;
        std::uint64_t instructions = 0;
        std::uint64_t budget = 0;
        std::chrono::steady_clock::time_point deadline;
    };

protected:
    explicit LuaScriptSupport(void* extra) : extra_(extra) {}
    virtual void registerLibraries(lua_State* state);

private:
    void openSandboxLibraries();
    void arm();      // the memory cap, a fresh budget and deadline, before a call
    void unguard();  // no cap, after a call
    lua_State* state_ = nullptr;
    void* extra_ = nullptr;
    ScriptLimits limits_;
    Guard guard_;
};

class ExtraScriptSupportData : public LuaScriptSupport {
public:
    // `packageDir`: the folder that `document.new(path)` resolves paths in (nothing outside it).
    ExtraScriptSupportData(AssDocument document, std::string packageDir)
        : LuaScriptSupport(this), document_(std::move(document)), packageDir_(std::move(packageDir)) {}
    ~ExtraScriptSupportData() override;

    const AssDocument& document() const { return document_; }
    void setDocument(const AssDocument& document) { document_ = document; }
    const std::string& packageDir() const { return packageDir_; }

protected:
    void registerLibraries(lua_State* state) override;

private:
    AssDocument document_;
    std::string packageDir_;
};

// Empty when the script fails to load or its `init` fails or answers false.
std::shared_ptr<ExtraScriptSupportData> CreateScriptSupport(const AssDocument& document, const std::string& script,
                                                            const std::string& packageDir = std::string(),
                                                            const ScriptLimits& limits = ScriptLimits());

// Registers the "dialog", "style", "document", "util" and "utf16" libraries (LuaBindings.cpp).
void OpenSubtitleLibraries(lua_State* state);

}  // namespace morvanta::ass
