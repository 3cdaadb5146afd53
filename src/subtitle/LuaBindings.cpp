// The subtitle libraries of text-effect scripts: dialog, style, document, util and utf16.
//
// Lua reports errors by longjmp. Every function here therefore checks its arguments first (the
// checks may raise), does its C++ work in expressions whose temporaries end before the next Lua
// call, and pushes strings from a per-thread scratch string, so no C++ object with a destructor is
// alive when Lua may jump. Errors found by the C++ work are raised after it ended.

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/CLog.h"
#include "subtitle/AssColor.h"
#include "subtitle/AssDocument.h"
#include "subtitle/AssRenderer.h"
#include "subtitle/DialogueAnimation.h"
#include "subtitle/DialogueFormat.h"
#include "subtitle/DialoguePresets.h"
#include "subtitle/LuaScriptSupport.h"
#include "subtitle/TextDecoding.h"
#include "text/LocalFontDB.h"

namespace morvanta::ass {

namespace {

// The tag is stored beside the metatable when an object is made. Insert and append read it to
// choose the cast of the void* handle, so it must match the type of the handle.
enum ScriptType : int { ASS_DIALOGUE_TYPE = 1, ASS_STYLE_TYPE = 2, ASS_DOCUMENT_TYPE = 3 };

// These names are the registry keys of the metatables. A method finds its object by comparing
// against the table stored under the name, and the same text appears in error messages and in
// tostring.
const char* const kDialogueMeta = "assDialogue";
const char* const kStyleMeta = "assStyle";
const char* const kDocumentMeta = "assDocument";
const char* const kUtf16Meta = "UTF16Object";

// The block itself is Lua memory, for which no C++ destructor runs, so the record handle is a
// separate heap object that objectGc deletes. The handle is null between newObject and the
// caller's assignment, and again after collection.
struct ScriptObject {
    int type;
    void* handle;  // AssDialogue*, AssStyle* or AssDocument*, owned
};

// The string lives on the heap for the same reason as the handle of a ScriptObject. The pointer is
// null until u16_new has filled it and after u16_gc has run.
struct Utf16Object {
    std::u16string* text;  // owned
};

// Thread storage is not on the stack, so a jump out of Lua leaks nothing here. Each use overwrites
// the last one, so a value must be pushed or consumed before another function fills the scratch.
thread_local std::string t_scratch;

// The explicit length keeps embedded zero bytes, and Lua makes its own copy, so the scratch can be
// reused straight afterwards.
void pushScratch(lua_State* L) { lua_pushlstring(L, t_scratch.data(), t_scratch.size()); }

// ---- argument conversion ----

lua_Integer argInt(lua_State* L, int index) {
    // An argument that does not convert counts as 0 instead of raising an error: 2.0 gives 2 and
    // "7" gives 7, while 2.5, nil, a table or an omitted argument gives 0.
    int isnum = 0;
    const lua_Integer value = lua_tointegerx(L, index, &isnum);
    return isnum != 0 ? value : 0;
}

// Follows the same rule as argInt but keeps fractions: 2.5 stays 2.5, and a value that is neither
// a number nor a numeric string becomes 0.
lua_Number argNumber(lua_State* L, int index) {
    int isnum = 0;
    const lua_Number value = lua_tonumberx(L, index, &isnum);
    return isnum != 0 ? value : 0;
}

// The argument as Lua turns it into a string; "" for other values.
const char* argString(lua_State* L, int index, std::size_t& length) {
    // Set before any return, so a caller that gets "" also reads a length of 0.
    length = 0;
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        return "";
    }
    // For a number this converts the stack slot itself into a string. The pointer belongs to that
    // slot and stays valid while the argument remains on the stack, so callers must not pop or
    // replace it while they use the text.
    const char* text = lua_tolstring(L, index, &length);
    return text != nullptr ? text : "";
}

// Lua truth applies: nil, false and an omitted argument are false, everything else is true. The
// number 0 therefore switches a flag on.
bool argBool(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }

// ---- objects ----

ExtraScriptSupportData* supportOf(lua_State* L) {
    // The host must have stored its ExtraScriptSupportData pointer under this registry key before
    // a script calls anything that needs the host. The cast is unchecked, so the pointer must be
    // of exactly that type.
    lua_getfield(L, LUA_REGISTRYINDEX, "__lua_global_inst");
    auto* support = static_cast<ExtraScriptSupportData*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (support == nullptr) {
        // luaL_error does not return, so callers never receive a null pointer.
        luaL_error(L, "no script host");
    }
    return support;
}

// Raises when the host has no document, so callers such as pixelOf and the tag functions can read
// the play size without a test of their own.
const AssDocument& scriptDocument(lua_State* L) {
    ExtraScriptSupportData* support = supportOf(L);
    if (support->document().isNull()) {
        luaL_error(L, "the script has no document");
    }
    return support->document();
}

// A new object without a record; the caller then sets its handle in a statement of its own (no Lua
// call may follow the making of the handle).
ScriptObject* newObject(lua_State* L, int type, const char* meta) {
    // Lua hands out this memory uninitialised. The handle must be null before the metatable is
    // attached, because from then on the collector may run objectGc, which would otherwise delete
    // a garbage pointer.
    auto* object = static_cast<ScriptObject*>(lua_newuserdata(L, sizeof(ScriptObject)));
    object->type = type;
    object->handle = nullptr;
    luaL_setmetatable(L, meta);
    return object;
}

// The template type must be the one that belongs to `meta`, since the cast from void* trusts it.
// Two states are refused: no handle at all, and a handle without a record. allowNull accepts only
// the second; the first always raises.
template <class Handle>
Handle& checkObject(lua_State* L, int index, const char* meta, bool allowNull = false) {
    auto* object = static_cast<ScriptObject*>(luaL_checkudata(L, index, meta));
    auto* handle = static_cast<Handle*>(object->handle);
    if (handle == nullptr || (!allowNull && handle->isNull())) {
        luaL_error(L, "%s: the object holds no record", meta);
    }
    return *handle;
}

// Methods are called as object:method(...), so the object sits at index 1 and the script's own
// arguments start at index 2.
AssDialogue& dialogueArg(lua_State* L) { return checkObject<AssDialogue>(L, 1, kDialogueMeta); }
AssStyle& styleArg(lua_State* L) { return checkObject<AssStyle>(L, 1, kStyleMeta); }
AssDocument& documentArg(lua_State* L) { return checkObject<AssDocument>(L, 1, kDocumentMeta); }

// Runs as the "__gc" metamethod. It checks only the userdata type and not the record, because an
// object whose creation was interrupted still has a null handle, and deleting null does nothing.
template <class Handle>
int objectGc(lua_State* L, const char* meta) {
    auto* object = static_cast<ScriptObject*>(luaL_checkudata(L, 1, meta));
    auto* handle = static_cast<Handle*>(object->handle);
    // Cleared before the delete, so a second run finds null and the handle is not freed twice.
    object->handle = nullptr;
    delete handle;
    FW_LOG(LOG_DEBUG, "script object released: %s = %p", meta, static_cast<void*>(handle));
    return 0;
}

// Reads the raw userdata and not checkObject, so an object without a record can still be printed.
int objectToString(lua_State* L, const char* meta) {
    auto* object = static_cast<ScriptObject*>(luaL_checkudata(L, 1, meta));
    lua_pushfstring(L, "%s(%p)", meta, object->handle);
    return 1;
}

// The reference points into the object's heap string and is valid while the object stays on the
// Lua stack.
std::u16string& utf16Arg(lua_State* L) {
    auto* object = static_cast<Utf16Object*>(luaL_checkudata(L, 1, kUtf16Meta));
    if (object->text == nullptr) {
        luaL_error(L, "UTF16Object: the string was released");
    }
    return *object->text;
}

// Assigns straight into the record field, which avoids a local std::string. Embedded zeros are
// kept, and nil or an omitted argument empties the field.
void setString(lua_State* L, int index, std::string& field) {
    std::size_t length = 0;
    const char* text = argString(L, index, length);
    field.assign(text, length);
}

// ---- dialog ----

#define FW_DLG_GET1(name, push, expr)          \
    int name(lua_State* L) {                   \
        AssDialogue& d = dialogueArg(L);       \
        push(L, (expr));                       \
        return 1;                              \
    }
// The value arrives as a 64-bit Lua integer and is narrowed by the cast to the field's type
// without a range check, after argInt has turned anything unusable into 0.
#define FW_DLG_SET_INT(name, field, type)                                 \
    int name(lua_State* L) {                                              \
        AssDialogue& d = dialogueArg(L);                                  \
        d.extra().field = static_cast<type>(argInt(L, 2));                \
        return 0;                                                         \
    }
// The value follows argBool, so a script has to pass false or nil to switch the field off; 0
// switches it on.
#define FW_DLG_SET_BOOL(name, field)                 \
    int name(lua_State* L) {                         \
        AssDialogue& d = dialogueArg(L);             \
        d.extra().field = argBool(L, 2);             \
        return 0;                                    \
    }
// Used for fields where a fraction matters: rotation and scale keep a value such as 12.5.
#define FW_DLG_SET_NUM(name, field)                  \
    int name(lua_State* L) {                         \
        AssDialogue& d = dialogueArg(L);             \
        d.extra().field = argNumber(L, 2);           \
        return 0;                                    \
    }

// Each line expands to a complete Lua function. The expression may use `d`, which the macro binds
// to the checked dialogue, and the push function decides which Lua type the script receives.
FW_DLG_GET1(dlg_get_index, lua_pushinteger, d.index())
FW_DLG_GET1(dlg_get_layer, lua_pushinteger, d.Layer())
FW_DLG_GET1(dlg_get_animation, lua_pushinteger, d.extra().animateType)
FW_DLG_GET1(dlg_get_animation_delay, lua_pushinteger, d.extra().animateDelay)
FW_DLG_GET1(dlg_get_animation_time, lua_pushinteger, d.extra().animateTime)
FW_DLG_GET1(dlg_get_fontsize, lua_pushnumber, d.extra().fontsize)
FW_DLG_GET1(dlg_get_bold, lua_pushinteger, d.extra().bold)
FW_DLG_GET1(dlg_get_italic, lua_pushboolean, d.extra().italic)
FW_DLG_GET1(dlg_get_ul, lua_pushboolean, d.extra().underline)
FW_DLG_GET1(dlg_get_text_align, lua_pushinteger, d.extra().textAlign)
FW_DLG_GET1(dlg_get_alignment, lua_pushinteger, d.extra().alignment)
FW_DLG_GET1(dlg_get_text_space, lua_pushnumber, d.extra().textSpace)
FW_DLG_GET1(dlg_get_trans_rotate, lua_pushnumber, d.extra().rotation)
FW_DLG_GET1(dlg_get_trans_scale, lua_pushnumber, d.extra().scale)
FW_DLG_GET1(dlg_get_color_mode, lua_pushinteger, d.extra().colorMode)

int dlg_get_time(lua_State* L) {
    // Two results, start and then end, so a script writes: local s, e = d:get_time().
    AssDialogue& d = dialogueArg(L);
    lua_pushinteger(L, d.Start());
    lua_pushinteger(L, d.End());
    return 2;
}

int dlg_get_style(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    t_scratch = d.Style();
    pushScratch(L);
    return 1;
}
int dlg_get_name(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    t_scratch = d.Name();
    pushScratch(L);
    return 1;
}
int dlg_get_effect(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    t_scratch = d.Effect();
    pushScratch(L);
    return 1;
}
int dlg_get_text(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    // The record keeps UTF-16 while scripts work with UTF-8. set_text makes the opposite
    // conversion.
    t_scratch = Utf16ToUtf8(d.Text());
    pushScratch(L);
    return 1;
}
int dlg_get_fontname(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    t_scratch = d.extra().fontname;
    pushScratch(L);
    return 1;
}
int dlg_get_font(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    // Name first, size second. The name is pushed from the scratch before the size, which fixes
    // the order of the results.
    t_scratch = d.extra().fontname;
    pushScratch(L);
    lua_pushnumber(L, d.extra().fontsize);
    return 2;
}

int dlg_get_margin(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    lua_pushinteger(L, d.MarginL());
    lua_pushinteger(L, d.MarginR());
    lua_pushinteger(L, d.MarginV());
    return 3;
}

int dlg_set_layer(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    d.setLayer(static_cast<std::int32_t>(argInt(L, 2)));
    return 0;
}
int dlg_set_start(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    // Passed on at the full 64-bit width, unlike the layer and the margins, which are narrowed to
    // 32 bits.
    d.setStart(argInt(L, 2));
    return 0;
}
int dlg_set_end(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    d.setEnd(argInt(L, 2));
    return 0;
}
int dlg_set_time(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    // Both ends are written every time, so set_time(1000) stores a start of 1000 and an end of 0.
    // Use set_start or set_end to change one of them.
    d.setStart(argInt(L, 2));
    d.setEnd(argInt(L, 3));
    return 0;
}
int dlg_set_style(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    // The record is written directly. That is possible because dialogueArg has already refused a
    // handle without one.
    setString(L, 2, d.get()->Style);
    return 0;
}
int dlg_set_name(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    setString(L, 2, d.get()->Name);
    return 0;
}
int dlg_set_effect(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    setString(L, 2, d.get()->Effect);
    return 0;
}
int dlg_set_margin(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    // All three margins are replaced, and an omitted one becomes 0. The order is left, right,
    // vertical, as get_margin answers them.
    d.setMarginL(static_cast<std::int32_t>(argInt(L, 2)));
    d.setMarginR(static_cast<std::int32_t>(argInt(L, 3)));
    d.setMarginV(static_cast<std::int32_t>(argInt(L, 4)));
    return 0;
}
int dlg_set_text(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    std::size_t length = 0;
    const char* text = argString(L, 2, length);
    // The temporary strings end with this statement and no Lua call follows, so no jump can skip
    // their destructors.
    d.get()->Text = Utf8ToUtf16(std::string(text, length));
    return 0;
}
int dlg_set_preset_style(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    const lua_Integer index = argInt(L, 2);
    // The test is made on the 64-bit value before it is narrowed: 4294967296 would become 0 as an
    // int and pick the first preset. A bad index prints a message and leaves the dialogue as it
    // was; the script goes on.
    if (index < 0 || index >= dialogue_preset_count()) {
        std::fprintf(stderr, "invalid preset style\n");
        return 0;
    }
    dialogue_preset_apply(d, static_cast<int>(index));
    return 0;
}

// These setters change the record and do not touch the format text. font_fmt, fn_fmt, fs_fmt and
// color_fmt read the fields when they are called, so a script must set a value before the call
// that formats it.
FW_DLG_SET_BOOL(dlg_set_has_animation, hasAnimation)
FW_DLG_SET_INT(dlg_set_animation, animateType, std::int32_t)
FW_DLG_SET_INT(dlg_set_animation_delay, animateDelay, std::int32_t)
FW_DLG_SET_INT(dlg_set_animation_time, animateTime, std::int32_t)
FW_DLG_SET_INT(dlg_set_fontsize, fontsize, float)
FW_DLG_SET_INT(dlg_set_bold, bold, std::int32_t)
FW_DLG_SET_BOOL(dlg_set_italic, italic)
FW_DLG_SET_BOOL(dlg_set_ul, underline)
FW_DLG_SET_INT(dlg_set_text_align, textAlign, std::int32_t)
FW_DLG_SET_INT(dlg_set_alignment, alignment, std::int32_t)
FW_DLG_SET_INT(dlg_set_text_space, textSpace, double)
FW_DLG_SET_NUM(dlg_set_rotate, rotation)
FW_DLG_SET_NUM(dlg_set_scale, scale)
FW_DLG_SET_INT(dlg_set_blend_mode, compositionBlend, std::int32_t)
FW_DLG_SET_INT(dlg_set_blend_opacity, compositionOpacity, std::int32_t)
FW_DLG_SET_INT(dlg_set_color_mode, colorMode, std::int32_t)
FW_DLG_SET_INT(dlg_set_fill_color, fillColor, AssColor)
FW_DLG_SET_INT(dlg_set_fill_opacity, fillOpacity, std::int32_t)
FW_DLG_SET_INT(dlg_set_gradient_color1, gdtStartColor, AssColor)
FW_DLG_SET_INT(dlg_set_gradient_color2, gdtStopColor, AssColor)
FW_DLG_SET_INT(dlg_set_gradient_opacity, gdtOpacity, std::int32_t)
FW_DLG_SET_INT(dlg_set_gradient_angle, gdtAngle, std::int32_t)
FW_DLG_SET_BOOL(dlg_set_border_enable, borderEnabled)
FW_DLG_SET_INT(dlg_set_border_color, borderColor, AssColor)
FW_DLG_SET_INT(dlg_set_border_size, borderSize, std::int32_t)
FW_DLG_SET_INT(dlg_set_border_opacity, borderOpacity, std::int32_t)
FW_DLG_SET_INT(dlg_set_border_blur, borderBlur, std::int32_t)
FW_DLG_SET_BOOL(dlg_set_shadow_enable, shadowEnabled)
FW_DLG_SET_INT(dlg_set_shadow_type, shadowType, std::int32_t)
FW_DLG_SET_INT(dlg_set_shadow_color, shadowColor, AssColor)
FW_DLG_SET_INT(dlg_set_shadow_opacity, shadowOpacity, std::int32_t)
FW_DLG_SET_INT(dlg_set_shadow_dist, shadowDist, std::int32_t)

int dlg_set_gradient_color(lua_State* L) {
    // Replaces both ends of the gradient and leaves its opacity and angle alone. An omitted second
    // colour is stored as 0; set_gradient_color1 and set_gradient_color2 change one end each.
    AssDialogue& d = dialogueArg(L);
    d.extra().gdtStartColor = static_cast<AssColor>(argInt(L, 2));
    d.extra().gdtStopColor = static_cast<AssColor>(argInt(L, 3));
    return 0;
}
int dlg_set_xy(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    // Positions are stored as given, in fractions of the play size. pixelOf turns the vertical
    // axis round later, so a script must not flip posY itself.
    d.extra().posX = argNumber(L, 2);
    d.extra().posY = argNumber(L, 3);
    return 0;
}

// fontname from (name) or (family, style) starting at `first`; false for another count.
bool setFontName(lua_State* L, AssDialogue& d, int first, int count) {
    // `first` is the stack index of the first name argument. With one argument the text is stored
    // unchanged; with two, the font database turns family and style into the name to store.
    std::size_t l1 = 0;
    std::size_t l2 = 0;
    if (count == 1) {
        const char* name = argString(L, first, l1);
        d.extra().fontname.assign(name, l1);
        return true;
    }
    if (count == 2) {
        const char* family = argString(L, first, l1);
        const char* style = argString(L, first + 1, l2);
        d.extra().fontname = LookupFontPSName(family, style);
        return true;
    }
    // The dialogue's font name has not been touched at this point.
    return false;
}

int dlg_set_font(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    // The object itself is not counted. set_font("Name", 24) gives 2: name at index 2, size at 3.
    // set_font("Family", "Bold", 24) gives 3: names at 2 and 3, size at 4. The size is thus at
    // count + 1 in both forms, and any other count changes nothing.
    const int count = lua_gettop(L) - 1;
    if (count == 2 || count == 3) {
        setFontName(L, d, 2, count - 1);
        d.extra().fontsize = static_cast<float>(argInt(L, count + 1));
    }
    return 0;
}
int dlg_set_fontname(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    // The result is ignored on purpose of the call form: with neither one nor two names the old
    // font name stays and no error is raised.
    setFontName(L, d, 2, lua_gettop(L) - 1);
    return 0;
}

int dlg_get_transform(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    // The order is rotation, scale, x, y. The position comes out as stored, in fractions;
    // get_pix_xy gives it in pixels.
    lua_pushnumber(L, d.extra().rotation);
    lua_pushnumber(L, d.extra().scale);
    lua_pushnumber(L, d.extra().posX);
    lua_pushnumber(L, d.extra().posY);
    return 4;
}
int dlg_get_trans_xy(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    lua_pushnumber(L, d.extra().posX);
    lua_pushnumber(L, d.extra().posY);
    return 2;
}

void pixelOf(lua_State* L, const AssDialogue& d, lua_Integer& x, lua_Integer& y) {
    // The size is that of the host's current document, whichever document the dialogue belongs to,
    // so this raises when the host has none.
    const AssSize size = scriptDocument(L).playSize();
    x = static_cast<lua_Integer>(std::round(size.width * d.extra().posX));
    // posY grows upwards while pixels grow downwards, hence the 1 - posY. With a play size of 1920
    // x 1080, posX 0.5 and posY 0.25 give x = 960 and y = 1080 * 0.75 = 810.
    y = static_cast<lua_Integer>(std::round(size.height * (1.0 - d.extra().posY)));
}
int dlg_get_pix_xy(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    lua_Integer x = 0;
    lua_Integer y = 0;
    pixelOf(L, d, x, y);
    lua_pushinteger(L, x);
    lua_pushinteger(L, y);
    return 2;
}
int dlg_get_pix_x(lua_State* L) {
    // Leaves x and y on the stack with y on top, so one pop leaves x as the result.
    dlg_get_pix_xy(L);
    lua_pop(L, 1);
    return 1;
}
int dlg_get_pix_y(lua_State* L) {
    dlg_get_pix_xy(L);
    // Here x lies just below y and is taken out from under it, which leaves y as the single
    // result.
    lua_remove(L, -2);
    return 1;
}
int dlg_get_compsition(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    lua_pushinteger(L, d.extra().compositionBlend);
    lua_pushinteger(L, d.extra().compositionOpacity);
    return 2;
}
int dlg_get_fill_color(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    lua_pushinteger(L, d.extra().fillColor);
    lua_pushinteger(L, d.extra().fillOpacity);
    return 2;
}
int dlg_get_gradient_color(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    // Four results by position: start colour, stop colour, opacity, angle. Scripts unpack them in
    // this order, so an added value belongs at the end.
    lua_pushinteger(L, d.extra().gdtStartColor);
    lua_pushinteger(L, d.extra().gdtStopColor);
    lua_pushinteger(L, d.extra().gdtOpacity);
    lua_pushinteger(L, d.extra().gdtAngle);
    return 4;
}
int dlg_get_border(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    const DialogueExtra& e = d.extra();
    // The enabled flag comes first, and the other values are returned even when the border is off.
    lua_pushboolean(L, e.borderEnabled);
    lua_pushinteger(L, e.borderColor);
    lua_pushinteger(L, e.borderSize);
    lua_pushinteger(L, e.borderOpacity);
    lua_pushinteger(L, e.borderBlur);
    return 5;
}
int dlg_get_shadow(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    const DialogueExtra& e = d.extra();
    // The same pattern as get_border, but the type stands between the flag and the colour.
    lua_pushboolean(L, e.shadowEnabled);
    lua_pushinteger(L, e.shadowType);
    lua_pushinteger(L, e.shadowColor);
    lua_pushinteger(L, e.shadowOpacity);
    lua_pushinteger(L, e.shadowDist);
    return 5;
}

int dlg_start_fmt(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    // Begins an ASS override block and discards any earlier format text. The calls go start_fmt,
    // then any number of pieces, then end_fmt; the pieces rely on this brace being there already.
    d.extra().fmtText = "{";
    return 0;
}
int dlg_fmt_all(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    // Fetched before the formatting because it may raise; the dialogue is then still unchanged.
    const AssSize size = scriptDocument(L).playSize();
    formatAll(d.extra(), size.width, size.height, d.index());
    return 0;
}
int dlg_push_fmt(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    std::size_t length = 0;
    const char* text = argString(L, 2, length);
    // The text is appended exactly as given, without escaping or an added backslash, so the script
    // supplies complete tags. An omitted argument appends nothing.
    d.extra().fmtText.append(text, length);
    return 0;
}
void appendInner(std::string& fmt, const std::string& tag) {
    // Copies a tag without its first and last character, so that a braced tag fits into the block
    // that is already open: "{\fs24}" has 7 characters and the 5 from position 1 are copied,
    // giving "\fs24". A shorter string is skipped, since size() - 2 would wrap round to a huge
    // count.
    if (tag.size() >= 2) {
        fmt.append(tag, 1, tag.size() - 2);
    }
}
int dlg_font_fmt(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    // Writes name and size from one fontTag call. fn_fmt and fs_fmt write only one of the two.
    appendInner(d.extra().fmtText, fontTag(d.extra().fontname.c_str(), d.extra().fontsize));
    return 0;
}
int dlg_fn_fmt(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    d.extra().fmtText += "\\fn" + d.extra().fontname;
    return 0;
}
int dlg_fs_fmt(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    char size[32];
    // %g drops trailing zeros, so 24 is written as "24" and 24.5 as "24.5".
    std::snprintf(size, sizeof size, "%g", static_cast<double>(d.extra().fontsize));
    // The index lies well inside the 32-byte buffer. A shorter number already ends before this
    // byte and is not changed by it.
    size[8] = '\0';  // at most 8 characters
    d.extra().fmtText += "\\fs";
    d.extra().fmtText += size;
    return 0;
}
int dlg_color_fmt(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    // Uses the fill colour alone; the fill opacity is not passed to colorTag.
    appendInner(d.extra().fmtText, colorTag(d.extra().fillColor));
    return 0;
}
int dlg_animate_fmt(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    // May raise when the host has no document, so it is fetched before the animation touches the
    // dialogue.
    const AssDocument& doc = scriptDocument(L);
    dialogue_animation_apply(d, doc);
    return 0;
}
int dlg_end_fmt(lua_State* L) {
    AssDialogue& d = dialogueArg(L);
    // A lone "{" has size 1 and means that nothing was added, so the text is emptied and no "{}"
    // is left. With a piece such as "\b1" the text "{\b1" becomes "{\b1}".
    if (d.extra().fmtText.size() >= 2) {
        d.extra().fmtText += "}";
    } else {
        d.extra().fmtText.clear();
    }
    return 0;
}
int dlg_gc(lua_State* L) { return objectGc<AssDialogue>(L, kDialogueMeta); }
int dlg_tostring(lua_State* L) { return objectToString(L, kDialogueMeta); }

int dialog_new(lua_State* L) {
    ScriptObject* object = newObject(L, ASS_DIALOGUE_TYPE, kDialogueMeta);
    // create() has to supply a record, because dialogueArg refuses a handle without one. Nothing
    // may call into Lua between this allocation and the assignment.
    object->handle = new AssDialogue(AssDialogue::create());
    return 1;
}

// A method becomes visible to scripts through its row here. newMetatable walks the rows up to the
// null name, so the last pair must stay last.
const luaL_Reg kDialogueMethods[] = {
    {"get_index", dlg_get_index}, {"get_layer", dlg_get_layer}, {"get_time", dlg_get_time},
    {"get_style", dlg_get_style}, {"get_name", dlg_get_name}, {"get_effect", dlg_get_effect},
    {"get_margin", dlg_get_margin}, {"get_text", dlg_get_text}, {"set_layer", dlg_set_layer},
    {"set_start", dlg_set_start}, {"set_end", dlg_set_end}, {"set_time", dlg_set_time},
    {"set_style", dlg_set_style}, {"set_name", dlg_set_name}, {"set_effect", dlg_set_effect},
    {"set_margin", dlg_set_margin}, {"set_text", dlg_set_text}, {"set_preset_style", dlg_set_preset_style},
    {"get_animation", dlg_get_animation}, {"get_animation_delay", dlg_get_animation_delay},
    {"get_animation_time", dlg_get_animation_time}, {"set_has_animation", dlg_set_has_animation},
    {"set_animation", dlg_set_animation}, {"set_animation_delay", dlg_set_animation_delay},
    {"set_animation_time", dlg_set_animation_time}, {"get_font", dlg_get_font}, {"get_fontname", dlg_get_fontname},
    {"get_fontsize", dlg_get_fontsize}, {"get_bold", dlg_get_bold}, {"get_italic", dlg_get_italic},
    {"get_ul", dlg_get_ul}, {"get_text_align", dlg_get_text_align}, {"get_alignment", dlg_get_alignment},
    {"get_text_space", dlg_get_text_space}, {"get_transform", dlg_get_transform},
    {"get_trans_rotate", dlg_get_trans_rotate}, {"get_trans_scale", dlg_get_trans_scale},
    {"get_trans_xy", dlg_get_trans_xy}, {"get_pix_xy", dlg_get_pix_xy}, {"get_pix_x", dlg_get_pix_x},
    {"get_pix_y", dlg_get_pix_y}, {"get_compsition", dlg_get_compsition}, {"get_color_mode", dlg_get_color_mode},
    {"get_fill_color", dlg_get_fill_color}, {"get_gradient_color", dlg_get_gradient_color},
    {"get_border", dlg_get_border}, {"get_shadow", dlg_get_shadow}, {"set_font", dlg_set_font},
    {"set_fontname", dlg_set_fontname}, {"set_fontsize", dlg_set_fontsize}, {"set_bold", dlg_set_bold},
    {"set_italic", dlg_set_italic}, {"set_ul", dlg_set_ul}, {"set_text_align", dlg_set_text_align},
    {"set_alignment", dlg_set_alignment}, {"set_text_space", dlg_set_text_space}, {"set_rotate", dlg_set_rotate},
    {"set_scale", dlg_set_scale}, {"set_xy", dlg_set_xy}, {"set_blend_mode", dlg_set_blend_mode},
    {"set_blend_opacity", dlg_set_blend_opacity}, {"set_color_mode", dlg_set_color_mode},
    {"set_fill_color", dlg_set_fill_color}, {"set_fill_opacity", dlg_set_fill_opacity},
    {"set_gradient_color", dlg_set_gradient_color}, {"set_gradient_color1", dlg_set_gradient_color1},
    {"set_gradient_color2", dlg_set_gradient_color2}, {"set_gradient_opacity", dlg_set_gradient_opacity},
    {"set_gradient_angle", dlg_set_gradient_angle}, {"set_border_enable", dlg_set_border_enable},
    {"set_border_color", dlg_set_border_color}, {"set_border_size", dlg_set_border_size},
    {"set_border_opacity", dlg_set_border_opacity}, {"set_border_blur", dlg_set_border_blur},
    {"set_shadow_enable", dlg_set_shadow_enable}, {"set_shadow_type", dlg_set_shadow_type},
    {"set_shadow_color", dlg_set_shadow_color}, {"set_shadow_opacity", dlg_set_shadow_opacity},
    {"set_shadow_dist", dlg_set_shadow_dist}, {"start_fmt", dlg_start_fmt}, {"fmt_all", dlg_fmt_all},
    {"push_fmt", dlg_push_fmt}, {"font_fmt", dlg_font_fmt}, {"fn_fmt", dlg_fn_fmt}, {"fs_fmt", dlg_fs_fmt},
    {"color_fmt", dlg_color_fmt}, {"animate_fmt", dlg_animate_fmt}, {"end_fmt", dlg_end_fmt},
    {"__gc", dlg_gc}, {"__tostring", dlg_tostring}, {nullptr, nullptr}};

// ---- style ----

#define FW_STY_GET(name, push, expr)     \
    int name(lua_State* L) {             \
        AssStyle& s = styleArg(L);       \
        push(L, (expr));                 \
        return 1;                        \
    }
// The conversion is chosen per setter: argInt turns 2.5 into 0, argNumber keeps it, and argBool
// treats any number as true.
#define FW_STY_SET(name, setter, conv, type)                   \
    int name(lua_State* L) {                                   \
        AssStyle& s = styleArg(L);                             \
        s.setter(static_cast<type>(conv(L, 2)));               \
        return 0;                                              \
    }

// The names c1 to c4 stand for the primary, secondary, outline and back colour, in that order.
// get_alignment pushes a Lua float, so it prints as 2.0 but still compares equal to 2.
FW_STY_GET(sty_get_index, lua_pushinteger, s.index())
FW_STY_GET(sty_get_fsize, lua_pushnumber, s.Fontsize())
FW_STY_GET(sty_get_c1, lua_pushinteger, s.PrimaryColour())
FW_STY_GET(sty_get_c2, lua_pushinteger, s.SecondaryColour())
FW_STY_GET(sty_get_c3, lua_pushinteger, s.OutlineColour())
FW_STY_GET(sty_get_c4, lua_pushinteger, s.BackColour())
FW_STY_GET(sty_get_bold, lua_pushboolean, s.Bold())
FW_STY_GET(sty_get_italic, lua_pushboolean, s.Italic())
FW_STY_GET(sty_get_underline, lua_pushboolean, s.Underline())
FW_STY_GET(sty_get_strikeout, lua_pushboolean, s.StrikeOut())
FW_STY_GET(sty_get_space, lua_pushinteger, s.Spacing())
FW_STY_GET(sty_get_angle, lua_pushinteger, s.Angle())
FW_STY_GET(sty_get_borderstyle, lua_pushinteger, s.BorderStyle())
FW_STY_GET(sty_get_outline, lua_pushnumber, s.Outline())
FW_STY_GET(sty_get_shadow, lua_pushnumber, s.Shadow())
FW_STY_GET(sty_get_alignment, lua_pushnumber, static_cast<lua_Number>(s.Alignment()))
FW_STY_GET(sty_get_encoding, lua_pushinteger, s.Encoding())

int sty_get_name(lua_State* L) {
    AssStyle& s = styleArg(L);
    t_scratch = s.Name();
    pushScratch(L);
    return 1;
}
int sty_get_fname(lua_State* L) {
    AssStyle& s = styleArg(L);
    t_scratch = s.Fontname();
    pushScratch(L);
    return 1;
}
int sty_get_scale(lua_State* L) {
    AssStyle& s = styleArg(L);
    // Horizontal scale first, then vertical, matching the argument order of set_scale.
    lua_pushinteger(L, s.ScaleX());
    lua_pushinteger(L, s.ScaleY());
    return 2;
}
int sty_get_margin(lua_State* L) {
    AssStyle& s = styleArg(L);
    lua_pushinteger(L, s.MarginL());
    lua_pushinteger(L, s.MarginR());
    lua_pushinteger(L, s.MarginV());
    return 3;
}
int sty_set_name(lua_State* L) {
    AssStyle& s = styleArg(L);
    // Changes the record's name only. Nothing here updates dialogues that refer to the style by
    // its old name.
    setString(L, 2, s.get()->Name);
    return 0;
}
int sty_set_fname(lua_State* L) {
    AssStyle& s = styleArg(L);
    setString(L, 2, s.get()->Fontname);
    return 0;
}
// Bold, italic, underline and strikeout are flags here, so set_bold(0) on a style turns bold on,
// whereas a dialogue's set_bold stores the number 0 as its weight.
FW_STY_SET(sty_set_fsize, setFontsize, argNumber, float)
FW_STY_SET(sty_set_c1, setPrimaryColour, argInt, AssColor)
FW_STY_SET(sty_set_c2, setSecondaryColour, argInt, AssColor)
FW_STY_SET(sty_set_c3, setOutlineColour, argInt, AssColor)
FW_STY_SET(sty_set_c4, setBackColour, argInt, AssColor)
FW_STY_SET(sty_set_bold, setBold, argBool, bool)
FW_STY_SET(sty_set_italic, setItalic, argBool, bool)
FW_STY_SET(sty_set_underline, setUnderline, argBool, bool)
FW_STY_SET(sty_set_strikeout, setStrikeOut, argBool, bool)
FW_STY_SET(sty_set_space, setSpacing, argInt, std::int32_t)
FW_STY_SET(sty_set_angle, setAngle, argInt, std::int32_t)
FW_STY_SET(sty_set_borderstyle, setBorderStyle, argInt, std::int32_t)
FW_STY_SET(sty_set_outline, setOutline, argNumber, float)
FW_STY_SET(sty_set_shadow, setShadow, argNumber, float)
FW_STY_SET(sty_set_alignment, setAlignment, argInt, std::int32_t)
FW_STY_SET(sty_set_encoding, setEncoding, argInt, std::int32_t)

int sty_set_scale(lua_State* L) {
    AssStyle& s = styleArg(L);
    // Both factors are set together, so set_scale(120) passes 120 for the width and 0 for the
    // height.
    s.setScale(static_cast<std::int32_t>(argInt(L, 2)), static_cast<std::int32_t>(argInt(L, 3)));
    return 0;
}
int sty_set_margin(lua_State* L) {
    AssStyle& s = styleArg(L);
    s.setMarginL(static_cast<std::int32_t>(argInt(L, 2)));
    s.setMarginR(static_cast<std::int32_t>(argInt(L, 3)));
    s.setMarginV(static_cast<std::int32_t>(argInt(L, 4)));
    return 0;
}
int sty_gc(lua_State* L) { return objectGc<AssStyle>(L, kStyleMeta); }
int sty_tostring(lua_State* L) { return objectToString(L, kStyleMeta); }

int style_new(lua_State* L) {
    ScriptObject* object = newObject(L, ASS_STYLE_TYPE, kStyleMeta);
    // As in dialog_new, the object is already on the Lua stack with a null handle, so it can be
    // collected correctly if the allocation does not complete.
    object->handle = new AssStyle(AssStyle::create());
    return 1;
}

// Laid out like kDialogueMethods, with the null pair as the end mark for newMetatable.
const luaL_Reg kStyleMethods[] = {
    {"get_index", sty_get_index}, {"get_name", sty_get_name}, {"get_fname", sty_get_fname},
    {"get_fsize", sty_get_fsize}, {"get_c1", sty_get_c1}, {"get_c2", sty_get_c2}, {"get_c3", sty_get_c3},
    {"get_c4", sty_get_c4}, {"get_bold", sty_get_bold}, {"get_italic", sty_get_italic},
    {"get_underline", sty_get_underline}, {"get_strikeout", sty_get_strikeout}, {"get_scale", sty_get_scale},
    {"get_space", sty_get_space}, {"get_angle", sty_get_angle}, {"get_borderstyle", sty_get_borderstyle},
    {"get_outline", sty_get_outline}, {"get_shadow", sty_get_shadow}, {"get_alignment", sty_get_alignment},
    {"get_margin", sty_get_margin}, {"get_encoding", sty_get_encoding}, {"set_name", sty_set_name},
    {"set_fname", sty_set_fname}, {"set_fsize", sty_set_fsize}, {"set_c1", sty_set_c1}, {"set_c2", sty_set_c2},
    {"set_c3", sty_set_c3}, {"set_c4", sty_set_c4}, {"set_bold", sty_set_bold}, {"set_italic", sty_set_italic},
    {"set_underline", sty_set_underline}, {"set_strikeout", sty_set_strikeout}, {"set_scale", sty_set_scale},
    {"set_space", sty_set_space}, {"set_angle", sty_set_angle}, {"set_borderstyle", sty_set_borderstyle},
    {"set_outline", sty_set_outline}, {"set_shadow", sty_set_shadow}, {"set_alignment", sty_set_alignment},
    {"set_margin", sty_set_margin}, {"set_encoding", sty_set_encoding}, {"__gc", sty_gc},
    {"__tostring", sty_tostring}, {nullptr, nullptr}};

// ---- document ----

// The script's package folder and `path` inside it, canonical; false when it leaves the folder.
bool resolveInPackage(const std::string& packageDir, const std::string& path, std::string& resolved) {
    namespace fs = std::filesystem;
    // Without a package folder there is nothing a path could lie in, so a script that has none
    // cannot open documents by path.
    if (packageDir.empty() || path.empty()) {
        return false;
    }
    std::error_code ec;
    // Resolves links and ".." in the part of the path that exists and tidies the rest by its text.
    // A file that does not exist therefore resolves as well: true means inside the folder, not
    // present. The error_code form reports failures without throwing.
    const fs::path root = fs::weakly_canonical(fs::path(packageDir), ec);
    if (ec) {
        return false;
    }
    // Joining an absolute path to the root yields that absolute path alone. It is not refused here
    // but by the prefix test below.
    const fs::path target = fs::weakly_canonical(root / fs::path(path), ec);
    if (ec) {
        return false;
    }
    // The closing slash makes the comparison end at a folder border. With the root "/p/a", the
    // target "/p/a/x.ass" passes and "/p/ab/x.ass" does not; the root itself does not pass either.
    const std::string rootText = root.string() + "/";
    const std::string targetText = target.string();
    if (targetText.compare(0, rootText.size(), rootText) != 0) {
        return false;
    }
    // Written only on success, so the caller's string keeps its old value when the path is
    // refused.
    resolved = targetText;
    return true;
}

int document_new(lua_State* L) {
    const int count = lua_gettop(L);
    // Both arguments must be of Lua's integer subtype. A float such as 1920.0 or a numeric string
    // does not match, and the call then ends in the last form below.
    if (count == 2 && lua_isinteger(L, 1) && lua_isinteger(L, 2)) {
        const auto width = static_cast<std::int32_t>(lua_tointeger(L, 1));
        const auto height = static_cast<std::int32_t>(lua_tointeger(L, 2));
        ScriptObject* object = newObject(L, ASS_DOCUMENT_TYPE, kDocumentMeta);
        object->handle = new AssDocument(AssDocument::create(width, height));
        return 1;
    }
    if (count == 1 && lua_type(L, 1) == LUA_TSTRING) {
        ExtraScriptSupportData* support = supportOf(L);
        const char* path = lua_tostring(L, 1);
        // The temporary strings made for this call are gone when the statement ends, so the error
        // raised below jumps over no live C++ object. `path` still points at the argument on the
        // stack and can be used in the message.
        const bool inside = resolveInPackage(support->packageDir(), path, t_scratch);
        if (!inside) {
            return luaL_error(L, "document.new: \"%s\" is not inside the package", path);
        }
        ScriptObject* object = newObject(L, ASS_DOCUMENT_TYPE, kDocumentMeta);
        // The scratch still holds the resolved path from the check above, so the file that is
        // opened is the one that was checked, not the script's own spelling of it.
        object->handle = new AssDocument(AssDocument::fromFile(t_scratch));
        return 1;
    }
    // Reached by every other argument list, including none at all. No error is raised for
    // arguments that fit neither form.
    ScriptObject* object = newObject(L, ASS_DOCUMENT_TYPE, kDocumentMeta);
    object->handle = new AssDocument();
    return 1;
}

int document_get(lua_State* L) {
    const AssDocument& doc = scriptDocument(L);
    ScriptObject* object = newObject(L, ASS_DOCUMENT_TYPE, kDocumentMeta);
    // The script's object owns a copy of the handle. Collecting the object deletes this copy and
    // leaves the host's own handle alone.
    object->handle = new AssDocument(doc);
    return 1;
}

int document_set(lua_State* L) {
    // A library function, called as document.set(doc), so the document is the first argument. An
    // object without a record raises before the host is touched.
    AssDocument& doc = checkObject<AssDocument>(L, 1, kDocumentMeta);
    supportOf(L)->setDocument(doc);
    return 0;
}

int doc_get_size(lua_State* L) {
    AssDocument& doc = documentArg(L);
    // Width first, then height, the same order that set_size and document.new take.
    lua_pushinteger(L, doc.playSize().width);
    lua_pushinteger(L, doc.playSize().height);
    return 2;
}
int doc_set_size(lua_State* L) {
    AssDocument& doc = documentArg(L);
    doc.setPlaySize({static_cast<std::int32_t>(argInt(L, 2)), static_cast<std::int32_t>(argInt(L, 3))});
    return 0;
}

// The dialogue or style object at index 2; raises otherwise (a document object too).
ScriptObject* elementArg(lua_State* L) {
    // lua_touserdata accepts any userdata, so the pointer proves nothing yet. The metatable
    // comparison below has to succeed before a field of the object is read.
    auto* object = static_cast<ScriptObject*>(lua_touserdata(L, 2));
    if (object != nullptr && lua_getmetatable(L, 2)) {
        luaL_getmetatable(L, kDialogueMeta);
        // Compares table identity, with the object's metatable below the registered one on the
        // stack. The first pop removes the registered table alone, so the same comparison can be
        // made for styles.
        const bool dialogue = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 1);
        luaL_getmetatable(L, kStyleMeta);
        const bool style = lua_rawequal(L, -1, -2) != 0;
        // Removes the registered table and the object's metatable, which leaves the stack as the
        // caller had it.
        lua_pop(L, 2);
        // The order matters: a UTF16Object has a different layout, so the handle is read only once
        // the type is known.
        if ((dialogue || style) && object->handle != nullptr) {
            return object;
        }
    }
    luaL_argerror(L, 2, "assDialogue or assStyle object expected");
    // Not reached, because luaL_argerror does not return; it satisfies the return type.
    return nullptr;
}

