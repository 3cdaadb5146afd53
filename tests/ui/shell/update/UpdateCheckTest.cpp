// The update check over a local HTTPS server: the signed JSON request, the reply's reading, the
// forced-update notice and the client's refusals (untrusted or wrong certificate, plain http, no
// answer, an oversized reply).

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>

#include "UpdateTestFixture.h"
#include "controls/AppInfo.h"
#include "shell/CurlHttpClient.h"
#include "shell/FCUpdate.h"
#include "shell/UPParser.h"

namespace {

// These tests pin the update check from the bare version comparison up to the stored notice. Most
// of them set a canned reply on the fixture's server, call UPParser::initWithXMLURL and look at
// the parser it returns, a null pointer meaning that there was no usable answer. A later setReply
// for the same path takes the place of the earlier one, so the order of calls within a test
// matters. deliver() is a separate step that puts a forced notice into the user defaults, from
// where FCUpdate reads the raw bytes.
TEST(UpdateVersions, NewerAndForcedFollowTheDottedRules) {
    struct Case {
        const char* service;
        const char* running;
        bool newer;
    };
    // Parts compare as numbers: 5.10 is newer than 5.9, though as text it would sort before it. A
    // part that is no number counts as 0, so x.1 beats 0.0 but only equals 0.1. A trailing zero
    // adds nothing, and an empty service version is not newer.
    const Case newer[] = {{"5.3", "5.2.9", true}, {"4.9", "5.0", false}, {"5.2.0", "5.2", false},
                          {"5.2", "5.2", false},  {"", "5.2", false},    {"5.10", "5.9", true},
                          {"x.1", "0.0", true},   {"x.1", "0.1", false}};
    for (const Case& c : newer) {
        EXPECT_EQ(IsNewerVersion(QString::fromUtf8(c.service), QString::fromUtf8(c.running)), c.newer)
            << c.service << " against " << c.running;
    }
    // Here the `newer` member holds the expected answer of ForcedUpdateApplies. A notice forces
    // when its version is newer or is the same text as the running one. 3.1.0 against 3.1 is equal
    // in number but not in text, so it does not force, and neither does x.1 against 0.1.
    const Case forced[] = {{"5.2", "5.2", true},   {"3.1.0", "3.1", false}, {"5.1", "5.2", false},
                           {"", "5.2", false},     {"5.3", "5.2.9", true},  {"x.1", "0.1", false}};
    for (const Case& c : forced) {
        EXPECT_EQ(ForcedUpdateApplies(QString::fromUtf8(c.service), QString::fromUtf8(c.running)), c.newer)
            << "notice " << c.service << " while " << c.running << " runs";
    }
}

class UpdateCheckTest : public UpdateServerFixture {};

TEST_F(UpdateCheckTest, SendsSignedCompactJsonAndReadsTheRelease) {
    // The banner address is spliced in at run time because it points at the running server. The
    // log mixes in an empty string and a number to show what the reader drops.
    server->setReply(QStringLiteral("/r/ms.php"), {200, ReplyText(R"({"statuscode":200,"update":{"version":"5.3",
        "date":"2026-12-01","url":"https://example.invalid/dl","title":"<b>Big</b> release",
        "banner":")" + server->url(QStringLiteral("/banner.png")).toStdString() + R"(",
        "log":["<p>first</p>","","<p>second</p>",7]}})")});
    server->setReply(QStringLiteral("/banner.png"), {200, PngBytes(QSize(8, 6), Qt::red), QStringLiteral("image/png")});

    CurlHttpClient client(DefaultCurlHttpOptions());
    const std::shared_ptr<UPParser> parser = UPParser::initWithXMLURL(client, serviceURL(), false);
    ASSERT_TRUE(parser);
    // 5.3 is compared with the running version 5.2.9, which the fixture sets.
    EXPECT_TRUE(parser->foundNewVerion());
    EXPECT_EQ(parser->version, QStringLiteral("5.3"));
    EXPECT_EQ(parser->date, QStringLiteral("2026-12-01"));
    EXPECT_EQ(parser->upgradeURL, QStringLiteral("https://example.invalid/dl"));
    EXPECT_EQ(parser->releaseTitle, QStringLiteral("<b>Big</b> release"));
    // Four log entries become two: the empty string and the 7 are left out, and the order of the
    // rest is kept.
    EXPECT_EQ(parser->updateLog, QStringList({QStringLiteral("<p>first</p>"), QStringLiteral("<p>second</p>")}));
    // The banner is already decoded when initWithXMLURL returns, so no event loop has to run
    // before this check.
    EXPECT_EQ(parser->banner.size(), QSize(8, 6));

    const QList<fwtest::RecordedRequest> requests = server->requests();
    // A fatal check, because both entries are indexed below: first the check itself, then the
    // banner.
    ASSERT_EQ(requests.size(), 2);
    const fwtest::RecordedRequest& check = requests[0];
    EXPECT_EQ(check.method, QStringLiteral("POST"));
    EXPECT_EQ(check.contentType, QStringLiteral("application/json"));
    // The digest covers exactly the bytes sent, and the body has no white space.
    const QByteArray digest = QCryptographicHash::hash(check.body, QCryptographicHash::Md5).toHex().toUpper();
    // The recorded path keeps its query, while replies are registered under the bare path. The
    // digest is written as upper-case hex, so a lower-case one would fail here.
    EXPECT_EQ(check.path, QStringLiteral("/r/ms.php?h=") + QString::fromLatin1(digest));
    // Qt writes object keys in sorted order, so parsing and writing again gives the same bytes
    // only if the body was compact and sorted to begin with.
    EXPECT_EQ(QJsonDocument::fromJson(check.body).toJson(QJsonDocument::Compact), check.body);
    const QJsonObject body = QJsonDocument::fromJson(check.body).object();
    EXPECT_EQ(body.value(QStringLiteral("ev")).toString(), QStringLiteral("msupdate"));
    EXPECT_EQ(body.value(QStringLiteral("cvs")).toString(), QStringLiteral("5.2.9"));
    EXPECT_EQ(body.value(QStringLiteral("an")).toString(), AppCode());
    EXPECT_FALSE(body.contains(QStringLiteral("news")));
    EXPECT_EQ(requests[1].method, QStringLiteral("GET"));
}

TEST_F(UpdateCheckTest, NoAnswerWithoutStatus200OrAnObject) {
    // The first three replies offer 9.0, which would count as newer, so only the status can turn
    // them down: a 500, a missing one and a 200 given as a string. The others are an array at the
    // top level, JSON that is cut off and an empty body.
    const char* replies[] = {
        R"({"statuscode":500,"update":{"version":"9.0"}})",
        R"({"update":{"version":"9.0"}})",
        R"({"statuscode":"200","update":{"version":"9.0"}})",
        R"([{"statuscode":200}])",
        R"({"statuscode":200,"update":)",
        "",
    };
    CurlHttpClient client(DefaultCurlHttpOptions());
    for (const char* reply : replies) {
        server->setReply(QStringLiteral("/r/ms.php"), {200, QByteArray(reply)});
        EXPECT_FALSE(UPParser::initWithXMLURL(client, serviceURL(), false)) << reply;
    }
    // The HTTP status does not decide; the reply's own status does.
    server->setReply(QStringLiteral("/r/ms.php"), {503, QByteArray(R"({"statuscode":200,"update":{"version":"1.0"}})")});
    const std::shared_ptr<UPParser> parser = UPParser::initWithXMLURL(client, serviceURL(), false);
    ASSERT_TRUE(parser);
    // An older release still gives a parser. "Nothing new" and "no answer" are thus different
    // results, and callers have to test the pointer first.
    EXPECT_FALSE(parser->foundNewVerion());
}

TEST_F(UpdateCheckTest, TheClientRefusesUntrustedPeersPlainHttpSilenceAndOversizedReplies) {
    server->setReply(QStringLiteral("/r/ms.php"), {200, QByteArray(R"({"statuscode":200,"update":{"version":"9.0"}})")});
    server->setReply(QStringLiteral("/slow"), {200, {}, QStringLiteral("text/plain"), true});
    server->setReply(QStringLiteral("/big"), {200, QByteArray(2 << 20, 'x'), QStringLiteral("text/plain")});

    CurlHttpOptions options = DefaultCurlHttpOptions();
    {
        // The same reply is accepted over a trusted connection first, so the nulls that follow
        // come from the connection and not from the reply.
        CurlHttpClient trusted(options);
        ASSERT_TRUE(UPParser::initWithXMLURL(trusted, serviceURL(), false)) << "the trusted road works";
    }
    // Taken after the good request, so that any request which gets through in the refused cases
    // shows up as a higher count.
    const qsizetype before = server->requests().size();

    CurlHttpOptions untrusted = options;
    untrusted.caFile = server->otherCaFile();
    CurlHttpClient stranger(untrusted);
    EXPECT_FALSE(UPParser::initWithXMLURL(stranger, serviceURL(), false)) << "a certificate of another CA";

    CurlHttpClient client(options);
    // Only the host changes. The certificate still comes from the trusted CA, so it is the check
    // of the host name that has to fail.
    const QString wrongHost = QStringLiteral("https://127.0.0.1:%1/r/ms.php").arg(server->port());
    EXPECT_FALSE(UPParser::initWithXMLURL(client, wrongHost, false)) << "a certificate for another host name";

    const QString plain = QStringLiteral("http://localhost:%1/r/ms.php").arg(server->port());
    EXPECT_FALSE(UPParser::initWithXMLURL(client, plain, false));
    // The parser's null alone would not show who refused plain http. Calling the client directly
    // shows that it does so itself.
    HttpRequest request;
    request.url = plain.toStdString();
    EXPECT_FALSE(client.perform(request).ok);
    EXPECT_EQ(server->requests().size(), before) << "neither the refused peers nor plain http reached the server";

    const auto started = std::chrono::steady_clock::now();
    request.url = server->url(QStringLiteral("/slow")).toStdString();
    const HttpReply slow = client.perform(request);
    EXPECT_FALSE(slow.ok);
    // The fixture's total time-out is 1500 ms, and the wider bound leaves room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "the total time-out ends it";

    request.url = server->url(QStringLiteral("/big")).toStdString();
    // The cap travels with the request, not with the client. The body of 2 << 20 bytes, 2 MiB, is
    // above it.
    request.maxBytes = kServiceReplyCap;
    const HttpReply big = client.perform(request);
    EXPECT_FALSE(big.ok);
    // Going over the cap yields no partial body, so a caller cannot take a cut-off reply for a
    // whole one.
    EXPECT_TRUE(big.body.empty());
    // This reply is well-formed and has status 200, so neither the parse nor the status explains
    // the null.
    server->setReply(QStringLiteral("/r/ms.php"), {200, QByteArray(R"({"statuscode":200,"pad":")") +
                                                            QByteArray(2 << 20, 'a') + QByteArray("\"}")});
    EXPECT_FALSE(UPParser::initWithXMLURL(client, serviceURL(), false)) << "a 2 MiB reply";

    // A stop flag set while the server keeps silent ends the transfer at once.
    std::atomic<bool> stop{false};
    // The thread holds a reference to `stop` and must be joined before that goes out of scope. The
    // checks up to the join are non-fatal, since an early return with a joinable thread would end
    // the process.
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
    });
    CurlHttpOptions patient = options;
    // With 20 s allowed in total, the bound of 3 s below can only be met through the stop flag.
    patient.totalTimeoutMs = 20000;
    CurlHttpClient waiting(patient);
    request.url = server->url(QStringLiteral("/slow")).toStdString();
    const auto waited = std::chrono::steady_clock::now();
    EXPECT_FALSE(waiting.perform(request, &stop).ok);
    EXPECT_LT(std::chrono::steady_clock::now() - waited, std::chrono::seconds(3));
    stopper.join();
}

