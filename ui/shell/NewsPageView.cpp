#include "shell/NewsPageView.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTextDocument>
#include <QUrl>

#include "controls/WebLinks.h"
#include "platform/AppFolders.h"
#include "shell/HttpClient.h"
#include "shell/UPParser.h"
#include "util/DNLogger.h"
#include "util/Localize.h"

namespace {

constexpr std::size_t kPageCap = std::size_t{1} << 20;

bool IsEmbedPlayer(const QUrl& url) {
    if (url.scheme() != QLatin1String("https")) {
        return false;
    }
    const QString host = url.host().toLower();
    const auto on = [&host](const QString& domain) { return host == domain || host.endsWith(QLatin1Char('.') + domain); };
    if (!on(QStringLiteral("youtube.com")) && !on(QStringLiteral("youtube-nocookie.com"))) {
        return false;
    }
    return url.path().startsWith(QStringLiteral("/embed/"));
}

bool IsBelow(const QString& file, const QString& folder) {
    if (folder.isEmpty()) {
        return false;
    }
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString path = QFileInfo(file).canonicalFilePath();
    return !root.isEmpty() && !path.isEmpty() && path.startsWith(root + QLatin1Char('/'));
}

QString DefaultResourceFolder() {
    return QString::fromStdString(ResourceFolder(InstallPrefix()));
}

}  // namespace

NewsNavigation DecideNewsNavigation(const QString& address, const QString& originURL, bool userClick,
                                    const QString& resourceFolder) {
    if (!address.isEmpty() && address == originURL) {
        return NewsNavigation::Allow;
    }
    if (address == QLatin1String("about:blank")) {
        return NewsNavigation::Allow;
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) {
        return NewsNavigation::Drop;
    }
    if (IsEmbedPlayer(url)) {
        return NewsNavigation::Allow;
    }
    if (url.isLocalFile() && IsBelow(url.toLocalFile(), resourceFolder)) {
        return NewsNavigation::Allow;
    }
    const QString scheme = url.scheme();
    if (userClick && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !url.host().isEmpty()) {
        return NewsNavigation::OpenInBrowser;
    }
    return NewsNavigation::Drop;
}

QString NotFoundPageText(const QString& templateText, const QString& originURL) {
    const QUrl origin(originURL);
    const bool web = origin.isValid() && !origin.host().isEmpty() &&
                     (origin.scheme() == QLatin1String("https") || origin.scheme() == QLatin1String("http"));
    QString text = templateText;
    text.replace(QStringLiteral("IMG_RESOURCES"), QStringLiteral("notfound.png"));
    text.replace(QStringLiteral("NOT_FOUND_BOLD_TITLE"), LocalizedString(QStringLiteral("Something is wrong")).toHtmlEscaped());
    text.replace(QStringLiteral("NOT_FOUND_DESC_LINE1"),
                 LocalizedString(QStringLiteral("This page cannot be opened successfully. It may caused by disconnected "
                                                "network or wrong page address."))
                     .toHtmlEscaped());
    text.replace(QStringLiteral("NOT_FOUND_DESC_LINE2"),
                 LocalizedString(QStringLiteral("Please check the network settings or")).toHtmlEscaped());
    text.replace(QStringLiteral("NOT_FOUND_RELOAD_TITLE"), LocalizedString(QStringLiteral("Reload")).toHtmlEscaped());
    text.replace(QStringLiteral("NOT_FOUND_RELOAD_PAGE_LINK"),
                 web ? QString::fromLatin1(origin.toEncoded()).toHtmlEscaped() : QString());
    return text;
}

NewsPageView::NewsPageView(QWidget* parent) : NewsPageView(parent, Options()) {}

NewsPageView::NewsPageView(QWidget* parent, Options options) : QTextBrowser(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("NewsPageView"));
    if (!options_.makeClient) {
        options_.makeClient = [] { return MakeHttpClient(); };
    }
    if (options_.resourceFolder.isEmpty()) {
        options_.resourceFolder = DefaultResourceFolder();
    }
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    connect(this, &QTextBrowser::anchorClicked, this, &NewsPageView::clickedLink);
}