int doc_insert(lua_State* L) {
    AssDocument& doc = documentArg(L);
    ScriptObject* element = elementArg(L);
    // An omitted position becomes 0. The value is handed to the document as it is, for dialogues
    // and styles alike.
    const int index = static_cast<int>(argInt(L, 3));
    // elementArg has allowed two types, so whatever is not a dialogue is a style and the cast in
    // the other branch holds.
    if (element->type == ASS_DIALOGUE_TYPE) {
        doc.insertDialogue(*static_cast<AssDialogue*>(element->handle), index);
    } else {
        doc.insertStyle(*static_cast<AssStyle*>(element->handle), index);
    }
    return 0;
}
int doc_append(lua_State* L) {
    AssDocument& doc = documentArg(L);
    ScriptObject* element = elementArg(L);
    // Takes no position; otherwise the same choice by type as in doc_insert.
    if (element->type == ASS_DIALOGUE_TYPE) {
        doc.appendDialogue(*static_cast<AssDialogue*>(element->handle));
    } else {
        doc.appendStyle(*static_cast<AssStyle*>(element->handle));
    }
    return 0;
}
int doc_nb_style(lua_State* L) {
    lua_pushinteger(L, documentArg(L).styleCount());
    return 1;
}
int doc_nb_dialog(lua_State* L) {
    lua_pushinteger(L, documentArg(L).dialogueCount());
    return 1;
}
int doc_get_style(lua_State* L) {
    AssDocument& doc = documentArg(L);
    const lua_Integer i = argInt(L, 2);
    // Positions start at 0, unlike Lua's own tables: a document with 3 styles accepts 0, 1 and 2.
    // The full 64-bit value is tested before it is narrowed to int.
    if (i < 0 || i >= doc.styleCount()) {
        return luaL_error(L, "get_style: no style at %d", static_cast<int>(i));
    }
    ScriptObject* object = newObject(L, ASS_STYLE_TYPE, kStyleMeta);
    object->handle = new AssStyle(doc.style(static_cast<int>(i)));
    return 1;
}
int doc_get_dialog(lua_State* L) {
    AssDocument& doc = documentArg(L);
    const lua_Integer i = argInt(L, 2);
    // The same 0-based rule as get_style, so a script loops from 0 to nb_dialog() - 1.
    if (i < 0 || i >= doc.dialogueCount()) {
        return luaL_error(L, "get_dialog: no dialogue at %d", static_cast<int>(i));
    }
    ScriptObject* object = newObject(L, ASS_DIALOGUE_TYPE, kDialogueMeta);
    object->handle = new AssDialogue(doc.dialogue(static_cast<int>(i)));
    return 1;
}
int doc_rm_style(lua_State* L) {
    AssDocument& doc = documentArg(L);
    // An omitted argument counts as 0, so rm_style() asks for the removal of the style at position
    // 0.
    doc.removeStyle(static_cast<int>(argInt(L, 2)));
    return 0;
}
int doc_rm_dialog(lua_State* L) {
    AssDocument& doc = documentArg(L);
    doc.removeDialogue(static_cast<int>(argInt(L, 2)));
    return 0;
}
int doc_dialog_style(lua_State* L) {
    AssDocument& doc = documentArg(L);
    lua_Integer i = 0;
    // Only a real Lua integer counts as an index here. luaL_testudata then asks for a dialogue
    // without raising, and checkObject raises if that dialogue has no record.
    if (lua_isinteger(L, 2)) {
        i = lua_tointeger(L, 2);
    } else if (luaL_testudata(L, 2, kDialogueMeta) != nullptr) {
        // Just the dialogue's position is used. A dialogue taken from another document is
        // therefore looked up by its number in this one.
        i = checkObject<AssDialogue>(L, 2, kDialogueMeta).index();
    } else {
        return luaL_argerror(L, 2, "assDocument: an index or an assDialogue object expected");
    }
    // The range tests come first, so styleOfDialogue is never asked for a position outside the
    // list.
    if (i < 0 || i >= doc.dialogueCount() || doc.styleOfDialogue(static_cast<int>(i)).isNull()) {
        return luaL_error(L, "dialog_style: no style for dialogue %d", static_cast<int>(i));
    }
    ScriptObject* object = newObject(L, ASS_STYLE_TYPE, kStyleMeta);
    // The style is looked up a second time because a local copy kept across newObject would be a
    // live C++ object while Lua may jump.
    object->handle = new AssStyle(doc.styleOfDialogue(static_cast<int>(i)));
    return 1;
}
int doc_gc(lua_State* L) { return objectGc<AssDocument>(L, kDocumentMeta); }
int doc_tostring(lua_State* L) { return objectToString(L, kDocumentMeta); }

