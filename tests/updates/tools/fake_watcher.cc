// A stand-in for the installation's watcher program, named like it: it notes
// that it started, opens the hand-off file with the secure store, refreshes
// with the watcher's token as often as asked and then waits until it is
// ended. Where its files are comes from the environment the test gives it:
//   QUILLO_FAKE_WATCHER_RECORD     lines it appends ("started <pid>", ...)
//   QUILLO_FAKE_WATCHER_STORE      the client's secure store file
//   QUILLO_FAKE_WATCHER_HANDOFF    the hand-off file
//   QUILLO_FAKE_WATCHER_REFRESHES  how many refreshes in a row (default 1)

#include "core/updates/watcher_handoff.h"
#include "platform/linux/encrypted_file_credential_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

void note(const QByteArray& line) {
    QFile record(qEnvironmentVariable("QUILLO_FAKE_WATCHER_RECORD"));
    if (!record.open(QIODevice::Append)) return;
    record.write(line + '\n');
}

// One refresh; the new token, or none when the server refused.
QString refreshOnce(QNetworkAccessManager& net, const QString& server, const QString& token) {
    QNetworkRequest request(QUrl(server + QStringLiteral("/api/auth/refresh")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    const QByteArray body =
        QJsonDocument(QJsonObject{{"refreshToken", token}}).toJson(QJsonDocument::Compact);
    QNetworkReply* reply = net.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    note("refresh " + QByteArray::number(status));
    return status == 200 ? answer.value("refreshToken").toString() : QString();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    note("started " + QByteArray::number(QCoreApplication::applicationPid()) + " args " +
         QByteArray::number(argc - 1));
    WatcherHandoff::overridePath(qEnvironmentVariable("QUILLO_FAKE_WATCHER_HANDOFF"));
    EncryptedFileCredentialStore store(qEnvironmentVariable("QUILLO_FAKE_WATCHER_STORE"));
    const std::optional<WatcherHandoffContent> handoff = WatcherHandoff::read(store);
    if (!handoff) {
        note("handoff unreadable");
    } else {
        note("handoff user " + handoff->userId.toUtf8());
        QNetworkAccessManager net;
        QString token = handoff->refreshToken;
        // 0 means none: a test that refreshes the watcher's session itself
        // asks for that, and a refresh of ours racing it spent the token it
        // was about to use.
        const int times = qEnvironmentVariableIsSet("QUILLO_FAKE_WATCHER_REFRESHES")
                              ? qEnvironmentVariableIntValue("QUILLO_FAKE_WATCHER_REFRESHES")
                              : 1;
        for (int i = 0; i < times && !token.isEmpty(); ++i)
            token = refreshOnce(net, handoff->serverUrl, token);
    }
    note("waiting");
    return app.exec();
}
