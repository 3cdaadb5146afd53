#pragma once
// The program's alert panel: an optional icon, a bold message, a smaller informative text (plain,
// rich or HTML), an optional accessory widget and a row of buttons. Answers are 1000 plus the index
// of the added button pressed; the built-in "OK" (shown when no button was added) answers 0. The
// first added button (or "OK") answers to Return; nothing answers to Escape. Run it application-
// modally with runModal(), or as a sheet on a window. Laid out once, when first shown.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "app/AlertService.h"
#include "controls/AlertLayout.h"

class QLabel;
class QPushButton;
class QTextEdit;
class QVariantAnimation;

class CNAlert : public QDialog {
    Q_OBJECT
public:
    explicit CNAlert(QWidget* parent = nullptr);
    ~CNAlert() override;

    QPixmap icon() const;
    void setIcon(const QPixmap& icon);

    // The button is owned by the panel.
    QPushButton* addButtonWithTitle(const QString& title);
    const std::vector<QPushButton*>& buttons() const { return buttons_; }
    QPushButton* defaultButton() const { return defaultButton_; }

    void setMessageText(const QString& text);
    void setMessageText(const QString& text, bool containsHtml);
    void setMessageRichText(const QString& html);  // kept as given
    void setInformativeText(const QString& text);
    void setInformativeText(const QString& text, bool containsHtml);
    void setInformativeRichText(const QString& html);
    // A localised format with %1, %2, ... filled by `arguments`, each HTML-escaped.
    static QString HtmlWithArguments(const QString& format, const QStringList& arguments);

    // The panel owns the view; a previous one is deleted.
    void setAccessoryView(QWidget* view);
    QWidget* accessoryView() const { return accessory_; }
    unsigned alertStyle() const { return alertStyle_; }
    void setAlertStyle(unsigned style) { alertStyle_ = style; }

    // Runs application-modally; answers the code of the button pressed.
    int runModal();
    // Shows the panel as a sheet on `window` and hands the code to `completion` when a button is
    // pressed (no fade). From this call on the window owns the panel, which deletes itself when the
    // sheet ends: make it with new and keep no other owner.
    void beginSheetModalForWindow(QWidget* window, std::function<void(int)> completion);
    void beginSheetModalForWindow(QWidget* window, std::function<void(CNAlert*, int, void*)> didEnd, void* context);

    int code() const { return code_; }
    QWidget* baseWindow() const { return baseWindow_; }
    QWidget* curKeyWindow() const { return curKeyWindow_; }

    // Layout once; the texts' width available.
    void layout();
    void setupContentIfNeeded();
    double contentWidth() const;
    const AlertLayoutResult& lastLayout() const { return layout_; }
    QTextEdit* messageView() const { return messageView_; }
    QTextEdit* informationView() const { return informationView_; }
    QLabel* iconView() const { return iconView_; }

    // The action of every button of the panel.
    void selectButton(QPushButton* button);
    // The height of `text` in `font` wrapped at `width`.
    static double heightForString(const QString& text, const QFont& font, double width);

protected:
    void keyPressEvent(QKeyEvent* event) override;

public Q_SLOTS:
    void reject() override;

private:
    QPushButton* createButtonWithTitle(const QString& title, bool isKeyButton);
    static double sizeToFitButton(QPushButton* button);
    void setTextContent(QTextEdit* view, const QString& html);
    void endModal(int code);

    QLabel* iconView_ = nullptr;          // owned by the panel
    QTextEdit* messageView_ = nullptr;    // owned by the panel
    QTextEdit* informationView_ = nullptr;  // owned by the panel
    QWidget* accessory_ = nullptr;        // owned by the panel
    QPushButton* defaultButton_ = nullptr;  // owned by the panel
    std::vector<QPushButton*> buttons_;   // owned by the panel
    bool messageShown_ = false;
    bool informativeShown_ = false;
    bool needsLayout_ = true;
    bool sheet_ = false;
    unsigned alertStyle_ = 0;
    int code_ = 0;
    QPointer<QWidget> baseWindow_;
    QPointer<QWidget> curKeyWindow_;
    QPointer<QVariantAnimation> fade_;
    std::function<void(int)> completion_;
    AlertLayoutResult layout_;
};

// Presses the alert's localised "No" or "Cancel" button (the first one), else its last added
// button, then serves events for 0.25 s. An alert without added buttons is left alone.
void CNAlertSelectCancelButton(CNAlert* alert);

// The engine's questions, asked with the alert panel.
class CNAlertService : public AlertService {
public:
    int RunModal(const std::string& text, const std::vector<std::string>& buttons) override;
};
