/*
 * Passes the watcher its server address, refresh token and user id through one sealed file.
 * write() encodes the content as JSON, seals it with the credential store and swaps the file in
 * whole; read() goes the other way through openBlob() and decode(). Every function finds the file
 * through path(), so an override moves them all together. Failures are logged or returned as false
 * or none, and the byte buffers holding the plain JSON are wiped after use.
 */
#include "core/updates/watcher_handoff.h"

#include "platform/credential_store.h"
#include "platform/private_files.h"
#include "platform/watcher_process.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

// Defined once here; watcher_control.cpp logs under the same category.
Q_LOGGING_CATEGORY(lcWatcher, "quillo.watcher")

namespace {

QString& watcherHandoffOverride() {
    static QString path;
    return path;
}

// One JSON string literal, escaped as the JSON writer escapes it.
QByteArray watcherJsonString(const QString& text) {
    // A JSON document needs an array or object at its top, so the text is wrapped in an array and
    // the brackets are cut off: hi becomes ["hi"], 6 bytes, and the middle 4 are "hi" with its
    // quotes.
    QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

void watcherWipe(QByteArray& bytes) {
    // Writes through a volatile pointer must be carried out; plain ones could be optimised away,
    // as the buffer is given up right after.
    volatile char* p = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) p[i] = 0;
    bytes.clear();
}

}  // namespace

QString WatcherHandoff::path() {
    if (!watcherHandoffOverride().isEmpty()) return watcherHandoffOverride();
    return watcher_process::handoffPath();
}

void WatcherHandoff::overridePath(const QString& path) {
    watcherHandoffOverride() = path;
}

QByteArray WatcherHandoff::encode(const WatcherHandoffContent& content) {
    // QJsonObject sorts its keys; the watcher is promised this order.
    return "{\"serverUrl\":" + watcherJsonString(content.serverUrl) +
           ",\"refreshToken\":" + watcherJsonString(content.refreshToken) +
           ",\"userId\":" + watcherJsonString(content.userId) + "}";
}

std::optional<WatcherHandoffContent> WatcherHandoff::decode(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    // A missing key or a value that is no string reads as an empty string, so the one test below
    // covers absent, wrongly typed and empty fields.
    WatcherHandoffContent content{o.value("serverUrl").toString(),
                                  o.value("refreshToken").toString(), o.value("userId").toString()};
    if (content.serverUrl.isEmpty() || content.refreshToken.isEmpty() || content.userId.isEmpty())
        return std::nullopt;
    return content;
}

bool WatcherHandoff::write(CredentialStore& store, const WatcherHandoffContent& content) {
    const QString file = path();
    // The same rule as in decode(): all three fields are needed, so nothing is written that the
    // reader would turn down.
    if (file.isEmpty() || content.serverUrl.isEmpty() || content.refreshToken.isEmpty() ||
        content.userId.isEmpty())
        return false;
    QByteArray plain = encode(content);
    QByteArray sealed;
    try {
        // If sealing fails, the function ends before the disk is touched, and an earlier file
        // stays in place.
        sealed = store.sealBlob(plain);
    } catch (const CredentialStoreError& e) {
        watcherWipe(plain);
        qCWarning(lcWatcher).noquote() << "WatcherHandoff: protect failed:" << e.message();
        return false;
    }
    watcherWipe(plain);
    const QString folder = QFileInfo(file).absolutePath();
    makePrivateFolder(folder);
    // A new file beside the old one, private before its first byte, renamed
    // over it: the watcher reads the old file or the new one, never half.
    QSaveFile out(file);
    // The tests run left to right and stop at the first failure: access is narrowed before the
    // write, a short write counts as failed, and commit() puts the new file in place only after
    // all bytes are accepted.
    if (!out.open(QIODevice::WriteOnly) ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        out.write(sealed) != sealed.size() || !out.commit()) {
        qCWarning(lcWatcher).noquote() << "WatcherHandoff write failed:" << out.errorString();
        // Drops the temporary file, so the earlier hand-off file is still the one in place.
        out.cancelWriting();
        return false;
    }
    return true;
}

std::optional<WatcherHandoffContent> WatcherHandoff::read(CredentialStore& store) {
    QFile file(path());
    if (path().isEmpty() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray sealed = file.readAll();
    QByteArray plain;
    try {
        plain = store.openBlob(sealed);
    } catch (const CredentialStoreError& e) {
        qCWarning(lcWatcher).noquote() << "WatcherHandoff: open failed:" << e.message();
        return std::nullopt;
    }
    std::optional<WatcherHandoffContent> content = decode(plain);
    // The decoded fields are strings of their own, so wiping the JSON does not affect the result.
    watcherWipe(plain);
    return content;
}

void WatcherHandoff::clear() {
    const QString file = path();
    // A file that is already gone is no error, so clearing twice does no harm: switching off and
    // signing out may both do it.
    if (file.isEmpty() || !QFile::exists(file)) return;
    QFile f(file);
    if (!f.remove())
        qCWarning(lcWatcher).noquote() << "WatcherHandoff clear failed:" << f.errorString();
}