const luaL_Reg kDocumentMethods[] = {
    {"get_size", doc_get_size}, {"set_size", doc_set_size}, {"insert", doc_insert}, {"append", doc_append},
    {"nb_style", doc_nb_style}, {"nb_dialog", doc_nb_dialog}, {"get_style", doc_get_style},
    {"get_dialog", doc_get_dialog}, {"rm_style", doc_rm_style}, {"rm_dialog", doc_rm_dialog},
    {"dialog_style", doc_dialog_style}, {"__gc", doc_gc}, {"__tostring", doc_tostring}, {nullptr, nullptr}};

// ---- util ----

int util_pack(lua_State* L) {
    // The exact number of arguments selects the form, and an explicit nil counts: pack(1, 2, 3,
    // nil) has 4 arguments and goes to packArgb with 0 as the last value.
    const int count = lua_gettop(L);
    if (count == 3) {
        lua_pushinteger(L, packRgb(static_cast<int>(argInt(L, 1)), static_cast<int>(argInt(L, 2)),
                                   static_cast<int>(argInt(L, 3))));
        return 1;
    }
    if (count == 4) {
        lua_pushinteger(L, packArgb(static_cast<int>(argInt(L, 1)), static_cast<int>(argInt(L, 2)),
                                    static_cast<int>(argInt(L, 3)), static_cast<int>(argInt(L, 4))));
        return 1;
    }
    return luaL_error(L, "pack: 3 or 4 arguments expected, got %d", count);
}
// For the util functions, which have no object before their arguments: the colour is at index 1
// and is narrowed to AssColor.
AssColor colorArg(lua_State* L) { return static_cast<AssColor>(argInt(L, 1)); }
int util_unpack(lua_State* L) {
    const AssColor c = colorArg(L);
    // The results come as red, green, blue, alpha, with alpha at the end.
    lua_pushinteger(L, colorRed(c));
    lua_pushinteger(L, colorGreen(c));
    lua_pushinteger(L, colorBlue(c));
    lua_pushinteger(L, colorAlpha(c));
    return 4;
}
int util_red(lua_State* L) {
    lua_pushinteger(L, colorRed(colorArg(L)));
    return 1;
}
int util_green(lua_State* L) {
    lua_pushinteger(L, colorGreen(colorArg(L)));
    return 1;
}
int util_blue(lua_State* L) {
    lua_pushinteger(L, colorBlue(colorArg(L)));
    return 1;
}
int util_alpha(lua_State* L) {
    lua_pushinteger(L, colorAlpha(colorArg(L)));
    return 1;
}
int util_colorfmt(lua_State* L) {
    // Returns the tag exactly as colorTag builds it. The dialogue's color_fmt, by contrast, strips
    // the outer characters to fit an open block.
    t_scratch = colorTag(colorArg(L));
    pushScratch(L);
    return 1;
}

