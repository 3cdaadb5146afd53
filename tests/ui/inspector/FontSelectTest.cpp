// The font picker: showing a font by PostScript or family name with the "Arial" fallback, the size
// box's refusals, the bold and italic toggles against the family's styles, the language of the
// list and the layout of its five controls; over a made-up family list and over the real font
// database.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

#include "inspector/FontSelectController.h"
#include "app/UserFolders.h"
#include "support/ScratchDir.h"
#include "text/LocalFontDB.h"

namespace {

// The process's font database over the system's fonts (what the program scans at start).
void UseSystemFonts() {
    LocalFontDB::setScanDirectories(SystemFontFolders());
    ASSERT_FALSE(LocalFontDB::instance().fonts().empty());
}

struct Recorder : FontSelectControllerDelegate {
    std::vector<std::string> calls;
    void onFontFamilyChanged(FontSelectController*) override { calls.push_back("family"); }
    void onFontStyleChanged(FontSelectController*) override { calls.push_back("style"); }
    void onFontSizeChanged(FontSelectController*) override { calls.push_back("size"); }
};

std::shared_ptr<FontList> MadeUpList(const QString& defaultFamily = QStringLiteral("Liberation Sans")) {
    auto list = std::make_shared<FontList>();
    FontFamily* sans = list->addFamily(QStringLiteral("Liberation Sans"));
    sans->addStyle(QStringLiteral("Regular"), QStringLiteral("LiberationSans"));
    sans->addStyle(QStringLiteral("Bold"), QStringLiteral("LiberationSans-Bold"));
    sans->addStyle(QStringLiteral("Italic"), QStringLiteral("LiberationSans-Italic"));
    sans->addStyle(QStringLiteral("Bold Italic"), QStringLiteral("LiberationSans-BoldItalic"));
    FontFamily* trio = list->addFamily(QStringLiteral("Trio"));
    trio->addStyle(QStringLiteral("Regular"), QStringLiteral("Trio-Regular"));
    trio->addStyle(QStringLiteral("Bold"), QStringLiteral("Trio-Bold"));
    trio->addStyle(QStringLiteral("Italic"), QStringLiteral("Trio-Italic"));
    FontFamily* plain = list->addFamily(QStringLiteral("Plain"));
    plain->addStyle(QStringLiteral("Book"), QStringLiteral("Plain-Book"));
    plain->addStyle(QStringLiteral("Italic"), QStringLiteral("Plain-Italic"));
    FontFamily* both = list->addFamily(QStringLiteral("OnlyBoth"));
    both->addStyle(QStringLiteral("Regular"), QStringLiteral("OnlyBoth-Regular"));
    both->addStyle(QStringLiteral("Bold Italic"), QStringLiteral("OnlyBoth-BoldItalic"));
    list->setDefaultFamilyName(defaultFamily);
    return list;
}

void TypeSize(FontSelectController& picker, const QString& text) {
    QLineEdit* edit = picker.sizeButton()->lineEdit();
    edit->selectAll();
    edit->setText(text);
    picker.onFontSizeAction();
}

TEST(FontSelect, ShowingAFontByPostScriptOrFamilyNameFallsBackToTheDefaultFamily) {
    FontSelectController picker(MadeUpList());
    Recorder recorder;
    picker.setFontDelegate(&recorder);

    struct Case {
        const char* name;
        const char* family;
        const char* style;
        bool bold;
        bool italic;
    };
    const Case cases[] = {
        {"LiberationSans-Bold", "Liberation Sans", "Bold", true, false},
        {"LiberationSans-BoldItalic", "Liberation Sans", "Bold Italic", true, true},
        {"Trio", "Trio", "Regular", false, false},                // a family name: its first style
        {"Trio-Italic", "Trio", "Italic", false, true},
        {"NoSuchFont-Black", "Liberation Sans", "Regular", false, false},  // the default family
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picker.setFontname(QString::fromLatin1(c.name));
        EXPECT_EQ(picker.familyPopupButton()->currentText(), QLatin1String(c.family));
        EXPECT_EQ(picker.stylePopupButton()->currentText(), QLatin1String(c.style));
        EXPECT_EQ(picker.getFontStyle(), QLatin1String(c.style));
        EXPECT_EQ(picker.boldButton()->isChecked(), c.bold);
        EXPECT_EQ(picker.italicButton()->isChecked(), c.italic);
    }
    EXPECT_TRUE(recorder.calls.empty()) << "showing a font reports nothing";

    // Without the default family on the system: no style at all.
    FontSelectController bare(MadeUpList(QStringLiteral("Missing Family")));
    bare.setFontname(QStringLiteral("Trio-Bold"));
    EXPECT_EQ(bare.getFontname(), QStringLiteral("Trio-Bold"));
    bare.setFontname(QStringLiteral("Unknown"));
    EXPECT_TRUE(bare.getFontname().isNull());
    EXPECT_EQ(bare.stylePopupButton()->currentIndex(), -1);
    EXPECT_EQ(bare.familyPopupButton()->currentIndex(), -1);
}

// A family whose database lists its bold face first (as the real database lists Liberation Sans):
// an empty, unknown or family name shows the face that is drawn, its regular one, or with a subtitle
// line's bold and italic flags the face of the flags; a PostScript name shows its own face.
TEST(FontSelect, AFallbackShowsTheFaceThatIsDrawnNotTheFirstListed) {
    auto list = std::make_shared<FontList>();
    FontFamily* sans = list->addFamily(QStringLiteral("Liberation Sans"));
    sans->addStyle(QStringLiteral("Bold"), QStringLiteral("LiberationSans-Bold"));
    sans->addStyle(QStringLiteral("Bold Italic"), QStringLiteral("LiberationSans-BoldItalic"));
    sans->addStyle(QStringLiteral("Italic"), QStringLiteral("LiberationSans-Italic"));
    sans->addStyle(QStringLiteral("Regular"), QStringLiteral("LiberationSans"));
    FontFamily* book = list->addFamily(QStringLiteral("Bookish"));
    book->addStyle(QStringLiteral("Bold"), QStringLiteral("Bookish-Bold"));
    book->addStyle(QStringLiteral("Book"), QStringLiteral("Bookish-Book"));
    list->setDefaultFamilyName(QStringLiteral("Liberation Sans"));
    FontSelectController picker(list);
    struct Case {
        const char* name;
        int flags;  // -1: no flags (a title's font); else bit 0 bold, bit 1 italic
        const char* family;
        const char* style;
    };
    const Case cases[] = {
        {"", -1, "Liberation Sans", "Regular"},
        {"", 0, "Liberation Sans", "Regular"},
        {"", 1, "Liberation Sans", "Bold"},
        {"", 2, "Liberation Sans", "Italic"},
        {"", 3, "Liberation Sans", "Bold Italic"},
        {"NoSuchFont", 0, "Liberation Sans", "Regular"},
        {"Bookish", -1, "Bookish", "Book"},
        {"Bookish", 2, "Bookish", "Book"},  // no italic face: the regular one
        {"Bookish", 1, "Bookish", "Bold"},
        {"LiberationSans-Bold", 0, "Liberation Sans", "Bold"},  // its own face
        {"LiberationSans", 1, "Liberation Sans", "Bold"},       // the regular face drawn bold
        {"LiberationSans-Bold", 2, "Liberation Sans", "Bold Italic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.flags));
        if (c.flags < 0) {
            picker.setFontname(QString::fromLatin1(c.name));
        } else {
            picker.setFontname(QString::fromLatin1(c.name), (c.flags & 1) != 0, (c.flags & 2) != 0);
        }
        EXPECT_EQ(picker.familyPopupButton()->currentText(), QLatin1String(c.family));
        EXPECT_EQ(picker.stylePopupButton()->currentText(), QLatin1String(c.style));
        EXPECT_EQ(picker.boldButton()->isChecked(), FontSelectController::IsBold(QLatin1String(c.style)));
    }
}

TEST(FontSelect, SizesOutsideOneToSixHundredAreRefusedAndTheLastSizeShown) {
    FontSelectController picker(MadeUpList());
    Recorder recorder;
    picker.setFontDelegate(&recorder);
    EXPECT_EQ(picker.currSize(), 48.0);
    EXPECT_EQ(picker.sizeButton()->currentText(), QStringLiteral("48"));

    picker.setFontSize(48);
    picker.setFontSize(50);
    EXPECT_EQ(picker.sizeButton()->currentText(), QStringLiteral("50"));
    EXPECT_EQ(picker.sizeButton()->currentIndex(), -1);
    picker.setFontSize(96);
    EXPECT_EQ(picker.sizeButton()->currentIndex(), 4);
    EXPECT_TRUE(recorder.calls.empty());

    struct Case {
        const char* typed;
        bool accepted;
        double shown;
    };
    const Case cases[] = {{"0.5", false, 96}, {"601", false, 96}, {"abc", false, 96}, {"600", true, 600},
                          {"600", true, 600}, {"1", true, 1}};
    int reports = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const double before = picker.currSize();
        TypeSize(picker, QString::fromLatin1(c.typed));
        if (c.accepted && c.shown != before) {
            ++reports;
        }
        EXPECT_EQ(static_cast<int>(recorder.calls.size()), reports);
        EXPECT_EQ(picker.currSize(), c.shown);
        EXPECT_EQ(picker.getFontSize(), c.shown);
    }
}

TEST(FontSelect, BoldAndItalicTogglesFollowTheFamilysStyles) {
    FontSelectController picker(MadeUpList());
    Recorder recorder;
    picker.setFontDelegate(&recorder);

    // Regular / Bold / Italic without "Bold Italic": italic while bold is on gives "Italic".
    picker.setFontname(QStringLiteral("Trio-Bold"));
    EXPECT_TRUE(picker.boldButton()->isEnabled());
    EXPECT_TRUE(picker.italicButton()->isEnabled());
    QTest::mouseClick(picker.italicButton(), Qt::LeftButton);
    EXPECT_EQ(picker.getFontStyle(), QStringLiteral("Italic"));
    EXPECT_EQ(picker.getFontname(), QStringLiteral("Trio-Italic"));
    EXPECT_FALSE(picker.boldButton()->isChecked());
    EXPECT_TRUE(picker.italicButton()->isChecked());
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"style"}));
    // Italic off again: "Regular".
    QTest::mouseClick(picker.italicButton(), Qt::LeftButton);
    EXPECT_EQ(picker.getFontStyle(), QStringLiteral("Regular"));
    EXPECT_EQ(recorder.calls.size(), 2u);

    // No "Bold": bold disabled; a click on it changes nothing.
    picker.setFontname(QStringLiteral("Plain-Book"));
    EXPECT_FALSE(picker.boldButton()->isEnabled());
    EXPECT_TRUE(picker.italicButton()->isEnabled());
    picker.boldButton()->setChecked(true);
    picker.onBoldButtonAction();
    EXPECT_FALSE(picker.boldButton()->isChecked());
    EXPECT_EQ(picker.getFontStyle(), QStringLiteral("Book"));
    EXPECT_EQ(recorder.calls.size(), 2u);

    // Only "Bold Italic": both enabled, both on selects it.
    picker.setFontname(QStringLiteral("OnlyBoth-Regular"));
    EXPECT_TRUE(picker.boldButton()->isEnabled());
    EXPECT_TRUE(picker.italicButton()->isEnabled());
    picker.boldButton()->setChecked(true);
    picker.italicButton()->setChecked(true);
    picker.onItalicButtonAction();
    EXPECT_EQ(picker.getFontStyle(), QStringLiteral("Bold Italic"));
    EXPECT_EQ(recorder.calls.size(), 3u);

    // A family switch keeps the style name when the new family has it.
    picker.setFontname(QStringLiteral("LiberationSans-Bold"));
    picker.familyPopupButton()->setCurrentIndex(picker.familyPopupButton()->findText(QStringLiteral("Trio")));
    picker.onFontFamilyAction();
    EXPECT_EQ(picker.getFontname(), QStringLiteral("Trio-Bold"));
    EXPECT_EQ(recorder.calls.back(), "family");
    // ... and takes the first style when it has not.
    picker.setFontname(QStringLiteral("LiberationSans-BoldItalic"));
    picker.familyPopupButton()->setCurrentIndex(picker.familyPopupButton()->findText(QStringLiteral("Plain")));
    picker.onFontFamilyAction();
    EXPECT_EQ(picker.getFontname(), QStringLiteral("Plain-Book"));

    EXPECT_TRUE(FontSelectController::IsBold(QStringLiteral("bold italic")));
    EXPECT_FALSE(FontSelectController::IsBold(QStringLiteral("Semibold")));
    EXPECT_TRUE(FontSelectController::IsItalic(QStringLiteral("ITALIC")));
    EXPECT_FALSE(FontSelectController::IsItalic(QStringLiteral("Oblique")));
}