NewsPageView::~NewsPageView() {
    stopWorkers();
}

void NewsPageView::stopWorkers() {
    stop_->store(true);
    if (pageWorker_.joinable()) {
        pageWorker_.join();
    }
    if (imageWorker_.joinable()) {
        imageWorker_.join();
    }
    stop_ = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard<std::mutex> hold(*imageLock_);
        imageQueue_->clear();
    }
}

void NewsPageView::clickedLink(const QUrl& url) {
    const QString address = url.toString(QUrl::FullyEncoded);
    switch (DecideNewsNavigation(address, originURL_, true, options_.resourceFolder)) {
    case NewsNavigation::Allow:
        loadAddress(address);
        break;
    case NewsNavigation::OpenInBrowser:
        OpenLinkClick(address, QStringLiteral("adui"));
        break;
    case NewsNavigation::Drop:
        break;
    }
}

void NewsPageView::loadAddress(const QString& address) {
    originURL_ = address;
    reloadPage();
}

void NewsPageView::reloadPage() {
    stopWorkers();
    ++generation_;
    requested_.clear();
    imagesRequested_ = 0;
    loading_ = false;
    shownKind_.clear();
    const QString address = originURL_;
    if (address.isEmpty() || address == QLatin1String("about:blank")) {
        setHtml(QString());
        shownKind_ = QStringLiteral("blank");
        Q_EMIT pageFinished(true);
        return;
    }
    const QUrl url(address, QUrl::StrictMode);
    if (url.isLocalFile()) {
        QFile file(url.toLocalFile());
        if (DecideNewsNavigation(address, QString(), false, options_.resourceFolder) == NewsNavigation::Allow &&
            file.open(QIODevice::ReadOnly)) {
            document()->setBaseUrl(url);
            setHtml(QString::fromUtf8(file.read(qint64{kPageCap})));
            shownKind_ = QStringLiteral("file");
            Q_EMIT pageFinished(true);
        } else {
            showNotFoundPage();
        }
        return;
    }
    if (!IsServiceAddress(address)) {
        // Pages come only over https.
        showNotFoundPage();
        return;
    }
    startFetch(address);
}

void NewsPageView::startFetch(const QString& address) {
    loading_ = true;
    Q_EMIT progressChanged(0.0);
    const QPointer<NewsPageView> guard(this);
    const std::shared_ptr<std::atomic<bool>> stop = stop_;
    std::unique_ptr<HttpClient> client = options_.makeClient();
    const quint64 generation = generation_;
    pageWorker_ = std::jthread([guard, stop, generation, address, client = std::move(client)] {
        if (!client) {
            return;
        }
        HttpRequest request;
        request.url = address.toStdString();
        request.maxBytes = kPageCap;
        double last = -1;
        const HttpReply reply = client->perform(request, stop.get(), [&](std::size_t received, std::size_t total) {
            if (total == 0) {
                return;
            }
            const double fraction = std::min(1.0, static_cast<double>(received) / static_cast<double>(total));
            if (fraction - last < 0.05 && fraction < 1.0) {
                return;
            }
            last = fraction;
            QMetaObject::invokeMethod(
                qApp,
                [guard, fraction, generation] {
                    if (guard && guard->generation_ == generation) {
                        Q_EMIT guard->progressChanged(fraction);
                    }
                },
                Qt::QueuedConnection);
        });
        if (stop->load()) {
            return;
        }
        const QByteArray body(reply.body.data(), static_cast<qsizetype>(reply.body.size()));
        QMetaObject::invokeMethod(
            qApp,
            [guard, generation, status = reply.status, ok = reply.ok, body] {
                if (guard) {
                    guard->pageArrived(generation, status, ok, body);
                }
            },
            Qt::QueuedConnection);
    });
}

