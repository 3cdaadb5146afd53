#pragma once
// One update check against the web service, and the release information it answered with. The
// check runs on a worker thread; what it must leave behind (the forced-update notice in the user
// defaults, the news items in the news store) is handed to the GUI thread through deliver().

#include <QByteArray>
#include <QImage>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <string_view>

#include <rapidjson/document.h>

#include "shell/ShellServices.h"

class HttpClient;

// One news item of a reply, its members type-checked (a member of the wrong type counts as absent).
struct NewsEntry {
    QString id;                      // "id": a string or a number, as text
    std::optional<QString> version;  // "ver": a string or a number, as text; none without "ver"
    QStringList tags;                // "tag": the strings of an array
    QString headline;                // "headline"
    QString subheading;              // "subheading"
    QJsonValue date;                 // "Date": a string or a number as delivered
    QString url;                     // "url"
};

// The items of a "news" array; entries that are not objects or lack a usable "id" are left out.
QList<NewsEntry> ReadNewsEntries(const rapidjson::Value& news);

// Dotted versions: each position read as an integer (text that is not a number reads 0), missing
// positions read 0. True when `service` is greater than `running`; an empty `service` is not.
bool IsNewerVersion(const QString& service, const QString& running);
// A forced-update notice for `notice` applies to `running`: the same text, or a greater number at
// the first differing position. An empty notice version never applies.
bool ForcedUpdateApplies(const QString& notice, const QString& running);

// The reply caps of the web service's answers and pictures.
inline constexpr std::size_t kServiceReplyCap = std::size_t{1} << 20;
inline constexpr std::size_t kServiceImageCap = std::size_t{2} << 20;

// Loads a picture over https (at most kServiceImageCap bytes, decoded under an allocation limit);
// a null image when the address is not https or nothing usable arrived.
QImage LoadServiceImage(HttpClient& client, const QString& address, const std::atomic<bool>* stop = nullptr);

class UPParser : public UpdateReply {
public:
    // Runs one check: the request of AppSetting::upgradeURLParams(autoUpdate) as compact JSON, posted
    // to `address` + "?h=" + the upper-case MD5 of the body. Blocks; null when the address is not
    // https, the transfer failed or was stopped, or the reply is not a JSON object with "statuscode"
    // 200. The banner is loaded through the same client.
    static std::shared_ptr<UPParser> initWithXMLURL(HttpClient& client, const QString& address, bool autoUpdate,
                                                    const std::atomic<bool>* stop = nullptr);
    // Reads a reply's text (no banner is loaded); null as above.
    static std::shared_ptr<UPParser> fromReplyText(std::string_view text);
    // The body the check sends (compact JSON) and the address with its digest.
    static QByteArray RequestBody(bool autoUpdate);
    static QString SignedAddress(const QString& address, const QByteArray& body);

    void parseUpgradeConfig(const rapidjson::Value& reply);
    // The service's version is newer than the running one.
    bool foundNewVerion() const { return foundNewVersion; }

    // On the GUI thread: stores the forced-update notice (when the reply had one) under
    // "updateinfo" and hands the news (when the reply had them) to the news store.
    void deliver() const;

    QString date;
    QString releaseTitle;   // still HTML
    QString bannerAddress;  // https only; "" otherwise
    QImage banner;          // null when none could be loaded
    QStringList updateLog;  // HTML entries, in order
    QString upgradeURL;     // https only; "" otherwise
    std::optional<QByteArray> forceNotice;  // the pretty-printed JSON of "force"
    std::optional<QList<NewsEntry>> news;
};

// Whether an address may be used as a link or a picture source of the service: https with a host.
bool IsServiceAddress(const QString& address);
