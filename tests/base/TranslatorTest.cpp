#include <gtest/gtest.h>

#include <memory>
#include <string>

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

    LanguageBundle ko;
    ASSERT_TRUE(ko.Open(dir.path(), "ko"));
    EXPECT_EQ(ko.Lookup("Open"), "Open…");

    ASSERT_TRUE(WriteStringToFile("not json", dir / "de.json"));
    LanguageBundle de;
    EXPECT_TRUE(de.Open(dir.path(), "de"));
    EXPECT_EQ(de.Lookup("Open"), "Open…") << "an unreadable table falls back to English";
    EXPECT_FALSE(LanguageBundle().Open(dir / "missing", "fr"));
}

// Nesting this deep once overflowed the stack inside the parser.
TEST(LanguageBundleTest, DeeplyNestedTableIsRefusedWithAClearError) {
    ScratchDir dir;
    ASSERT_TRUE(WriteStringToFile(std::string(100000, '['), dir / "fr.json"));
    ASSERT_TRUE(WriteStringToFile(R"({"Open":"Open…"})", dir / "en.json"));
    LogCapture log;
    LanguageBundle fr;
    EXPECT_TRUE(fr.Open(dir.path(), "fr"));
    EXPECT_EQ(fr.Lookup("Open"), "Open…") << "the refused table falls back to English";
    EXPECT_TRUE(log.Has(LOG_WARN, "nests deeper than 256 levels"));
}

TEST(LanguageBundleTest, ProcessBundleFeedsEngineTranslators) {
    EXPECT_FALSE(IsLanguageBundleLoaded());
    EXPECT_EQ(LocalizedStringFromBundle("Open"), "Open");

    ScratchDir dir;
    ASSERT_TRUE(WriteStringToFile(R"({"Open":"Öffnen","":"never"})", dir / "de.json"));
    SetLanguageBundleLanguage("de");
    ASSERT_TRUE(LoadLanguageBundle(dir.path()));
    InstallTranslateCallbacks();

    std::unique_ptr<CTranslator> t(createTranslator("engine"));
    EXPECT_EQ(t->translate("Open"), "Öffnen");
    EXPECT_EQ(TranslateWithLanguageBundle(""), "") << "empty text is not looked up";
    EXPECT_EQ(TranslateWithLanguageBundle("Missing"), "Missing");
    const std::string notUtf8("Op\xff\xfe", 4);
    EXPECT_EQ(TranslateWithLanguageBundle(notUtf8), notUtf8);
    MacSetTranslatorCallbackFunc(nullptr);
}

}  // namespace
