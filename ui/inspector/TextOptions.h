#pragma once
// The text modules of the text panels.
//
// SMTextOpt edits a title: its text, font (through the font picker), fill colour, alignment and
// preset look, and follows the title while the user types on it or drags it in the preview. The
// keystrokes in the panel become text replacements applied one event-loop turn later (after the text
// box has taken them), every edit typed until then in one undoable change. While typed edits wait,
// no reload rewrites the text box, so the user's text and caret stay at any typing speed; afterwards
// the text box is rewritten only when the title's text differs from it (an undo). A press, drag and
// release of the title in the preview is one undoable change, and none when nothing moved.
//
// SBTextOpt edits one dialogue line of a subtitle document: its text (line breaks stored "\N",
// braces "\{" and "\}", read back as typed), font and position. TextEditorOpt is the button that
// opens the advanced editor.

#include <QRectF>

#include <memory>
#include <vector>

#include "bridge/MarkPropertyMgrWrapper.h"
#include "inspector/FontSelectController.h"
#include "inspector/OptionRows.h"
#include "inspector/TextOptionBase.h"

class JCocoaColorWell;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class SubtitleDailogPropertyMgrWrapper;
class SubtitleDocPropertyMgrWrapper;

// The subtitle markup of typed text and back: a line break is "\N", braces "\{" and "\}".
QString EscapeSubtitleText(const QString& typed);
QString UnescapeSubtitleText(const QString& stored);

class SMTextOpt : public TextOptionBase, public FontSelectControllerDelegate, public MarkPropertyMgrWrapperDelegate {
    Q_OBJECT
public:
    static constexpr unsigned kChangeTestCode = 15;

    // Null `fonts`: the font database's list.
    explicit SMTextOpt(std::shared_ptr<FontList> fonts = nullptr, QWidget* parent = nullptr);
    ~SMTextOpt() override;

    void setPropertyWrapper(std::shared_ptr<PropertyMgrBaseWrapper> wrapper) override;
    void reloadParams() override;
    bool optionDoesChanged() override;
    void viewWillRemove() override;
    void disclosureNameButtonSizeToFit() override;

    void onFontFamilyChanged(FontSelectController* sender) override;
    void onFontStyleChanged(FontSelectController* sender) override;
    void onFontSizeChanged(FontSelectController* sender) override;
    void onColorAction();
    void onTextAlignAction(int align);
    void onStyleAction();
    // The text box's edit of `length` units at `location` by `replacement` (already applied there).
    void textEdited(int location, int length, const QString& replacement);
    void textViewDidChangeSelection();
    // The wrapper's reports of the preview.
    void textChanged(const QString& text, int type) override;
    void mouseEventCallback(int event, bool confirm) override;
    void setupTextAlignButton(int align);

    FontSelectController* fontControl() const { return fontControl_; }
    QComboBox* styleList() const { return styleList_; }
    QPlainTextEdit* textEditView() const { return textEdit_; }
    JCocoaColorWell* colorButton() const { return colorButton_; }
    QPushButton* leftButton() const { return left_; }
    QPushButton* centerButton() const { return center_; }
    QPushButton* rightButton() const { return right_; }
    bool mousePressed() const { return mousePressed_; }

private:
    void setupDialogue();
    void handleFontChange();
    void resetTempVars();
    void onDocumentChanged();
    // Hands the typed edits that wait to the title, as one undo step.
    void applyPendingEdits();
    // The text box's caret or selection onto the title.
    void syncSelection();

    struct PendingEdit {
        int location = 0;
        int length = 0;
        QString replacement;
    };

    FontSelectController* fontControl_ = nullptr;
    QComboBox* styleList_ = nullptr;
    QPlainTextEdit* textEdit_ = nullptr;
    JCocoaColorWell* colorButton_ = nullptr;
    QPushButton* left_ = nullptr;
    QPushButton* center_ = nullptr;
    QPushButton* right_ = nullptr;
    QLabel* aligmentLabel_ = nullptr;
    QLabel* colorLabel_ = nullptr;
    QLabel* styleLabel_ = nullptr;
    QString shownText_;     // the text box's text as last seen (edits are the difference to it)
    std::vector<PendingEdit> pendingEdits_;  // typed, not yet applied to the title
    bool applyQueued_ = false;
    bool loadingText_ = false;
    bool reloadIgnoreFlag_ = false;
    bool UITextChangeIgnoreFlag_ = false;
    bool mousePressed_ = false;
    float textAngle_ = 0.0f;
    float textZoom_ = 1.0f;
    QRectF textFrame_;
};

class SBTextOpt : public TextOptionBase, public FontSelectControllerDelegate {
    Q_OBJECT
public:
    explicit SBTextOpt(std::shared_ptr<FontList> fonts = nullptr, QWidget* parent = nullptr);
    ~SBTextOpt() override;

    SubtitleDocPropertyMgrWrapper* document() const;
    // The line's wrapper, fetched once and kept until the index changes or the panel reloads.
    SubtitleDailogPropertyMgrWrapper* dialogue();
    int dialogIndex() const { return dialogIndex_; }
    void setDialogIndex(int index) override;
    void reloadDialog() override;
    void reloadParams() override;
    void viewWillRemove() override;
    void disclosureNameButtonSizeToFit() override;

    void onFontFamilyChanged(FontSelectController* sender) override;
    void onFontStyleChanged(FontSelectController* sender) override;
    void onFontSizeChanged(FontSelectController* sender) override;
    void saveText();
    void updateTextPositionWithSlider(CellSlider* slider);
    void stepperFieldValueDidChanged(OptionNumberField* field);
    void resetValue(QPushButton* sender);
    void setSubtitlePosX(double x);
    void setSubtitlePosY(double y);

    FontSelectController* fontControl() const { return fontControl_; }
    QPlainTextEdit* textEditView() const { return textEdit_; }
    const OptionRow& hRow() const { return h_; }
    const OptionRow& vRow() const { return v_; }

private:
    void setupDialogue();
    void handleFontChange();

    int dialogIndex_ = 0;
    std::shared_ptr<SubtitleDailogPropertyMgrWrapper> mydialogue_;
    FontSelectController* fontControl_ = nullptr;
    QPlainTextEdit* textEdit_ = nullptr;
    OptionRow h_;
    OptionRow v_;
    bool loadingText_ = false;
};

class TextEditorOpt : public TextOptionBase {
    Q_OBJECT
public:
    explicit TextEditorOpt(QWidget* parent = nullptr);
    void setOpBlock(std::function<void(int dialogIndex)> block) override { opBlock_ = std::move(block); }
    void openAdvanceEditor();
    void disclosureNameButtonSizeToFit() override;
    QPushButton* editBtn() const { return editBtn_; }

private:
    std::function<void(int)> opBlock_;
    QPushButton* editBtn_ = nullptr;
};