int util_text_size(lua_State* L) {
    const int count = lua_gettop(L);
    // The forms are (text), (style, text), (dialogue, text) and (style, dialogue, text). Any other
    // count answers 0, 0 and raises nothing.
    if (count < 1 || count > 3) {
        lua_pushinteger(L, 0);
        lua_pushinteger(L, 0);
        return 2;
    }
    AssStyle* style = nullptr;
    AssDialogue* dialogue = nullptr;
    // Visits the arguments before the text, which is always last: none for one argument, index 1
    // for two, indexes 1 and 2 for three. Pointers to the handles are kept and not copies, so an
    // error raised in a later round leaves nothing to destroy.
    for (int i = 1; i < count; ++i) {
        if (count == 3) {
            if (i == 1) {
                style = &checkObject<AssStyle>(L, 1, kStyleMeta);
            } else {
                dialogue = &checkObject<AssDialogue>(L, 2, kDialogueMeta);
            }
        } else if (luaL_testudata(L, 1, kStyleMeta) != nullptr) {
            style = &checkObject<AssStyle>(L, 1, kStyleMeta);
        } else if (luaL_testudata(L, 1, kDialogueMeta) != nullptr) {
            dialogue = &checkObject<AssDialogue>(L, 1, kDialogueMeta);
        } else {
            return luaL_argerror(L, 1, "assStyle or assDialogue object expected");
        }
    }
    std::size_t length = 0;
    const char* text = argString(L, count, length);
    lua_Integer width = 0;
    lua_Integer height = 0;
    // An empty text, or an argument that is neither string nor number, is not measured and answers
    // 0, 0.
    if (length > 0) {
        // A style or dialogue that was not given is replaced by an empty handle. The box and all
        // temporaries end inside this block, before the results are pushed.
        const TextBox box = measureTextBox(style != nullptr ? *style : AssStyle(),
                                           dialogue != nullptr ? *dialogue : AssDialogue(),
                                           std::string(text, length), {0, 0}, std::string());
        width = box.width;
        height = box.height;
    }
    lua_pushinteger(L, width);
    lua_pushinteger(L, height);
    return 2;
}

