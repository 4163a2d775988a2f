#pragma once
// Shared set-up of the tests that reach the outside web: every host the
// tests link to, and the fixed hosts of the oEmbed endpoints and pictures,
// go to the dev server's second origin through the host-override setting.
// A third loopback listener stands for the user's own network: nothing may
// ever connect to it.

#include "core/link_preview/outside_web.h"

#include "dev_server.h"

#include <QTcpServer>

#include <memory>

inline const QStringList kOutsideTestHosts = {
    "walks.test",  "www.walks.test",     "instagram.com",      "www.instagram.com",
    "tiktok.com",  "www.tiktok.com",     "vm.tiktok.com",      "www.youtube.com",
    "i.ytimg.com", "m.media-amazon.com", "p16.tiktokcdn.test", "cdn.walks.test",
};

class OutsideWebTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        QHash<QString, QUrl> overrides;
        for (const QString& host : kOutsideTestHosts) overrides.insert(host, server().origin2Url());
        OutsideHostOverrides::set(overrides);
        third = std::make_unique<QTcpServer>();
        ASSERT_TRUE(third->listen(QHostAddress::LocalHost));
        QObject::connect(third.get(), &QTcpServer::newConnection, [this] { ++thirdConnections; });
        server().control("clear-origin2-requests");
    }
    void TearDown() override {
        QCoreApplication::processEvents();
        EXPECT_EQ(thirdConnections, 0) << "the private listener was reached";
        OutsideHostOverrides::set({});
    }

    QString thirdUrl(const QString& path = QStringLiteral("/")) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(third->serverPort()).arg(path);
    }
    // Paths the second origin was asked for, with their user agents.
    QStringList origin2Log() {
        QStringList out;
        for (const QJsonValue& r : server().origin2Requests()) {
            const QJsonObject o = r.toObject();
            out.append(o.value("url").toString() + " " + o.value("userAgent").toString());
        }
        return out;
    }

    std::unique_ptr<QTcpServer> third;
    int thirdConnections = 0;
};
