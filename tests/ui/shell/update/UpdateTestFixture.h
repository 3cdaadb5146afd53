#pragma once
// A local HTTPS server as the web service: its host is the service host of this process, the
// client trusts its certificate and gives up after short time-outs, the user defaults live in the
// test's folder and the running version is 5.2.9.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

#include <memory>
#include <ostream>

#include "controls/AppInfo.h"
#include "shell/AppSetting.h"
#include "shell/CurlHttpClient.h"
#include "shell/WebService.h"
#include "support/LocalHttpsServer.h"
#include "support/ScratchDir.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

class UpdateServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QCoreApplication::setApplicationName(QStringLiteral("Framewick"));
        SetUserDefaultsFile(QString::fromStdString(scratch / "defaults.ini"));
        UserDefaults().setValue(QStringLiteral("AppleLanguages"), QStringList{QStringLiteral("en")});
        server = std::make_unique<fwtest::LocalHttpsServer>(scratch.path());
        const std::string why = server->start();
        ASSERT_TRUE(why.empty()) << why;
        CurlHttpOptions options;
        options.caFile = server->caFile();
        options.connectTimeoutMs = 2000;
        options.totalTimeoutMs = 1500;
        SetDefaultCurlHttpOptionsForTesting(options);
        ServiceHosts hosts;
        hosts.main = server->host();
        SetServiceHostsForTesting(hosts);
        AppSetting::shareSetting().setShortVersion(QStringLiteral("5.2.9"));
    }
    void TearDown() override {
        server.reset();
        SetServiceHostsForTesting(ServiceHosts());
        SetDefaultCurlHttpOptionsForTesting(CurlHttpOptions());
        SetUserDefaultsFile(QString::fromStdString(scratch / "defaults-after.ini"));
    }

    QString serviceURL() const { return MessageServiceURL(); }

    static QByteArray ReplyText(const std::string& text) { return QByteArray::fromStdString(text); }
    static QByteArray PngBytes(const QSize& size, const QColor& colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    ScratchDir scratch;
    std::unique_ptr<fwtest::LocalHttpsServer> server;
};