TEST_F(UpdateCheckTest, OnlyHttpsBannersAndLinksAreKept) {
    // Both addresses are plain http while the version is valid. The answer is kept and only the
    // two addresses are blanked.
    server->setReply(QStringLiteral("/r/ms.php"),
                     {200, QByteArray(R"({"statuscode":200,"update":{"version":"6.0","url":"http://example.invalid/dl",
                      "banner":"http://localhost/banner.png"}})")});
    CurlHttpClient client(DefaultCurlHttpOptions());
    const std::shared_ptr<UPParser> parser = UPParser::initWithXMLURL(client, serviceURL(), false);
    ASSERT_TRUE(parser);
    EXPECT_TRUE(parser->banner.isNull());
    EXPECT_TRUE(parser->bannerAddress.isEmpty());
    EXPECT_TRUE(parser->upgradeURL.isEmpty());
    EXPECT_EQ(server->requests().size(), 1) << "no banner request was sent";
}

TEST_F(UpdateCheckTest, ForcedNoticeIsKeptUntilAReplyBringsAnother) {
    CurlHttpClient client(DefaultCurlHttpOptions());
    server->setReply(QStringLiteral("/r/ms.php"),
                     {200, QByteArray(R"({"statuscode":200,"force":{"version":"5.2.9","url":"https://example.invalid/f",
                      "title":"<b>Now</b>","message":["<p>one</p>","<p></p>","<p>two</p>"]}})")});
    std::shared_ptr<UPParser> parser = UPParser::initWithXMLURL(client, serviceURL(), false);
    ASSERT_TRUE(parser);
    // The notice is read from the defaults only after this call.
    parser->deliver();
    const QByteArray stored = UserDefaults().value(QStringLiteral("updateinfo")).toByteArray();
    EXPECT_TRUE(stored.contains('\n')) << "kept pretty-printed";
    const FCUpdate notice(stored);
    EXPECT_TRUE(notice.force(QStringLiteral("5.2.9")));
    // Once a version newer than the notice runs, the same stored notice no longer forces.
    EXPECT_FALSE(notice.force(QStringLiteral("5.3")));
    EXPECT_EQ(notice.upgradeURL(), QStringLiteral("https://example.invalid/f"));
    EXPECT_EQ(notice.title(), QStringLiteral("<b>Now</b>"));
    EXPECT_TRUE(notice.message().contains(QStringLiteral("one")));
    EXPECT_TRUE(notice.message().contains(QStringLiteral("two")));

    server->setReply(QStringLiteral("/r/ms.php"), {200, QByteArray(R"({"statuscode":200,"update":{"version":"1"}})")});
    parser = UPParser::initWithXMLURL(client, serviceURL(), false);
    ASSERT_TRUE(parser);
    parser->deliver();
    // The comparison is byte for byte, so a reply without "force" must not even rewrite the stored
    // notice.
    EXPECT_EQ(UserDefaults().value(QStringLiteral("updateinfo")).toByteArray(), stored) << "no \"force\": kept";

    // A notice for 1.0 replaces the stored one and is older than 5.2.9, so sending an old version
    // is a way to lift a forced update.
    server->setReply(QStringLiteral("/r/ms.php"),
                     {200, QByteArray(R"({"statuscode":200,"force":{"version":"1.0","message":[]}})")});
    parser = UPParser::initWithXMLURL(client, serviceURL(), false);
    ASSERT_TRUE(parser);
    parser->deliver();
    const FCUpdate replaced(UserDefaults().value(QStringLiteral("updateinfo")).toByteArray());
    EXPECT_EQ(replaced.version(), QStringLiteral("1.0"));
    EXPECT_FALSE(replaced.force(QStringLiteral("5.2.9")));
    EXPECT_TRUE(replaced.message().isEmpty()) << "an empty message gives none";
}

