#pragma once
// The font dialog that answers a value: a font chooser with OK and Cancel under it (7 pt free below
// the chooser), run modally. OK answers the chosen font, Cancel none.

#include <QFont>
#include <memory>
#include <optional>

#include "controls/ModalPanelDelegate.h"

class QFontDialog;

class JCocoaFontDialogHelper {
public:
    virtual ~JCocoaFontDialogHelper() = default;
    virtual void fontChanged(const QFont& font) = 0;
    virtual void accept() = 0;
    virtual void reject() = 0;
};

class JNSFontPanelDelegate : public ModalPanelDelegate {
    Q_OBJECT
public:
    JNSFontPanelDelegate();
    ~JNSFontPanelDelegate() override;

    // `helper` is not owned.
    void setDialogHelper(JCocoaFontDialogHelper* helper);
    QFontDialog* fontPanel() const { return fontPanel_; }
    // The font chosen in the panel; none after Cancel.
    std::optional<QFont> font() const { return font_; }

    void onOkClicked() override;
    void onCancelClicked() override;
    // Takes the panel's font, keeps it and passes it to the dialog helper.
    void updateFont();

protected:
    void helperAccept() override;
    void helperReject() override;

private:
    // Owned by the panel window.
    QFontDialog* fontPanel_;
    JCocoaFontDialogHelper* helper_ = nullptr;
    std::optional<QFont> font_;
};

class JCocoaFontPanel : public JCocoaFontDialogHelper {
public:
    JCocoaFontPanel();
    ~JCocoaFontPanel() override;

    void setCurrentFont(const QFont& font);
    QFont currentFont() const { return myFont_; }
    // Runs the dialog; true for OK.
    bool exec();

    void fontChanged(const QFont& font) override { myFont_ = font; }
    void accept() override {}
    void reject() override {}

    JNSFontPanelDelegate* delegate() const { return delegate_.get(); }

private:
    std::unique_ptr<JNSFontPanelDelegate> delegate_;
    QFont myFont_;
};