void NewsPageView::pageArrived(quint64 generation, long status, bool ok, const QByteArray& body) {
    if (generation != generation_) {
        return;
    }
    loading_ = false;
    Q_EMIT progressChanged(1.0);
    if (!ok || status != 200) {
        showNotFoundPage();
        Q_EMIT pageFinished(false);
        return;
    }
    document()->setBaseUrl(QUrl(originURL_));
    setHtml(QString::fromUtf8(body));
    shownKind_ = QStringLiteral("page");
    DNRoughLog("---------->navigation finished : %s", originURL_.toUtf8().constData());
    Q_EMIT pageFinished(true);
}

void NewsPageView::showNotFoundPage() {
    const QString folder = options_.resourceFolder + QStringLiteral("/newsroom");
    QFile file(folder + QStringLiteral("/404.html"));
    if (!file.open(QIODevice::ReadOnly)) {
        return;  // without the template the view keeps what it showed
    }
    const QString text = NotFoundPageText(QString::fromUtf8(file.readAll()), originURL_);
    document()->setBaseUrl(QUrl::fromLocalFile(folder + QLatin1Char('/')));
    setHtml(text);
    shownKind_ = QStringLiteral("notfound");
}

void NewsPageView::cleanWebViewCache() {
    images_.clear();
    requested_.clear();
}

QVariant NewsPageView::loadResource(int type, const QUrl& name) {
    if (type != QTextDocument::ImageResource) {
        return {};  // style sheets and the rest are never fetched
    }
    const QUrl url = document()->baseUrl().resolved(name);
    if (url.isLocalFile()) {
        // Only the program's own pictures (the not-found page's).
        if (IsBelow(url.toLocalFile(), options_.resourceFolder)) {
            QImage image(url.toLocalFile());
            if (!image.isNull()) {
                return image;
            }
        }
        return {};
    }
    if (const auto found = images_.constFind(url); found != images_.constEnd()) {
        return found.value();
    }
    if (url.scheme() == QLatin1String("https") && !requested_.contains(url) && imagesRequested_ < kMaxImages) {
        requestImage(url);
    }
    return {};
}

void NewsPageView::requestImage(const QUrl& url) {
    requested_.insert(url);
    ++imagesRequested_;
    {
        // A worker that still takes entries fetches this one too; otherwise it has ended (or is
        // ending, with nothing left to fetch) and a new one starts.
        std::lock_guard<std::mutex> hold(*imageLock_);
        imageQueue_->push_back(url);
        if (*imageWorkerTakes_) {
            return;
        }
        *imageWorkerTakes_ = true;
    }
    if (imageWorker_.joinable()) {
        imageWorker_.join();  // never waits on a fetch: that worker found its queue empty
    }
    const QPointer<NewsPageView> guard(this);
    const std::shared_ptr<std::atomic<bool>> stop = stop_;
    const std::shared_ptr<std::mutex> lock = imageLock_;
    const std::shared_ptr<std::deque<QUrl>> queue = imageQueue_;
    const std::shared_ptr<bool> takes = imageWorkerTakes_;
    std::unique_ptr<HttpClient> client = options_.makeClient();
    imageWorker_ = std::jthread([guard, stop, lock, queue, takes, client = std::move(client)] {
        while (true) {
            QUrl next;
            {
                std::lock_guard<std::mutex> hold(*lock);
                if (!client || stop->load() || queue->empty()) {
                    *takes = false;
                    return;
                }
                next = queue->front();
            }
            const QImage image = LoadServiceImage(*client, next.toString(QUrl::FullyEncoded), stop.get());
            {
                std::lock_guard<std::mutex> hold(*lock);
                if (!queue->empty()) {
                    queue->pop_front();
                }
            }
            if (!image.isNull() && !stop->load()) {
                QMetaObject::invokeMethod(
                    qApp,
                    [guard, next, image] {
                        if (guard) {
                            guard->imageArrived(next, image);
                        }
                    },
                    Qt::QueuedConnection);
            }
        }
    });
}

void NewsPageView::imageArrived(const QUrl& url, const QImage& image) {
    images_.insert(url, image);
    document()->addResource(QTextDocument::ImageResource, url, image);
    document()->markContentsDirty(0, document()->characterCount());
    viewport()->update();
}
