#pragma once
// The update window: opened by the check-for-updates command it runs a check behind a simulated
// progress bar and then shows the new version with its release notes and an Update button (which
// only opens the download page), or says that the running version is current; opened by the
// automatic check it shows the result handed in. The check runs on a worker thread the window owns
// and joins; results come back by queued calls, and a closed window is simply not updated.

#include <QDialog>
#include <QPointer>
#include <QTextBrowser>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "shell/UPParser.h"

class HttpClient;
class QLabel;
class QProgressBar;
class QPushButton;

// A read-only rich-text view that never loads a resource (no image, no style sheet, local or
// remote); its https links go to the browser through the opener with `linkTag`.
class HtmlTextView : public QTextBrowser {
    Q_OBJECT
public:
    explicit HtmlTextView(QWidget* parent = nullptr, QString linkTag = QString());
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QString linkTag_;
};

// The button widened to fit a title `titleWidth` wide: when the title is wider than the button,
// it becomes titleWidth + 10 wide, centred on the reference's centre; y and height stay.
QRect FitButtonToTitle(const QRect& button, int titleWidth, const QRect& reference);

class UpgradeWindowController : public QDialog {
    Q_OBJECT
public:
    enum class State { None, Checking, Available, UpToDate };

    struct Options {
        // Waits between two steps of the bar (150 ms); returns early when `stop` becomes true.
        // Tests give a clock of their own.
        std::function<void(int ms, const std::atomic<bool>& stop)> sleep;
        // The client of the check; empty: MakeHttpClient().
        std::function<std::unique_ptr<HttpClient>()> makeClient;
    };

    explicit UpgradeWindowController(QWidget* parent = nullptr);
    UpgradeWindowController(QWidget* parent, Options options);
    ~UpgradeWindowController() override;

    void setUpgradeInfoURLStr(const QString& address) { upgradeInfoURLStr_ = address; }
    QString upgradeInfoURLStr() const { return upgradeInfoURLStr_; }

    // Runs the check in the window, modally; returns when the window closed.
    void showUpgradeWindow();
    // Shows a handed-in result, modally; returns when the window closed.
    void showUpgradeWindowNoProgress(std::shared_ptr<const UPParser> info);
    // The same without the modal loop (the window is shown; tests and the modal forms use them).
    void startChecking();
    void presentResult(std::shared_ptr<const UPParser> info);

    // Actions of the three buttons.
    void cancelChecking();
    void onOKClicked();
    void upgradeAction();

    State state() const { return state_; }
    bool exitWhileChecking() const { return exitWhileChecking_->load(); }
    // The worker ended (or none was started).
    bool workerFinished() const { return workerDone_->load(); }
    std::shared_ptr<const UPParser> upgradeInfo() const { return upgradeInfo_; }
    // The bar's values in the order they were set.
    const QList<int>& progressHistory() const { return progressHistory_; }

    QWidget* upgradeContentView() const { return upgradeContentView_; }
    QProgressBar* progressIndicator() const { return progressIndicator_; }
    QLabel* hintCheckUpdatesField() const { return hintCheckUpdatesField_; }
    QLabel* hintWaitField() const { return hintWaitField_; }
    QPushButton* cancelProgressBtn() const { return cancelProgressBtn_; }
    QLabel* haveNewVersionTitleLabel() const { return haveNewVersionTitleLabel_; }
    HtmlTextView* releaseNoteLabel1() const { return releaseNoteLabel1_; }
    HtmlTextView* whatsNewFiled1() const { return whatsNewFiled1_; }
    QPushButton* downloadNowBtn() const { return downloadNowBtn_; }
    QLabel* upToDateLabel() const { return upToDateLabel_; }
    HtmlTextView* releaseNoteLabel2() const { return releaseNoteLabel2_; }
    HtmlTextView* whatsNewFiled2() const { return whatsNewFiled2_; }
    QPushButton* learMoreBtn() const { return learMoreBtn_; }
    QLabel* iconImageView() const { return iconImageView_; }
    QLabel* nameLabel() const { return nameLabel_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void showStateView(QWidget* view);
    void showNewVersionFound();
    void showNoNewVersion();
    void setProgress(int value);
    void checkFailed();
    void updateLocalizationDetail();
    void stopWorker();

    Options options_;
    QString upgradeInfoURLStr_;
    std::shared_ptr<const UPParser> upgradeInfo_;
    State state_ = State::None;
    QList<int> progressHistory_;
    std::shared_ptr<std::atomic<bool>> exitWhileChecking_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> workerDone_ = std::make_shared<std::atomic<bool>>(true);
    std::jthread worker_;

    QLabel* nameLabel_ = nullptr;
    QLabel* iconImageView_ = nullptr;
    QWidget* upgradeContentView_ = nullptr;
    QWidget* progressView_ = nullptr;
    QProgressBar* progressIndicator_ = nullptr;
    QLabel* hintCheckUpdatesField_ = nullptr;
    QLabel* hintWaitField_ = nullptr;
    QPushButton* cancelProgressBtn_ = nullptr;
    QWidget* upgradeAvailableView_ = nullptr;
    QLabel* haveNewVersionTitleLabel_ = nullptr;
    HtmlTextView* releaseNoteLabel1_ = nullptr;
    HtmlTextView* whatsNewFiled1_ = nullptr;
    QPushButton* downloadNowBtn_ = nullptr;
    QWidget* noUpgradeFoundView_ = nullptr;
    QLabel* upToDateLabel_ = nullptr;
    HtmlTextView* releaseNoteLabel2_ = nullptr;
    HtmlTextView* whatsNewFiled2_ = nullptr;
    QPushButton* learMoreBtn_ = nullptr;
};
