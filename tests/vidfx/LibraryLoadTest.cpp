/*
 * Loads the built effect library by path, as an application would, and checks its exported
 * symbols, the refusal of unsuitable files, its fault reports, and its translation and drawing.
 * The library has its own copies of state that the test program also has, such as the translator
 * slot, and several checks tell the two apart. The order of use is: open, set the translator,
 * fetch the effects, create an item, draw, and return the item to its effect. The successfully
 * opened library is not closed again.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../support/ScratchDir.h"
#include "EffectGlTest.h"
#include "base/BuildPlace.h"
#include "base/CTranslator.h"
#include "base/MacTranslator.h"
#include "effectapi/IItemVideoEffect.h"
#include "effectapi/IVideoEffectFilter.h"
#include "gl/ShaderCompiler.h"
#include "platform/VideoEffectLibraryOpener.h"

namespace {

// The defined global and weak symbols of a 64-bit ELF file's dynamic symbol table.
std::set<std::string> exportedSymbols(const std::string& path) {
    // Reads the file as data, without loading it. A file that is missing or shorter than an ELF
    // header gives an empty set.
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    if (bytes.size() < sizeof(Elf64_Ehdr)) {
        return names;
    }
    Elf64_Ehdr header;
    // The bytes are copied into the structure because a position in the buffer need not be aligned
    // for it.
    std::memcpy(&header, bytes.data(), sizeof(header));
    for (int i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        std::memcpy(&section, bytes.data() + header.e_shoff + i * sizeof(Elf64_Shdr), sizeof(section));
        if (section.sh_type != SHT_DYNSYM) {
            continue;
        }
        // For a symbol table sh_link is the index of the section that holds its names.
        Elf64_Shdr strings;
        std::memcpy(&strings, bytes.data() + header.e_shoff + section.sh_link * sizeof(Elf64_Shdr), sizeof(strings));
        // The condition keeps a cut-off last entry from being read.
        for (size_t at = 0; at + sizeof(Elf64_Sym) <= section.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, bytes.data() + section.sh_offset + at, sizeof(symbol));
            const int binding = ELF64_ST_BIND(symbol.st_info);
            // Undefined symbols are those the library imports, for instance from the C library;
            // they are not its exports.
            if (symbol.st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK)) {
                // st_name is an offset into the string table, and the name runs up to its zero
                // byte.
                names.insert(bytes.data() + strings.sh_offset + symbol.st_name);
            }
        }
    }
    return names;
}

bool stillLoaded(const std::string& path) {
    // RTLD_NOLOAD loads nothing: it gives a handle only if the library is already in the process.
    // That handle counts as one more reference, so it must be closed or the check itself would
    // keep the library loaded.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) {
        dlclose(handle);
        return true;
    }
    return false;
}

// The prefixes show whose slot a text went through: A for the test program, B for the library.
std::string hostTranslate(const std::string& text) { return "A:" + text; }
std::string libraryTranslate(const std::string& text) { return "B:" + text; }

}  // namespace

TEST(LibraryLoadTest, BuiltLibraryExportsExactlyItsTwoEntries) {
    const std::string path = FW_VIDFX_LIBRARY;
    EXPECT_NE(path.find("/lib/framewick/plugins/VideoEffect/libvidfx.so"), std::string::npos);
    // Compares the whole set, so one symbol too many fails just as a missing one does.
    EXPECT_EQ(exportedSymbols(path), (std::set<std::string>{"getVideoEffectFilters", "MacSetTranslatorCallbackFunc"}));

    VideoEffectLibrary library;
    std::string error;
    ASSERT_TRUE(OpenVideoEffectLibrary(path, &library, &error)) << error;
    EXPECT_NE(library.handle, nullptr);
    EXPECT_NE(library.getVideoEffectFilters, nullptr);
    EXPECT_NE(library.setTranslatorCallback, nullptr);
    // The test program has a function of this name too. Different addresses show that the opener
    // found the library's own.
    EXPECT_NE(reinterpret_cast<void*>(library.setTranslatorCallback),
              reinterpret_cast<void*>(&MacSetTranslatorCallbackFunc));
    // Left open: the effect test below uses the same library, as the application keeps it for good.
}

TEST(LibraryLoadTest, FilesThatAreNoLibraryAreRefusedAndClosed) {
    ScratchDir dir;
    const std::string textFile = dir / "libvidfx.so";
    // At 71 bytes the text is longer than the 64 bytes of an ELF header, so the loader complains
    // about the header and not about the length. The temporary stream closes at the end of this
    // statement, so the text is on disk before the file is opened.
    std::ofstream(textFile) << "This is not a shared object, only a text that carries the name of one.\n";
    struct Case {
        std::string path;
        std::string cause;
    };
    // The third file is a real library that lacks the second entry, so it fails after loading, and
    // the message names the absent symbol.
    const Case cases[] = {
        {dir / "missing/libvidfx.so", "No such file"},
        {textFile, "invalid ELF header"},
        {FW_VIDFX_ONE_ENTRY_LIBRARY, "MacSetTranslatorCallbackFunc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        VideoEffectLibrary library;
        library.handle = &library;  // whatever it held is replaced
        std::string error;
        EXPECT_FALSE(OpenVideoEffectLibrary(c.path, &library, &error));
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
        EXPECT_EQ(library.handle, nullptr);
        EXPECT_EQ(library.getVideoEffectFilters, nullptr);
        // Matters most for the third case, where a library had been loaded and has to be closed on
        // refusal.
        EXPECT_FALSE(stillLoaded(c.path));
    }
}

// Nobody outside can start the library's own logger, so its entry does: at level 2, onto the standard
// error stream. Run in a fresh process, where the library has not been prepared yet.
TEST(LibraryLoadTest, LibraryReportsItsFaultsOnStandardError) {
    // In this style the child starts the test program anew and runs this test alone. A plain fork
    // would inherit a library that an earlier test had opened and prepared.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ShaderCompiler::instance().makeCurrent();
            VideoEffectLibrary library;
            std::string error;
            if (!OpenVideoEffectLibrary(FW_VIDFX_LIBRARY, &library, &error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                // Ends the child without running destructors. 1 stands for a failed load and 2 for
                // no item; the parent accepts only 0 together with the message.
                std::_Exit(1);
            }
            IVideoEffectFilter** filters = nullptr;
            int64_t count = 0;
            library.getVideoEffectFilters(nullptr, 0, &filters, &count, "/", "en");
            IItemVideoEffect* item = count > 0 ? filters[0]->createItemVideoEffect() : nullptr;
            if (item != nullptr) {
                // The call is refused over the number of textures, so the name 1 needs no real
                // texture behind it.
                item->handleEffect(0, 0, {1}, 0.5, 2.0, 16, 16);  // a transition given one frame
            }
            std::_Exit(item != nullptr ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "basic_Fade needs 2 textures but got 1");
}

using LoadedLibraryTest = EffectGlTest;

// The library as the application uses it: opened by path, its own translate slot, its effects
// prepared with the host's direct-render program, a Fade item drawn between two frames.
TEST_F(LoadedLibraryTest, TranslatesThroughItsOwnSlotAndDrawsFade) {
    const std::string path = FW_VIDFX_LIBRARY;
    VideoEffectLibrary library;
    std::string error;
    ASSERT_TRUE(OpenVideoEffectLibrary(path, &library, &error)) << error;
    // Both slots are filled, each with its own function, before any text is asked for.
    MacSetTranslatorCallbackFunc(&hostTranslate);
    library.setTranslatorCallback(&libraryTranslate);

    IVideoEffectFilter** filters = nullptr;
    int64_t count = 0;
    const std::string folder = std::filesystem::path(path).parent_path().string() + "/";
    library.getVideoEffectFilters(nullptr, ShaderCompiler::instance().getDirectRenderProgram(), &filters, &count,
                                  folder, "en");
    ASSERT_GE(count, 2);
    IVideoEffectFilter* fade = filters[0];
    // The caller frees the array but not the effects in it; the first pointer was copied out
    // beforehand and stays usable.
    std::free(filters);
    EXPECT_EQ(fade->getId(), "basic_Fade");
    // Name and path are translated; the id is not, so it can serve as a key in any language.
    EXPECT_EQ(fade->getName(), "B:Fade");
    EXPECT_EQ(fade->getLogicPath(), "B:Transitions");
    std::unique_ptr<CTranslator> host(createTranslator("host"));
    // The host's slot still holds its own function, although the library's was set after it.
    EXPECT_EQ(host->translate("Fade"), "A:Fade");

    std::unique_ptr<IItemVideoEffect> item(fade->createItemVideoEffect());
    ASSERT_NE(item, nullptr);
    EXPECT_DOUBLE_EQ(item->GetDuration(), 2.0);
    EXPECT_EQ(item->getEffectName(), "B:Fade");
    const GLuint red = solidTexture(1.0f, 0.0f, 0.0f);
    const GLuint blue = solidTexture(0.0f, 0.0f, 1.0f);
    // A quarter of the way through, Fade mixes 0.75 of red with 0.25 of blue.
    draw(*item, {red, blue}, 0.25);
    const auto rgba = pixel();
    EXPECT_FLOAT_EQ(rgba[0], 0.75f);
    EXPECT_FLOAT_EQ(rgba[1], 0.0f);
    EXPECT_FLOAT_EQ(rgba[2], 0.25f);
    EXPECT_FLOAT_EQ(rgba[3], 1.0f);
    // The effect that created the item deletes it, inside the library. release() keeps the
    // unique_ptr from deleting it a second time.
    fade->deleteItemVideoEffect(item.release());

    // The slots outlive this test, so both are emptied for whatever runs next.
    MacSetTranslatorCallbackFunc(nullptr);
    library.setTranslatorCallback(nullptr);
    // The name is translated when it is asked for, not stored: the same effect now gives the plain
    // text.
    EXPECT_EQ(fade->getName(), "Fade");
}
