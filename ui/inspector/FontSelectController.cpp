/*
 * Builds a list of font families and their styles for a language and offers it in a picker with
 * family, style and size boxes and two toggles. The FontList owns the families and these own their
 * styles, while the picker's style_ points at the selected style inside that list. The setters
 * show a font without telling the delegate. User actions update style_ or currSize_ first and then
 * call the delegate, which can read the new choice through the getters. The toggles just move the
 * style box, and finishToggle() turns its row into the selection.
 */
#include "inspector/FontSelectController.h"

#include <fontconfig/fontconfig.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QSignalBlocker>
#include <QToolButton>

#include <cmath>

#include "controls/ElidingComboBox.h"
#include "text/LocalFontDB.h"
#include "util/UiLanguage.h"

// ---- the list ----

FontStyleItem* FontFamily::addStyle(const QString& style, const QString& psname) {
    // Each style is allocated on its own, so the returned pointer stays valid while further styles
    // are added. The parent link is a plain pointer, so a style must not be used after its family
    // is gone.
    auto item = std::make_unique<FontStyleItem>();
    item->parent = this;
    item->style = style;
    item->psname = psname;
    styles.push_back(std::move(item));
    return styles.back().get();
}

namespace {

bool IsStyleNamed(const QString& style, const char* name) {
    return style.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Matches the name exactly, including case, and returns the first style that has it. If two styles
// share a name, the second cannot be reached this way.
FontStyleItem* FontFamily::findStyle(const QString& style) const {
    for (const auto& item : styles) {
        if (item->style == style) {
            return item.get();
        }
    }
    return nullptr;
}

FontStyleItem* FontFamily::findFontname(const QString& psname) const {
    for (const auto& item : styles) {
        if (item->psname == psname) {
            return item.get();
        }
    }
    return nullptr;
}

// Picks the plain face in three passes: a style named Regular, then the first that is not Bold,
// Italic or Bold Italic, then simply the first. A family with Bold, Medium and Italic gives
// Medium, and one with just Bold gives Bold. Null is returned for an empty family.
FontStyleItem* FontFamily::regularStyle() const {
    if (styles.empty()) {
        return nullptr;
    }
    for (const auto& item : styles) {
        if (IsStyleNamed(item->style, "Regular")) {
            return item.get();
        }
    }
    for (const auto& item : styles) {
        if (!IsStyleNamed(item->style, "Bold") && !IsStyleNamed(item->style, "Italic") &&
            !IsStyleNamed(item->style, "Bold Italic")) {
            return item.get();
        }
    }
    return styles.front().get();
}

// Looks for exactly the combination asked for, with no step in between. If both flags are set and
// the family has Bold but no Bold Italic, the result is the regular face and not Bold.
FontStyleItem* FontFamily::styleFor(bool bold, bool italic) const {
    const char* wanted = bold && italic ? "Bold Italic" : bold ? "Bold" : italic ? "Italic" : nullptr;
    if (wanted != nullptr) {
        for (const auto& item : styles) {
            if (IsStyleNamed(item->style, wanted)) {
                return item.get();
            }
        }
    }
    return regularStyle();
}

FontFamily* FontList::addFamily(const QString& family) {
    auto entry = std::make_unique<FontFamily>();
    entry->family = family;
    families.push_back(std::move(entry));
    return families.back().get();
}

QStringList FontList::allFamilyName() const {
    QStringList names;
    for (const auto& family : families) {
        names << family->family;
    }
    return names;
}

FontFamily* FontList::findFamily(const QString& family) const {
    for (const auto& entry : families) {
        if (entry->family == family) {
            return entry.get();
        }
    }
    return nullptr;
}

// Prefers the built-in default if the list has it, then the stored default, then the family
// Fontconfig substitutes. The last two are not checked against the list, so callers still have to
// look the name up.
QString FontList::defaultFamilyName() const {
    const QString wanted = FontSelectController::DefualtFontName();
    if (findFamily(wanted) != nullptr) {
        return wanted;
    }
    return defaultFamily_.isEmpty() ? FontconfigFamilyFor(wanted) : defaultFamily_;
}

// Tries the name as a PostScript name in all families before it is tried as a family name. An
// unknown name ends at the default family, so a result does not prove that the name was found.
// Null is returned when the default family is not listed either or has no styles.
FontStyleItem* FontList::findFontname(const QString& name) const {
    for (const auto& family : families) {
        if (FontStyleItem* item = family->findFontname(name)) {
            return item;
        }
    }
    // A family name, or the default family: the face its fonts are drawn in, not whichever style the
    // database lists first (often "Bold").
    if (FontFamily* family = findFamily(name); family != nullptr && !family->styles.empty()) {
        return family->regularStyle();
    }
    const QString fallback = defaultFamilyName();
    if (FontFamily* family = fallback.isEmpty() ? nullptr : findFamily(fallback);
        family != nullptr && !family->styles.empty()) {
        return family->regularStyle();
    }
    return nullptr;
}

// Asks the font database which face stands for the name and looks for that face in the list. The
// list can lack it, as it is built for one language, and then the original name goes through the
// ordinary lookup with its fallbacks.
FontStyleItem* FontList::findTitleFace(const QString& name) const {
    const LocalFontInfo* drawn = LocalFontDB::instance().faceForName(name.toStdString());
    const QString psname = drawn != nullptr ? QString::fromStdString(drawn->psName) : name;
    for (const auto& family : families) {
        if (FontStyleItem* item = family->findFontname(psname)) {
            return item;
        }
    }
    return findFontname(name);
}

// Returns the family of the closest installed font, which may differ from the one asked for. The
// result is a null string if no pattern can be made or nothing matches.
QString FontconfigFamilyFor(const QString& family) {
    const QByteArray utf8 = family.toUtf8();
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return {};
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
    // Fontconfig expects both substitutions before a match: the first applies the configured
    // aliases and rules, the second fills in the properties still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    QString name;
    if (match != nullptr) {
        FcChar8* text = nullptr;
        // The returned text belongs to the matched pattern, so it is copied into the QString
        // before that pattern is destroyed.
        if (FcPatternGetString(match, FC_FAMILY, 0, &text) == FcResultMatch && text != nullptr) {
            name = QString::fromUtf8(reinterpret_cast<const char*>(text));
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return name;
}

std::shared_ptr<FontList> FontListForLanguage(const QString& language) {
    auto list = std::make_shared<FontList>();
    for (FontFamilyEntry* entry : FontFamiliesForLanguage(language.toStdString(), false)) {
        if (entry == nullptr || entry->styles.empty()) {
            continue;
        }
        FontFamily* family = list->addFamily(QString::fromStdString(entry->name));
        for (const auto& style : entry->styles) {
            if (style == nullptr || style->font == nullptr) {
                continue;
            }
            family->addStyle(QString::fromStdString(style->name), QString::fromStdString(style->psName()));
        }
        // A family whose styles were all skipped would give an empty style box, so it is taken out
        // again. It was added last, which makes pop_back() remove the right one.
        if (family->styles.empty()) {
            list->families.pop_back();
        }
    }
    return list;
}

// Reduces the first preferred language to its first two characters, so "pt-BR" becomes "pt" and
// "zh-Hans" becomes "zh". The system is asked when the setting holds no list, and an empty result
// of either source gives "en".
QString FontListLanguage(QSettings& settings) {
    QString language;
    const QStringList chosen = settings.value(QStringLiteral("AppleLanguages")).toStringList();
    if (!chosen.isEmpty()) {
        language = chosen.front();
    } else {
        language = SystemPreferredLanguage();
    }
    if (language.isEmpty()) {
        return QStringLiteral("en");
    }
    return language.left(2);
}

// ---- the picker ----

namespace {

bool SameName(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

QToolButton* Toggle(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setCheckable(true);
    button->setFixedSize(24, 22);
    return button;
}

}  // namespace

FontSelectController::FontSelectController(std::shared_ptr<FontList> fontList, QWidget* parent)
    : QWidget(parent), fontList_(std::move(fontList)) {
    // A caller can pass in a ready list. Without one, the list is built for the language in the
    // application's settings, and the code below can rely on fontList_ not being null.
    if (fontList_ == nullptr) {
        QSettings settings;
        fontList_ = FontListForLanguage(FontListLanguage(settings));
    }
    familyPopup_ = new ElidingComboBox(this);
    familyPopup_->setObjectName(QStringLiteral("familyPopupButton"));
    stylePopup_ = new ElidingComboBox(this);
    stylePopup_->setObjectName(QStringLiteral("stylePopupButton"));
    sizeBox_ = new QComboBox(this);
    sizeBox_->setObjectName(QStringLiteral("sizeButton"));
    sizeBox_->setEditable(true);
    // A typed size is used but not added as a row, so the list of sizes stays fixed.
    sizeBox_->setInsertPolicy(QComboBox::NoInsert);
    bold_ = Toggle(QStringLiteral("B"), "boldButton", this);
    italic_ = Toggle(QStringLiteral("I"), "italicButton", this);
    QFont boldFont = bold_->font();
    boldFont.setBold(true);
    bold_->setFont(boldFont);
    QFont italicFont = italic_->font();
    italicFont.setItalic(true);
    italic_->setFont(italicFont);

    familyPopup_->addItems(fontList_->allFamilyName());
    // The family box must already be filled, because showStyle() finds the row to select by its
    // text.
    setFontname(DefualtFontName());
    for (const char* size : {"12", "24", "36", "48", "96", "120", "148", "196"}) {
        sizeBox_->addItem(QLatin1String(size));
    }
    // Row 3 is "48", and currSize_ has to say the same. Otherwise leaving the box untouched would
    // be taken for a change of size.
    sizeBox_->setCurrentIndex(3);
    currSize_ = 48.0;

    connect(familyPopup_, &QComboBox::activated, this, [this](int) { onFontFamilyAction(); });
    connect(stylePopup_, &QComboBox::activated, this, [this](int) { onFontStyleAction(); });
    connect(sizeBox_, &QComboBox::activated, this, [this](int) { onFontSizeAction(); });
    // Needs the box to be editable, since it has no line edit before that. Pressing Enter can
    // reach onFontSizeAction() through this signal and through activated, but the second call
    // finds the size unchanged and stops.
    connect(sizeBox_->lineEdit(), &QLineEdit::editingFinished, this, [this] { onFontSizeAction(); });
    connect(bold_, &QToolButton::clicked, this, [this] { onBoldButtonAction(); });
    connect(italic_, &QToolButton::clicked, this, [this] { onItalicButtonAction(); });
    // Comes last because it lays out all five controls.
    setControlSize(false);
}

FontSelectController::~FontSelectController() { delegate_ = nullptr; }

// Compares the whole style name, ignoring case. "Semibold" therefore counts as neither bold nor
// italic.
bool FontSelectController::IsBold(const QString& style) {
    return SameName(style, "Bold") || SameName(style, "Bold Italic");
}

bool FontSelectController::IsItalic(const QString& style) {
    return SameName(style, "Italic") || SameName(style, "Bold Italic");
}

// A null name stands for the default font. An empty but non-null name is looked up as it is.
void FontSelectController::setFontname(const QString& name) {
    showStyle(fontList_->findFontname(name.isNull() ? DefualtFontName() : name));
}

void FontSelectController::setTitleFontname(const QString& name) {
    showStyle(fontList_->findTitleFace(name.isNull() ? DefualtFontName() : name));
}

void FontSelectController::setFontname(const QString& name, bool bold, bool italic) {
    FontStyleItem* found = fontList_->findFontname(name.isNull() ? DefualtFontName() : name);
    if (found != nullptr) {
        // The face drawn: a named face with the line's bold and italic flags over it (a regular
        // face with the bold flag is drawn bold), a family or no name in the face of the flags.
        const bool named = found->psname == name;
        const bool wantBold = bold || (named && IsBold(found->style));
        const bool wantItalic = italic || (named && IsItalic(found->style));
        // The face is replaced just when it does not match the wanted flags. A named Light face
        // without flags stays Light. A named Bold face with the italic flag wants both, so
        // styleFor() looks for Bold Italic.
        if (!named || wantBold != IsBold(found->style) || wantItalic != IsItalic(found->style)) {
            found = found->parent->styleFor(wantBold, wantItalic);
        }
    }
    showStyle(found);
}

void FontSelectController::showStyle(FontStyleItem* style) {
    // Set first, because setupStyleList() reads the family and the row to select from it. A null
    // style clears the style box, deselects the family and leaves both toggles unchecked and
    // disabled.
    style_ = style;
    setupStyleList();
    const QSignalBlocker blocker(familyPopup_);
    familyPopup_->setCurrentIndex(style_ != nullptr ? familyPopup_->findText(style_->parent->family, Qt::MatchExactly)
                                                    : -1);
    setupBoldItalicButtonState(style_ != nullptr ? style_->style : QString());
}

void FontSelectController::setupStyleList() {
    // Worked out again from the styles of the current family, so nothing carries over from the
    // last one. The toggle handlers rely on these flags to know which combinations exist.
    hasBold_ = hasItalic_ = hasBoldAndItalic_ = false;
    const QSignalBlocker blocker(stylePopup_);
    stylePopup_->clear();
    if (style_ != nullptr) {
        for (const auto& item : style_->parent->styles) {
            hasBold_ = hasBold_ || SameName(item->style, "Bold");
            hasItalic_ = hasItalic_ || SameName(item->style, "Italic");
            hasBoldAndItalic_ = hasBoldAndItalic_ || SameName(item->style, "Bold Italic");
            stylePopup_->addItem(item->style);
        }
    }
    // A toggle is usable if its style exists alone or in the combined one. For a family with just
    // Regular and Bold, the italic toggle is disabled.
    bold_->setEnabled(hasBold_ || hasBoldAndItalic_);
    italic_->setEnabled(hasItalic_ || hasBoldAndItalic_);
    stylePopup_->setCurrentIndex(style_ != nullptr ? stylePopup_->findText(style_->style, Qt::MatchExactly) : -1);
}

void FontSelectController::setupBoldItalicButtonState(const QString& style) {
    const bool both = SameName(style, "Bold Italic");
    bold_->setChecked(both || SameName(style, "Bold"));
    italic_->setChecked(both || SameName(style, "Italic"));
}

void FontSelectController::selectStyle(const QString& style) {
    const int index = stylePopup_->findText(style, Qt::MatchExactly);
    if (index >= 0) {
        const QSignalBlocker blocker(stylePopup_);
        stylePopup_->setCurrentIndex(index);
    }
}

// Shows a size set from outside without calling the delegate. 36 selects row 2. 50 is not listed,
// so no row is selected and the text reads 50.
void FontSelectController::setFontSize(double size) {
    if (size == currSize_) {
        return;
    }
    currSize_ = size;
    const QString text = QString::asprintf("%.0f", size);
    const QSignalBlocker blocker(sizeBox_);
    const int index = sizeBox_->findText(text, Qt::MatchExactly);
    if (index >= 0) {
        sizeBox_->setCurrentIndex(index);
    } else {
        // Dropping the selection also clears the text of an editable box, so the size has to be
        // written after it.
        sizeBox_->setCurrentIndex(-1);
        sizeBox_->setEditText(text);
    }
}

QString FontSelectController::getFontname() const { return style_ != nullptr ? style_->psname : QString(); }

QString FontSelectController::getFontStyle() const { return style_ != nullptr ? style_->style : QString(); }

double FontSelectController::getFontSize() const {
    // A text that is not a number reads as 0 (and is then refused).
    return sizeBox_->currentText().trimmed().toDouble();
}

void FontSelectController::setControlSize(bool small) {
    small_ = small;
    for (QComboBox* box : {familyPopup_, stylePopup_, sizeBox_}) {
        QFont font = box->font();
        font.setPointSizeF(small ? 9.0 : 11.0);
        box->setFont(font);
        // The layout below uses the current height of each box, so the height must follow the new
        // font before layoutControls() runs.
        box->resize(box->width(), box->sizeHint().height());
    }
    layoutControls();
}

void FontSelectController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutControls();
}

void FontSelectController::layoutControls() {
    const QRect bounds = rect();
    // Shares the width among the boxes in parts of 5, 4 and 3 after taking off 84 for gaps and
    // toggles. At a width of 324, u is 20: the family box covers 0 to 100, the style box 108 to
    // 188 and the size box 196 to 256. The toggles start at 270 and 298.
    const double u = (bounds.width() - 60.0 - 24.0) / 12.0;
    const auto y = [&bounds](int h) {
        return static_cast<int>(std::lround(bounds.y() + bounds.height() / 2.0 - h / 2.0));
    };
    const int h = familyPopup_->height();
    familyPopup_->setGeometry(0, y(h), static_cast<int>(5 * u), h);
    stylePopup_->setGeometry(static_cast<int>(5 * u + 8), y(stylePopup_->height()), static_cast<int>(4 * u),
                             stylePopup_->height());
    sizeBox_->setGeometry(static_cast<int>(9 * u + 16), y(sizeBox_->height()), static_cast<int>(3 * u),
                          sizeBox_->height());
    bold_->move(static_cast<int>(std::lround(bounds.width() - 54.0)), y(h) + 1);
    italic_->move(static_cast<int>(std::lround(bounds.width() - 26.0)), y(h) + 1);
}

void FontSelectController::onFontFamilyAction() {
    const QString family = familyPopup_->currentText();
    // Choosing the family already shown keeps its style and does not call the delegate.
    if (style_ != nullptr && family == style_->parent->family) {
        return;
    }
    setupStyleListWithFamily(family);
    if (delegate_ != nullptr) {
        delegate_->onFontFamilyChanged(this);
    }
}

void FontSelectController::setupStyleListWithFamily(const QString& family) {
    FontFamily* entry = fontList_->findFamily(family);
    if (entry == nullptr || entry->styles.empty()) {
        return;
    }
    // Read before setupStyleList() clears the box, as its text is still the style chosen in the
    // former family. A style of the same name is kept, so Italic stays Italic if the new family
    // has it. Otherwise the first listed style is taken.
    FontStyleItem* item = entry->findStyle(stylePopup_->currentText());
    style_ = item != nullptr ? item : entry->styles.front().get();
    setupStyleList();
    setupBoldItalicButtonState(style_->style);
}

void FontSelectController::onFontStyleAction() {
    const QString name = stylePopup_->currentText();
    if (style_ == nullptr || name == style_->style) {
        return;
    }
    FontStyleItem* item = style_->parent->findStyle(name);
    if (item == nullptr) {
        return;
    }
    // Setting the toggles from code does not emit clicked, so this does not lead into the toggle
    // handlers.
    setupBoldItalicButtonState(name);
    style_ = item;
    if (delegate_ != nullptr) {
        delegate_->onFontStyleChanged(this);
    }
}

void FontSelectController::onFontSizeAction() {
    const double value = getFontSize();
    const double previous = currSize_;
    if (value < kMinSize || value > kMaxSize) {
        // setFontSize() returns early when the size equals currSize_, which would leave the
        // refused text standing. With 48 in use and "abc" typed, the text reads as 0, currSize_ is
        // cleared and the box is set back to 48.
        currSize_ = 0.0;
        setFontSize(previous);
        return;
    }
    if (value == previous) {
        return;
    }
    currSize_ = value;
    if (delegate_ != nullptr) {
        delegate_->onFontSizeChanged(this);
    }
}

// Runs after Qt has flipped the button, so b is the state the user wants. When both are on but the
// family has no Bold Italic, the toggle just clicked wins and the other is released.
void FontSelectController::onBoldButtonAction() {
    const bool b = bold_->isChecked();
    const bool i = italic_->isChecked();
    if (b && i && hasBoldAndItalic_) {
        selectStyle(QStringLiteral("Bold Italic"));
    } else if (b) {
        if (!hasBold_) {
            // The family has no plain Bold, so the button springs back. The style box has not
            // moved, and finishToggle() then finds nothing to change.
            bold_->setChecked(false);
        } else {
            italic_->setChecked(false);
            selectStyle(QStringLiteral("Bold"));
        }
    } else if (i && hasItalic_) {
        selectStyle(QStringLiteral("Italic"));
    } else {
        // Neither style is left, so the box goes to Regular, or to its first row in a family
        // without a style of that name.
        italic_->setChecked(false);
        if (stylePopup_->findText(QStringLiteral("Regular"), Qt::MatchExactly) >= 0) {
            selectStyle(QStringLiteral("Regular"));
        } else if (stylePopup_->count() > 0) {
            const QSignalBlocker blocker(stylePopup_);
            stylePopup_->setCurrentIndex(0);
        }
    }
    finishToggle();
}

// Mirrors onBoldButtonAction() with the roles swapped. With Bold selected and no Bold Italic in
// the family, pressing italic releases bold and selects Italic.
void FontSelectController::onItalicButtonAction() {
    const bool i = italic_->isChecked();
    const bool b = bold_->isChecked();
    if (b && i && hasBoldAndItalic_) {
        selectStyle(QStringLiteral("Bold Italic"));
    } else if (i) {
        if (!hasItalic_) {
            italic_->setChecked(false);
        } else {
            bold_->setChecked(false);
            selectStyle(QStringLiteral("Italic"));
        }
    } else if (b && hasBold_) {
        selectStyle(QStringLiteral("Bold"));
    } else {
        bold_->setChecked(false);
        if (stylePopup_->findText(QStringLiteral("Regular"), Qt::MatchExactly) >= 0) {
            selectStyle(QStringLiteral("Regular"));
        } else if (stylePopup_->count() > 0) {
            const QSignalBlocker blocker(stylePopup_);
            stylePopup_->setCurrentIndex(0);
        }
    }
    finishToggle();
}

// Makes the row chosen by a toggle handler the selection. The handlers move the style box with its
// signals blocked, so this is where style_ changes and the delegate hears of it, once per click.
// If the row is still the current style, nothing is reported.
void FontSelectController::finishToggle() {
    if (style_ == nullptr) {
        return;
    }
    const QString selected = stylePopup_->currentText();
    if (selected.compare(style_->style, Qt::CaseInsensitive) == 0) {
        return;
    }
    FontStyleItem* item = style_->parent->findStyle(selected);
    if (item == nullptr) {
        return;
    }
    style_ = item;
    if (delegate_ != nullptr) {
        delegate_->onFontStyleChanged(this);
    }
}
