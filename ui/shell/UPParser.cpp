/*
 * Posts a signed JSON request to the web service and turns the reply into release details, a
 * forced-update notice and news items. The blocking part, initWithXMLURL, builds and signs the
 * body, sends it, parses the answer through fromReplyText and then loads the banner. Parsing only
 * fills the object; settings and the news store are written in deliver(). Addresses taken from the
 * update section are kept only if they pass IsServiceAddress, otherwise they become empty.
 */
#include "shell/UPParser.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "base/JsonMember.h"
#include "base/JsonReader.h"
#include "base/Md5.h"
#include "controls/AppInfo.h"
#include "shell/AppSetting.h"
#include "shell/HttpClient.h"
#include "shell/LADManager.h"

namespace {

// An absent member and one that is not a string both give an empty text, so callers cannot tell
// the two apart.
QString UPParserStringMember(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = FindJsonMember(object, key);
    if (value == nullptr || !value->IsString()) {
        return {};
    }
    return QString::fromUtf8(value->GetString(), static_cast<qsizetype>(value->GetStringLength()));
}

// A string or a number as text; none for any other kind.
std::optional<QString> ScalarText(const rapidjson::Value* value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->IsString()) {
        return QString::fromUtf8(value->GetString(), static_cast<qsizetype>(value->GetStringLength()));
    }
    // Integers are tried before doubles so that they keep all their digits; the unsigned branch
    // below is reached only by values above the signed 64-bit range.
    if (value->IsInt64()) {
        return QString::number(value->GetInt64());
    }
    if (value->IsUint64()) {
        return QString::number(value->GetUint64());
    }
    if (value->IsDouble()) {
        // Seventeen significant digits let any double be read back unchanged, at the price of long
        // texts: 0.1 becomes 0.10000000000000001.
        return QString::number(value->GetDouble(), 'g', 17);
    }
    return std::nullopt;
}

QList<qint64> Positions(const QString& version) {
    QList<qint64> out;
    for (const QString& part : version.split(QLatin1Char('.'))) {
        bool ok = false;
        const qint64 number = part.toLongLong(&ok);
        // A part with any non-digit suffix counts as 0 as a whole: "1.2b" reads as 1, 0 and so
        // sorts below "1.2".
        out.append(ok ? number : 0);
    }
    return out;
}

// <0, 0, >0 as a compares to b position by position.
int CompareVersions(const QString& a, const QString& b) {
    const QList<qint64> left = Positions(a);
    const QList<qint64> right = Positions(b);
    // Running to the longer length with zeros filled in makes "2" equal to "2.0", and comparing
    // numbers rather than text puts "1.10" above "1.9".
    const qsizetype count = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 l = i < left.size() ? left[i] : 0;
        const qint64 r = i < right.size() ? right[i] : 0;
        if (l != r) {
            return l < r ? -1 : 1;
        }
    }
    return 0;
}

QString RunningVersion() {
    return AppSetting::shareSetting().shortVersion();
}

}  // namespace

bool IsServiceAddress(const QString& address) {
    return IsHttpsAddress(address.toStdString());
}

bool IsNewerVersion(const QString& service, const QString& running) {
    return !service.isEmpty() && CompareVersions(service, running) > 0;
}

bool ForcedUpdateApplies(const QString& notice, const QString& running) {
    if (notice.isEmpty()) {
        return false;
    }
    // Unlike IsNewerVersion, the running version itself is included: a notice for "5.1" applies to
    // a running "5.1" and to "5.0", but not to "5.2".
    return notice == running || CompareVersions(notice, running) > 0;
}

QList<NewsEntry> ReadNewsEntries(const rapidjson::Value& news) {
    QList<NewsEntry> entries;
    if (!news.IsArray()) {
        return entries;
    }
    for (const rapidjson::Value& item : news.GetArray()) {
        if (!item.IsObject()) {
            continue;
        }
        const std::optional<QString> id = ScalarText(FindJsonMember(item, "id"));
        // Only the kind of the id is checked, so a numeric 42 is kept as "42", while an item with
        // a null, boolean, array or object id is skipped without ending the loop.
        if (!id) {
            continue;
        }
        NewsEntry entry;
        entry.id = *id;
        // A missing "ver" leaves the version unset, while one that is neither text nor number sets
        // it to an empty text.
        if (const rapidjson::Value* version = FindJsonMember(item, "ver")) {
            entry.version = ScalarText(version).value_or(QString());
        }
        if (const rapidjson::Value* tags = FindJsonMember(item, "tag"); tags != nullptr && tags->IsArray()) {
            for (const rapidjson::Value& tag : tags->GetArray()) {
                if (tag.IsString()) {
                    entry.tags.append(QString::fromUtf8(tag.GetString(), static_cast<qsizetype>(tag.GetStringLength())));
                }
            }
        }
        entry.headline = UPParserStringMember(item, "headline");
        entry.subheading = UPParserStringMember(item, "subheading");
        if (const rapidjson::Value* date = FindJsonMember(item, "Date"); date != nullptr && date->IsNumber()) {
            entry.date = date->GetDouble();
        } else {
            entry.date = UPParserStringMember(item, "Date");
        }
        entry.url = UPParserStringMember(item, "url");
        entries.append(entry);
    }
    return entries;
}

