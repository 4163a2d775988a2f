/*
 * Talks to the desktop's keyring over D-Bus with blocking calls, so each operation finishes or
 * throws before it returns. Reading, storing and deleting all go through one helper that turns an
 * error reply into an exception. Reading first searches by attributes and storing first finds the
 * default collection; both then unlock what is locked if that takes no prompt, and open a
 * short-lived session that closes when the scope ends. Prompts are never shown to the user: a read
 * or a store that would need one fails instead. The constructor registers the D-Bus types the
 * calls rely on.
 */
#if !defined(_WIN32)

#include "platform/linux/secret_service_client.h"

#include "platform/credential_store.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFileInfo>

namespace {

const QString kService = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceIface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kCollectionIface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString kItemIface = QStringLiteral("org.freedesktop.Secret.Item");
const QString kSessionIface = QStringLiteral("org.freedesktop.Secret.Session");
// A D-Bus object path cannot be empty, so the service answers "/" for "none": no prompt needed, or
// no collection behind an alias.
const QString kNoPrompt = QStringLiteral("/");

// The Secret Service's (oayays) secret: session, parameters, value, type.
struct SecretStruct {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

}  // namespace

Q_DECLARE_METATYPE(SecretStruct)

namespace {

// The order of the writes fixes the wire signature: o, ay, ay, s inside one structure. Reordering
// them gives a type the service does not accept, and the reading operator below must keep the same
// order.
QDBusArgument& operator<<(QDBusArgument& arg, const SecretStruct& s) {
    arg.beginStructure();
    arg << s.session << s.parameters << s.value << s.contentType;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, SecretStruct& s) {
    arg.beginStructure();
    arg >> s.session >> s.parameters >> s.value >> s.contentType;
    arg.endStructure();
    return arg;
}

// QtDBus can only marshal custom types it knows, so this must run before the first call that
// carries one. The static initializer runs once per process, even when several clients are
// constructed.
void registerTypes() {
    static const bool done = [] {
        qDBusRegisterMetaType<SecretStruct>();
        qDBusRegisterMetaType<QMap<QString, QString>>();
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        return true;
    }();
    Q_UNUSED(done);
}

// Also used for replies that arrived but have the wrong shape. Only the error name and message go
// into the text, never the reply's arguments, which may hold a secret.
[[noreturn]] void fail(const QString& what, const QDBusMessage& reply) {
    throw CredentialStoreError(
        QStringLiteral("Secret Service %1 failed: %2")
            .arg(what, reply.errorName() + QLatin1Char(' ') + reply.errorMessage()));
}

QDBusMessage callOrThrow(const QDBusConnection& bus, int timeoutMs, const QString& path,
                         const QString& iface, const QString& method, const QVariantList& args) {
    QDBusMessage msg = QDBusMessage::createMethodCall(kService, path, iface, method);
    msg.setArguments(args);
    // Without this the bus would launch the service on demand, which isAvailable() deliberately
    // does not count as running.
    msg.setAutoStartService(false);
    const QDBusMessage reply = bus.call(msg, QDBus::Block, timeoutMs);
    // A timeout or a lost connection also comes back as an error message, so this one test covers
    // them along with errors from the service.
    if (reply.type() != QDBusMessage::ReplyMessage) fail(method, reply);
    return reply;
}

// A list may arrive still marshalled or already converted by QtDBus, so both forms are read. A
// missing argument is an invalid QVariant and ends as an empty list.
QList<QDBusObjectPath> pathList(const QVariant& v) {
    QList<QDBusObjectPath> paths;
    if (v.canConvert<QDBusArgument>()) {
        v.value<QDBusArgument>() >> paths;
    } else {
        paths = v.value<QList<QDBusObjectPath>>();
    }
    return paths;
}

}  // namespace

// One "plain" session per operation: the secrets cross only the user's own
// session bus, which is what the Secret Service specification allows it for.
class SecretServiceClient::Session {
public:
    Session(const QDBusConnection& bus, int timeoutMs) : m_bus(bus), m_timeoutMs(timeoutMs) {
        const QDBusMessage reply = callOrThrow(
            m_bus, m_timeoutMs, kServicePath, kServiceIface, QStringLiteral("OpenSession"),
            {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
        // OpenSession answers with an output value and then the session path, hence index 1 below.
        // Throwing here leaves the object unconstructed, so the destructor sends no Close.
        if (reply.arguments().size() < 2) fail(QStringLiteral("OpenSession"), reply);
        m_path = reply.arguments().at(1).value<QDBusObjectPath>().path();
    }
    // Calls the bus directly and ignores the reply: callOrThrow() could throw, and an exception
    // leaving a destructor ends the program. It may still block for up to the timeout.
    ~Session() {
        if (m_path.isEmpty()) return;
        QDBusMessage msg = QDBusMessage::createMethodCall(kService, m_path, kSessionIface,
                                                          QStringLiteral("Close"));
        msg.setAutoStartService(false);
        m_bus.call(msg, QDBus::Block, m_timeoutMs);
    }
    // A copy would close the same session a second time, perhaps while the other is still using
    // it.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    QString path() const { return m_path; }

private:
    QDBusConnection m_bus;
    int m_timeoutMs;
    QString m_path;
};

SecretServiceClient::SecretServiceClient(QDBusConnection bus, int timeoutMs)
    : m_bus(std::move(bus)), m_timeoutMs(timeoutMs) {
    registerTypes();
}

QDBusConnection SecretServiceClient::sessionBusIfRunning() {
    // The session bus is only asked for when one is known to run: libdbus
    // falls back to "autolaunch:" when it finds none.
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo userBus(runtime + QStringLiteral("/bus"));
    // A set address decides alone. Otherwise the socket must exist: with
    // XDG_RUNTIME_DIR=/run/user/1000 that is /run/user/1000/bus, and a regular file of that name
    // does not count.
    const bool running = address.isEmpty()
                             ? !runtime.isEmpty() && userBus.exists() && !userBus.isFile()
                             : !address.contains(QLatin1String("autolaunch:"));
    // No connection was ever registered under this name, so the object is a disconnected one and
    // isAvailable() answers false.
    if (!running) return QDBusConnection(QStringLiteral("quillo-no-session-bus"));
    return QDBusConnection::sessionBus();
}

bool SecretServiceClient::isAvailable() const {
    if (!m_bus.isConnected() || m_bus.interface() == nullptr) return false;
    // If the query itself fails, the reply's value is a default false, so an error reads as "not
    // available".
    return m_bus.interface()->isServiceRegistered(kService).value();
}

QString SecretServiceClient::defaultCollection() const {
    const QDBusMessage reply =
        callOrThrow(m_bus, m_timeoutMs, kServicePath, kServiceIface, QStringLiteral("ReadAlias"),
                    {QStringLiteral("default")});
    const QString path = reply.arguments().value(0).value<QDBusObjectPath>().path();
    return path == kNoPrompt ? QString() : path;
}

// Unlock answers with the objects it could unlock at once and a prompt path for the rest. The
// prompt is not run, so an object that needs a password is simply absent from the list and the
// result is false.
bool SecretServiceClient::unlockSilently(const QString& objectPath) const {
    const QDBusMessage reply =
        callOrThrow(m_bus, m_timeoutMs, kServicePath, kServiceIface, QStringLiteral("Unlock"),
                    {QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(objectPath)})});
    const QList<QDBusObjectPath> unlocked = pathList(reply.arguments().value(0));
    return unlocked.contains(QDBusObjectPath(objectPath));
}

bool SecretServiceClient::canStoreSilently() const {
    try {
        // Asked first so that a desktop without the service gets its answer without a failing
        // call. The check below really attempts the unlock, so the collection may be left
        // unlocked.
        if (!isAvailable()) return false;
        const QString collection = defaultCollection();
        return !collection.isEmpty() && unlockSilently(collection);
    } catch (const CredentialStoreError&) {
        return false;
    }
}

std::optional<QByteArray> SecretServiceClient::lookup(const Attributes& attributes) const {
    const QDBusMessage found =
        callOrThrow(m_bus, m_timeoutMs, kServicePath, kServiceIface, QStringLiteral("SearchItems"),
                    {QVariant::fromValue(attributes)});
    QList<QDBusObjectPath> items = pathList(found.arguments().value(0));
    const QList<QDBusObjectPath> locked = pathList(found.arguments().value(1));
    // SearchItems lists unlocked matches first and locked ones second. A locked match matters only
    // when no unlocked one exists, and just the first is tried: with none unlocked and A and B
    // locked, only A is unlocked and read.
    if (items.isEmpty() && !locked.isEmpty()) {
        if (!unlockSilently(locked.first().path())) {
            throw CredentialStoreError(
                QStringLiteral("Secret Service keyring is locked and could not be unlocked"));
        }
        items.append(locked.first());
    }
    if (items.isEmpty()) return std::nullopt;

    // Opened only once there is an item to read, and kept alive until the return, because
    // GetSecret needs an open session.
    Session session(m_bus, m_timeoutMs);
    const QDBusMessage reply = callOrThrow(m_bus, m_timeoutMs, items.first().path(), kItemIface,
                                           QStringLiteral("GetSecret"),
                                           {QVariant::fromValue(QDBusObjectPath(session.path()))});
    SecretStruct secret;
    const QVariant value = reply.arguments().value(0);
    if (!value.canConvert<QDBusArgument>()) fail(QStringLiteral("GetSecret"), reply);
    value.value<QDBusArgument>() >> secret;
    return secret.value;
}

void SecretServiceClient::store(const Attributes& attributes, const QString& label,
                                const QByteArray& secret) const {
    const QString collection = defaultCollection();
    if (collection.isEmpty()) {
        throw CredentialStoreError(QStringLiteral("Secret Service has no default collection"));
    }
    if (!unlockSilently(collection)) {
        throw CredentialStoreError(
            QStringLiteral("Secret Service keyring is locked and could not be unlocked"));
    }
    Session session(m_bus, m_timeoutMs);
    QVariantMap properties;
    properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Label"), label);
    properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Attributes"),
                      QVariant::fromValue(attributes));
    const SecretStruct payload{
        QDBusObjectPath(session.path()), {}, secret, QStringLiteral("text/plain")};
    // The final true asks the service to replace an item with the same attributes; with false,
    // repeated stores would pile up duplicates.
    const QDBusMessage reply = callOrThrow(
        m_bus, m_timeoutMs, collection, kCollectionIface, QStringLiteral("CreateItem"),
        {QVariant::fromValue(properties), QVariant::fromValue(payload), QVariant(true)});
    // CreateItem returns the item path and then a prompt path. A real prompt means the item is not
    // stored until the user answers, so it is reported as a failure.
    const QString prompt = reply.arguments().value(1).value<QDBusObjectPath>().path();
    if (!prompt.isEmpty() && prompt != kNoPrompt) {
        throw CredentialStoreError(QStringLiteral("Secret Service asked for a prompt to store"));
    }
}

void SecretServiceClient::remove(const Attributes& attributes) const {
    const QDBusMessage found =
        callOrThrow(m_bus, m_timeoutMs, kServicePath, kServiceIface, QStringLiteral("SearchItems"),
                    {QVariant::fromValue(attributes)});
    QList<QDBusObjectPath> items = pathList(found.arguments().value(0));
    items += pathList(found.arguments().value(1));
    // The first failing call throws, so the items after it are left untouched. With no match the
    // loop does nothing.
    for (const QDBusObjectPath& item : items) {
        callOrThrow(m_bus, m_timeoutMs, item.path(), kItemIface, QStringLiteral("Delete"), {});
    }
}

#endif