int frameX(lua_State* L, int index, const AssSize& size) {
    // Scripts give coordinates for a 1920 x 1080 frame, whatever the play size. Adding 0.5 before
    // the cast rounds a positive value to the nearest pixel: with a play width of 1280, 960 gives
    // 640.5 and so 640.
    return static_cast<int>(static_cast<float>(argNumber(L, index)) / 1920.0f * static_cast<float>(size.width) + 0.5f);
}
int frameY(lua_State* L, int index, const AssSize& size) {
    // The vertical counterpart: with a play height of 720, 270 gives 0.25 * 720 + 0.5 = 180.5 and
    // so 180.
    return static_cast<int>(static_cast<float>(argNumber(L, index)) / 1080.0f * static_cast<float>(size.height) + 0.5f);
}

int util_clip_tag(lua_State* L) {
    const AssSize size = scriptDocument(L).playSize();
    // The tag has no braces, so it can be passed to push_fmt inside an open block. With a play
    // size of 1280 x 720, clip_tag(0, 0, 960, 540) gives "\clip(0,0,640,360)".
    lua_pushfstring(L, "\\clip(%d,%d,%d,%d)", frameX(L, 1, size), frameY(L, 2, size), frameX(L, 3, size),
                    frameY(L, 4, size));
    return 1;
}

