#include "subtitle/LuaScriptSupport.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace morvanta::ass {

namespace {

constexpr int kHookEvery = 10000;  // instructions between two budget checks

void* limitedAlloc(void* ud, void* ptr, std::size_t osize, std::size_t nsize) {
    auto* guard = static_cast<LuaScriptSupport::Guard*>(ud);
    const std::size_t old = ptr != nullptr ? osize : 0;
    if (nsize == 0) {
        guard->used -= old;
        std::free(ptr);
        return nullptr;
    }
    if (nsize > old && guard->used - old + nsize > guard->limit) {
        return nullptr;  // Lua raises "not enough memory"
    }
    void* block = std::realloc(ptr, nsize);
    if (block != nullptr) {
        guard->used = guard->used - old + nsize;
    }
    return block;
}

LuaScriptSupport::Guard* guardOf(lua_State* L) {
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return static_cast<LuaScriptSupport::Guard*>(ud);
}

// Counts `work` against the call's budget and checks its clock; raises when either is spent.
void charge(lua_State* L, std::uint64_t work) {
    LuaScriptSupport::Guard* guard = guardOf(L);
    if (work > guard->budget - std::min(guard->budget, guard->instructions)) {
        guard->instructions = guard->budget;  // spent: every later check fails too
        luaL_error(L, "script stopped: instruction limit reached");
    }
    guard->instructions += work;
    if (std::chrono::steady_clock::now() > guard->deadline) {
        luaL_error(L, "script stopped: time limit reached");
    }
}

void budgetHook(lua_State* L, lua_Debug* /*ar*/) { charge(L, kHookEvery); }

// ---- finalisers
//
// Lua runs `__gc` metamethods with hooks off (and lua_close runs them after the limits are gone),
// so a script finaliser could hold the rendering thread forever. Scripts get none: an object is
// only ever finalised when its metatable holds `__gc` at the moment the metatable is set, and
// `setmetatable` refuses such a table. The host's own objects keep their C finalisers: their
// metatables are out of the scripts' reach.

int setmetatableWithoutFinaliser(lua_State* L) {
    lua_settop(L, 2);
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        if (lua_rawget(L, 2) != LUA_TNIL) {
            return luaL_error(L, "setmetatable: scripts cannot set a __gc metamethod");
        }
        lua_pop(L, 1);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 2, 1);
    return 1;
}

// ---- patterns
//
// A pattern match is one C call, so the instruction hook never sees its work. Before a match runs
// its worst case is bounded from the pattern and the subject and counted against the budget; a
// subject or pattern beyond the sizes below is refused outright.

constexpr std::size_t kMaxPatternSubject = 1u << 20;
constexpr std::size_t kMaxPattern = 1024;
constexpr std::uint64_t kWorkCeiling = std::uint64_t(1) << 62;

std::uint64_t saturatingMultiply(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > kWorkCeiling / a) {
        return kWorkCeiling;
    }
    return std::min(a * b, kWorkCeiling);
}

bool classMatches(unsigned char c, char cl) {
    bool result = false;
    switch (std::tolower(static_cast<unsigned char>(cl))) {
        case 'a': result = std::isalpha(c) != 0; break;
        case 'c': result = std::iscntrl(c) != 0; break;
        case 'd': result = std::isdigit(c) != 0; break;
        case 'g': result = std::isgraph(c) != 0; break;
        case 'l': result = std::islower(c) != 0; break;
        case 'p': result = std::ispunct(c) != 0; break;
        case 's': result = std::isspace(c) != 0; break;
        case 'u': result = std::isupper(c) != 0; break;
        case 'w': result = std::isalnum(c) != 0; break;
        case 'x': result = std::isxdigit(c) != 0; break;
        default: return static_cast<unsigned char>(cl) == c;
    }
    return std::isupper(static_cast<unsigned char>(cl)) != 0 ? !result : result;
}

