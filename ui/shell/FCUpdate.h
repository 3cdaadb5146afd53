#pragma once
// The forced-update notice the web service may send with an update check: kept in the user defaults
// under "updateinfo" (the notice's JSON) from one run to the next, read once per process, and
// deciding whether the running version must be updated before it may be used.

#include <QByteArray>
#include <QString>
#include <QStringList>

class FCUpdate {
public:
    // The process's notice, read from "updateinfo" on first use (GUI thread first; afterwards it
    // only reads, so any thread may ask).
    static const FCUpdate& ins();

    // A notice read from stored data; a damaged or missing one is empty (never forces).
    explicit FCUpdate(const QByteArray& stored);

    // The running version (AppSetting's) must update.
    bool force() const;
    bool force(const QString& runningVersion) const;

    QString version() const { return version_; }
    // The download page when it is an https address, else "".
    QString upgradeURL() const { return upgradeURL_; }
    // The banner's address when it is an https address, else "".
    QString bannerImageURLStr() const { return bannerURL_; }
    // The title as HTML for a text view: the notice's HTML when it shows any text, else the raw
    // string escaped, in the plain 15-point black face; "" without a title.
    QString title() const;
    // The message entries' HTML joined, leaving out entries that show no text; "" when none is left.
    QString message() const;

private:
    QString version_;
    QString upgradeURL_;
    QString bannerURL_;
    QString title_;
    QStringList message_;
};

// Whether the HTML shows any text (an entry that converts to nothing is left out).
bool HtmlHasText(const QString& html);