TEST(FontSelect, TheFiveControlsShareTheWidthFiveFourThreeWithTogglesAtTheRight) {
    FontSelectController picker(MadeUpList());
    picker.resize(400, 30);
    picker.setControlSize(true);
    const double u = (400 - 84) / 12.0;
    EXPECT_EQ(picker.familyPopupButton()->x(), 0);
    EXPECT_EQ(picker.familyPopupButton()->width(), static_cast<int>(5 * u));
    EXPECT_EQ(picker.stylePopupButton()->x(), static_cast<int>(5 * u + 8));
    EXPECT_EQ(picker.stylePopupButton()->width(), static_cast<int>(4 * u));
    EXPECT_EQ(picker.sizeButton()->x(), static_cast<int>(9 * u + 16));
    EXPECT_EQ(picker.sizeButton()->width(), static_cast<int>(3 * u));
    EXPECT_EQ(picker.boldButton()->x(), 400 - 54);
    EXPECT_EQ(picker.italicButton()->x(), 400 - 26);
    const int centre = picker.familyPopupButton()->geometry().center().y();
    EXPECT_NEAR(centre, 15, 1);
}

TEST(FontSelect, TheListIsBuiltForTheFirstPreferredLanguageCutToTwoLetters) {
    ScratchDir dir;
    QSettings settings(QString::fromStdString(dir / "prefs.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("AppleLanguages"), QStringList{QStringLiteral("zh-Hant"), QStringLiteral("en")});
    EXPECT_EQ(FontListLanguage(settings), QStringLiteral("zh"));
    settings.setValue(QStringLiteral("AppleLanguages"), QStringList{QStringLiteral("de")});
    EXPECT_EQ(FontListLanguage(settings), QStringLiteral("de"));
    settings.remove(QStringLiteral("AppleLanguages"));
    EXPECT_EQ(FontListLanguage(settings).size(), 2);
}

TEST(FontSelect, TheRealDatabaseShowsArialAsFontconfigsMatchAndPostScriptNamesOfItsStyles) {
    UseSystemFonts();
    const QString arial = FontconfigFamilyFor(QStringLiteral("Arial"));
    ASSERT_EQ(arial, QStringLiteral("Liberation Sans"));
    FontSelectController picker;  // the real list of the user's language
    ASSERT_FALSE(picker.fontList().families.empty());
    EXPECT_EQ(picker.familyPopupButton()->currentText(), arial);
    EXPECT_FALSE(picker.getFontname().isEmpty());

    picker.setFontname(QStringLiteral("LiberationSans-Bold"));
    EXPECT_EQ(picker.familyPopupButton()->currentText(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(picker.getFontStyle(), QStringLiteral("Bold"));
    EXPECT_TRUE(picker.boldButton()->isChecked());
    EXPECT_FALSE(picker.italicButton()->isChecked());

    // A title's font name no style of the list carries (a font that is not installed, a family in
    // another letter case) shows the face the text engine draws the title in.
    for (const char* name : {"No Such Font", "dejavu sans"}) {
        SCOPED_TRACE(name);
        const LocalFontInfo* drawn = LocalFontDB::instance().faceForName(name);
        ASSERT_NE(drawn, nullptr);
        picker.setTitleFontname(QString::fromLatin1(name));
        EXPECT_EQ(picker.getFontname(), QString::fromStdString(drawn->psName));
    }
    EXPECT_EQ(picker.familyPopupButton()->currentText(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(picker.getFontname(), QStringLiteral("DejaVuSans"));

    // Families whose names begin outside ASCII come first.
    bool seenAscii = false;
    for (const auto& family : picker.fontList().families) {
        const bool ascii = !family->family.isEmpty() && family->family.front().unicode() < 0x80;
        EXPECT_FALSE(seenAscii && !ascii) << family->family.toStdString() << " after an ASCII name";
        seenAscii = seenAscii || ascii;
        EXPECT_FALSE(family->styles.empty());
    }
}

}  // namespace
