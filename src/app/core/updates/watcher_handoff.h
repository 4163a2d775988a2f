#pragma once
// The hand-off file of the background watcher: the server, a refresh token
// and the user, so that the watcher reaches the server on the user's behalf
// after the window is closed. The token is the watcher's own (a device
// session of its own, signed in for it when the user switches it on): the
// server spends a refresh token on use, so the watcher and the client must
// never share one. The client's own refreshes leave the file alone.
//
// The file holds the compact JSON object {"serverUrl", "refreshToken",
// "userId"} (keys in this order) sealed by the secure store
// (CredentialStore::sealBlob), so only this user, with the store's key, reads
// it. It is written atomically with owner-only permissions. Nothing here
// throws: failures are logged (never with the file's content) and the file
// is left as it was.

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <optional>

class CredentialStore;

Q_DECLARE_LOGGING_CATEGORY(lcWatcher)

struct WatcherHandoffContent {
    QString serverUrl;
    QString refreshToken;
    QString userId;
    bool operator==(const WatcherHandoffContent&) const = default;
};

class WatcherHandoff {
public:
    // "brontel/quillo/watcher_handoff.dat" in the user's data home; none when
    // that folder cannot be named.
    static QString path();
    // For tests: another file (empty: the default).
    static void overridePath(const QString& path);

    // The compact JSON text, keys in their fixed order.
    static QByteArray encode(const WatcherHandoffContent& content);
    // None unless the text is an object with the three keys as non-empty texts.
    static std::optional<WatcherHandoffContent> decode(const QByteArray& json);

    // Nothing is written when a field is empty. False when nothing was written.
    static bool write(CredentialStore& store, const WatcherHandoffContent& content);
    // What the watcher reads: none when the file is missing or does not open.
    static std::optional<WatcherHandoffContent> read(CredentialStore& store);
    static void clear();
};
