/*
 * Checks how interface texts are translated, from a single table lookup up to the translator
 * objects. A LanguageBundle reads one JSON table per language from a directory and falls back to
 * the English table, then to the key itself. Translator objects pass their text to one function
 * installed for the whole process, and InstallTranslateCallbacks makes that function use the
 * process's bundle. Because this state is shared, tests that install a function remove it again
 * before they end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/BuildPlace.h"
#include "base/CTranslator.h"
#include "base/FileUtil.h"
#include "base/LanguageBundle.h"
#include "base/MacTranslator.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

namespace {

std::string Shout(const std::string& text) {
    return "<" + text + ">";
}

TEST(Translator, ForwardsToTheInstalledFunction) {
    std::unique_ptr<CTranslator> t(createTranslator("/plugins/translations"));
    EXPECT_EQ(t->name(), "/plugins/translations");
    EXPECT_EQ(t->language(), "en");
    EXPECT_EQ(t->context(), "");
    t->setEnv("fr", "effects");
    EXPECT_EQ(t->language(), "fr");
    EXPECT_EQ(t->context(), "effects");

    // With no function installed the text comes back unchanged, both before the first installation
    // and after nullptr is installed.
    EXPECT_EQ(t->translate("Blur"), "Blur");
    MacSetTranslatorCallbackFunc(Shout);
    EXPECT_EQ(t->translate("Blur"), "<Blur>");
    MacSetTranslatorCallbackFunc(nullptr);
    EXPECT_EQ(t->translate("Blur"), "Blur");
}

TEST(LanguageBundleTest, TablesArePickedByLanguageWithEnglishFallback) {
    ScratchDir dir;
    ASSERT_TRUE(WriteStringToFile(R"({"Open":"Ouvrir","Bad":5})", dir / "fr.json"));
    ASSERT_TRUE(WriteStringToFile(R"({"Open":"Open…"})", dir / "en.json"));

    LanguageBundle fr;
    ASSERT_TRUE(fr.Open(dir.path(), "fr"));
    EXPECT_EQ(fr.Lookup("Open"), "Ouvrir");
    EXPECT_EQ(fr.Lookup("Close"), "Close") << "a key without entry is its own translation";
    EXPECT_EQ(fr.Lookup("Bad"), "Bad") << "a non-string entry is ignored";
    // The English table is rewritten on disk, so the bundle has to be opened again to see the new
    // key.
    ASSERT_TRUE(WriteStringToFile(R"({"Open":"Open…","AlertQuit_Stay":"Stay"})", dir / "en.json"));
    ASSERT_TRUE(fr.Open(dir.path(), "fr"));
    EXPECT_EQ(fr.Lookup("AlertQuit_Stay"), "Stay") << "a key the language's table lacks reads in English";
    EXPECT_EQ(fr.Lookup("Open"), "Ouvrir");

    LanguageBundle ko;
    // There is no ko.json here; opening still succeeds because the English table can serve.
    ASSERT_TRUE(ko.Open(dir.path(), "ko"));
    EXPECT_EQ(ko.Lookup("Open"), "Open…");

    ASSERT_TRUE(WriteStringToFile("not json", dir / "de.json"));
    LanguageBundle de;
    EXPECT_TRUE(de.Open(dir.path(), "de"));
    EXPECT_EQ(de.Lookup("Open"), "Open…") << "an unreadable table falls back to English";
    // A directory without any table is a failure, unlike a missing or unreadable table beside a
    // good English one.
    EXPECT_FALSE(LanguageBundle().Open(dir / "missing", "fr"));
}

// The shipped English table, as the build stages it, gives words to the keys that are names.
TEST(LanguageBundleTest, TheShippedEnglishTableGivesKeysTheirWords) {
    // The same English words are expected under it and pt as under en.
    for (const char* language : {"en", "it", "pt"}) {
        LanguageBundle bundle;
        ASSERT_TRUE(bundle.Open(std::string(FW_SHARE_DIR_BUILD) + "/translations", language)) << language;
        const std::pair<const char*, const char*> cases[] = {
            {"AlertQuit_Stay", "Stay"}, {"AlertQuit_Exit", "Quit"}, {"OriginalSub", "Original"},
            {"radial_flare_filter", "Radial Flare"}, {"Previous Frame", "Previous Frame"}};
        for (const auto& [key, english] : cases) {
            EXPECT_EQ(bundle.Lookup(key), english) << language << ": " << key;
        }
    }
}

// Nesting this deep once overflowed the stack inside the parser.
TEST(LanguageBundleTest, DeeplyNestedTableIsRefusedWithAClearError) {
    ScratchDir dir;
    // The text is 100000 opening brackets, far past the limit of 256 levels named in the warning.
    ASSERT_TRUE(WriteStringToFile(std::string(100000, '['), dir / "fr.json"));
    ASSERT_TRUE(WriteStringToFile(R"({"Open":"Open…"})", dir / "en.json"));
    LogCapture log;
    LanguageBundle fr;
    EXPECT_TRUE(fr.Open(dir.path(), "fr"));
    EXPECT_EQ(fr.Lookup("Open"), "Open…") << "the refused table falls back to English";
    EXPECT_TRUE(log.Has(LOG_WARN, "nests deeper than 256 levels"));
}

TEST(LanguageBundleTest, ProcessBundleFeedsEngineTranslators) {
    // This holds as long as nothing earlier in the process has loaded the shared bundle; the
    // bundles of the tests above are objects of their own.
    EXPECT_FALSE(IsLanguageBundleLoaded());
    EXPECT_EQ(LocalizedStringFromBundle("Open"), "Open");

    ScratchDir dir;
    // The table has an entry for the empty key, so getting an empty text back below proves that
    // the lookup was skipped and did not merely fail.
    ASSERT_TRUE(WriteStringToFile(R"({"Open":"Öffnen","":"never"})", dir / "de.json"));
    SetLanguageBundleLanguage("de");
    ASSERT_TRUE(LoadLanguageBundle(dir.path()));
    InstallTranslateCallbacks();

    std::unique_ptr<CTranslator> t(createTranslator("engine"));
    EXPECT_EQ(t->translate("Open"), "Öffnen");
    EXPECT_EQ(TranslateWithLanguageBundle(""), "") << "empty text is not looked up";
    EXPECT_EQ(TranslateWithLanguageBundle("Missing"), "Missing");
    // The bytes ff and fe cannot occur in UTF-8; such a text must come back byte for byte.
    const std::string notUtf8("Op\xff\xfe", 4);
    EXPECT_EQ(TranslateWithLanguageBundle(notUtf8), notUtf8);
    MacSetTranslatorCallbackFunc(nullptr);
}

}  // namespace
