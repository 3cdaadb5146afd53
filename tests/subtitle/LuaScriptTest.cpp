/*
 * Runs Lua scripts over subtitle documents and checks when a script may run, which libraries and
 * limits it gets and what its bindings return. A script's chunk is loaded first, then init has to
 * return true, execute(n) does the work, and destroying the support object calls destroy. Scripts
 * change the document that the test holds, so results are read from it afterwards, while errors
 * are read from captured stderr. Scripts that might never return run in a forked child, so that
 * the test process can stop them.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "subtitle/AssExport.h"
#include "subtitle/AssRenderer.h"
#include "subtitle/LuaScriptSupport.h"
#include "subtitle/TextDecoding.h"
#include "support/ScratchDir.h"

using namespace morvanta::ass;
namespace fs = std::filesystem;

namespace {

// Put in front of most scripts, as a chunk without an init that returns true is never executed.
// The line break at the end lets the rest of the script start on its own line.
const char* const kAccept = "function init() return true end\n";

// Tight limits, so runaway scripts end quickly.
ScriptLimits SmallLimits() {
    // Starts from the default limits and tightens three of them; memory comes to 8 MiB.
    ScriptLimits limits;
    limits.instructions = 2'000'000;
    limits.wallClock = std::chrono::milliseconds(3000);
    limits.memoryBytes = 8u * 1024 * 1024;
    return limits;
}

// When started is false, executed stays false too, because execute is called only on a support
// object that was created.
struct ScriptRun {
    bool started = false;
    bool executed = false;
    std::string stderrText;
};

ScriptRun RunScript(const AssDocument& doc, const std::string& script, std::int64_t n = 5000,
              const std::string& packageDir = std::string(), ScriptLimits limits = SmallLimits()) {
    ScriptRun run;
    ::testing::internal::CaptureStderr();
    {
        // The support object lives in its own block, so it is destroyed while stderr is still
        // captured. Changes and messages made by the script's destroy function are therefore
        // visible to the caller.
        auto support = CreateScriptSupport(doc, script, packageDir, limits);
        run.started = support != nullptr;
        if (support) {
            run.executed = support->execute(n);
        }
    }
    run.stderrText = ::testing::internal::GetCapturedStderr();
    return run;
}

TEST(LuaScriptSupport, InitDecidesWhetherTheScriptRunsAndDestroyAlwaysRuns) {
    AssDocument doc = AssDocument::create(100, 100);
    const ScriptRun noInit = RunScript(doc, "function execute(n) return true end");
    EXPECT_FALSE(noInit.started);
    EXPECT_NE(noInit.stderrText.find("init"), std::string::npos) << noInit.stderrText;

    const ScriptRun failing = RunScript(doc, "function init() error('broken init') end");
    EXPECT_FALSE(failing.started);
    EXPECT_NE(failing.stderrText.find("broken init"), std::string::npos);

    // Returning nil refuses the run without being an error. The size set by destroy shows that the
    // clean-up function is called even though execute never becomes possible.
    const ScriptRun refusing = RunScript(doc, "function init() return nil end\n"
                                        "function destroy() document.get():set_size(7, 9) end");
    EXPECT_FALSE(refusing.started);
    EXPECT_EQ(refusing.stderrText, "");
    EXPECT_EQ(doc.playSize(), (AssSize{7, 9}));

    // The libraries open only after the chunk ran.
    EXPECT_FALSE(RunScript(doc, std::string(kAccept) + "print('top level')").started);
}

TEST(LuaScriptSupport, ExecuteGetsAnIntegerAndReportsFailures) {
    AssDocument doc = AssDocument::create(100, 100);
    const ScriptRun ok = RunScript(doc, std::string(kAccept) +
                                      "function execute(n)\n"
                                      "  if math.type(n) == 'integer' then document.get():set_size(n, 1) end\n"
                                      "  return true\n"
                                      "end");
    EXPECT_TRUE(ok.executed);
    EXPECT_EQ(doc.playSize(), (AssSize{5000, 1}));

    // Returning nothing is different from raising an error: the script has started, but the
    // missing result counts as a failure and gets its own message.
    const ScriptRun noResult = RunScript(doc, std::string(kAccept) + "function execute(n) end");
    EXPECT_TRUE(noResult.started);
    EXPECT_FALSE(noResult.executed);
    EXPECT_NE(noResult.stderrText.find("lua_err: could not get execute result."), std::string::npos);

    const ScriptRun raising = RunScript(doc, std::string(kAccept) + "function execute(n) error('bad frame') end");
    EXPECT_FALSE(raising.executed);
    EXPECT_NE(raising.stderrText.find("lua_err: call lua failed."), std::string::npos);
    EXPECT_NE(raising.stderrText.find("bad frame"), std::string::npos);
}

TEST(LuaScriptSupport, SandboxOffersOnlySafeLibraries) {
    // Each entry is a Lua expression that execute returns, so a run succeeds only if the
    // expression is true. Binary chunks are refused by load while source text works. On the size
    // limits, a subject of 2^20 + 1 bytes and a pattern of 1025 bytes must both raise an error,
    // which pcall turns into false.
    const std::vector<std::string> checks = {
        "os == nil",
        "io == nil",
        "require == nil and package == nil",
        "dofile == nil and loadfile == nil",
        "debug == nil",
        "load(string.dump(function() end)) == nil",
        "load('return 7')() == 7",
        "load('return x', 'c', 't', {x = 3})() == 3",
        "string.format('%d', 3) == '3' and utf8.char(72) == 'H'",
        "table.concat({1, 2}, ',') == '1,2' and math.floor(2.5) == 2 and coroutine.wrap ~= nil",
        // Patterns work as usual within their limits; oversized subjects and patterns are refused.
        "select(3, ('key = value'):find('^(.-)%s*=%s*(.-)$')) == 'key'",
        "('a  b   c'):gsub('%s+', ' ') == 'a b c' and ('[x]'):match('%b[]') == '[x]'",
        "(function() local t = {} for w in ('one two'):gmatch('%a+') do t[#t + 1] = w end return #t == 2 end)()",
        "('a.b%c'):find('%c', 1, true) == 4 and string.match('x=1', '(%w)=(%d)') == 'x'",
        "not pcall(string.find, ('x'):rep((1 << 20) + 1), 'x') and not pcall(string.find, 'x', ('x'):rep(1025))",
        // No finaliser for scripts; other metatables as usual; the host's metatables stay hidden.
        "not pcall(setmetatable, {}, {__gc = true}) and getmetatable(setmetatable({}, {__index = {}})) ~= nil",
        "getmetatable(dialog.new()) == false and dialog.new().__index == nil and dialog.new().__gc == nil",
    };
    for (const std::string& check : checks) {
        // Each check gets a new document and a new script state, so nothing one expression defines
        // can influence the next.
        AssDocument doc = AssDocument::create(1, 1);
        const ScriptRun run = RunScript(doc, std::string(kAccept) + "function execute(n) return " + check + " end");
        EXPECT_TRUE(run.executed) << check << "\n" << run.stderrText;
    }
}

TEST(LuaScriptSupport, PrecompiledChunksAreRefused) {
    // The bytecode is produced by a plain Lua state with the same library, so the refusal is about
    // its kind and not about a damaged chunk.
    lua_State* L = luaL_newstate();
    ASSERT_EQ(luaL_loadstring(L, "function init() return true end"), LUA_OK);
    std::string bytecode;
    // lua_dump hands the chunk over in pieces, and the writer returns 0 to ask for the next one.
    // Bytecode contains NUL bytes, so each piece is appended with its length.
    lua_dump(
        L,
        [](lua_State*, const void* p, size_t size, void* ud) {
            static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
            return 0;
        },
        &bytecode, 0);
    lua_close(L);
    ASSERT_FALSE(bytecode.empty());
    const ScriptRun run = RunScript(AssDocument::create(1, 1), bytecode);
    EXPECT_FALSE(run.started);
    // The word comes from Lua's own message for a chunk of a kind that isn't allowed.
    EXPECT_NE(run.stderrText.find("binary"), std::string::npos) << run.stderrText;
}

TEST(LuaScriptSupport, RunawayScriptsEndAtTheirLimits) {
    struct Case {
        const char* what;
        std::string script;
        const char* reason;
    };
    // Each script should meet one particular limit first. The doubling string reaches 8 MiB after
    // 23 rounds, long before two million instructions are used up. The repetition asks for 64 MiB
    // in a single call, so it has to be stopped by the allocator rather than by counting
    // instructions.
    const std::vector<Case> cases = {
        {"endless loop", std::string(kAccept) + "function execute(n) while true do end end", "instruction limit"},
        {"runaway string", std::string(kAccept) + "function execute(n) local s = 'x' while true do s = s .. s end end",
         "not enough memory"},
        {"huge repetition", std::string(kAccept) + "function execute(n) return #string.rep('x', 1 << 26) > 0 end",
         "not enough memory"},
    };
    for (const Case& c : cases) {
        const ScriptRun run = RunScript(AssDocument::create(1, 1), c.script);
        // Loading and init are harmless in these scripts, so the limit has to strike during
        // execute and not before.
        EXPECT_TRUE(run.started) << c.what;
        EXPECT_FALSE(run.executed) << c.what;
        EXPECT_NE(run.stderrText.find("lua_err"), std::string::npos) << c.what;
        EXPECT_NE(run.stderrText.find(c.reason), std::string::npos) << c.what << "\n" << run.stderrText;
    }
    // The wall clock ends a slow script even when its budget is large.
    ScriptLimits slow = SmallLimits();
    // The largest possible budget takes the instruction limit out of play, which leaves the 200 ms
    // clock as the one thing that can end the loop.
    slow.instructions = ~0ull;
    slow.wallClock = std::chrono::milliseconds(200);
    const ScriptRun timed = RunScript(AssDocument::create(1, 1), std::string(kAccept) + "function execute(n) while true do end end",
                                5000, std::string(), slow);
    EXPECT_NE(timed.stderrText.find("time limit"), std::string::npos);
    // A loop at the top of the chunk ends too.
    EXPECT_FALSE(RunScript(AssDocument::create(1, 1), "while true do end").started);
}

// Scripts that would hold the thread forever if anything ran them without the limits: a finaliser
// that loops when collected, the same left for closing the state, a host object's finaliser
// replaced through its metatable, and a pattern whose backtracking never ends. Each runs with the
// default limits in a child process that is killed at 20 s; it must come back well within them,
// with the script stopped (or harmless) and the document's line drawn.
TEST(LuaScriptSupport, HostileScriptsCannotHoldTheThread) {
    // The Lua source of a function that never returns, pasted into the scripts below as a
    // finaliser.
    const std::string loop = "function() while true do end end";
    struct Case {
        const char* what;
        std::string execute;  // the body of execute(n)
        // Expected result of execute. It is true only for the host object case, where the script
        // finds no metatable to change and runs to its end.
        bool executes;
        const char* reason;  // in the error output when the script is stopped
    };
    // The first two are stopped because setmetatable refuses a table with __gc. In the third,
    // getmetatable gives false and d.__index gives nil, so the loop finds no table to alter. The
    // pattern has 40 optional letters followed by 40 required ones over a subject of 40, so
    // matching may try a number of combinations that grows like 2^40. The last script catches the
    // error and tries again, so the limit has to hold beyond a single pcall.
    const std::vector<Case> cases = {
        {"finaliser when collected", "setmetatable({}, {__gc = " + loop + "}) collectgarbage() return true", false,
         "__gc"},
        {"finaliser at close", "kept = setmetatable({}, {__gc = " + loop + "}) return true", false, "__gc"},
        {"host object's finaliser",
         "local d = dialog.new()\n"
         "for _, mt in ipairs({getmetatable(d), d.__index}) do\n"
         "  if type(mt) == 'table' then mt.__gc = " + loop + " end\n"
         "end\n"
         "for i = 1, 3 do dialog.new() end collectgarbage() kept = dialog.new() return true",
         true, ""},
        {"catastrophic pattern", "return string.find(('a'):rep(40), ('a?'):rep(40) .. ('a'):rep(40)) ~= nil", false,
         "instruction limit"},
        {"caught and retried",
         "while true do pcall(string.find, ('a'):rep(40), ('a?'):rep(40) .. ('a'):rep(40)) end", false,
         "instruction limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Carries the child's stderr to the parent: Lua errors as well as the result line printed
        // at the end.
        int output[2];
        ASSERT_EQ(::pipe(output), 0);
        const auto started = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(output[0]);
            ::dup2(output[1], 2);
            // The document is built in the child, since after the fork its changes aren't visible
            // to the parent and have to be reported through the pipe.
            AssDocument doc = AssDocument::create(320, 180);
            doc.ensureDefaultStyle();
            AssDialogue line = AssDialogue::create();
            line.setTextUtf8("Still drawn");
            line.setStart(0);
            line.setEnd(5000);
            doc.appendDialogue(line);
            bool executed = false;
            {
                // Uses the default limits instead of the small ones, because the time check in the
                // parent compares with those. The block ends before rendering, so closing the Lua
                // state is part of what is timed.
                auto support = CreateScriptSupport(doc, std::string(kAccept) + "function execute(n) " + c.execute + " end",
                                                   std::string(), ScriptLimits());
                executed = support != nullptr && support->execute(1);
            }
            // Rendering after the script shows that the document is still usable. The time of 1000
            // ms lies inside the line's span of 0 to 5000.
            auto renderer = makeSimpleRenderData({320, 180}, document_format(doc), "");
            bool has = false;
            const bool drawn = !renderer->render(1000, has).empty() && has;
            // The parent searches for this exact wording. The leading line break keeps it apart
            // from an error message that didn't end its line.
            std::fprintf(stderr, "\nresult executed=%d drawn=%d dialogues=%d\n", executed ? 1 : 0, drawn ? 1 : 0,
                         doc.dialogueCount());
            // _exit doesn't flush stdio, so this has to come first. Leaving through _exit also
            // keeps the child from running the exit handlers it inherited from the test process.
            std::fflush(stderr);
            ::_exit(0);
        }
        ::close(output[1]);
        ::fcntl(output[0], F_SETFL, O_NONBLOCK);
        std::string text;
        int status = 0;
        bool ended = false;
        // The pipe is emptied while waiting, because a child that fills it would block in its
        // write and look like a script that hangs. Reads don't block, so the 20 s deadline is
        // checked even when the child prints nothing.
        while (!ended && std::chrono::steady_clock::now() - started < std::chrono::seconds(20)) {
            char buffer[4096];
            const ssize_t got = ::read(output[0], buffer, sizeof(buffer));
            // After getting data, read again at once; checking the child and sleeping are left for
            // when the pipe has nothing to give.
            if (got > 0) {
                text.append(buffer, static_cast<size_t>(got));
                continue;
            }
            // WNOHANG returns 0 while the child still runs, and the child's id once it has ended
            // and its status is filled in.
            ended = ::waitpid(child, &status, WNOHANG) == child;
            if (!ended) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        // The killed child is still waited for, so no zombie stays behind. The flag remains false,
        // which is how the assertion below recognises the timeout.
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        // The child may write its last output after the final read of the loop above and before
        // its end is noticed. Starting with got at 1 only serves to enter the loop, which stops at
        // end of file or on an error.
        for (ssize_t got = 1; got > 0;) {
            char buffer[4096];
            got = ::read(output[0], buffer, sizeof(buffer));
            // A failed read returns -1, which would become a huge length if cast directly.
            text.append(buffer, got > 0 ? static_cast<size_t>(got) : 0);
        }
        ::close(output[0]);
        const auto took = std::chrono::steady_clock::now() - started;
        ASSERT_TRUE(ended) << "the script held the thread for 20 s\n" << text;
        // Exit code 0 alone isn't enough: WIFEXITED also rules out a child that was ended by a
        // signal, such as a crash.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
        EXPECT_LT(took, ScriptLimits().wallClock) << "back within the limits";
        // One text covers three results: whether execute succeeded, whether a picture was drawn
        // and whether the document still has exactly its one line.
        EXPECT_NE(text.find(std::string("result executed=") + (c.executes ? "1" : "0") + " drawn=1 dialogues=1"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
}

// ---- bindings ----

struct BindingCase {
    const char* body;    // the body of a function whose result is shown
    const char* expect;  // "ok:<tostring of the result>", or "err" for a raised error
    // Play size of the document the body runs in. Pixel arguments of clip_tag and move_tag are
    // given for 1920 by 1080 and scaled to it: at 1280 by 720, an x of 960 becomes 640.
    AssSize size = {1920, 1080};
};

// Runs `body` in a script over a document of the size; "ok:<value>" or "err:<message>".
std::string Eval(const BindingCase& c, std::string* errors = nullptr) {
    AssDocument doc = AssDocument::create(c.size.width, c.size.height);
    doc.ensureDefaultStyle();
    AssDialogue first = AssDialogue::create();
    // Gives the document one dialogue before the script runs; the result is appended after it and
    // stays the last.
    doc.appendDialogue(first);
    const std::string script = std::string(kAccept) +
                               "function execute(n)\n"
                               "  local ok, value = pcall(function() " +
                               c.body +
                               " end)\n"
                               "  result = (ok and 'ok:' or 'err:') .. tostring(value)\n"
                               "  local d = dialog.new()\n"
                               "  d:set_text(result)\n"
                               "  document.get():append(d)\n"
                               "  return true\n"
                               "end";
    const ScriptRun run = RunScript(doc, script);
    if (errors != nullptr) {
        *errors = run.stderrText;
    }
    // Reached when something fails outside the inner pcall, for example a syntax error in the
    // body. The text starts with neither "ok:" nor "err:", so it can't pass for an expected error.
    if (!run.executed) {
        return "script failed: " + run.stderrText;
    }
    return Utf16ToUtf8(doc.lastDialogue().Text());
}

// A traced row for the utf16 object: from 'ab', set(9, 67) lies past the end and adds 'C',
// inserts(1, 'x') gives 'axbC', and addi(0x10044) keeps the low 16 bits, 0x44, which is 'D'. The
// result is 'axbCD'.
TEST(LuaBindings, FunctionsAnswerAsDocumented) {
    // pack builds ARGB with an alpha of 255 when none is given, so (255, 0, 0) is 0xFFFF0000, or
    // 4294901760. colorfmt reverses the channels: 16, 32, 48 are hex 10, 20, 30 and come out as
    // 302010. The vertical axis is flipped between set_xy and get_pix_y: 0.25 gives 0.75 * 1080 =
    // 810, while x is a direct 0.5 * 1920 = 960.
    const std::vector<BindingCase> cases = {
        {"return util.pack(255, 0, 0)", "ok:4294901760"},
        {"return table.concat({util.unpack(util.pack(16, 32, 48, 128))}, ',')", "ok:16,32,48,128"},
        {"return util.colorfmt(util.pack(16, 32, 48))", "ok:{\\c&H00302010&}"},
        {"return util.red(util.pack(1, 2, 3)) + util.alpha(util.pack(1, 2, 3, 4))", "ok:5"},
        {"return util.clip_tag(960, 540, 1920, 1080)", "ok:\\clip(640,360,1280,720)", {1280, 720}},
        {"return util.move_tag(0, 0, 100, 100)", "ok:\\move(0,0,100,100,0,0)"},
        {"return util.move_tag(0, 0, 1920, 1080, 10, 20, 30)", "ok:\\move(0,0,1280,720,10,20,30)", {1280, 720}},
        {"local d = dialog.new() d:set_fontsize(36.7) return d:get_fontsize()", "ok:0.0"},
        {"local d = dialog.new() d:set_fontsize(36) return d:get_fontsize()", "ok:36.0"},
        {"local d = dialog.new() d:set_fontsize('12') return d:get_fontsize()", "ok:12.0"},
        {"local d = dialog.new() d:set_text_space(2) return d:get_text_space()", "ok:2.0"},
        {"return style.new():get_alignment()", "ok:2.0"},
        {"return dialog.new():get_alignment()", "ok:2"},
        {"local s = utf16.new('a\xc3\xa9') return s:size() .. ',' .. s:geti(1)", "ok:2,233"},
        {"local s = utf16.new('a\xc3\xa9') s:rm(0, 5) return s:size()", "ok:0"},
        {"local s = utf16.new('ab') s:set(9, 67) s:inserts(1, 'x') s:addi(0x10044) return tostring(s)",
         "ok:UTF16Object(axbCD)"},
        {"local d = dialog.new() d:set_xy(0.5, 0.25) return d:get_pix_y()", "ok:810"},
        {"local d = dialog.new() d:set_xy(0.5, 0.25) return d:get_pix_x()", "ok:960"},
        {"local d = dialog.new() d:set_text('h\xc3\xa9') return d:get_text()", "ok:h\xc3\xa9"},
        {"local d = dialog.new() d:set_time(100, 900) local a, b = d:get_time() return a + b", "ok:1000"},
        {"local doc = document.new(10, 10) for i = 1, 3 do doc:append(dialog.new()) end doc:rm_dialog(99) "
         "return doc:nb_dialog()",
         "ok:3"},
        {"local doc = document.new(10, 10) doc:append(dialog.new()) doc:insert(dialog.new(), -1) "
         "return doc:nb_dialog() .. ',' .. doc:get_dialog(1):get_index()",
         "ok:2,1"},
        {"return document.get():dialog_style(0):get_name()", "ok:Default"},
        {"local w, h = util.text_size('Hello') return w > 0 and h > 0", "ok:true"},
        {"return util.text_size('')", "ok:0"},
        // Every open case raises an error that pcall catches.
        {"return util.pack(1, 2)", "err"},
        {"return document.new():nb_dialog()", "err"},
        {"return document.get():get_style(5)", "err"},
        {"return document.get():get_dialog(-1)", "err"},
        {"return document.get():dialog_style('x')", "err"},
        {"local d = dialog.new() d:set_style('none') return document.get():dialog_style(d)", "err"},
        {"return utf16.new(''):pop()", "err"},
        {"return utf16.new('a'):geti(1)", "err"},
        {"return utf16.new('a'):rm(3)", "err"},
        {"return util.text_size(document.get(), 'x')", "err"},
        {"return util.text_size(dialog.new(), document.get(), 'x')", "err"},
        {"document.get():append(document.get())", "err"},
        {"document.get():insert(42, 0)", "err"},
        {"return dialog.new().get_index(style.new())", "err"},
        {"return style.new().get_name(dialog.new())", "err"},
        {"return utf16.new('a').size(dialog.new())", "err"},
        {"return document.new('x.ass')", "err"},  // a run without a package folder
    };
    for (const BindingCase& c : cases) {
        const std::string got = Eval(c);
        if (std::string(c.expect) == "err") {
            // Only the start is compared, so the wording of an error message can change without
            // breaking the row.
            EXPECT_EQ(got.rfind("err:", 0), 0u) << c.body << " gave " << got;
        } else {
            EXPECT_EQ(got, c.expect) << c.body;
        }
    }
}

TEST(LuaBindings, LogWritesEachValueWithItsKind) {
    std::string errors;
    // The value returned is ignored here; the call is made for the captured stderr it passes back.
    Eval({"util.log(1, 'a', nil, {}) return 0", "ok:0"}, &errors);
    // Numbers are printed with six decimals and a comma follows each value. The 4 is the table's
    // place among the arguments, not Lua's type code for tables, which is 5.
    EXPECT_NE(errors.find("1.000000,a,nil,not support type[4],"), std::string::npos) << errors;
}

TEST(LuaBindings, FormattingBuildsTheTagPrefix) {
    AssDocument doc = AssDocument::create(1920, 1080);
    // The backslashes pass through two languages: four in this source are two in the script, and
    // Lua turns those into the single one of the tag.
    const ScriptRun run = RunScript(doc, std::string(kAccept) +
                                       "function execute(n)\n"
                                       "  local doc = document.get()\n"
                                       "  local a = dialog.new() a:start_fmt() a:push_fmt('\\\\b1') a:end_fmt() doc:append(a)\n"
                                       "  local b = dialog.new() b:start_fmt() b:end_fmt() doc:append(b)\n"
                                       "  local c = dialog.new() c:set_fontname('Zeta Sans') c:set_fontsize(30)\n"
                                       "  c:start_fmt() c:fn_fmt() c:fs_fmt() c:color_fmt() c:end_fmt() doc:append(c)\n"
                                       "  return true\n"
                                       "end");
    ASSERT_TRUE(run.executed) << run.stderrText;
    ASSERT_EQ(doc.dialogueCount(), 3);
    // The braces come from start_fmt and end_fmt, and what is pushed between them is kept as it
    // is.
    EXPECT_EQ(doc.dialogue(0).extra().fmtText, "{\\b1}");
    EXPECT_EQ(doc.dialogue(1).extra().fmtText, "");
    // Tags stand in the order of the calls. color_fmt writes eight digits with a leading alpha
    // byte, unlike the six-digit colour that formatAll produces.
    EXPECT_EQ(doc.dialogue(2).extra().fmtText, "{\\fnZeta Sans\\fs30\\c&H00FFFFFF&}");
}

TEST(LuaBindings, ScriptBuildsADocumentThatRendersWithAFileFromItsPackage) {
    std::string pattern = fwtest::TestTmpDir() + "/package-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string package = pattern;
    std::ofstream(package + "/lines.srt") << "1\n00:00:00,000 --> 00:00:04,000\nFrom the package\n";
    // This file really exists next to the package folder, so a refusal to open it can't be
    // explained by a missing file.
    std::ofstream(pattern + "-outside.srt") << "1\n00:00:00,000 --> 00:00:04,000\nSecret\n";

    AssDocument doc = AssDocument::create(1920, 1080);
    // Seen from inside the package, this relative path leads to the file just written.
    const std::string outside = "../" + fs::path(pattern + "-outside.srt").filename().string();
    // The asserts inside the script raise an error when a path outside the package opens, so
    // execute fails and the check on executed covers them. The dialogue is taken from the document
    // read from the package, restyled and appended to the one under test. Its end time is n, here
    // 4000.
    const ScriptRun run = RunScript(
        doc,
        std::string(kAccept) +
            "function execute(n)\n"
            "  local doc = document.get()\n"
            "  doc:set_size(320, 180)\n"
            "  local read = document.new('lines.srt')\n"
            "  assert(not pcall(document.new, '" + outside + "'), 'outside file opened')\n"
            "  assert(not pcall(document.new, '/etc/hostname'), 'absolute path opened')\n"
            "  local st = style.new() st:set_fname('Liberation Sans') st:set_fsize(40) doc:append(st)\n"
            "  local d = read:get_dialog(0)\n"
            "  d:set_time(0, n) d:set_font('Liberation Sans', 40) d:set_xy(0.5, 0.5) d:set_alignment(5)\n"
            "  d:set_animation(13) d:set_animation_time(300)\n"
            "  d:start_fmt() d:fmt_all() d:animate_fmt() d:end_fmt()\n"
            "  doc:append(d)\n"
            "  return true\n"
            "end",
        4000, package);
    ASSERT_TRUE(run.executed) << run.stderrText;
    ASSERT_EQ(doc.dialogueCount(), 1);
    const AssDialogue line = doc.dialogue(0);
    // The text proves that the line was read from the package's file, as the script never sets
    // one.
    EXPECT_EQ(Utf16ToUtf8(line.Text()), "From the package");
    // Animation 13 with a time of 300 becomes a fade-in of 300 ms without a fade-out.
    EXPECT_NE(line.extra().fmtText.find("\\fad(300, 0)"), std::string::npos) << line.extra().fmtText;

    auto renderer = makeSimpleRenderData({320, 180}, document_format(doc), "");
    bool has = false;
    // At 1000 ms the fade-in is over and the line, which ends at 4000, is still showing.
    EXPECT_FALSE(renderer->render(1000, has).empty());
    EXPECT_TRUE(has);
    std::error_code ignored;
    fs::remove_all(package, ignored);
    fs::remove(pattern + "-outside.srt", ignored);
}

}  // namespace