int util_move_tag(lua_State* L) {
    const AssSize size = scriptDocument(L).playSize();
    // Large enough for the longer form: seven numbers of at most 11 characters plus the fixed text
    // stay under 100. The tag is built with snprintf because Lua's own formatter has no %u.
    char text[256];
    const auto t1 = static_cast<std::uint32_t>(argInt(L, 5));
    const auto t2 = static_cast<std::uint32_t>(argInt(L, 6));
    // Exactly seven arguments add the last value to the tag; with any other count it is left out.
    // Only the four coordinates are scaled, the other values go in as given.
    if (lua_gettop(L) == 7) {
        std::snprintf(text, sizeof text, "\\move(%d,%d,%d,%d,%u,%u,%u)", frameX(L, 1, size), frameY(L, 2, size),
                      frameX(L, 3, size), frameY(L, 4, size), t1, t2, static_cast<std::uint32_t>(argInt(L, 7)));
    } else {
        std::snprintf(text, sizeof text, "\\move(%d,%d,%d,%d,%u,%u)", frameX(L, 1, size), frameY(L, 2, size),
                      frameX(L, 3, size), frameY(L, 4, size), t1, t2);
    }
    lua_pushstring(L, text);
    return 1;
}

int util_log(lua_State* L) {
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
        // Writes to the error stream, each value followed by a comma and no line break at the end.
        // Numbers are printed with %f, so 3 appears as "3.000000,".
        switch (lua_type(L, i)) {
            case LUA_TNIL: std::fprintf(stderr, "nil,"); break;
            case LUA_TBOOLEAN: std::fprintf(stderr, "%s,", lua_toboolean(L, i) ? "true" : "false"); break;
            case LUA_TNUMBER: std::fprintf(stderr, "%f,", lua_tonumber(L, i)); break;
            case LUA_TSTRING: std::fprintf(stderr, "%s,", lua_tostring(L, i)); break;
            default: std::fprintf(stderr, "not support type[%d],", i); break;
        }
    }
    return 0;
}