QImage LoadServiceImage(HttpClient& client, const QString& address, const std::atomic<bool>* stop) {
    if (!IsServiceAddress(address)) {
        return {};
    }
    HttpRequest request;
    request.url = address.toStdString();
    // The cap bounds the transfer itself; the limits further down bound the decoded picture, which
    // can be far larger than its compressed bytes.
    request.maxBytes = kServiceImageCap;
    const HttpReply reply = client.perform(request, stop);
    if (!reply.ok || reply.status != 200 || reply.body.empty()) {
        return {};
    }
    QByteArray bytes(reply.body.data(), static_cast<qsizetype>(reply.body.size()));
    // The buffer reads from bytes without copying them, so bytes has to outlive both the buffer
    // and the reader.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Pictures of the service are small: a huge one is refused before its pixels are allocated.
    reader.setAllocationLimit(64);
    // The product is taken in 64 bits so that large claimed sizes cannot overflow. 4000 x 4000 is
    // exactly the limit and passes; 4001 x 4000 is refused. A format that does not report its size
    // skips this test and is held by the allocation limit alone.
    if (reader.size().isValid() && static_cast<qint64>(reader.size().width()) * reader.size().height() > 16'000'000) {
        return {};
    }
    QImage image;
    if (!reader.read(&image)) {
        return {};
    }
    return image;
}

QByteArray UPParser::RequestBody(bool autoUpdate) {
    const QVariantMap params = AppSetting::shareSetting().upgradeURLParams(autoUpdate);
    return QJsonDocument(QJsonObject::fromVariantMap(params)).toJson(QJsonDocument::Compact);
}

QString UPParser::SignedAddress(const QString& address, const QByteArray& body) {
    // The digest covers the exact bytes of the body, so the same byte array must be sent
    // unchanged. The address is expected to carry no query of its own, since one is started here.
    return address + QStringLiteral("?h=") +
           QString::fromStdString(MD5HexOfNSString(std::string_view(body.constData(), static_cast<size_t>(body.size()))));
}

std::shared_ptr<UPParser> UPParser::fromReplyText(std::string_view text) {
    rapidjson::Document doc;
    if (!ParseJson(text, doc).ok || !doc.IsObject()) {
        return nullptr;
    }
    const rapidjson::Value* status = FindJsonMember(doc, "statuscode");
    // The status must be a JSON integer; the text "200" or the number 200.0 is rejected.
    if (status == nullptr || !status->IsInt64() || status->GetInt64() != 200) {
        return nullptr;
    }
    auto parser = std::make_shared<UPParser>();
    parser->parseUpgradeConfig(doc);
    return parser;
}

std::shared_ptr<UPParser> UPParser::initWithXMLURL(HttpClient& client, const QString& address, bool autoUpdate,
                                                   const std::atomic<bool>* stop) {
    if (!IsServiceAddress(address)) {
        return nullptr;
    }
    // Built once and used for both the digest and the request, so the two cannot differ.
    const QByteArray body = RequestBody(autoUpdate);
    HttpRequest request;
    request.method = "POST";
    request.url = SignedAddress(address, body).toStdString();
    request.headers = {{"Content-Type", "application/json"}};
    request.body = body.toStdString();
    request.maxBytes = kServiceReplyCap;
    const HttpReply reply = client.perform(request, stop);
    if (!reply.ok) {
        return nullptr;
    }
    std::shared_ptr<UPParser> parser = fromReplyText(reply.body);
    // A stop after the reply arrived skips the banner but still returns the parser, so callers
    // check their stop flag again.
    if (parser && !parser->bannerAddress.isEmpty() && !(stop != nullptr && stop->load())) {
        parser->banner = LoadServiceImage(client, parser->bannerAddress, stop);
    }
    return parser;
}

// Expects a fresh object, because log entries are appended to what is already there. Every section
// is optional and a section of the wrong type is passed over.
void UPParser::parseUpgradeConfig(const rapidjson::Value& reply) {
    if (const rapidjson::Value* update = FindJsonMember(reply, "update"); update != nullptr && update->IsObject()) {
        version = UPParserStringMember(*update, "version");
        date = UPParserStringMember(*update, "date");
        const QString url = UPParserStringMember(*update, "url");
        upgradeURL = IsServiceAddress(url) ? url : QString();
        releaseTitle = UPParserStringMember(*update, "title");
        const QString bannerText = UPParserStringMember(*update, "banner");
        bannerAddress = IsServiceAddress(bannerText) ? bannerText : QString();
        if (const rapidjson::Value* log = FindJsonMember(*update, "log"); log != nullptr && log->IsArray()) {
            for (const rapidjson::Value& entry : log->GetArray()) {
                if (entry.IsString() && entry.GetStringLength() > 0) {
                    updateLog.append(QString::fromUtf8(entry.GetString(), static_cast<qsizetype>(entry.GetStringLength())));
                }
            }
        }
    }
    // Evaluated outside the update section: without one the version stays empty, which never
    // counts as newer.
    foundNewVersion = IsNewerVersion(version, RunningVersion());
    if (const rapidjson::Value* force = FindJsonMember(reply, "force"); force != nullptr && force->IsObject()) {
        rapidjson::StringBuffer buffer;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        force->Accept(writer);
        forceNotice = QByteArray(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize()));
    }
    if (const rapidjson::Value* items = FindJsonMember(reply, "news"); items != nullptr && items->IsArray()) {
        news = ReadNewsEntries(*items);
    }
}

void UPParser::deliver() const {
    // An absent section leaves the stored notice or the news store untouched, whereas an empty
    // news array is still passed on as an empty list.
    if (forceNotice) {
        UserDefaults().setValue(QStringLiteral("updateinfo"), *forceNotice);
    }
    if (news) {
        LADManager::defaultManager().syncNewItems(*news);
    }
}
