#pragma once
// The about window: the application's name, version, release date and copyright notice, a link to
// the product's home page and a button that writes an e-mail to support. Modal while shown; closing
// it ends the run. The home link and the mail button show only when a site and a support address
// are configured.

#include <QDate>
#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class TitleColoredButton;

class LAboutWindowController : public QDialog {
    Q_OBJECT
public:
    struct Facts {
        QString name;       // empty: the application's name
        QString version;    // empty: the configured short version
        QString buildDate;  // empty: the localised build date
        std::function<QDate()> today;  // empty: the system clock
    };
    static constexpr int kContentWidth = 460;
    static constexpr int kContentHeight = 300;

    explicit LAboutWindowController(Facts facts = {}, QWidget* parent = nullptr);

    // Runs the window modally (through the kit's modal runner) over `main`.
    void showWindow(QWidget* main);
    void cancel();
    void onClickAppHomeButton();
    void onSendFeedback();

    // The copyright year: this year, but never before 2021.
    static int copyrightYear(const QDate& today);
    // `format` with its first "%@" replaced by `value`; a format without one is shown alone.
    static QString fillPlaceholder(const QString& format, const QString& value);

    QLabel* appIcon() const { return appIcon_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* versionLabel() const { return versionLabel_; }
    QLabel* buildDateLabel() const { return buildDateLabel_; }
    QLabel* dotImageView() const { return dotImageView_; }
    QLabel* copyrightLabel() const { return copyrightLabel_; }
    QLabel* visitLabel() const { return visitLabel_; }
    TitleColoredButton* homeBtn() const { return homeBtn_; }
    TitleColoredButton* feedbackButton() const { return feedbackButton_; }
    QLabel* aboutContent() const { return aboutContent_; }

private:
    void windowDidLoad();
    void setup();

    Facts facts_;
    QLabel* appIcon_;
    QLabel* titleLabel_;
    QLabel* versionLabel_;
    QLabel* buildDateLabel_;
    QLabel* dotImageView_;
    QLabel* copyrightLabel_;
    QLabel* visitLabel_;
    TitleColoredButton* homeBtn_;
    TitleColoredButton* feedbackButton_;
    QLabel* aboutContent_;
};

// Shows the about window over `main` and returns when it was closed.
void showAboutWindow(QWidget* main, LAboutWindowController::Facts facts = {});