TEST(ForcedNotice, DamagedOrOddNoticesNeverForceAndTitlesFallBackToPlainText) {
    struct Case {
        const char* stored;
        bool force;
    };
    // The first four hold no readable version, the last of them because 5.2 is a number and not a
    // string. The fifth forces although its two addresses are dropped: bad links do not cancel a
    // notice.
    const Case cases[] = {{"", false},
                          {"{", false},
                          {"[1,2]", false},
                          {R"({"version":5.2})", false},
                          {R"({"version":"5.2","url":"http://x/","banner":"file:///etc/passwd"})", true}};
    for (const Case& c : cases) {
        const FCUpdate notice{QByteArray(c.stored)};
        EXPECT_EQ(notice.force(QStringLiteral("5.2")), c.force) << c.stored;
        EXPECT_TRUE(notice.upgradeURL().isEmpty()) << c.stored;
        EXPECT_TRUE(notice.bannerImageURLStr().isEmpty()) << c.stored;
    }
    // A title that shows no text as HTML is shown as its raw string, escaped.
    const FCUpdate odd{QByteArray(R"({"version":"1","title":"<b title='x'>"})")};
    EXPECT_EQ(odd.title(), QStringLiteral("<span style=\"font-size:15pt; color:#000000\">&lt;b title='x'&gt;</span>"));
    // A paragraph holding only a space and an entry that is no string are both left out, and the
    // remaining entry passes through unchanged.
    const FCUpdate messages{QByteArray(R"({"version":"1","message":["<p> </p>", 3, "<i>kept</i>"]})")};
    EXPECT_EQ(messages.message(), QStringLiteral("<i>kept</i>"));
}

}  // namespace
