#pragma once
// The news room's page view: a rich-text browser (no scripts, no plug-ins) whose pages come through
// the HTTPS client on a worker thread, with the transfer's progress for the window's bar. Pictures
// load only over https (at most 20 per page, 2 MiB each); nothing else the page names is fetched.
// Every address the page asks to open passes the navigation policy: allowed ones load here, a
// user's click on another web address goes to the browser, the rest is dropped. A page that answers
// with another status than 200, or cannot be reached, gives way to the local not-found page.

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QTextBrowser>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class HttpClient;

enum class NewsNavigation { Allow, OpenInBrowser, Drop };

// The policy for `address`, as a pure function of the parsed address: `originURL` exactly,
// "about:blank", an https embedded-player page (youtube.com or youtube-nocookie.com, path under
// "/embed/") and files below `resourceFolder` load here; an http or https address the user clicked
// goes to the browser; everything else is dropped.
NewsNavigation DecideNewsNavigation(const QString& address, const QString& originURL, bool userClick,
                                    const QString& resourceFolder);

// The not-found page from the template's text: its placeholders filled with the escaped texts, the
// reload link only when `originURL` is an http(s) address.
QString NotFoundPageText(const QString& templateText, const QString& originURL);

class NewsPageView : public QTextBrowser {
    Q_OBJECT
public:
    static constexpr int kMaxImages = 20;

    struct Options {
        std::function<std::unique_ptr<HttpClient>()> makeClient;  // empty: MakeHttpClient()
        QString resourceFolder;                                    // empty: the install's share folder
    };

    explicit NewsPageView(QWidget* parent = nullptr);
    NewsPageView(QWidget* parent, Options options);
    ~NewsPageView() override;

    // The window's address (its originURL): the page loads when the policy allows it.
    void loadAddress(const QString& address);
    void reloadPage();
    QString originURL() const { return originURL_; }
    // What the view shows: "page", "blank", "notfound", "file" or "" while loading.
    QString shownKind() const { return shownKind_; }
    bool isLoading() const { return loading_; }
    int imagesRequested() const { return imagesRequested_; }

    void showNotFoundPage();
    // Empties the picture cache.
    void cleanWebViewCache();

    QVariant loadResource(int type, const QUrl& name) override;

Q_SIGNALS:
    // 0..1 of the current transfer.
    void progressChanged(double fraction);
    void pageFinished(bool ok);

private:
    void clickedLink(const QUrl& url);
    void startFetch(const QString& address);
    void pageArrived(quint64 generation, long status, bool ok, const QByteArray& body);
    void imageArrived(const QUrl& url, const QImage& image);
    void stopWorkers();
    void requestImage(const QUrl& url);

    Options options_;
    QString originURL_;
    QString shownKind_;
    bool loading_ = false;
    quint64 generation_ = 0;
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    std::jthread pageWorker_;
    std::jthread imageWorker_;
    QHash<QUrl, QImage> images_;
    QSet<QUrl> requested_;
    int imagesRequested_ = 0;
    std::shared_ptr<std::mutex> imageLock_ = std::make_shared<std::mutex>();
    std::shared_ptr<std::deque<QUrl>> imageQueue_ = std::make_shared<std::deque<QUrl>>();
    // Whether the image worker still takes new entries of the queue (under imageLock_): it stops
    // taking them only when it finds the queue empty, and says so in the same hold.
    std::shared_ptr<bool> imageWorkerTakes_ = std::make_shared<bool>(false);
};
