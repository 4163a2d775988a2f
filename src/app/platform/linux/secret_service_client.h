#pragma once

#if !defined(_WIN32)

#include <QByteArray>
#include <QDBusConnection>
#include <QMap>
#include <QString>

#include <optional>

// A small synchronous client of the freedesktop Secret Service
// (org.freedesktop.secrets: gnome-keyring, KWallet and others) over the
// session bus. It keeps one secret per attribute set in the default
// collection. Bus failures throw CredentialStoreError; none of its texts
// carries a secret.
class SecretServiceClient {
public:
    using Attributes = QMap<QString, QString>;

    explicit SecretServiceClient(QDBusConnection bus = sessionBusIfRunning(), int timeoutMs = 5000);

    // The session bus when one runs: an address in DBUS_SESSION_BUS_ADDRESS,
    // else the user's bus socket in XDG_RUNTIME_DIR. Never an "autolaunch:"
    // address, which would start a bus daemon that outlives the client; with
    // no bus the connection is simply not connected. (The session bus is
    // connected once per process, at its first use.)
    static QDBusConnection sessionBusIfRunning();

    // Whether a Secret Service runs on the bus now. One that the bus could
    // start on demand does not count: started for us, it would outlive the
    // client.
    bool isAvailable() const;

    // Whether a new secret can be stored without asking the user: the default
    // collection exists and is unlocked or unlocks silently.
    bool canStoreSilently() const;

    // The secret stored under exactly these attributes; nothing when none is.
    std::optional<QByteArray> lookup(const Attributes& attributes) const;

    // Stores (or replaces) the secret under these attributes.
    void store(const Attributes& attributes, const QString& label, const QByteArray& secret) const;

    // Deletes every item with these attributes; none is not an error.
    void remove(const Attributes& attributes) const;

private:
    class Session;

    QString defaultCollection() const;
    bool unlockSilently(const QString& objectPath) const;

    QDBusConnection m_bus;
    int m_timeoutMs;
};

#endif
