#pragma once
// The font picker of the text modules: a pop-up of the font families, a pop-up of the chosen
// family's styles, an editable size box and bold and italic toggles. It knows nothing of titles or
// subtitles: it reports each real change of the user to its delegate, and the owner reads the font
// back as a PostScript name, a style name and a size. Showing a font or a size from the owner
// reports nothing. The family list comes from the text engine's font database, built once per
// picker for the user's language. GUI thread only.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QComboBox;
class QSettings;
class QToolButton;

class FontFamily;

// One style of a family with the PostScript name of its font (what titles and subtitles store).
struct FontStyleItem {
    FontFamily* parent = nullptr;  // the family holding this item
    QString style;
    QString psname;
};

class FontFamily {
public:
    QString family;
    std::vector<std::unique_ptr<FontStyleItem>> styles;  // database order; never empty from the loader

    FontStyleItem* addStyle(const QString& style, const QString& psname);
    // The first style of exactly this name / PostScript name, or null.
    FontStyleItem* findStyle(const QString& style) const;
    FontStyleItem* findFontname(const QString& psname) const;
    // The face a font of this family is drawn in without bold or italic: the style "Regular", else
    // the first style named neither "Bold", "Italic" nor "Bold Italic", else the first style.
    FontStyleItem* regularStyle() const;
    // The face drawn with the bold and italic flags: "Bold", "Italic" or "Bold Italic" when the family
    // has it, else the regular face.
    FontStyleItem* styleFor(bool bold, bool italic) const;
};

class FontList {
public:
    std::vector<std::unique_ptr<FontFamily>> families;  // database order

    FontFamily* addFamily(const QString& family);
    QStringList allFamilyName() const;
    FontFamily* findFamily(const QString& family) const;
    // The style of that PostScript name; else the first style of the family of that name; else the
    // first style of the default family ("Arial", or what fontconfig matches for it); else null.
    FontStyleItem* findFontname(const QString& name) const;
    // The face a title's text is drawn in for that font name: the style of that PostScript name,
    // else the style of the face the text engine finds for the name (a family or full name, a font
    // that is not installed), else as findFontname.
    FontStyleItem* findTitleFace(const QString& name) const;
    // The family that stands for "Arial": a family of that name, else fontconfig's match for it.
    // Tests over a made-up list set it; empty means "ask fontconfig".
    void setDefaultFamilyName(const QString& family) { defaultFamily_ = family; }
    QString defaultFamilyName() const;

private:
    QString defaultFamily_;
};

// The family fontconfig gives for a requested family ("Arial" gives Liberation Sans here); empty
// when fontconfig matches nothing.
QString FontconfigFamilyFor(const QString& family);
// All families of the font database in the language, in its order (non-ASCII names first).
std::shared_ptr<FontList> FontListForLanguage(const QString& language);
// The language the list is built for: the first of "AppleLanguages" in the settings, else the
// system's preferred language ("en" when none is set); cut to its first 2 characters.
QString FontListLanguage(QSettings& settings);

class FontSelectController;

class FontSelectControllerDelegate {
public:
    virtual ~FontSelectControllerDelegate() = default;
    virtual void onFontFamilyChanged(FontSelectController* sender) = 0;
    virtual void onFontStyleChanged(FontSelectController* sender) = 0;
    virtual void onFontSizeChanged(FontSelectController* sender) = 0;
};

class FontSelectController : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinSize = 1.0;
    static constexpr double kMaxSize = 600.0;

    // Null `fontList`: the list of the user's language from the font database.
    explicit FontSelectController(std::shared_ptr<FontList> fontList = nullptr, QWidget* parent = nullptr);
    ~FontSelectController() override;

    static QString DefualtFontName() { return QStringLiteral("Arial"); }
    static bool IsBold(const QString& style);
    static bool IsItalic(const QString& style);

    void setFontname(const QString& name);
    // The same for a title's font name: the face the text engine draws it in (FontList::findTitleFace).
    void setTitleFontname(const QString& name);
    // The same for a font stored with separate bold and italic flags (a subtitle line): a name that is
    // no style's PostScript name (a family name, an empty or unknown name) shows the face of the
    // flags in the family it falls back to, which is the face the renderer draws.
    void setFontname(const QString& name, bool bold, bool italic);
    void setFontSize(double size);
    // Null when no style is chosen.
    QString getFontname() const;
    QString getFontStyle() const;
    double getFontSize() const;
    // Small (true) or regular controls; lays the five controls out in the view's rectangle.
    void setControlSize(bool small);
    void setupBoldItalicButtonState(const QString& style);

    FontSelectControllerDelegate* fontDelegate() const { return delegate_; }
    // Not owned; the owner clears it before it goes away.
    void setFontDelegate(FontSelectControllerDelegate* delegate) { delegate_ = delegate; }

    // The controls' actions (the user's changes).
    void onFontFamilyAction();
    void onFontStyleAction();
    void onFontSizeAction();
    void onBoldButtonAction();
    void onItalicButtonAction();

    const FontList& fontList() const { return *fontList_; }
    FontStyleItem* style() const { return style_; }
    double currSize() const { return currSize_; }
    bool hasBold() const { return hasBold_; }
    bool hasItalic() const { return hasItalic_; }
    bool hasBoldAndItalic() const { return hasBoldAndItalic_; }
    QComboBox* familyPopupButton() const { return familyPopup_; }
    QComboBox* stylePopupButton() const { return stylePopup_; }
    QComboBox* sizeButton() const { return sizeBox_; }
    QToolButton* boldButton() const { return bold_; }
    QToolButton* italicButton() const { return italic_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showStyle(FontStyleItem* style);
    void setupStyleList();
    void setupStyleListWithFamily(const QString& family);
    void selectStyle(const QString& style);
    // After a toggle: the chosen style follows the style pop-up and the delegate hears of it.
    void finishToggle();
    void layoutControls();

    std::shared_ptr<FontList> fontList_;
    FontStyleItem* style_ = nullptr;
    FontSelectControllerDelegate* delegate_ = nullptr;
    double currSize_ = 48.0;
    bool hasBold_ = false;
    bool hasItalic_ = false;
    bool hasBoldAndItalic_ = false;
    bool small_ = false;
    QComboBox* familyPopup_ = nullptr;
    QComboBox* stylePopup_ = nullptr;
    QComboBox* sizeBox_ = nullptr;
    QToolButton* bold_ = nullptr;
    QToolButton* italic_ = nullptr;
};
