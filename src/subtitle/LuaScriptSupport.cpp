#include "subtitle/LuaScriptSupport.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cstdio>
#include <cstdint>
#include <cstdlib>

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

void budgetHook(lua_State* L, lua_Debug* /*ar*/) {
    LuaScriptSupport::Guard* guard = guardOf(L);
    guard->instructions += kHookEvery;
    if (guard->instructions > guard->budget) {
        luaL_error(L, "script stopped: instruction limit reached");
    }
    if (std::chrono::steady_clock::now() > guard->deadline) {
        luaL_error(L, "script stopped: time limit reached");
    }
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
    // Collecting the objects runs their __gc; the hook stays out of the way.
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