// Which of the 256 byte values one pattern item [item, end) matches.
std::array<bool, 256> itemSet(std::string_view item) {
    std::array<bool, 256> set{};
    if (item == ".") {
        set.fill(true);
    } else if (item.size() == 2 && item[0] == '%') {
        for (int c = 0; c < 256; ++c) {
            set[c] = classMatches(static_cast<unsigned char>(c), item[1]);
        }
    } else if (!item.empty() && item[0] == '[') {
        // [set] or [^set]: ranges, %classes and single characters.
        std::size_t i = 1;
        const bool negate = i < item.size() && item[i] == '^';
        i += negate ? 1 : 0;
        const std::size_t close = item.size() - 1;
        while (i < close) {
            if (item[i] == '%' && i + 1 < close) {
                for (int c = 0; c < 256; ++c) {
                    set[c] = set[c] || classMatches(static_cast<unsigned char>(c), item[i + 1]);
                }
                i += 2;
            } else if (i + 2 < close && item[i + 1] == '-') {
                for (int c = static_cast<unsigned char>(item[i]); c <= static_cast<unsigned char>(item[i + 2]); ++c) {
                    set[c] = true;
                }
                i += 3;
            } else {
                set[static_cast<unsigned char>(item[i])] = true;
                ++i;
            }
        }
        if (negate) {
            for (bool& member : set) {
                member = !member;
            }
        }
    } else if (!item.empty()) {
        set[static_cast<unsigned char>(item[0])] = true;
    }
    return set;
}

// The longest run of subject bytes in `set`.
std::uint64_t longestRun(std::string_view subject, const std::array<bool, 256>& set) {
    std::uint64_t longest = 0;
    std::uint64_t run = 0;
    for (const char c : subject) {
        run = set[static_cast<unsigned char>(c)] ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The end of the single-character class starting at `at` (a byte, ".", "%x" or "[set]"); npos when
// the pattern ends inside it (the library then raises its own error).
std::size_t classEnd(std::string_view pattern, std::size_t at) {
    if (pattern[at] == '%') {
        return at + 2 <= pattern.size() ? at + 2 : std::string_view::npos;
    }
    if (pattern[at] != '[') {
        return at + 1;
    }
    std::size_t i = at + 1;
    if (i < pattern.size() && pattern[i] == '^') {
        ++i;
    }
    do {  // the first ']' is a member
        if (i >= pattern.size()) {
            return std::string_view::npos;
        }
        if (pattern[i] == '%') {
            ++i;
        }
        ++i;
    } while (i >= pattern.size() || pattern[i] != ']');
    return i + 1;
}

// An upper bound of the steps one match attempt of `pattern` takes over `subject`: the product of
// the alternatives each quantified item can try (2 for '?', one more than the longest run of bytes
// it accepts for '*', '+' and '-'), times the subject's length for each balance or back-reference
// item (each scans up to the whole subject).
std::uint64_t attemptBound(std::string_view subject, std::string_view pattern) {
    const std::uint64_t n = subject.size() + 1;
    std::uint64_t bound = 1;
    std::size_t at = 0;
    if (!pattern.empty() && pattern[0] == '^') {
        at = 1;
    }
    while (at < pattern.size()) {
        const char c = pattern[at];
        if (c == '(' || c == ')') {
            ++at;
            continue;
        }
        if (c == '%' && at + 1 < pattern.size()) {
            const char next = pattern[at + 1];
            if (next == 'b') {
                bound = saturatingMultiply(bound, n);
                at += 4;
                continue;
            }
            if (next == 'f') {
                at += 2;
                at = at < pattern.size() ? classEnd(pattern, at) : std::string_view::npos;
                if (at == std::string_view::npos) {
                    break;
                }
                continue;
            }
            if (next >= '0' && next <= '9') {
                bound = saturatingMultiply(bound, n);
                at += 2;
                continue;
            }
        }
        const std::size_t end = classEnd(pattern, at);
        if (end == std::string_view::npos) {
            break;
        }
        const char quantifier = end < pattern.size() ? pattern[end] : '\0';
        if (quantifier == '?') {
            bound = saturatingMultiply(bound, 2);
        } else if (quantifier == '*' || quantifier == '+' || quantifier == '-') {
            bound = saturatingMultiply(bound, longestRun(subject, itemSet(pattern.substr(at, end - at))) + 1);
        }
        at = (quantifier == '?' || quantifier == '*' || quantifier == '+' || quantifier == '-') ? end + 1 : end;
    }
    return std::min(bound + pattern.size(), kWorkCeiling);
}

bool hasSpecials(std::string_view pattern) { return pattern.find_first_of("^$*+?.([%-") != std::string_view::npos; }

enum PatternFunction { kMatchOrGsub, kFind, kGmatch };

// The pattern functions (find, match, gmatch, gsub) with their work counted first. Upvalue 1: the
// library's function; upvalue 2: its PatternFunction (find's fourth argument asks for a plain
// search; gmatch takes a leading '^' literally and tries every position).
int countedPatternCall(lua_State* L) {
    std::size_t subjectSize = 0;
    std::size_t patternSize = 0;
    const char* subject = luaL_checklstring(L, 1, &subjectSize);
    const char* pattern = luaL_checklstring(L, 2, &patternSize);
    if (subjectSize > kMaxPatternSubject) {
        return luaL_error(L, "pattern subject too long (%d bytes at most)", static_cast<int>(kMaxPatternSubject));
    }
    if (patternSize > kMaxPattern) {
        return luaL_error(L, "pattern too long (%d bytes at most)", static_cast<int>(kMaxPattern));
    }
    const std::string_view subjectText(subject, subjectSize);
    const std::string_view patternText(pattern, patternSize);
    const auto function = static_cast<PatternFunction>(lua_tointeger(L, lua_upvalueindex(2)));
    const bool plain = function == kFind && lua_toboolean(L, 4) != 0;
    std::uint64_t work = subjectSize + patternSize + 1;
    if (!plain && hasSpecials(patternText)) {
        const bool anchored = function != kGmatch && !patternText.empty() && patternText[0] == '^';
        const std::uint64_t starts = anchored ? 1 : subjectSize + 1;
        work = saturatingMultiply(starts, attemptBound(subjectText, patternText));
    }
    charge(L, work);
    const int arguments = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, arguments, LUA_MULTRET);
    return lua_gettop(L);
}

// `load` restricted to text chunks: (chunk, chunkname, mode ignored, env).
int textOnlyLoad(lua_State* L) {
    const int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    if (n >= 2) {
        lua_pushvalue(L, 2);
    } else {
        lua_pushnil(L);
    }
    lua_pushliteral(L, "t");
    int args = 3;
    if (n >= 4) {
        lua_pushvalue(L, 4);
        args = 4;
    }
    lua_call(L, args, LUA_MULTRET);
    return lua_gettop(L) - n;
}

void printStackTrace(lua_State* L) {
    std::fprintf(stderr, "\nlua_err: call lua failed. \n");
    const int top = lua_gettop(L);
    for (int i = 1; i <= top; ++i) {
        const char* text = luaL_tolstring(L, i, nullptr);  // pushes; fine, memory errors ended the call
        std::fprintf(stderr, "lua_err: [%d] %s. \n", i, text != nullptr ? text : "?");
        lua_pop(L, 1);
    }
    std::fprintf(stderr, "\n");
}

// The error message on top of the stack, then a line end; pops it.
void printError(lua_State* L) {
    const char* message = lua_tostring(L, -1);
    std::fprintf(stderr, "lua_err: %s\n", message != nullptr ? message : "(error object is not a string)");
    lua_pop(L, 1);
}

}  // namespace