// Plain functions called with a dot, as in util.red(c), so their arguments start at index 1. This
// must remain an array, because luaL_newlib takes its size with sizeof.
const luaL_Reg kUtilFunctions[] = {{"pack", util_pack},         {"unpack", util_unpack},     {"red", util_red},
                                   {"green", util_green},       {"blue", util_blue},         {"alpha", util_alpha},
                                   {"colorfmt", util_colorfmt}, {"text_size", util_text_size}, {"clip_tag", util_clip_tag},
                                   {"move_tag", util_move_tag}, {"log", util_log},           {nullptr, nullptr}};

// ---- utf16 ----

int u16_new(lua_State* L) {
    std::size_t length = 0;
    // Without an argument the length stays 0 and the new string is empty. The text pointer remains
    // valid below, since the argument stays on the stack under the new object.
    const char* text = lua_gettop(L) >= 1 ? argString(L, 1, length) : "";
    auto* object = static_cast<Utf16Object*>(lua_newuserdata(L, sizeof(Utf16Object)));
    // Cleared before the metatable is attached, as in newObject, because u16_gc deletes whatever
    // pointer it finds.
    object->text = nullptr;
    luaL_setmetatable(L, kUtf16Meta);
    object->text = new std::u16string(Utf8ToUtf16(std::string(text, length)));
    return 1;
}
int u16_size(lua_State* L) {
    // Counts UTF-16 units, not characters: a character above U+FFFF counts as 2. The positions of
    // geti, set, rm and inserts are the same units, starting at 0.
    lua_pushinteger(L, static_cast<lua_Integer>(utf16Arg(L).size()));
    return 1;
}
int u16_geti(lua_State* L) {
    std::u16string& s = utf16Arg(L);
    const lua_Integer i = argInt(L, 2);
    if (i < 0 || i >= static_cast<lua_Integer>(s.size())) {
        return luaL_error(L, "geti: position %d is outside the string", static_cast<int>(i));
    }
    // Returns the unit as a number. For a character above U+FFFF that is one half of a surrogate
    // pair, and the other half is at the neighbouring position.
    lua_pushinteger(L, s[static_cast<std::size_t>(i)]);
    return 1;
}
int u16_addi(lua_State* L) {
    std::u16string& s = utf16Arg(L);
    // Keeps the low 16 bits, so one call cannot add a character above U+FFFF: U+1F600 has to be
    // added as the two units 0xD83D and 0xDE00.
    s.push_back(static_cast<char16_t>(argInt(L, 2) & 0xFFFF));
    return 0;
}
int u16_set(lua_State* L) {
    std::u16string& s = utf16Arg(L);
    const lua_Integer i = argInt(L, 2);
    const auto unit = static_cast<char16_t>(argInt(L, 3) & 0xFFFF);
    // Any position outside the string, negative ones included, appends the unit and fills no gap:
    // on "ab", set(5, 0x63) gives "abc".
    if (i < 0 || i >= static_cast<lua_Integer>(s.size())) {
        s.push_back(unit);
    } else {
        s[static_cast<std::size_t>(i)] = unit;
    }
    return 0;
}
int u16_pop(lua_State* L) {
    std::u16string& s = utf16Arg(L);
    // Tested because pop_back on an empty string is undefined behaviour.
    if (s.empty()) {
        return luaL_error(L, "pop: the string is empty");
    }
    s.pop_back();
    return 0;
}
int u16_rm(lua_State* L) {
    std::u16string& s = utf16Arg(L);
    const lua_Integer i = argInt(L, 2);
    // Without a count one unit is removed. A count of 0 removes nothing.
    const lua_Integer n = lua_gettop(L) >= 3 ? argInt(L, 3) : 1;
    // A negative count has to be refused here, because the cast to size_t below would turn it into
    // a huge one.
    if (i < 0 || i >= static_cast<lua_Integer>(s.size()) || n < 0) {
        return luaL_error(L, "rm: position %d is outside the string", static_cast<int>(i));
    }
    // erase stops at the end of the string: with 5 units, rm(3, 10) removes the units at 3 and 4.
    s.erase(static_cast<std::size_t>(i), static_cast<std::size_t>(n));
    return 0;
}
int u16_adds(lua_State* L) {
    std::u16string& s = utf16Arg(L);
    std::size_t length = 0;
    const char* text = argString(L, 2, length);
    // The UTF-8 text is converted first, so a character above U+FFFF is added as its two units.
    s += Utf8ToUtf16(std::string(text, length));
    return 0;
}
int u16_inserts(lua_State* L) {
    std::u16string& s = utf16Arg(L);
    const lua_Integer i = argInt(L, 2);
    std::size_t length = 0;
    const char* text = argString(L, 3, length);
    // Any position outside the string means the end: on "abc", inserts(1, "X") gives "aXbc" and
    // inserts(9, "X") gives "abcX".
    const std::size_t at = i < 0 || i >= static_cast<lua_Integer>(s.size()) ? s.size() : static_cast<std::size_t>(i);
    s.insert(at, Utf8ToUtf16(std::string(text, length)));
    return 0;
}
int u16_gc(lua_State* L) {
    // Reads the userdata directly, since utf16Arg would raise for an object whose string was never
    // made.
    auto* object = static_cast<Utf16Object*>(luaL_checkudata(L, 1, kUtf16Meta));
    delete object->text;
    object->text = nullptr;
    FW_LOG(LOG_DEBUG, "script object released: UTF16Object = %p", static_cast<void*>(object));
    return 0;
}
int u16_tostring(lua_State* L) {
    std::u16string& s = utf16Arg(L);
    // Shows the content and not an address, unlike the other objects, and through utf16Arg raises
    // once the string has been released.
    t_scratch = "UTF16Object(" + Utf16ToUtf8(s) + ")";
    pushScratch(L);
    return 1;
}

