/*
 * Turns the stored JSON notice into plain fields once, then answers from them. Parsing is
 * tolerant: a missing or mistyped field is left empty without spoiling the others, and addresses
 * are kept only if they pass IsServiceAddress. Whether title and message entries are worth showing
 * is decided later, when they are asked for, by converting their HTML to text.
 */
#include "shell/FCUpdate.h"

#include <QTextDocument>

#include "base/JsonMember.h"
#include "base/JsonReader.h"
#include "controls/AppInfo.h"
#include "shell/AppSetting.h"
#include "shell/UPParser.h"

namespace {

QString StringMember(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = FindJsonMember(object, key);
    if (value == nullptr || !value->IsString()) {
        return {};
    }
    // The explicit length keeps text after an embedded NUL character.
    return QString::fromUtf8(value->GetString(), static_cast<qsizetype>(value->GetStringLength()));
}

}  // namespace

bool HtmlHasText(const QString& html) {
    // A document that only converts: nothing in it is fetched (a plain QTextDocument loads no
    // remote resource, and only its text is looked at here).
    QTextDocument document;
    document.setHtml(html);
    // Trimming makes markup that yields only blanks or line breaks, such as "<p> </p>", count as
    // no text.
    return !document.toPlainText().trimmed().isEmpty();
}

const FCUpdate& FCUpdate::ins() {
    // Built once; a notice stored later in the run is not seen until the next start.
    static const FCUpdate notice(UserDefaults().value(QStringLiteral("updateinfo")).toByteArray());
    return notice;
}

FCUpdate::FCUpdate(const QByteArray& stored) {
    if (stored.isEmpty()) {
        return;
    }
    rapidjson::Document doc;
    if (!ParseJson(std::string_view(stored.constData(), static_cast<size_t>(stored.size())), doc).ok ||
        !doc.IsObject()) {
        return;
    }
    version_ = StringMember(doc, "version");
    const QString url = StringMember(doc, "url");
    upgradeURL_ = IsServiceAddress(url) ? url : QString();
    const QString banner = StringMember(doc, "banner");
    bannerURL_ = IsServiceAddress(banner) ? banner : QString();
    title_ = StringMember(doc, "title");
    if (const rapidjson::Value* message = FindJsonMember(doc, "message"); message != nullptr && message->IsArray()) {
        for (const rapidjson::Value& entry : message->GetArray()) {
            if (entry.IsString()) {
                message_.append(QString::fromUtf8(entry.GetString(), static_cast<qsizetype>(entry.GetStringLength())));
            }
        }
    }
}

bool FCUpdate::force() const {
    return force(AppSetting::shareSetting().shortVersion());
}

bool FCUpdate::force(const QString& runningVersion) const {
    return ForcedUpdateApplies(version_, runningVersion);
}

QString FCUpdate::title() const {
    if (title_.isEmpty()) {
        return {};
    }
    if (HtmlHasText(title_)) {
        return title_;
    }
    // Reached when the title has characters but shows none as HTML: "<br>" is escaped to
    // "&lt;br&gt;" and so appears literally.
    return QStringLiteral("<span style=\"font-size:15pt; color:#000000\">%1</span>").arg(title_.toHtmlEscaped());
}

QString FCUpdate::message() const {
    QStringList kept;
    for (const QString& entry : message_) {
        if (HtmlHasText(entry)) {
            kept.append(entry);
        }
    }
    // Entries are HTML fragments, so they are joined with nothing between them.
    return kept.join(QString());
}
