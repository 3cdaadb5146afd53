#pragma once
// The colour dialog that answers a value: a colour chooser with OK and Cancel under it, run modally.
// Callers create a JCocoaColorPanel, set the starting colour, run exec() and, on true, read
// currentColor(). While the dialog runs every change of the colour reaches the dialog helper (the
// panel object), so it holds the latest colour even when the dialog is cancelled.
//
// Every colour question of the program goes through the one chooser seam (CurrentColorChooser),
// which tests replace to answer as a person would.

#include <QColor>
#include <QObject>
#include <memory>
#include <optional>

#include "controls/ModalPanelDelegate.h"

class QColorDialog;
class QWidget;

// The dialog helper side of the colour dialog.
class JCocoaColorDialogHelper {
public:
    virtual ~JCocoaColorDialogHelper() = default;
    virtual void currentColorChanged(const QColor& color) = 0;
    virtual void accept() = 0;
    virtual void reject() = 0;
};

class JNSColorPanelDelegate : public ModalPanelDelegate {
    Q_OBJECT
public:
    JNSColorPanelDelegate();
    ~JNSColorPanelDelegate() override;

    // `helper` is not owned.
    void setDialogHelper(JCocoaColorDialogHelper* helper);
    QColorDialog* colorPanel() const { return colorPanel_; }

    void onOkClicked() override;
    void onCancelClicked() override;
    // Passes the panel's colour to the dialog helper.
    void updateColor();

protected:
    void closedWithoutButton() override;
    void helperAccept() override;
    void helperReject() override;

private:
    // Owned by the panel window.
    QColorDialog* colorPanel_;
    JCocoaColorDialogHelper* helper_ = nullptr;
};

class JCocoaColorPanel : public JCocoaColorDialogHelper {
public:
    JCocoaColorPanel();
    ~JCocoaColorPanel() override;

    // Sets the colour shown; below full opacity the opacity control is shown too.
    void setCurrentColor(const QColor& color);
    QColor currentColor() const { return myColor_; }
    // Runs the dialog; true for OK.
    bool exec();

    void currentColorChanged(const QColor& color) override { myColor_ = color; }
    void accept() override {}
    void reject() override {}

    JNSColorPanelDelegate* delegate() const { return delegate_.get(); }

private:
    std::unique_ptr<JNSColorPanelDelegate> delegate_;
    QColor myColor_;
};

// The seam every colour question goes through.
class ColorChooser {
public:
    virtual ~ColorChooser() = default;
    // The colour the person chose starting from `start`, as RGB; none when they cancelled.
    virtual std::optional<QColor> chooseColor(const QColor& start) = 0;
};

// The chooser in use (the colour dialog unless another was installed). Not owned.
ColorChooser& CurrentColorChooser();
// Installs `chooser` (null: the colour dialog again) and answers the one it replaces (null for the
// colour dialog).
ColorChooser* InstallColorChooser(ColorChooser* chooser);