const luaL_Reg kUtf16Methods[] = {{"size", u16_size}, {"geti", u16_geti},       {"addi", u16_addi},
                                  {"set", u16_set},   {"pop", u16_pop},         {"rm", u16_rm},
                                  {"adds", u16_adds}, {"inserts", u16_inserts}, {"clear", u16_adds},
                                  {"__gc", u16_gc},   {"__tostring", u16_tostring}, {nullptr, nullptr}};

// ---- openers ----

// The metatable keeps the metamethods ("__gc", "__tostring"); the methods sit in a table of their
// own behind "__index", and "__metatable" hides the metatable from getmetatable. A script thus
// never reaches a metatable of the host's objects, and cannot give them a finaliser of its own.
void newMetatable(lua_State* L, const char* name, const luaL_Reg* methods) {
    // Leaves the metatable on the stack, and the table for the methods goes on top of it.
    luaL_newmetatable(L, name);
    lua_newtable(L);
    for (const luaL_Reg* entry = methods; entry->name != nullptr; ++entry) {
        lua_pushcfunction(L, entry->func);
        // With the function pushed, the stack from the top is function (-1), method table (-2),
        // metatable (-3). Names that begin with "__" therefore go to the metatable and all others
        // to the method table.
        lua_setfield(L, std::strncmp(entry->name, "__", 2) == 0 ? -3 : -2, entry->name);
    }
    // Takes the method table off the stack, so the metatable is on top for the next field.
    lua_setfield(L, -2, "__index");
    // The value must be false and not nil: a nil field counts as absent, and getmetatable would
    // then return the real table.
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    // The metatable stays in the registry under its name. The stack is back to where it was, with
    // the opener's library table on top.
    lua_pop(L, 1);
}

int open_dialog(lua_State* L) {
    luaL_checkversion(L);
    // Must be an array and not a pointer, because luaL_newlib derives the table size with sizeof.
    const luaL_Reg functions[] = {{"new", dialog_new}, {nullptr, nullptr}};
    luaL_newlib(L, functions);
    // Runs after the library table was pushed and leaves the stack balanced, so the single value
    // returned is that table.
    newMetatable(L, kDialogueMeta, kDialogueMethods);
    return 1;
}
int open_style(lua_State* L) {
    luaL_checkversion(L);
    const luaL_Reg functions[] = {{"new", style_new}, {nullptr, nullptr}};
    luaL_newlib(L, functions);
    newMetatable(L, kStyleMeta, kStyleMethods);
    return 1;
}
int open_document(lua_State* L) {
    luaL_checkversion(L);
    // get and set belong to the library, not to the objects: they exchange the host's document,
    // while the methods in kDocumentMethods work on a document the script already holds.
    const luaL_Reg functions[] = {{"new", document_new}, {"get", document_get}, {"set", document_set}, {nullptr, nullptr}};
    luaL_newlib(L, functions);
    newMetatable(L, kDocumentMeta, kDocumentMethods);
    return 1;
}
int open_util(lua_State* L) {
    luaL_checkversion(L);
    // Needs no metatable, since the util functions create no objects.
    luaL_newlib(L, kUtilFunctions);
    return 1;
}
int open_utf16(lua_State* L) {
    luaL_checkversion(L);
    const luaL_Reg functions[] = {{"new", u16_new}, {nullptr, nullptr}};
    luaL_newlib(L, functions);
    newMetatable(L, kUtf16Meta, kUtf16Methods);
    return 1;
}

}  // namespace

// Has to run on a state before its scripts use these names. The host pointer that supportOf looks
// up is not stored here; the host must register it separately.
void OpenSubtitleLibraries(lua_State* L) {
    const luaL_Reg libraries[] = {{"dialog", open_dialog},
                                  {"style", open_style},
                                  {"document", open_document},
                                  {"util", open_util},
                                  {"utf16", open_utf16}};
    for (const luaL_Reg& library : libraries) {
        // Runs the opener unless the name is already loaded in this state, and the final 1 also
        // makes the library a global, so scripts need no require.
        luaL_requiref(L, library.name, library.func, 1);
        // luaL_requiref leaves a copy of the library on the stack; removing it keeps the caller's
        // stack level unchanged.
        lua_pop(L, 1);
    }
}

}  // namespace morvanta::ass

#undef FW_DLG_GET1
#undef FW_DLG_SET_INT
#undef FW_DLG_SET_BOOL
#undef FW_DLG_SET_NUM
#undef FW_STY_GET
#undef FW_STY_SET