LuaScriptSupport::~LuaScriptSupport() { stop(); }

void LuaScriptSupport::registerLibraries(lua_State* /*state*/) {}

void LuaScriptSupport::arm() {
    guard_.limit = limits_.memoryBytes;
    guard_.instructions = 0;
    guard_.budget = limits_.instructions;
    guard_.deadline = std::chrono::steady_clock::now() + limits_.wallClock;
}

void LuaScriptSupport::unguard() {
    // Host work outside a protected call must never meet a memory error (it would abort).
    guard_.limit = SIZE_MAX;
}

void LuaScriptSupport::openSandboxLibraries() {
    lua_State* L = state_;
    const luaL_Reg libraries[] = {{"_G", luaopen_base},          {LUA_STRLIBNAME, luaopen_string},
                                  {LUA_TABLIBNAME, luaopen_table}, {LUA_MATHLIBNAME, luaopen_math},
                                  {LUA_UTF8LIBNAME, luaopen_utf8}, {LUA_COLIBNAME, luaopen_coroutine}};
    for (const luaL_Reg& library : libraries) {
        luaL_requiref(L, library.name, library.func, 1);
        lua_pop(L, 1);
    }
    for (const char* name : {"dofile", "loadfile", "require"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_getglobal(L, "load");
    lua_pushcclosure(L, &textOnlyLoad, 1);
    lua_setglobal(L, "load");
    lua_getglobal(L, "setmetatable");
    lua_pushcclosure(L, &setmetatableWithoutFinaliser, 1);
    lua_setglobal(L, "setmetatable");
    // The string table is also the strings' method table, so s:find(...) meets the same guard.
    lua_getglobal(L, LUA_STRLIBNAME);
    const std::pair<const char*, PatternFunction> patternFunctions[] = {
        {"find", kFind}, {"match", kMatchOrGsub}, {"gmatch", kGmatch}, {"gsub", kMatchOrGsub}};
    for (const auto& [name, function] : patternFunctions) {
        lua_getfield(L, -1, name);
        lua_pushinteger(L, function);
        lua_pushcclosure(L, &countedPatternCall, 2);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

bool LuaScriptSupport::start(const std::string& script) {
    stop();
    guard_ = Guard();
    guard_.limit = SIZE_MAX;
    state_ = lua_newstate(&limitedAlloc, &guard_);
    if (state_ == nullptr) {
        return false;
    }
    lua_State* L = state_;
    lua_sethook(L, &budgetHook, LUA_MASKCOUNT, kHookEvery);
    arm();  // the chunk itself runs under the limits
    const bool loaded = luaL_loadbufferx(L, script.data(), script.size(), "script_filename", "t") == LUA_OK &&
                        lua_pcall(L, 0, 0, 0) == LUA_OK;
    unguard();
    if (!loaded) {
        printError(L);
        stop();
        return false;
    }
    openSandboxLibraries();
    registerLibraries(L);
    lua_pushlightuserdata(L, extra_);
    lua_setglobal(L, "__lua_global_inst");
    lua_pushlightuserdata(L, extra_);
    lua_setfield(L, LUA_REGISTRYINDEX, "__lua_global_inst");
    if (lua_getglobal(L, "init") != LUA_TFUNCTION) {
        std::fprintf(stderr, "lua_err: the script defines no init function\n");
        lua_pop(L, 1);
        stop();
        return false;
    }
    arm();
    const int initResult = lua_pcall(L, 0, 1, 0);
    unguard();
    if (initResult != LUA_OK) {
        printError(L);
        stop();
        return false;
    }
    const bool accepted = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    if (!accepted) {
        stop();
    }
    return accepted;
}

bool LuaScriptSupport::execute(std::int64_t n) {
    if (state_ == nullptr) {
        return false;
    }
    lua_State* L = state_;
    lua_settop(L, 0);
    unguard();
    lua_getglobal(L, "execute");
    arm();
    lua_pushinteger(L, static_cast<lua_Integer>(n));
    const int result = lua_pcall(L, 1, 1, 0);
    unguard();
    if (result != LUA_OK) {
        printStackTrace(L);
        lua_settop(L, 0);
        return false;
    }
    const bool ok = lua_toboolean(L, -1) != 0;
    if (!ok) {
        std::fprintf(stderr, "lua_err: could not get execute result.");
    }
    lua_pop(L, 1);
    return ok;
}

void LuaScriptSupport::stop() {
    if (state_ == nullptr) {
        return;
    }
    lua_State* L = state_;
    lua_settop(L, 0);
    unguard();
    lua_getglobal(L, "destroy");
    arm();
    if (lua_isfunction(L, -1)) {
        const int result = lua_pcall(L, 0, 0, 0);
        unguard();
        if (result != LUA_OK) {
            lua_pop(L, 1);
        }
    } else {
        lua_pop(L, 1);
    }
    // Collecting the objects runs only the host's own C finalisers (scripts have none).
    lua_sethook(L, nullptr, 0, 0);
    lua_close(L);
    state_ = nullptr;
}

ExtraScriptSupportData::~ExtraScriptSupportData() {
    // The state goes first: the objects' __gc still reach this object.
    stop();
}

void ExtraScriptSupportData::registerLibraries(lua_State* state) { OpenSubtitleLibraries(state); }

std::shared_ptr<ExtraScriptSupportData> CreateScriptSupport(const AssDocument& document, const std::string& script,
                                                            const std::string& packageDir, const ScriptLimits& limits) {
    auto support = std::make_shared<ExtraScriptSupportData>(document, packageDir);
    support->setLimits(limits);
    if (!support->start(script)) {
        return nullptr;
    }
    return support;
}

}  // namespace morvanta::ass
