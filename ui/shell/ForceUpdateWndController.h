#pragma once
// The forced-update window: when the stored forced-update notice applies to the running version
// the editor view opens it once it has loaded. It offers only the download page; whichever way it
// closes, the application then quits. Nothing downloaded is ever run.

#include <QDialog>

#include <functional>
#include <memory>
#include <thread>

#include "shell/FCUpdate.h"

class HtmlTextView;
class HttpClient;
class QLabel;
class QPushButton;

class ForceUpdateWndController : public QDialog {
    Q_OBJECT
public:
    struct Options {
        // Ends the application when the window closed; empty: QCoreApplication::quit.
        std::function<void()> terminate;
        // The client that loads the banner; empty: MakeHttpClient().
        std::function<std::unique_ptr<HttpClient>()> makeClient;
    };

    ForceUpdateWndController(FCUpdate notice, Options options, QWidget* parent = nullptr);
    ~ForceUpdateWndController() override;

    // Runs the window modally, then ends the application.
    void showWindow();
    // The window without its modal loop (tests); closing it still ends the application.
    void present();
    // The update button: opens the https download page (when the notice has one), then ends.
    void dismissController();

    QLabel* appNameField() const { return appNameField_; }
    QLabel* imageView() const { return imageView_; }
    HtmlTextView* titleField() const { return titleField_; }
    HtmlTextView* textView() const { return textView_; }
    QPushButton* updateBtn() const { return updateBtn_; }
    bool bannerLoaded() const { return bannerLoaded_; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void windowDidLoad();
    void finish();

    FCUpdate notice_;
    Options options_;
    bool finished_ = false;
    bool inModalLoop_ = false;
    bool bannerLoaded_ = false;
    std::jthread bannerWorker_;
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);

    QLabel* appNameField_ = nullptr;
    QLabel* imageView_ = nullptr;
    HtmlTextView* titleField_ = nullptr;
    HtmlTextView* textView_ = nullptr;
    QPushButton* updateBtn_ = nullptr;
};
