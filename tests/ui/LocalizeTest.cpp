/*
 * Checks which widgets the localizing walkers translate and how the interface language is settled.
 * Window places the text "Open" at several depths, LoadFrenchBundle loads a bundle of two keys,
 * and the texts left after a walk show where it went. The loaded bundle is shared by the whole
 * process, so the test that needs none has to run before those that load one.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>

#include "base/LanguageBundle.h"
#include "util/Localize.h"
#include "util/UiLanguage.h"
#include "support/ScratchDir.h"

namespace {

// A window with controls at every depth the walkers care about.
struct Window {
    Window() {
        label = new QLabel("Open", &root);
        edit = new QLineEdit(&root);
        edit->setPlaceholderText("Open");
        button = new QPushButton("Open", &root);
        button->setToolTip("Close");
        popUp = new QPushButton("Open", &root);
        // setMenu does not take ownership, so the button is also made the menu's parent.
        popUp->setMenu(new QMenu(popUp));
        auto* plain = new QWidget(&root);
        nested = new QCheckBox("Open", plain);
        auto* box = new QGroupBox(&root);
        inBox = new QLabel("Open", box);
        auto* scroll = new QScrollArea(&root);
        inScroll = new QLabel("Open", scroll);
        auto* tabs = new QTabWidget(&root);
        // This label starts without a parent; addTab hands it to the tab widget, so it is deleted
        // along with root.
        inTabs = new QLabel("Open");
        tabs->addTab(inTabs, "Open");
    }
    QWidget root;
    QLabel* label = nullptr;
    QLineEdit* edit = nullptr;
    QPushButton* button = nullptr;
    QPushButton* popUp = nullptr;
    QCheckBox* nested = nullptr;
    QLabel* inBox = nullptr;
    QLabel* inScroll = nullptr;
    QLabel* inTabs = nullptr;
};

void LoadFrenchBundle() {
    const std::string folder = fwtest::TestTmpDir() + "/ui-bundle." +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/fr.json") << R"({"Open":"Ouvrir","Close":"Fermer"})";
    // The language is chosen before loading, matching the name of the fr.json file.
    SetLanguageBundleLanguage("fr");
    ASSERT_TRUE(LoadLanguageBundle(folder));
}

TEST(Localize, NothingChangesWithoutABundle) {
    ASSERT_FALSE(IsLanguageBundleLoaded());
    Window w;
    LocalizeControlsInView(&w.root, true);
    LocalizeButton(w.button);
    LocalizeTextField(w.label);
    EXPECT_EQ(w.label->text(), "Open");
    EXPECT_EQ(w.button->text(), "Open");
    EXPECT_EQ(w.nested->text(), "Open");
    EXPECT_EQ(LocalizedString("Open"), "Open");
}

// The walk goes into the plain widget and the group box but stops at the scroll area and the tab
// widget, whose labels keep "Open".
TEST(Localize, RecursiveWalkEntersPlainContainersOnly) {
    LoadFrenchBundle();
    Window w;
    LocalizeControlsInView(&w.root, true);
    EXPECT_EQ(w.label->text(), "Ouvrir");
    EXPECT_EQ(w.edit->text(), "") << "an empty value stays empty";
    EXPECT_EQ(w.edit->placeholderText(), "Ouvrir");
    EXPECT_EQ(w.button->text(), "Ouvrir");
    EXPECT_EQ(w.button->toolTip(), "Fermer");
    EXPECT_EQ(w.popUp->text(), "Open") << "pop-up buttons are left alone";
    EXPECT_EQ(w.nested->text(), "Ouvrir");
    EXPECT_EQ(w.inBox->text(), "Ouvrir");
    EXPECT_EQ(w.inScroll->text(), "Open");
    EXPECT_EQ(w.inTabs->text(), "Open");
}

TEST(Localize, WalkersSplitByKindAndDepth) {
    LoadFrenchBundle();
    Window w;
    // Without recursion only root's direct children are reached, so the check box inside the plain
    // widget stays as it was.
    LocalizeButtonsInView(&w.root, false);
    EXPECT_EQ(w.button->text(), "Ouvrir");
    EXPECT_EQ(w.label->text(), "Open");
    EXPECT_EQ(w.nested->text(), "Open") << "not recursive";
    LocalizeTextFieldsInView(&w.root, true);
    EXPECT_EQ(w.label->text(), "Ouvrir");
    EXPECT_EQ(w.nested->text(), "Open") << "a button is not a text field";
    EXPECT_EQ(w.inBox->text(), "Ouvrir");
    // A key the bundle lacks comes back unchanged.
    EXPECT_EQ(LocalizedString("Unknown key"), "Unknown key");
}

TEST(UiLanguage, DefaultFollowsTheSystemAndSavedChoiceWins) {
    const QString file = QString::fromStdString(fwtest::TestTmpDir() + "/ui-language.ini");
    // A file left by an earlier run could hold a saved choice, which would override the system
    // language.
    std::filesystem::remove(file.toStdString());
    QSettings settings(file, QSettings::IniFormat);
    // The region is dropped: "zh-Hant-TW" settles as "zh-Hant", which is also written to the
    // settings.
    EXPECT_EQ(SettleUILanguage(settings, "zh-Hant-TW"), "zh-Hant");
    EXPECT_EQ(settings.value("AppleLanguages").toStringList(), QStringList{"zh-Hant"});
    // An unmatched system language falls back to English. The "zh-Hant" stored by the previous
    // call does not count as the user's choice.
    EXPECT_EQ(SettleUILanguage(settings, "pt-BR"), "en");
    settings.setValue("kAppCustomizeLanguage", "de");
    EXPECT_EQ(SettleUILanguage(settings, "fr-FR"), "de");
    EXPECT_EQ(settings.value("AppleLanguages").toStringList(), QStringList{"de"});
    // Settling the language also sets the one the bundle uses.
    EXPECT_EQ(GetLanguageBundleLanguage(), "de");
}

}  // namespace
